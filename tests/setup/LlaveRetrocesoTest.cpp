// A database that once had a company key is never taken back to an older way of keeping its
// secrets by deleting the key's rows or writing older ones back: such a key record is refused
// with a plain message and nothing changes, no clear or workstation-sealed value is taken in a
// company column, and the one-time conversion of an earlier edition's values never runs twice.
#include "companykey/LlaveEmpresa.h"
#include "companykey/PaseLlave.h"
#include "companykey/TablaLlave.h"

#include "BaseSetup.h"
#include "setup/Emisor.h"
#include "setup/Operador.h"
#include "shell/Sesion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace retroceso {

using companykey::AbreLlaveEmpresa;
using platform::settings::SecretPlace;
using platform::settings::SecretStore;
using Qt::Literals::StringLiterals::operator""_s;

const QString kAdmin = u"ADMIN"_s;
// The administrator's own password: the built-in one authorises no renewal nor removal.
const QString kPasswordAdmin = u"CLAVE-ADMIN-PROPIA"_s;

struct Estacion {
    Estacion()
    {
        auto s = SecretStore::open(dir.path());
        EXPECT_TRUE(s.ok());
        secretos = std::make_unique<SecretStore>(std::move(*s));
    }
    QTemporaryDir dir;
    std::unique_ptr<SecretStore> secretos;
};

// An earlier edition's database: its key wrapped for ADMIN under "SECRETA1", its known text and
// the issuer's PAC password sealed as "c1:" texts bound to no place (made outside this program:
// AES-256-GCM under that key, associated data "c1").
const QString kEnvueltaAnterior =
    u"$scrypt$ln=14,r=8,p=1$+5/4McDW7htvG1+VWvs9Iw$G1hkcDLMd3KiHc1Oqjh9vhuzuA1YgIL5NpuLuP/"
    u"zwTXJ7lM0HTs6uqs327RBJLsT3iQRDJm1uP/nUJ78"_s;
const QString kIdentidadAnterior =
    u"0123456789abcdef0123456789abcdef c1:N7xbacln84vY+E0b1EtLmJM133BNPq4q9UbVBdC6s3A8f4Q+"_s;
const QString kPacAnterior =
    u"c1:5mAAVMmgD0Y6B6aZCrkjLRImp35nKx6Q22+c6+XOkK0sN7lQsadTrcPDxC6RsU0fm/Z35ljE3Q=="_s;

class LlaveRetroceso : public pruebasetup::BaseSetup {
protected:
    void SetUp() override
    {
        BaseSetup::SetUp();
        if (IsSkipped())
            return;
        if (cuenta(u"VARSIS"_s) == 0)
            ejecuta(u"INSERT INTO VARSIS (RFC) VALUES ('EKU9003173C9')"_s);
        ejecuta(u"INSERT INTO PACS (ID, PAC) VALUES (1, 'ATEB')"_s);
        ejecuta(u"INSERT INTO USUARIOSPACS (RFC, PAC) VALUES ('EKU9003173C9', 'ATEB')"_s);
        ejecuta(u"INSERT INTO CLAFIEL (SERIE) VALUES ('A')"_s);
        ASSERT_TRUE(shell::GuardaPassword(db(), nullptr, kAdmin, kPasswordAdmin, true));
    }
    // An earlier edition's database: the key's table as the program makes it, then that edition's
    // rows in it; it kept no record of its key beside them.
    void escribeEdicionAnterior()
    {
        {
            Estacion previa;
            ASSERT_TRUE(AbreLlaveEmpresa(db(), *previa.secretos, kAdmin, kPasswordAdmin));
        }
        ejecuta(u"DROP TABLE REGISTROESQUEMA"_s);
        ejecuta(u"DELETE FROM LLAVEEMPRESA"_s);
        ejecuta(u"INSERT INTO LLAVEEMPRESA (TIPO, USUARIO, LLAVE) VALUES (0, '', ?)"_s, {kIdentidadAnterior});
        ejecuta(u"INSERT INTO LLAVEEMPRESA (TIPO, USUARIO, LLAVE) VALUES (1, 'ADMIN', ?)"_s,
                {kEnvueltaAnterior});
        ejecuta(u"UPDATE VARSIS SET PASSWORDPAC = ?"_s, {kPacAnterior});
    }
    // JEFE, a second administrator, and ADMIN's session at workstation `e` that adds or removes him.
    static setup::Operador administradorJefe()
    {
        setup::Operador jefe;
        jefe.login = u"JEFE"_s;
        jefe.password = u"CLAVE-JEFE"_s;
        jefe.activado = true;
        jefe.todo = true;
        return jefe;
    }
    static setup::SesionUsuario sesionAdmin(const Estacion &e)
    {
        return {kAdmin, {}, pruebasetup::permisos({shell::Permiso::p_todo}), e.secretos.get()};
    }
    // Every secret the database keeps and the key's rows, to tell that nothing changed.
    QString estado()
    {
        QString out;
        for (const char *sql :
             {"SELECT CLAVE FROM CLAFIEL ORDER BY SERIE", "SELECT PASSWORDPAC, PASSWORDCORREO FROM VARSIS",
              "SELECT PASSWORDPAC FROM PACS", "SELECT PASSWORDPAC FROM USUARIOSPACS",
              "SELECT TIPO, USUARIO, LLAVE FROM LLAVEEMPRESA ORDER BY TIPO, USUARIO",
              "SELECT CLAVE, VALOR FROM REGISTROESQUEMA ORDER BY CLAVE"}) {
            auto filas = db().query(QString::fromLatin1(sql));
            if (!filas) {
                out += QStringLiteral("(sin tabla)|"); // the key's tables dropped
                continue;
            }
            for (const auto &f : *filas)
                for (int i = 0; i < f.count(); ++i)
                    out += f.value(i).toString() + QLatin1Char('|');
        }
        return out;
    }
    // A message the operator can act on: it says what happened and names no table or column.
    static ::testing::AssertionResult sencillo(const platform::Error &e, const char *dice)
    {
        for (const char *interno : {"LLAVEEMPRESA", "REGISTRO", "VARSIS", "CLAFIEL", "TIPO", "PASSWORD"})
            if (e.message.contains(QString::fromLatin1(interno)))
                return ::testing::AssertionFailure()
                       << "names " << interno << ": " << e.message.toStdString();
        if (!e.message.contains(QString::fromUtf8(dice)))
            return ::testing::AssertionFailure()
                   << "does not say \"" << dice << "\": " << e.message.toStdString();
        return ::testing::AssertionSuccess();
    }
};
TELORINA_DB_TEST_SUITE(LlaveRetroceso);

// The places of company secrets, each with the row the fixture made.
const SecretPlace kLugares[] = {
    {u"CLAFIEL"_s, u"CLAVE"_s, u"A"_s},
    {u"VARSIS"_s, u"PASSWORDPAC"_s, {}},
    {u"VARSIS"_s, u"PASSWORDCORREO"_s, {}},
    {u"PACS"_s, u"PASSWORDPAC"_s, u"ATEB"_s},
    {u"USUARIOSPACS"_s, u"PASSWORDPAC"_s, u"EKU9003173C9|ATEB"_s},
};

// The key's rows deleted, or those from before a renewal written back: the sign-in and every
// reader refuse, say why in plain words, make no new key and change nothing; and no clear,
// workstation-sealed or unbound value is taken in any company column.
TEST_P(LlaveRetroceso, aMissingOrEarlierKeyRecordIsRefusedAndNoOlderValueIsTaken)
{
    // The administrator's own password: the built-in one authorises no renewal.
    const QString kClavePropia = u"CLAVE-ADMIN"_s;
    ASSERT_TRUE(shell::GuardaPassword(db(), nullptr, kAdmin, kClavePropia, true));
    Estacion uno;
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *uno.secretos, kAdmin, kClavePropia).valueOr({}).abierta);
    // A second administrator, and a copy of the key's rows before the renewal that removes him.
    const setup::Operador jefe = administradorJefe();
    const setup::SesionUsuario admin = sesionAdmin(uno);
    ASSERT_TRUE(setup::guardaOperador(db(), sink, admin, setup::AccionUsuario::Agregar, jefe).valueOr(false));
    auto filasViejas = db().query(u"SELECT TIPO, USUARIO, LLAVE FROM LLAVEEMPRESA"_s);
    ASSERT_TRUE(filasViejas);
    Estacion delJefe;
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *delJefe.secretos, u"JEFE"_s, u"CLAVE-JEFE"_s).valueOr({}).abierta);
    ASSERT_TRUE(setup::guardaOperador(db(), sink, admin, setup::AccionUsuario::Eliminar, jefe, kClavePropia)
                    .valueOr(false))
        << pruebasetup::mensajes(sink);

    const struct {
        const char *caso;
        std::function<void()> hace;
        const char *dice;
    } casos[] = {
        {"identity row deleted", [&] { ejecuta(u"DELETE FROM LLAVEEMPRESA WHERE TIPO = 0"_s); },
         "ya no se encuentra"},
        {"every key row deleted", [&] { ejecuta(u"DELETE FROM LLAVEEMPRESA"_s); }, "ya no se encuentra"},
        {"rows from before the renewal written back",
         [&] {
             ejecuta(u"DELETE FROM LLAVEEMPRESA"_s);
             for (const auto &f : *filasViejas)
                 ejecuta(u"INSERT INTO LLAVEEMPRESA (TIPO, USUARIO, LLAVE) VALUES (?, ?, ?)"_s,
                         {f.value(0), f.value(1), f.value(2)});
         },
         "no es la vigente"},
        // Last: the rows cannot be put back for another case.
        {"the key's table dropped", [&] { ejecuta(u"DROP TABLE LLAVEEMPRESA"_s); }, "ya no se encuentra"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        auto vigentes = db().query(u"SELECT TIPO, USUARIO, LLAVE FROM LLAVEEMPRESA"_s);
        ASSERT_TRUE(vigentes);
        c.hace();
        // Values an insider could put in: the clear text, one sealed under this workstation's key
        // (an old backup, a settings file), and an earlier edition's unbound one.
        for (const auto &lugar : kLugares) {
            for (const QString &puesto :
                 {u"clave-en-claro"_s, *uno.secretos->encrypt(u"clave-vieja"_s), kPacAnterior}) {
                SCOPED_TRACE(
                    QString(lugar.table + u'.' + lugar.column + u' ' + puesto.left(3)).toStdString());
                for (const SecretStore *quien : {uno.secretos.get(), delJefe.secretos.get()})
                    EXPECT_FALSE(companykey::AbreSecretoEmpresa(db(), quien, puesto, lugar).ok());
            }
            EXPECT_FALSE(companykey::SellaSecretoEmpresa(db(), *uno.secretos, u"nueva"_s, lugar).ok());
        }
        ejecuta(u"UPDATE VARSIS SET PASSWORDCORREO = ?"_s, {*uno.secretos->encrypt(u"clave-vieja"_s)});
        EXPECT_FALSE(setup::PasswordCorreoEmisor(db(), uno.secretos.get()).ok());

        // The administrator's sign-in, here and at a fresh workstation, and the removed one's with
        // his old copy: refused in plain words; no key made, nothing sealed again.
        const QString antes = estado();
        Estacion nueva;
        for (const auto &[e, login, password] :
             {std::tuple{&uno, kAdmin, kClavePropia}, std::tuple{&nueva, kAdmin, kClavePropia},
              std::tuple{&delJefe, u"JEFE"_s, u"CLAVE-JEFE"_s}}) {
            const auto r = AbreLlaveEmpresa(db(), *e->secretos, login, password);
            ASSERT_FALSE(r.ok()) << login.toStdString();
            EXPECT_TRUE(sencillo(r.error(), c.dice));
            EXPECT_FALSE(e->secretos->hasCompanyKey());
        }
        EXPECT_EQ(estado(), antes);
        EXPECT_TRUE(companykey::HayLlaveEmpresa(db()).valueOr(false));

        // Put right again, by the rows as they were, for the next case: the key opens as before.
        if (!db().tableExists(u"LLAVEEMPRESA"_s).valueOr(false))
            break;
        ejecuta(u"DELETE FROM LLAVEEMPRESA"_s);
        for (const auto &f : *vigentes)
            ejecuta(u"INSERT INTO LLAVEEMPRESA (TIPO, USUARIO, LLAVE) VALUES (?, ?, ?)"_s,
                    {f.value(0), f.value(1), f.value(2)});
        ejecuta(u"UPDATE VARSIS SET PASSWORDCORREO = NULL"_s);
        ASSERT_TRUE(AbreLlaveEmpresa(db(), *uno.secretos, kAdmin, kClavePropia).valueOr({}).abierta);
    }
}

// An earlier edition's database converted once: its identity row from before the conversion
// written back, with an unbound value moved into the mail password, is refused; the moved value is
// never bound where it now stands.
TEST_P(LlaveRetroceso, theConversionOfAnEarlierEditionsValuesRunsOnce)
{
    ASSERT_NO_FATAL_FAILURE(escribeEdicionAnterior());

    Estacion uno;
    const auto convertida = AbreLlaveEmpresa(db(), *uno.secretos, kAdmin, u"SECRETA1"_s);
    ASSERT_TRUE(convertida) << convertida.error().text().toStdString();
    ASSERT_TRUE(convertida->abierta);
    ASSERT_EQ(setup::PasswordPacEmisor(db(), uno.secretos.get()).valueOr({}), u"Contraseña del certificado");

    // The identity row from before, and the certificate's password moved into the mail's.
    ejecuta(u"UPDATE LLAVEEMPRESA SET LLAVE = ? WHERE TIPO = 0"_s, {kIdentidadAnterior});
    ejecuta(u"UPDATE VARSIS SET PASSWORDCORREO = ?"_s, {kPacAnterior});
    const QString antes = estado();
    Estacion otra;
    const auto r = AbreLlaveEmpresa(db(), *otra.secretos, kAdmin, u"SECRETA1"_s);
    ASSERT_FALSE(r.ok()) << "the earlier identity row was taken";
    EXPECT_TRUE(sencillo(r.error(), "no es la vigente"));
    EXPECT_EQ(estado(), antes) << "nothing converted again";
    EXPECT_FALSE(setup::PasswordCorreoEmisor(db(), uno.secretos.get()).ok());
}

// The rows of a table, to write them back later as an insider with a copy would.
struct Copia {
    QString tabla;
    QList<QVariantList> filas;
};

// Before and after a renewal, at the workstation that renewed, at the removed administrator's and
// at a new one: a database whose key's rows or record were written back, deleted or dropped is
// refused by every sign-in and every open session, loudly and saying what happened (never that
// the key was renewed or that the workstation lacks it); nothing is sealed, no copy is replaced,
// and no "v1:" or "c1:" value is taken as the mail password.
TEST_P(LlaveRetroceso, keyRowsWrittenBackOrDeletedAreRefusedAtEveryWorkstation)
{
    // An earlier edition's database, converted at the first workstation.
    ASSERT_NO_FATAL_FAILURE(escribeEdicionAnterior());
    Estacion uno;
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *uno.secretos, kAdmin, u"SECRETA1"_s).valueOr({}).abierta);
    ASSERT_TRUE(companykey::ReenvuelveLlaveEmpresa(db(), uno.secretos.get(), kAdmin, kPasswordAdmin, true));
    const auto lee = [this](const QString &tabla) {
        Copia c{tabla, {}};
        auto filas = db().query(u"SELECT * FROM "_s + tabla);
        EXPECT_TRUE(filas);
        for (const auto &f : *filas) {
            QVariantList v;
            for (int i = 0; i < f.count(); ++i)
                v << f.value(i);
            c.filas << v;
        }
        return c;
    };
    const auto escribe = [this](const Copia &c) {
        ejecuta(u"DELETE FROM "_s + c.tabla);
        for (const auto &v : c.filas)
            ejecuta(u"INSERT INTO %1 VALUES (?%2)"_s.arg(c.tabla, u", ?"_s.repeated(int(v.size()) - 1)), v);
    };

    // A second administrator, a series' password sealed, and a copy of the key's rows and record.
    const setup::Operador jefe = administradorJefe();
    const setup::SesionUsuario admin = sesionAdmin(uno);
    ASSERT_TRUE(setup::guardaOperador(db(), sink, admin, setup::AccionUsuario::Agregar, jefe).valueOr(false));
    Estacion delJefe;
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *delJefe.secretos, u"JEFE"_s, u"CLAVE-JEFE"_s).valueOr({}).abierta);
    const QString llaveJefe = *delJefe.secretos->sealedCompanyKey(companykey::PaseLlave());
    {
        platform::db::Transaction tx(db());
        const auto clave = companykey::SellaSecretoEmpresa(db(), *uno.secretos, u"12345678a"_s, kLugares[0]);
        ASSERT_TRUE(clave) << clave.error().text().toStdString();
        ejecuta(u"UPDATE CLAFIEL SET CLAVE = ? WHERE SERIE = 'A'"_s, {*clave});
        ASSERT_TRUE(tx.commit());
    }
    const Copia llaveAntes = lee(u"LLAVEEMPRESA"_s);
    const Copia registroAntes = lee(u"REGISTROESQUEMA"_s);

    // JEFE removed: the key is renewed at the first workstation.
    ASSERT_TRUE(setup::guardaOperador(db(), sink, admin, setup::AccionUsuario::Eliminar, jefe, kPasswordAdmin)
                    .valueOr(false))
        << pruebasetup::mensajes(sink);
    ASSERT_EQ(setup::PasswordPacEmisor(db(), uno.secretos.get()).valueOr({}), u"Contraseña del certificado");
    const Copia llaveVigente = lee(u"LLAVEEMPRESA"_s);
    const Copia registroVigente = lee(u"REGISTROESQUEMA"_s);

    Copia sinRegistro{u"REGISTROESQUEMA"_s, {}};
    const struct {
        const char *caso;
        std::function<void()> hace;
    } casos[] = {
        {"identity row written back",
         [&] {
             ejecuta(u"DELETE FROM LLAVEEMPRESA WHERE TIPO = 0"_s);
             for (const auto &f : llaveAntes.filas)
                 if (f.value(0).toInt() == 0)
                     ejecuta(u"INSERT INTO LLAVEEMPRESA VALUES (?, ?, ?)"_s, f);
         }},
        {"identity and record written back",
         [&] {
             escribe(llaveAntes);
             escribe(registroAntes);
         }},
        {"record written back", [&] { escribe(registroAntes); }},
        {"conversion row deleted and the earlier identity written back",
         [&] {
             escribe(sinRegistro);
             ejecuta(u"DELETE FROM LLAVEEMPRESA"_s);
             ejecuta(u"INSERT INTO LLAVEEMPRESA (TIPO, USUARIO, LLAVE) VALUES (0, '', ?)"_s,
                     {kIdentidadAnterior});
             ejecuta(u"INSERT INTO LLAVEEMPRESA (TIPO, USUARIO, LLAVE) VALUES (1, 'ADMIN', ?)"_s,
                     {kEnvueltaAnterior});
         }},
        // Last: the tables cannot be put back for another case.
        {"the key's tables dropped",
         [&] {
             ejecuta(u"DROP TABLE LLAVEEMPRESA"_s);
             ejecuta(u"DROP TABLE REGISTROESQUEMA"_s);
         }},
    };
    const auto dice = [](const platform::Error &e) -> ::testing::AssertionResult {
        for (const char *otra : {"se renovó en otra estación", "aún no tiene", "alterada"})
            if (e.message.contains(QString::fromUtf8(otra)))
                return ::testing::AssertionFailure() << "names another cause: " << e.message.toStdString();
        if (!e.message.contains(u"anterior"_s) && !e.message.contains(u"ya no se encuentra"_s))
            return ::testing::AssertionFailure() << "does not say what happened: " << e.message.toStdString();
        return ::testing::AssertionSuccess();
    };
    QFile archivoUno(
        QFileInfo(uno.secretos->keyFile()).dir().filePath(QString::fromLatin1(companykey::kArchivoLlaves)));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_TRUE(
            delJefe.secretos->openCompanyKey(companykey::PaseLlave(), llaveJefe)); // his session, still open
        c.hace();
        // A CSD key password or a workstation's database password put in the mail's place.
        for (const QString &puesto : {kPacAnterior, *uno.secretos->encrypt(u"clave-de-la-base"_s)}) {
            ejecuta(u"UPDATE VARSIS SET PASSWORDCORREO = ?"_s, {puesto});
            for (const SecretStore *quien : {uno.secretos.get(), delJefe.secretos.get()})
                EXPECT_FALSE(setup::PasswordCorreoEmisor(db(), quien).ok()) << puesto.left(3).toStdString();
        }
        const QString antes = estado();
        ASSERT_TRUE(archivoUno.open(QIODevice::ReadOnly));
        const QByteArray copiasUno = archivoUno.readAll();
        archivoUno.close();

        // The sessions open before: nothing sealed, with the reason.
        for (const SecretStore *quien : {uno.secretos.get(), delJefe.secretos.get()}) {
            platform::db::Transaction tx(db());
            const auto sellado = companykey::SellaSecretoEmpresa(db(), *quien, u"nueva"_s, kLugares[2]);
            ASSERT_FALSE(sellado.ok()) << "sealed at an open session";
            EXPECT_TRUE(dice(sellado.error()));
        }
        // The sign-ins: the workstation that renewed, the removed administrator's, a new one.
        Estacion nueva;
        for (const auto &[e, login, password] :
             {std::tuple{&uno, kAdmin, kPasswordAdmin}, std::tuple{&delJefe, u"JEFE"_s, u"CLAVE-JEFE"_s},
              std::tuple{&nueva, kAdmin, kPasswordAdmin}}) {
            const auto r = AbreLlaveEmpresa(db(), *e->secretos, login, password);
            ASSERT_FALSE(r.ok()) << login.toStdString() << " took the key back";
            EXPECT_TRUE(dice(r.error())) << login.toStdString();
            EXPECT_FALSE(e->secretos->hasCompanyKey());
        }
        EXPECT_EQ(estado(), antes) << "nothing sealed or converted, no key made";
        ASSERT_TRUE(archivoUno.open(QIODevice::ReadOnly));
        EXPECT_EQ(archivoUno.readAll(), copiasUno) << "the copy of the workstation that renewed was replaced";
        archivoUno.close();
        EXPECT_FALSE(QFile::exists(QFileInfo(nueva.secretos->keyFile())
                                       .dir()
                                       .filePath(QString::fromLatin1(companykey::kArchivoLlaves))))
            << "a new workstation kept a copy";

        // Put right again for the next case: the key opens as before.
        if (!db().tableExists(u"LLAVEEMPRESA"_s).valueOr(false))
            break;
        escribe(llaveVigente);
        escribe(registroVigente);
        ejecuta(u"UPDATE VARSIS SET PASSWORDCORREO = NULL"_s);
        ASSERT_TRUE(AbreLlaveEmpresa(db(), *uno.secretos, kAdmin, kPasswordAdmin).valueOr({}).abierta);
    }
}

// A backup restored at this workstation brings back a key it saw renewed away: refused as any
// written-back rows are, until the restore renews it with the authorising administrator's
// password; then the backup's values open with the new key and the backup's key opens none.
TEST_P(LlaveRetroceso, aRestoreAtThisWorkstationRenewsTheBackupsKey)
{
    Estacion uno;
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *uno.secretos, kAdmin, kPasswordAdmin).valueOr({}).abierta);
    const auto sella = [&](const QString &claro) {
        platform::db::Transaction tx(db());
        const auto v = companykey::SellaSecretoEmpresa(db(), *uno.secretos, claro, kLugares[1]);
        ASSERT_TRUE(v) << v.error().text().toStdString();
        ejecuta(u"UPDATE VARSIS SET PASSWORDPAC = ?"_s, {*v});
        ASSERT_TRUE(tx.commit());
    };
    sella(u"pac-del-respaldo"_s);
    const QString llaveDelRespaldo = *uno.secretos->sealedCompanyKey(companykey::PaseLlave());
    QList<QVariantList> respaldo[2];
    const char *tablas[] = {"LLAVEEMPRESA", "REGISTROESQUEMA"};
    for (int t = 0; t < 2; ++t) {
        const auto filas = db().query(u"SELECT * FROM "_s + QString::fromLatin1(tablas[t]));
        ASSERT_TRUE(filas);
        for (const auto &f : *filas) {
            QVariantList v;
            for (int i = 0; i < f.count(); ++i)
                v << f.value(i);
            respaldo[t] << v;
        }
    }
    const QVariant pacDelRespaldo = db().scalar(u"SELECT PASSWORDPAC FROM VARSIS"_s).valueOr({});
    {
        companykey::TurnoRenovacion turno(db());
        ASSERT_TRUE(companykey::RenuevaLlaveEmpresa(turno, db(), *uno.secretos, kAdmin, kPasswordAdmin));
    }
    sella(u"pac-despues"_s);

    // The backup's rows and values put back, as a restore does.
    for (int t = 0; t < 2; ++t) {
        ejecuta(u"DELETE FROM "_s + QString::fromLatin1(tablas[t]));
        for (const auto &v : respaldo[t])
            ejecuta(u"INSERT INTO %1 VALUES (?%2)"_s.arg(QString::fromLatin1(tablas[t]),
                                                         u", ?"_s.repeated(int(v.size()) - 1)),
                    v);
    }
    ejecuta(u"UPDATE VARSIS SET PASSWORDPAC = ?"_s, {pacDelRespaldo});
    ASSERT_FALSE(AbreLlaveEmpresa(db(), *uno.secretos, kAdmin, kPasswordAdmin).ok());

    {
        companykey::TurnoRenovacion turno(db());
        const auto renovada =
            companykey::RenuevaLlaveRestaurada(turno, db(), *uno.secretos, kAdmin, kPasswordAdmin);
        ASSERT_TRUE(renovada) << renovada.error().text().toStdString();
    }
    EXPECT_EQ(setup::PasswordPacEmisor(db(), uno.secretos.get()).valueOr({}), u"pac-del-respaldo");
    const auto otraVez = AbreLlaveEmpresa(db(), *uno.secretos, kAdmin, kPasswordAdmin);
    ASSERT_TRUE(otraVez) << otraVez.error().text().toStdString();
    EXPECT_TRUE(otraVez->abierta);
    // The backup's key, as its copy at this workstation held it.
    auto conLaDelRespaldo = SecretStore::open(uno.dir.path());
    ASSERT_TRUE(conLaDelRespaldo);
    ASSERT_TRUE(conLaDelRespaldo->openCompanyKey(companykey::PaseLlave(), llaveDelRespaldo));
    const QString guardado = db().scalar(u"SELECT PASSWORDPAC FROM VARSIS"_s).valueOr({}).toString();
    ASSERT_TRUE(SecretStore::isBound(guardado));
    EXPECT_FALSE(conLaDelRespaldo->decryptShared(companykey::PaseLlave(), guardado, kLugares[1]).ok())
        << "the backup's key opens what is kept after the restore";
}

} // namespace retroceso

namespace retroceso {

// A renewal taken back by SQL, in part or whole, as any backup from before allows: the key's rows
// and record of before, with one of the values sealed before, or with all of them. Every
// workstation refuses, whatever it remembers: the one that renewed, one that got the new key at
// an administrator's sign-in, the removed administrator's (his session still open) and a new one
// where an administrator signs in with his row of before. Nothing is sealed, no copy is kept.
TEST_P(LlaveRetroceso, aRenewalTakenBackInPartOrWholeIsRefusedAtEveryWorkstation)
{
    Estacion uno;
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *uno.secretos, kAdmin, kPasswordAdmin).valueOr({}).abierta);
    const setup::Operador jefe = administradorJefe();
    const setup::SesionUsuario admin = sesionAdmin(uno);
    ASSERT_TRUE(setup::guardaOperador(db(), sink, admin, setup::AccionUsuario::Agregar, jefe).valueOr(false));
    Estacion delJefe;
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *delJefe.secretos, u"JEFE"_s, u"CLAVE-JEFE"_s).valueOr({}).abierta);
    const QString llaveJefe = *delJefe.secretos->sealedCompanyKey(companykey::PaseLlave());
    Estacion renovada; // holds the key of before, and gets the new one at its administrator's sign-in
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *renovada.secretos, kAdmin, kPasswordAdmin).valueOr({}).abierta);
    const auto sella = [&](const SecretPlace &lugar, const QString &claro) {
        platform::db::Transaction tx(db());
        const auto v = companykey::SellaSecretoEmpresa(db(), *uno.secretos, claro, lugar);
        ASSERT_TRUE(v) << v.error().text().toStdString();
        ejecuta(u"UPDATE %1 SET %2 = ?"_s.arg(lugar.table, lugar.column) +
                    (lugar.row.isEmpty() ? QString() : u" WHERE SERIE = ?"_s),
                lugar.row.isEmpty() ? QVariantList{*v} : QVariantList{*v, lugar.row});
        ASSERT_TRUE(tx.commit());
    };
    // Two values sealed before the renewal, and what a backup of then holds.
    ASSERT_NO_FATAL_FAILURE(sella(kLugares[0], u"12345678a"_s));
    ASSERT_NO_FATAL_FAILURE(sella(kLugares[1], u"pac-de-antes"_s));
    const auto filas = [this](const QString &sql) {
        QList<QVariantList> r;
        const auto f = db().query(sql);
        EXPECT_TRUE(f);
        for (const auto &fila : f.valueOr({})) {
            QVariantList v;
            for (int i = 0; i < fila.count(); ++i)
                v << fila.value(i);
            r << v;
        }
        return r;
    };
    const auto escribe = [this](const QString &tabla, const QList<QVariantList> &copia) {
        ejecuta(u"DELETE FROM "_s + tabla);
        for (const auto &v : copia)
            ejecuta(u"INSERT INTO %1 VALUES (?%2)"_s.arg(tabla, u", ?"_s.repeated(int(v.size()) - 1)), v);
    };
    const auto llaveAntes = filas(u"SELECT * FROM LLAVEEMPRESA"_s);
    const auto registroAntes = filas(u"SELECT * FROM REGISTROESQUEMA"_s);
    const QVariant claveAntes = db().scalar(u"SELECT CLAVE FROM CLAFIEL WHERE SERIE = 'A'"_s).valueOr({});
    const QVariant pacAntes = db().scalar(u"SELECT PASSWORDPAC FROM VARSIS"_s).valueOr({});

    // JEFE removed: the key renewed at the first workstation; the other gets it at a sign-in; a
    // value is sealed afterwards where none was kept before.
    ASSERT_TRUE(setup::guardaOperador(db(), sink, admin, setup::AccionUsuario::Eliminar, jefe, kPasswordAdmin)
                    .valueOr(false))
        << pruebasetup::mensajes(sink);
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *renovada.secretos, kAdmin, kPasswordAdmin).valueOr({}).abierta);
    ASSERT_NO_FATAL_FAILURE(sella(kLugares[2], u"correo-de-despues"_s));
    const auto llaveVigente = filas(u"SELECT * FROM LLAVEEMPRESA"_s);
    const auto registroVigente = filas(u"SELECT * FROM REGISTROESQUEMA"_s);
    const auto valoresVigentes = filas(u"SELECT SERIE, CLAVE FROM CLAFIEL"_s);
    const QVariant pacVigente = db().scalar(u"SELECT PASSWORDPAC FROM VARSIS"_s).valueOr({});

    const struct {
        const char *caso;
        int celdas; // values of before written back: none, the series' password, both
    } casos[] = {{"key rows and record", 0}, {"plus one old value", 1}, {"plus every old value", 2}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        escribe(u"LLAVEEMPRESA"_s, llaveAntes);
        escribe(u"REGISTROESQUEMA"_s, registroAntes);
        if (c.celdas >= 1)
            ejecuta(u"UPDATE CLAFIEL SET CLAVE = ? WHERE SERIE = 'A'"_s, {claveAntes});
        if (c.celdas >= 2)
            ejecuta(u"UPDATE VARSIS SET PASSWORDPAC = ?"_s, {pacAntes});
        const QString antes = estado();

        // The removed administrator's session, still open with the key of before: nothing sealed.
        ASSERT_TRUE(delJefe.secretos->openCompanyKey(companykey::PaseLlave(), llaveJefe));
        {
            platform::db::Transaction tx(db());
            EXPECT_FALSE(
                companykey::SellaSecretoEmpresa(db(), *delJefe.secretos, u"nueva"_s, kLugares[2]).ok())
                << "sealed with the key of before";
        }
        Estacion nueva;
        for (const auto &[quien, e, login, password] :
             {std::tuple{"the workstation that renewed", &uno, kAdmin, kPasswordAdmin},
              std::tuple{"one that got the new key by sign-in", &renovada, kAdmin, kPasswordAdmin},
              std::tuple{"the removed administrator's", &delJefe, u"JEFE"_s, u"CLAVE-JEFE"_s},
              std::tuple{"a new one", &nueva, kAdmin, kPasswordAdmin}}) {
            SCOPED_TRACE(quien);
            const auto r = AbreLlaveEmpresa(db(), *e->secretos, login, password);
            ASSERT_FALSE(r.ok()) << "the key of before was taken";
            EXPECT_TRUE(r.error().message.contains(u"anterior"_s)) << r.error().message.toStdString();
            EXPECT_TRUE(r.error().message.contains(u"respaldo"_s)) << r.error().message.toStdString();
            EXPECT_FALSE(e->secretos->hasCompanyKey());
        }
        EXPECT_EQ(estado(), antes) << "something was sealed or a key written";
        EXPECT_FALSE(QFile::exists(QFileInfo(nueva.secretos->keyFile())
                                       .dir()
                                       .filePath(QString::fromLatin1(companykey::kArchivoLlaves))))
            << "the new workstation kept a copy";

        // Put back as it is for the next case.
        escribe(u"LLAVEEMPRESA"_s, llaveVigente);
        escribe(u"REGISTROESQUEMA"_s, registroVigente);
        for (const auto &v : valoresVigentes)
            ejecuta(u"UPDATE CLAFIEL SET CLAVE = ? WHERE SERIE = ?"_s, {v.value(1), v.value(0)});
        ejecuta(u"UPDATE VARSIS SET PASSWORDPAC = ?"_s, {pacVigente});
        ASSERT_TRUE(AbreLlaveEmpresa(db(), *uno.secretos, kAdmin, kPasswordAdmin).valueOr({}).abierta);
    }
}

// A database whose key's rows and record are gone is not a new one: whatever is left in its
// company columns and whatever was planted in the mail password (a certificate key's password or a
// workstation's database password under that workstation's key, an earlier edition's value), the
// administrator's sign-in makes no key (it asks first where a value is kept, and a no leaves it all
// as it is; at the workstation that held the key it does not even ask) and nothing reads the
// planted value as the mail password, at the workstation that sealed it or at another that never
// held the key.
TEST_P(LlaveRetroceso, aDatabaseWithoutItsKeyRowsIsNeverTakenForNew)
{
    enum class Quita { Filas, Tablas };
    enum class Celdas { Quedan, Vacias, Anteriores };
    const struct {
        Quita quita;
        const char *nombre;
    } quitas[] = {{Quita::Filas, "key rows and record deleted"}, {Quita::Tablas, "tables dropped"}};
    const struct {
        Celdas celdas;
        const char *nombre;
    } celdas[] = {{Celdas::Quedan, "sealed values left"},
                  {Celdas::Vacias, "sealed values cleared"},
                  {Celdas::Anteriores, "sealed values set back to the workstation's"}};
    enum class Puesto { Csd, Ajustes, Anterior };
    const struct {
        Puesto puesto;
        const char *nombre;
    } puestos[] = {{Puesto::Csd, "a certificate key's password under the workstation's key"},
                   {Puesto::Ajustes, "a settings password under the workstation's key"},
                   {Puesto::Anterior, "an earlier edition's value"}};

    for (const auto &q : quitas)
        for (const auto &c : celdas)
            for (const auto &p : puestos) {
                SCOPED_TRACE(std::string(q.nombre) + ", " + c.nombre + ", " + p.nombre);
                // A database as this version makes it: its key made at the first workstation, the
                // series' and the issuer's PAC passwords sealed with it.
                ejecuta(u"DROP TABLE IF EXISTS LLAVEEMPRESA"_s);
                ejecuta(u"DROP TABLE IF EXISTS REGISTROESQUEMA"_s);
                ejecuta(u"UPDATE CLAFIEL SET CLAVE = NULL"_s);
                ejecuta(u"UPDATE VARSIS SET PASSWORDPAC = NULL, PASSWORDCORREO = NULL"_s);
                ASSERT_TRUE(companykey::CreaTablaLlaveEmpresa(db()));
                Estacion selladora;
                Estacion otra; // never held the key
                ASSERT_TRUE(
                    AbreLlaveEmpresa(db(), *selladora.secretos, kAdmin, kPasswordAdmin).valueOr({}).abierta);
                for (const auto &[lugar, claro] : {std::pair{kLugares[0], u"12345678a"_s},
                                                   std::pair{kLugares[1], u"pac-de-la-empresa"_s}}) {
                    platform::db::Transaction tx(db());
                    const auto v = companykey::SellaSecretoEmpresa(db(), *selladora.secretos, claro, lugar);
                    ASSERT_TRUE(v) << v.error().text().toStdString();
                    ejecuta(u"UPDATE %1 SET %2 = ?"_s.arg(lugar.table, lugar.column), {*v});
                    ASSERT_TRUE(tx.commit());
                }

                if (q.quita == Quita::Filas) {
                    ejecuta(u"DELETE FROM LLAVEEMPRESA"_s);
                    ejecuta(u"DELETE FROM REGISTROESQUEMA WHERE CLAVE LIKE 'LLAVEEMPRESA%'"_s);
                } else {
                    ejecuta(u"DROP TABLE LLAVEEMPRESA"_s);
                    ejecuta(u"DROP TABLE REGISTROESQUEMA"_s);
                }
                if (c.celdas == Celdas::Vacias) {
                    ejecuta(u"UPDATE CLAFIEL SET CLAVE = NULL"_s);
                    ejecuta(u"UPDATE VARSIS SET PASSWORDPAC = NULL"_s);
                } else if (c.celdas == Celdas::Anteriores) {
                    ejecuta(u"UPDATE CLAFIEL SET CLAVE = ?"_s,
                            {*selladora.secretos->encrypt(u"12345678a"_s)});
                    ejecuta(u"UPDATE VARSIS SET PASSWORDPAC = ?"_s,
                            {*selladora.secretos->encrypt(u"pac-de-la-empresa"_s)});
                }
                const QString planted =
                    p.puesto == Puesto::Csd       ? *selladora.secretos->encrypt(u"clave-del-csd"_s)
                    : p.puesto == Puesto::Ajustes ? *selladora.secretos->encrypt(u"clave-de-la-base"_s)
                                                  : kPacAnterior;
                ejecuta(u"UPDATE VARSIS SET PASSWORDCORREO = ?"_s, {planted});
                if (q.quita == Quita::Tablas) {
                    ASSERT_TRUE(companykey::CreaTablaLlaveEmpresa(db())); // the next start's upgrade
                }
                const QString antes = estado();

                for (const auto &[quien, e] :
                     {std::pair{"the workstation that sealed it", &selladora}, std::pair{"another", &otra}}) {
                    SCOPED_TRACE(quien);
                    // What the mail client reads: never the planted value.
                    const auto correo = setup::PasswordCorreoEmisor(db(), e->secretos.get());
                    EXPECT_FALSE(correo.ok())
                        << "read as the mail password: " << correo.valueOr({}).toStdString();
                    // The administrator answers no where he is asked; without anybody to ask, the
                    // same.
                    QStringList preguntas;
                    const auto r = AbreLlaveEmpresa(db(), *e->secretos, kAdmin, kPasswordAdmin,
                                                    [&preguntas](const QString &pregunta) {
                                                        preguntas << pregunta;
                                                        return false;
                                                    });
                    ASSERT_FALSE(r.ok()) << "a key was made";
                    EXPECT_FALSE(e->secretos->hasCompanyKey());
                    EXPECT_TRUE(r.error().message.contains(u"respaldo"_s)) << r.error().message.toStdString();
                    for (const QString &pregunta : preguntas)
                        EXPECT_TRUE(pregunta.contains(u"contraseña del correo"_s)) << pregunta.toStdString();
                    EXPECT_FALSE(AbreLlaveEmpresa(db(), *e->secretos, kAdmin, kPasswordAdmin).ok());
                    EXPECT_EQ(estado(), antes) << "a key made or a value sealed";
                }
            }
}

} // namespace retroceso
