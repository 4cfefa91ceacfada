// The company's data key across workstations: made at the first administrator sign-in, with the
// secrets already in the database sealed again under it; opened elsewhere only by an
// administrator's password or by the workstation's own copy.
#include "companykey/LlaveEmpresa.h"
#include "companykey/PaseLlave.h"

#include "BaseSetup.h"
#include "setup/Emisor.h"
#include "setup/Operador.h"
#include "setup/Serie.h"
#include "shell/Sesion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <functional>

#include <sys/stat.h>

namespace {

using companykey::AbreLlaveEmpresa;

// The administrator's yes where his first sign-in finds values kept without a key: an earlier
// edition's database, upgraded.
const companykey::ConfirmaLlaveNueva kSi = [](const QString &) { return true; };
using platform::settings::SecretStore;

const QString kAdmin = QStringLiteral("ADMIN");
const QString kPasswordAdmin = QString::fromLatin1(schema::kPasswordAdministradorInicial);

// A workstation: its own data folder and key file.
struct Estacion {
    Estacion()
    {
        auto s = SecretStore::open(dir.path());
        EXPECT_TRUE(s.ok());
        secretos = std::make_unique<SecretStore>(std::move(*s));
    }
    // The program started again: the store read from the same folder.
    void reinicia()
    {
        auto s = SecretStore::open(dir.path());
        ASSERT_TRUE(s.ok());
        secretos = std::make_unique<SecretStore>(std::move(*s));
    }
    QString copias() const { return dir.filePath(QString::fromLatin1(companykey::kArchivoLlaves)); }
    QTemporaryDir dir;
    std::unique_ptr<SecretStore> secretos;
};

class LlaveEmpresa : public pruebasetup::BaseSetup {
protected:
    void SetUp() override
    {
        BaseSetup::SetUp();
        if (IsSkipped())
            return;
        setup::Operador cajero;
        cajero.login = QStringLiteral("CAJA");
        cajero.password = QStringLiteral("CAJA1");
        cajero.nombre = QStringLiteral("Cajero");
        cajero.activado = true;
        const setup::SesionUsuario admin{kAdmin, QString(), pruebasetup::permisos({shell::Permiso::p_todo})};
        const auto alta = setup::guardaOperador(db(), sink, admin, setup::AccionUsuario::Agregar, cajero);
        ASSERT_TRUE(alta && *alta) << pruebasetup::mensajes(sink);
    }
    // Every secret the database keeps and the key's rows, to tell that nothing changed.
    QString estado()
    {
        QString out;
        for (const char *sql :
             {"SELECT CLAVE FROM CLAFIEL ORDER BY SERIE", "SELECT PASSWORDPAC, PASSWORDCORREO FROM VARSIS",
              "SELECT TIPO, USUARIO, LLAVE FROM LLAVEEMPRESA ORDER BY TIPO, USUARIO"}) {
            auto filas = db().query(QString::fromLatin1(sql));
            if (!filas)
                continue; // a table not there yet
            for (const auto &f : *filas)
                for (int i = 0; i < f.count(); ++i)
                    out += f.value(i).toString() + QLatin1Char('|');
        }
        return out;
    }
    // A series' key password as the seal reads it.
    platform::Result<QString> abre(const Estacion &e, const char *serie)
    {
        return setup::ClaveLlaveSerie(db(), e.secretos.get(), QString::fromLatin1(serie));
    }
    QString clave(const char *serie)
    {
        return valor(QStringLiteral("SELECT CLAVE FROM CLAFIEL WHERE SERIE = ?"),
                     {QString::fromLatin1(serie)})
            .toString();
    }
    // Series A sealed by `primera`'s own key, series B in the clear (Base64), as earlier editions
    // left them; the issuer's PAC password in the clear.
    void secretosAnteriores(const SecretStore &primera)
    {
        ejecuta(QStringLiteral("INSERT INTO CLAFIEL (SERIE, CLAVE) VALUES ('A', ?)"),
                {*primera.encrypt(QStringLiteral("12345678a"))});
        ejecuta(QStringLiteral("INSERT INTO CLAFIEL (SERIE, CLAVE) VALUES ('B', 'MTIzNDU2Nzhh')"));
        ejecuta(QStringLiteral("UPDATE VARSIS SET PASSWORDPAC = 'pac-secreto'"));
        if (cuenta(QStringLiteral("VARSIS")) == 0)
            ejecuta(QStringLiteral(
                "INSERT INTO VARSIS (RFC, PASSWORDPAC) VALUES ('EKU9003173C9', 'pac-secreto')"));
    }
};
TELORINA_DB_TEST_SUITE(LlaveEmpresa);

TEST_P(LlaveEmpresa, firstAdministratorSignInMakesTheKeyAndMovesEverySecretUnderIt)
{
    Estacion primera;
    secretosAnteriores(*primera.secretos);

    // Values kept without a key: the administrator is asked, naming them, and says yes.
    QStringList preguntas;
    const auto abierta = AbreLlaveEmpresa(db(), *primera.secretos, kAdmin, kPasswordAdmin,
                                          [&preguntas](const QString &pregunta) {
                                              preguntas << pregunta;
                                              return true;
                                          });
    ASSERT_TRUE(abierta) << abierta.error().text().toStdString();
    ASSERT_EQ(preguntas.size(), 1);
    EXPECT_TRUE(preguntas[0].contains(QStringLiteral("llave privada de la serie A")))
        << preguntas[0].toStdString();
    EXPECT_TRUE(abierta->abierta);
    EXPECT_TRUE(abierta->aviso.isEmpty()) << abierta->aviso.toStdString();
    for (const char *serie : {"A", "B"}) {
        EXPECT_TRUE(SecretStore::isBound(clave(serie))) << serie;
        EXPECT_EQ(abre(primera, serie).valueOr({}), u"12345678a") << serie;
    }
    EXPECT_TRUE(SecretStore::isBound(valor(QStringLiteral("SELECT PASSWORDPAC FROM VARSIS")).toString()));
    EXPECT_EQ(setup::PasswordPacEmisor(db(), primera.secretos.get()).valueOr({}), u"pac-secreto");
    EXPECT_EQ(cuenta(QStringLiteral("LLAVEEMPRESA")), 2) << "the key's identity and the administrator's row";

    // The workstation's copy is private and opens the key after a restart, for any operator.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(primera.copias()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    primera.reinicia();
    const auto cajero =
        AbreLlaveEmpresa(db(), *primera.secretos, QStringLiteral("CAJA"), QStringLiteral("CAJA1"));
    ASSERT_TRUE(cajero);
    EXPECT_TRUE(cajero->abierta);
    EXPECT_EQ(abre(primera, "A").valueOr({}), u"12345678a");
}

// The sign-in takes the key's turn while the password is being hashed: until the password is
// known good nothing may be written or opened, and the turn keeps another sign-in out until it is
// dropped.
// A database an earlier edition left: its company key wrapped under the administrator's password
// "SECRETA1", and its secrets sealed under that key as "c1:" texts bound to no place. The texts
// were sealed outside this program (AES-256-GCM under the key unwrapped with scrypt, associated
// data "c1"). The administrator's sign-in binds each to its place once, with nothing lost; an
// unbound text put back afterwards opens nowhere.
TEST_P(LlaveEmpresa, anEarlierEditionsUnboundSecretsAreBoundOnceWithNothingLost)
{
    using namespace Qt::StringLiterals;
    using platform::settings::SecretPlace;
    const QString envuelta =
        u"$scrypt$ln=14,r=8,p=1$+5/4McDW7htvG1+VWvs9Iw$G1hkcDLMd3KiHc1Oqjh9vhuzuA1YgIL5NpuLuP/"
        u"zwTXJ7lM0HTs6uqs327RBJLsT3iQRDJm1uP/nUJ78"_s;
    const QString testigo = u"c1:N7xbacln84vY+E0b1EtLmJM133BNPq4q9UbVBdC6s3A8f4Q+"_s; // "TELORINA"
    const struct {
        const char *sql;
        const char *sellado;
        SecretPlace lugar;
        const char *claro;
    } sellados[] = {
        {"INSERT INTO CLAFIEL (SERIE, CLAVE) VALUES ('A', ?)",
         "c1:/azT2JiMdrOcLNddApRd+M4086xer3z1WfcAGUxJ/0hCQf0FWg==", companykey::LugarClaveSerie(u"A"_s),
         "12345678a"},
        {"UPDATE VARSIS SET PASSWORDCORREO = ?",
         "c1:/WWWkJA6an0rBi0jeghaJ5TpZPHDgUO+pVnHwL4djVL3O8jAye/TUDAdB4M=",
         companykey::LugarEmisor(u"PASSWORDCORREO"_s), "Clave del correo"},
        {"UPDATE VARSIS SET PASSWORDPAC = ?",
         "c1:5mAAVMmgD0Y6B6aZCrkjLRImp35nKx6Q22+c6+XOkK0sN7lQsadTrcPDxC6RsU0fm/Z35ljE3Q==",
         companykey::LugarEmisor(u"PASSWORDPAC"_s), "Contraseña del certificado"},
    };
    // The key's table as the program makes it, then the earlier edition's rows in it.
    {
        Estacion previa;
        ASSERT_TRUE(AbreLlaveEmpresa(db(), *previa.secretos, kAdmin, kPasswordAdmin));
    }
    if (cuenta(u"VARSIS"_s) == 0)
        ejecuta(u"INSERT INTO VARSIS (RFC) VALUES ('EKU9003173C9')"_s);
    // That edition kept no record of its key beside the key's rows.
    ejecuta(u"DROP TABLE REGISTROESQUEMA"_s);
    ejecuta(u"DELETE FROM LLAVEEMPRESA"_s);
    ejecuta(u"INSERT INTO LLAVEEMPRESA (TIPO, USUARIO, LLAVE) VALUES (0, '', ?)"_s,
            {QString(u"0123456789abcdef0123456789abcdef "_s + testigo)});
    ejecuta(u"INSERT INTO LLAVEEMPRESA (TIPO, USUARIO, LLAVE) VALUES (1, 'ADMIN', ?)"_s, {envuelta});
    for (const auto &c : sellados)
        ejecuta(QString::fromLatin1(c.sql), {QString::fromLatin1(c.sellado)});

    Estacion nueva;
    const auto abierta = AbreLlaveEmpresa(db(), *nueva.secretos, kAdmin, u"SECRETA1"_s);
    ASSERT_TRUE(abierta) << abierta.error().text().toStdString();
    EXPECT_TRUE(abierta->abierta);
    EXPECT_TRUE(abierta->aviso.isEmpty()) << abierta->aviso.toStdString();
    const QString guardados[] = {clave("A"), valor(u"SELECT PASSWORDCORREO FROM VARSIS"_s).toString(),
                                 valor(u"SELECT PASSWORDPAC FROM VARSIS"_s).toString()};
    for (qsizetype i = 0; i < qsizetype(std::size(sellados)); ++i) {
        const auto &c = sellados[i];
        SCOPED_TRACE(c.lugar.column.toStdString());
        EXPECT_TRUE(SecretStore::isBound(guardados[i])) << guardados[i].toStdString();
        EXPECT_EQ(
            companykey::AbreSecretoEmpresa(db(), nueva.secretos.get(), guardados[i], c.lugar).valueOr({}),
            QString::fromUtf8(c.claro));
        // An unbound text put back after the conversion opens nowhere.
        EXPECT_FALSE(companykey::AbreSecretoEmpresa(db(), nueva.secretos.get(),
                                                    QString::fromLatin1(c.sellado), c.lugar)
                         .ok());
    }
    EXPECT_EQ(abre(nueva, "A").valueOr({}), u"12345678a");
    EXPECT_TRUE(SecretStore::isBound(
        valor(u"SELECT LLAVE FROM LLAVEEMPRESA WHERE TIPO = 0"_s).toString().section(QLatin1Char(' '), 1)))
        << "the key's known text bound too: the conversion is done";

    // Once: the next sign-in finds nothing to convert and leaves every value as it is.
    const QString antes = estado();
    Estacion otra;
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *otra.secretos, kAdmin, u"SECRETA1"_s));
    EXPECT_EQ(estado(), antes);
}

TEST_P(LlaveEmpresa, theTurnTakenBeforeThePasswordWritesNothingAndIsHeldUntilDropped)
{
    Estacion primera;
    secretosAnteriores(*primera.secretos);
    const QString antes = estado();
    // The schema makes the table; a key is its rows.
    const auto hayTabla = [this] {
        return db().tableExists(QStringLiteral("LLAVEEMPRESA")).valueOr(true) &&
               valor(QStringLiteral("SELECT COUNT(*) FROM LLAVEEMPRESA")).toInt() > 0;
    };
    const QString candado = db().settings().path + QStringLiteral(".telorina.llave.lock");
    {
        auto turno = companykey::TomaTurnoLlaveEmpresa(db(), *primera.secretos, kAdmin);
        ASSERT_TRUE(turno) << turno.error().text().toStdString();
        EXPECT_FALSE(hayTabla());
        EXPECT_FALSE(primera.secretos->hasCompanyKey());
        if (db().engine() == platform::db::Engine::SQLite) {
            QLockFile otro(candado);
            EXPECT_FALSE(otro.tryLock(0)) << "the turn is held";
        }
    }
    EXPECT_EQ(estado(), antes);
    EXPECT_FALSE(hayTabla()) << "dropped unopened, as after a wrong password";
    EXPECT_FALSE(QFile::exists(primera.copias()));
    if (db().engine() == platform::db::Engine::SQLite) {
        QLockFile otro(candado);
        EXPECT_TRUE(otro.tryLock(0)) << "the turn is free again";
    }
    // The two steps together are the sign-in's.
    auto turno = companykey::TomaTurnoLlaveEmpresa(db(), *primera.secretos, kAdmin);
    ASSERT_TRUE(turno);
    const auto abierta =
        AbreLlaveEmpresa(std::move(*turno), db(), *primera.secretos, kAdmin, kPasswordAdmin, kSi);
    ASSERT_TRUE(abierta) << abierta.error().text().toStdString();
    EXPECT_TRUE(abierta->abierta);
    EXPECT_TRUE(hayTabla());
}

TEST_P(LlaveEmpresa, anotherWorkstationOpensItOnlyAfterAnAdministratorSignedInThere)
{
    Estacion primera;
    secretosAnteriores(*primera.secretos);
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *primera.secretos, kAdmin, kPasswordAdmin, kSi));

    Estacion segunda;
    const auto cajero =
        AbreLlaveEmpresa(db(), *segunda.secretos, QStringLiteral("CAJA"), QStringLiteral("CAJA1"));
    ASSERT_TRUE(cajero) << cajero.error().text().toStdString();
    EXPECT_FALSE(cajero->abierta);
    EXPECT_TRUE(cajero->aviso.contains(u"Un administrador debe iniciar sesión una vez en esta estación"))
        << cajero->aviso.toStdString();
    const auto cerrada = abre(segunda, "A");
    ASSERT_FALSE(cerrada);
    EXPECT_TRUE(cerrada.error().message.contains(u"Un administrador debe iniciar sesión"))
        << "the same plain words";

    const auto admin = AbreLlaveEmpresa(db(), *segunda.secretos, kAdmin, QStringLiteral("admin"));
    ASSERT_TRUE(admin) << admin.error().text().toStdString();
    EXPECT_TRUE(admin->abierta) << "letter case of the password does not matter, as at the sign-in";
    EXPECT_EQ(abre(segunda, "A").valueOr({}), u"12345678a");

    segunda.reinicia();
    const auto despues =
        AbreLlaveEmpresa(db(), *segunda.secretos, QStringLiteral("CAJA"), QStringLiteral("CAJA1"));
    ASSERT_TRUE(despues);
    EXPECT_TRUE(despues->abierta);
    EXPECT_EQ(abre(segunda, "B").valueOr({}), u"12345678a");
}

// A workstation whose copy of the company key does not open this database's: an operator is refused
// plainly and nothing changes; an administrator's sign-in replaces the copy (the old file kept
// aside) and says so, and from then on every operator of that workstation works.
TEST_P(LlaveEmpresa, aCopyThatDoesNotOpenIsReplacedByAnAdministratorOnly)
{
    Estacion primera;
    secretosAnteriores(*primera.secretos);
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *primera.secretos, kAdmin, kPasswordAdmin, kSi));
    const QString identidad =
        valor(QStringLiteral("SELECT LLAVE FROM LLAVEEMPRESA WHERE TIPO = 0")).toString().section(u' ', 0, 0);

    const struct {
        const char *porque;
        std::function<void(Estacion &)> rompe;
    } casos[] = {
        {"another key under this database's name",
         [&](Estacion &e) {
             ASSERT_TRUE(e.secretos->newCompanyKey(companykey::PaseLlave()));
             QFile f(e.copias());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(identidad.toLatin1() + ' ' +
                     e.secretos->sealedCompanyKey(companykey::PaseLlave())->toLatin1() + '\n');
             ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
         }},
        {"the workstation's key file lost after the copy was made",
         [&](Estacion &e) {
             ASSERT_TRUE(AbreLlaveEmpresa(db(), *e.secretos, kAdmin, kPasswordAdmin).valueOr({}).abierta);
             ASSERT_TRUE(QFile::remove(e.secretos->keyFile()));
         }},
        {"a copy cut short",
         [&](Estacion &e) {
             ASSERT_TRUE(AbreLlaveEmpresa(db(), *e.secretos, kAdmin, kPasswordAdmin).valueOr({}).abierta);
             QFile f(e.copias());
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // Within the copy's line, the first: what the file remembers besides follows it.
             ASSERT_TRUE(f.resize(f.readLine().size() / 2));
         }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.porque);
        Estacion tercera;
        c.rompe(tercera);
        if (HasFatalFailure())
            return;
        tercera.reinicia();
        const QByteArray copiaRota = [&] {
            QFile f(tercera.copias());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        const QString antes = estado();
        const auto cajero =
            AbreLlaveEmpresa(db(), *tercera.secretos, QStringLiteral("CAJA"), QStringLiteral("CAJA1"));
        ASSERT_FALSE(cajero);
        EXPECT_TRUE(cajero.error().message.contains(u"no corresponde a esta base de datos"))
            << cajero.error().text().toStdString();
        EXPECT_TRUE(
            cajero.error().message.contains(u"Pida a un administrador que inicie sesión en esta estación"));
        EXPECT_FALSE(tercera.secretos->hasCompanyKey());
        EXPECT_EQ(estado(), antes);

        const auto admin = AbreLlaveEmpresa(db(), *tercera.secretos, kAdmin, kPasswordAdmin);
        ASSERT_TRUE(admin) << admin.error().text().toStdString();
        EXPECT_TRUE(admin->abierta);
        EXPECT_TRUE(admin->aviso.contains(u"se reemplazó")) << admin->aviso.toStdString();
        EXPECT_EQ(abre(tercera, "A").valueOr({}), u"12345678a");
        EXPECT_EQ(estado(), antes) << "the database is not touched";
        const QStringList aparte =
            QFileInfo(tercera.copias())
                .dir()
                .entryList({QString::fromLatin1(companykey::kArchivoLlaves) + QStringLiteral(".anterior-*")});
        ASSERT_EQ(aparte.size(), 1);
        EXPECT_TRUE(admin->aviso.contains(aparte.first())) << admin->aviso.toStdString();
        QFile viejo(QFileInfo(tercera.copias()).dir().filePath(aparte.first()));
        ASSERT_TRUE(viejo.open(QIODevice::ReadOnly));
        EXPECT_EQ(viejo.readAll(), copiaRota) << "the old file is kept as it was";
        EXPECT_EQ(QFileInfo(viejo).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

        tercera.reinicia();
        const auto despues =
            AbreLlaveEmpresa(db(), *tercera.secretos, QStringLiteral("CAJA"), QStringLiteral("CAJA1"));
        ASSERT_TRUE(despues) << despues.error().text().toStdString();
        EXPECT_TRUE(despues->abierta);
    }
}

TEST_P(LlaveEmpresa, conversionNeedsTheWorkstationThatSealedTheSecrets)
{
    Estacion primera;
    secretosAnteriores(*primera.secretos);
    Estacion otra;
    const QString antes = estado();
    const auto r =
        AbreLlaveEmpresa(db(), *otra.secretos, kAdmin, kPasswordAdmin, [](const QString &) { return true; });
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message.contains(u"inicie sesión como administrador en la estación que los guardó"))
        << r.error().text().toStdString();
    EXPECT_FALSE(otra.secretos->hasCompanyKey());
    EXPECT_EQ(estado(), antes) << "nothing converted, no key made";
    EXPECT_EQ(abre(primera, "A").valueOr({}), u"12345678a");

    const auto cajero =
        AbreLlaveEmpresa(db(), *primera.secretos, QStringLiteral("CAJA"), QStringLiteral("CAJA1"));
    ASSERT_TRUE(cajero);
    EXPECT_FALSE(cajero->abierta) << "only an administrator makes the key";
    EXPECT_TRUE(cajero->aviso.isEmpty()) << "the secrets still open here as before";
    EXPECT_EQ(estado(), antes);
}

TEST_P(LlaveEmpresa, aChangedAdministratorPasswordWrapsTheKeyAgain)
{
    Estacion primera;
    secretosAnteriores(*primera.secretos);
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *primera.secretos, kAdmin, kPasswordAdmin, kSi));

    setup::SesionUsuario sesion{kAdmin, QString(), pruebasetup::permisos({shell::Permiso::p_todo}),
                                primera.secretos.get()};
    auto leido = setup::leeOperador(db(), kAdmin);
    ASSERT_TRUE(leido && leido->has_value());
    setup::Operador admin = **leido;
    admin.password = QStringLiteral("NUEVA9");
    const auto guardado = setup::guardaOperador(db(), sink, sesion, setup::AccionUsuario::Modificar, admin);
    ASSERT_TRUE(guardado && *guardado) << pruebasetup::mensajes(sink);

    Estacion viejaClave;
    EXPECT_FALSE(AbreLlaveEmpresa(db(), *viejaClave.secretos, kAdmin, kPasswordAdmin))
        << "the old password opens nothing";
    EXPECT_FALSE(viejaClave.secretos->hasCompanyKey());
    Estacion nuevaClave;
    const auto r = AbreLlaveEmpresa(db(), *nuevaClave.secretos, kAdmin, QStringLiteral("NUEVA9"));
    ASSERT_TRUE(r) << r.error().text().toStdString();
    EXPECT_TRUE(r->abierta);
    EXPECT_EQ(abre(nuevaClave, "A").valueOr({}), u"12345678a");
}

// A sealed value is bound to its table, column and row: copied elsewhere by SQL it is refused
// there with a plain message; once the database has a key, clear values and values under a
// workstation's key in its columns are refused too.
TEST_P(LlaveEmpresa, aValueOutOfItsPlaceIsRefused)
{
    Estacion primera;
    secretosAnteriores(*primera.secretos);
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *primera.secretos, kAdmin, kPasswordAdmin, kSi));
    const QString csd = clave("A");
    const QString propio = *primera.secretos->encrypt(QStringLiteral("elegido"));
    const struct {
        const char *sql;
        QString valor;
        bool correo; // read as the mail password, else as series B's key password
        const char *why;
    } cases[] = {
        {"UPDATE VARSIS SET PASSWORDCORREO = ?", csd, true, "the CSD password copied to the mail password"},
        {"UPDATE CLAFIEL SET CLAVE = ? WHERE SERIE = 'B'", csd, false, "series A's copied to series B"},
        {"UPDATE VARSIS SET PASSWORDCORREO = ?", QStringLiteral("elegido"), true, "a clear value"},
        {"UPDATE CLAFIEL SET CLAVE = ? WHERE SERIE = 'B'", propio, false, "under a workstation's key"},
        {"UPDATE CLAFIEL SET CLAVE = ? WHERE SERIE = 'B'", QStringLiteral("MTIzNDU2Nzhh"), false,
         "an earlier edition's Base64"},
    };
    for (const auto &c : cases) {
        ejecuta(QString::fromLatin1(c.sql), {c.valor});
        const auto leido =
            c.correo ? setup::PasswordCorreoEmisor(db(), primera.secretos.get()) : abre(primera, "B");
        ASSERT_FALSE(leido.ok()) << c.why << ": " << leido.valueOr({}).toStdString();
        EXPECT_TRUE(leido.error().message.contains(u"no se usó"))
            << c.why << ": " << leido.error().text().toStdString();
    }
    EXPECT_EQ(abre(primera, "A").valueOr({}), u"12345678a") << "in its own place it still opens";
}

// Removing or demoting an administrator, or a request from the operators' form, makes a new key:
// the old key (the removed administrator's row from a copy of the database, their workstation's
// copy) opens nothing written afterwards.
TEST_P(LlaveEmpresa, aRemovedAdministratorsKeyOpensNothingWrittenAfterwards)
{
    // The administrator's own password: the built-in one authorises no renewal.
    const QString kClavePropia = QStringLiteral("CLAVE-ADMIN");
    ASSERT_TRUE(shell::GuardaPassword(db(), nullptr, kAdmin, kClavePropia, true));
    Estacion primera;
    secretosAnteriores(*primera.secretos);
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *primera.secretos, kAdmin, kClavePropia, kSi));
    const setup::SesionUsuario sesion{kAdmin, QString(), pruebasetup::permisos({shell::Permiso::p_todo}),
                                      primera.secretos.get()};
    setup::Operador jefe;
    jefe.login = QStringLiteral("JEFE");
    jefe.password = QStringLiteral("JEFE1");
    jefe.nombre = QStringLiteral("Jefe");
    jefe.activado = true;
    jefe.todo = true;

    const struct {
        setup::AccionUsuario accion;
        bool todo;
        const char *why;
    } cases[] = {
        {setup::AccionUsuario::Modificar, false, "demoted"},
        {setup::AccionUsuario::Eliminar, true, "removed"},
    };
    for (const auto &c : cases) {
        jefe.todo = true;
        ASSERT_TRUE(
            setup::guardaOperador(db(), sink, sesion, setup::AccionUsuario::Agregar, jefe).valueOr(false))
            << pruebasetup::mensajes(sink);
        // JEFE signs in at their own workstation and keeps a copy of the database.
        Estacion suya;
        const auto suyaAbierta = AbreLlaveEmpresa(db(), *suya.secretos, jefe.login, jefe.password);
        ASSERT_TRUE(suyaAbierta) << c.why << suyaAbierta.error().text().toStdString();
        ASSERT_TRUE(suyaAbierta->abierta) << c.why << suyaAbierta->aviso.toStdString();
        const QString filaVieja =
            valor(QStringLiteral("SELECT LLAVE FROM LLAVEEMPRESA WHERE TIPO = 1 AND USUARIO = 'JEFE'"))
                .toString();
        ASSERT_FALSE(filaVieja.isEmpty());

        setup::Operador cambio = jefe;
        cambio.password.clear();
        cambio.todo = c.todo;
        sink.messages.clear();
        EXPECT_FALSE(setup::guardaOperador(db(), sink, sesion, c.accion, cambio).valueOr(true))
            << c.why << ": without the administrator's password nothing is saved";
        EXPECT_FALSE(setup::guardaOperador(db(), sink, sesion, c.accion, cambio, QStringLiteral("errada"))
                         .valueOr(true))
            << c.why << ": a wrong password neither";
        const auto hecho = setup::guardaOperador(db(), sink, sesion, c.accion, cambio, kClavePropia);
        ASSERT_TRUE(hecho && *hecho) << c.why << pruebasetup::mensajes(sink);

        // A secret written afterwards, sealed in the transaction that writes it.
        {
            platform::db::Transaction tx(db());
            ejecuta(QStringLiteral("UPDATE VARSIS SET PASSWORDCORREO = ?"),
                    {*companykey::SellaSecretoEmpresa(
                        db(), *primera.secretos, QStringLiteral("correo-nuevo"),
                        companykey::LugarEmisor(QStringLiteral("PASSWORDCORREO")))});
            ASSERT_TRUE(tx.commit());
        }
        EXPECT_EQ(setup::PasswordCorreoEmisor(db(), primera.secretos.get()).valueOr({}), u"correo-nuevo")
            << c.why;
        EXPECT_EQ(abre(primera, "A").valueOr({}), u"12345678a") << c.why << ": nothing lost";

        // The old key, from the row of a copy of the database or from JEFE's workstation.
        Estacion conFilaVieja;
        ASSERT_TRUE(
            conFilaVieja.secretos->unwrapCompanyKey(companykey::PaseLlave(), filaVieja, jefe.password));
        suya.reinicia();
        const auto enSuEstacion =
            AbreLlaveEmpresa(db(), *suya.secretos, QStringLiteral("CAJA"), QStringLiteral("CAJA1"));
        ASSERT_TRUE(enSuEstacion) << c.why;
        EXPECT_FALSE(enSuEstacion->abierta) << c.why;
        EXPECT_TRUE(enSuEstacion->aviso.contains(u"Un administrador debe iniciar sesión")) << c.why;
        for (const SecretStore *viejo : {conFilaVieja.secretos.get(), suya.secretos.get()}) {
            EXPECT_FALSE(setup::PasswordCorreoEmisor(db(), viejo).ok()) << c.why;
            EXPECT_FALSE(setup::ClaveLlaveSerie(db(), viejo, QStringLiteral("A")).ok()) << c.why;
        }
        // The administrator at the keyboard keeps a row under the new key.
        ASSERT_TRUE(AbreLlaveEmpresa(db(), *primera.secretos, kAdmin, kClavePropia).valueOr({}).abierta)
            << "this workstation's new copy";
        Estacion otra;
        ASSERT_TRUE(AbreLlaveEmpresa(db(), *otra.secretos, kAdmin, kClavePropia).valueOr({}).abierta)
            << c.why;
        EXPECT_EQ(abre(otra, "A").valueOr({}), u"12345678a") << c.why;
        if (c.accion == setup::AccionUsuario::Modificar) {
            ASSERT_TRUE(setup::guardaOperador(db(), sink, sesion, setup::AccionUsuario::Eliminar, cambio)
                            .valueOr(false));
        }
    }
}

// The workstation's copies are refused, as its key file is, when others may read them.
TEST_P(LlaveEmpresa, aCopyOthersCanReadIsRefused)
{
    Estacion primera;
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *primera.secretos, kAdmin, kPasswordAdmin, kSi).valueOr({}).abierta);
    const QByteArray ruta = QFile::encodeName(primera.copias());
    const struct {
        mode_t modo;
        bool abre;
    } cases[] = {{0640, false}, {0604, false}, {0620, false}, {0600, true}, {0400, true}};
    for (const auto &c : cases) {
        ASSERT_EQ(::chmod(ruta.constData(), c.modo), 0);
        primera.reinicia();
        const auto r =
            AbreLlaveEmpresa(db(), *primera.secretos, QStringLiteral("CAJA"), QStringLiteral("CAJA1"));
        EXPECT_EQ(r.ok() && r->abierta, c.abre) << std::oct << c.modo;
        if (!c.abre) {
            ASSERT_FALSE(r.ok()) << std::oct << c.modo;
            EXPECT_TRUE(r.error().message.contains(u"chmod 600")) << r.error().text().toStdString();
            EXPECT_FALSE(primera.secretos->hasCompanyKey());
        }
    }
}

} // namespace
