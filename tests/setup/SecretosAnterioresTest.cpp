// Passwords that an earlier edition left in the clear: sealed only under the company key, never
// under one workstation's key at a start.
#include "setup/SecretosAnteriores.h"
#include "companykey/PaseLlave.h"
#include "support/TestDb.h"

#include <QTemporaryDir>

using platform::settings::SecretStore;

namespace {

class SecretosAnteriores : public testsupport::DbTest {};
TELORINA_DB_TEST_SUITE(SecretosAnteriores);

TEST_P(SecretosAnteriores, everyClearPasswordIsSealedOnceAndOpensToTheSameText)
{
    QTemporaryDir carpeta;
    auto secretos = SecretStore::open(carpeta.path());
    ASSERT_TRUE(secretos.ok());
    // Sealed before any company key exists, so this value is under the workstation's key. It must
    // later be opened and sealed again under the company key.
    auto yaSellado = secretos->encrypt(QStringLiteral("ya-sellada"));
    ASSERT_TRUE(yaSellado.ok());
    for (const char *sql : {"CREATE TABLE VARSIS (RFC varchar(13), PASSWORDCORREO varchar(500), "
                            "PASSWORDPAC varchar(500))",
                            "CREATE TABLE PACS (PAC varchar(50), PASSWORDPAC varchar(500))",
                            "CREATE TABLE CLAFIEL (SERIE varchar(10), CLAVE varchar(500))"})
        ASSERT_TRUE(db().exec(QString::fromLatin1(sql)).ok()) << sql;
    // USUARIOSPACS is missing on purpose: a table the database lacks is skipped.
    const struct {
        const char *tabla;
        const char *llave;
        const char *columna;
        // The text as the table holds it before sealing, which may be clear, encoded or already
        // sealed under the workstation's key.
        QString guardado;
        QString claro; // what the sealed value must open to; empty: left as it was
    } filas[] = {
        {"VARSIS", "RFC", "PASSWORDCORREO", QStringLiteral("correo'secreto"),
         QStringLiteral("correo'secreto")},
        {"VARSIS", "RFC", "PASSWORDPAC", QStringLiteral("pac-secreto"), QStringLiteral("pac-secreto")},
        {"PACS", "PAC", "PASSWORDPAC", QStringLiteral("pac-secreto"), QStringLiteral("pac-secreto")},
        {"CLAFIEL", "SERIE", "CLAVE", QStringLiteral("MTIzNDU2Nzhh"), QStringLiteral("12345678a")},
        {"CLAFIEL", "SERIE", "CLAVE", *yaSellado, QStringLiteral("ya-sellada")},
        {"PACS", "PAC", "PASSWORDPAC", QString(), QString()},
    };
    // Numbers the rows from 1, and the number becomes the key of each inserted row.
    int n = 0;
    for (const auto &f : filas) {
        const QString llave = QString::number(++n);
        // VARSIS has a single row with both passwords, so its second entry fills the other column
        // of the row already there. Wrapping the name in a QByteArray compares the text and not
        // the pointers.
        if (QByteArray(f.tabla) == "VARSIS" && n > 1) {
            ASSERT_TRUE(
                db().exec(QStringLiteral("UPDATE VARSIS SET %1 = ?").arg(QString::fromLatin1(f.columna)),
                          {f.guardado})
                    .ok());
            continue;
        }
        // Table and column names go into the text, but the values are bound: one of them contains
        // an apostrophe, which would end a quoted literal.
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                  .arg(QString::fromLatin1(f.tabla), QString::fromLatin1(f.llave),
                                       QString::fromLatin1(f.columna)),
                              {llave, f.guardado})
                        .ok());
    }

    // Every stored value, to tell that nothing changed.
    const auto valores = [this] {
        // A bar follows each value, so two neighbouring ones cannot run together and pass for a
        // different pair.
        QString out;
        for (const char *sql : {"SELECT PASSWORDCORREO, PASSWORDPAC FROM VARSIS",
                                "SELECT PASSWORDPAC FROM PACS", "SELECT CLAVE FROM CLAFIEL"}) {
            const auto r = db().query(QString::fromLatin1(sql));
            EXPECT_TRUE(r);
            if (r)
                for (const auto &f : *r)
                    for (int i = 0; i < f.count(); ++i)
                        out += f.value(i).toString() + QLatin1Char('|');
        }
        return out;
    };

    // At a start, before any sign-in, the store holds no company key: nothing is sealed, since
    // under this workstation's key a value would open here alone.
    const QString antes = valores();
    auto sinLlave = setup::SellaSecretosAnteriores(db(), *secretos);
    ASSERT_TRUE(sinLlave.ok()) << sinLlave.error().text().toStdString();
    // Having no company key is an ordinary state at a start, so the call succeeds and reports that
    // it sealed nothing.
    EXPECT_EQ(*sinLlave, 0);
    EXPECT_EQ(valores(), antes) << "sealed without the company key";

    // With the company key (the first key of the database being made): each value under it,
    // bound to its row.
    ASSERT_TRUE(secretos->newCompanyKey(companykey::PaseLlave()));
    auto sellados = setup::SellaSecretosAnteriores(db(), *secretos);
    ASSERT_TRUE(sellados.ok()) << sellados.error().text().toStdString();
    // Two values in VARSIS, one in PACS and two in CLAFIEL make five; the sixth entry is empty and
    // is not counted.
    EXPECT_EQ(*sellados, 5) << "the PAC password shared by two tables is sealed in each, and the one under "
                               "this workstation's key too";

    for (const auto &f : filas) {
        const QString tabla = QString::fromLatin1(f.tabla);
        const QString columna = QString::fromLatin1(f.columna);
        auto leidos = db().query(
            QStringLiteral("SELECT %1, %2 FROM %3").arg(QString::fromLatin1(f.llave), columna, tabla));
        ASSERT_TRUE(leidos.ok());
        bool visto = false;
        // Goes through the whole column in search of one value that opens to the expected text,
        // since several entries share a table. On the way it checks that no filled value was left
        // unbound.
        for (const auto &v : *leidos) {
            const QString guardado = v.value(1).toString();
            if (!f.guardado.isEmpty()) {
                EXPECT_TRUE(guardado.isEmpty() || SecretStore::isBound(guardado))
                    << f.columna << ": not under the company key";
            }
            // The place given when opening must match the one used in sealing: table, column and
            // row. VARSIS goes with an empty row name, while the other tables use the value of
            // their key column, such as 1 for the first row.
            const QString fila = tabla == QLatin1String("VARSIS") ? QString() : v.value(0).toString();
            // A value that does not open becomes an empty text, which cannot match an entry with a
            // password to find.
            if (!guardado.isEmpty() &&
                secretos->decryptShared(companykey::PaseLlave(), guardado, {tabla, columna, fila})
                        .valueOr({}) == f.claro)
                visto = true;
        }
        if (!f.claro.isEmpty()) {
            EXPECT_TRUE(visto) << f.tabla << "." << f.columna << " opens to " << f.claro.toStdString();
        }
    }
    // Values already bound to the company key are left alone, so running this at every start does
    // not seal them a second time.
    auto otraVez = setup::SellaSecretosAnteriores(db(), *secretos);
    ASSERT_TRUE(otraVez.ok());
    EXPECT_EQ(*otraVez, 0) << "a second start finds nothing clear";
    // Counts both null and empty text, as the entry was written from a null QString and databases
    // may differ in how they keep it.
    auto vacia = db().scalar(
        QStringLiteral("SELECT COUNT(*) FROM PACS WHERE PASSWORDPAC IS NULL OR PASSWORDPAC = ''"));
    ASSERT_TRUE(vacia.ok());
    EXPECT_EQ(vacia->toInt(), 1) << "an empty password stays empty";
}

} // namespace
