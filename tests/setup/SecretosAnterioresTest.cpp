// Passwords that an earlier edition left in the clear, sealed on the first start.
#include "setup/SecretosAnteriores.h"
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
    int n = 0;
    for (const auto &f : filas) {
        const QString llave = QString::number(++n);
        if (QByteArray(f.tabla) == "VARSIS" && n > 1) {
            ASSERT_TRUE(
                db().exec(QStringLiteral("UPDATE VARSIS SET %1 = ?").arg(QString::fromLatin1(f.columna)),
                          {f.guardado})
                    .ok());
            continue;
        }
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                  .arg(QString::fromLatin1(f.tabla), QString::fromLatin1(f.llave),
                                       QString::fromLatin1(f.columna)),
                              {llave, f.guardado})
                        .ok());
    }

    auto sellados = setup::SellaSecretosAnteriores(db(), *secretos);
    ASSERT_TRUE(sellados.ok()) << sellados.error().text().toStdString();
    EXPECT_EQ(*sellados, 4) << "the PAC password shared by two tables is sealed in each";

    for (const auto &f : filas) {
        auto valores = db().query(QStringLiteral("SELECT %1 FROM %2")
                                      .arg(QString::fromLatin1(f.columna), QString::fromLatin1(f.tabla)));
        ASSERT_TRUE(valores.ok());
        bool visto = false;
        for (const auto &v : *valores) {
            const QString guardado = v.value(0).toString();
            if (!f.guardado.isEmpty() && !SecretStore::isSealed(f.guardado)) {
                EXPECT_NE(guardado, f.guardado) << f.columna << ": still in the clear";
            }
            if (guardado.isEmpty() || !SecretStore::isSealed(guardado))
                continue;
            if (secretos->decrypt(guardado).valueOr({}) == f.claro)
                visto = true;
        }
        if (!f.claro.isEmpty()) {
            EXPECT_TRUE(visto) << f.tabla << "." << f.columna << " opens to " << f.claro.toStdString();
        }
    }
    auto otraVez = setup::SellaSecretosAnteriores(db(), *secretos);
    ASSERT_TRUE(otraVez.ok());
    EXPECT_EQ(*otraVez, 0) << "a second start finds nothing clear";
    auto vacia = db().scalar(
        QStringLiteral("SELECT COUNT(*) FROM PACS WHERE PASSWORDPAC IS NULL OR PASSWORDPAC = ''"));
    ASSERT_TRUE(vacia.ok());
    EXPECT_EQ(vacia->toInt(), 1) << "an empty password stays empty";
}

} // namespace
