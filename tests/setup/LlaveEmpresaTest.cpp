// The company's data key across workstations: made at the first administrator sign-in, with the
// secrets already in the database sealed again under it; opened elsewhere only by an
// administrator's password or by the workstation's own copy.
#include "shell/LlaveEmpresa.h"

#include "BaseSetup.h"
#include "setup/Operador.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <functional>

#include <sys/stat.h>

namespace {

using platform::settings::SecretStore;
using shell::AbreLlaveEmpresa;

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
    QString copias() const { return dir.filePath(QString::fromLatin1(shell::kArchivoLlaves)); }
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

    const auto abierta = AbreLlaveEmpresa(db(), *primera.secretos, kAdmin, kPasswordAdmin);
    ASSERT_TRUE(abierta) << abierta.error().text().toStdString();
    EXPECT_TRUE(abierta->abierta);
    EXPECT_TRUE(abierta->aviso.isEmpty()) << abierta->aviso.toStdString();
    for (const char *serie : {"A", "B"}) {
        EXPECT_TRUE(SecretStore::isShared(clave(serie))) << serie;
        EXPECT_EQ(primera.secretos->decrypt(clave(serie)).valueOr({}), u"12345678a") << serie;
    }
    const QString pac = valor(QStringLiteral("SELECT PASSWORDPAC FROM VARSIS")).toString();
    EXPECT_EQ(primera.secretos->decrypt(pac).valueOr({}), u"pac-secreto");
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
    EXPECT_EQ(primera.secretos->decrypt(clave("A")).valueOr({}), u"12345678a");
}

// The sign-in takes the key's turn while the password is being hashed: until the password is
// known good nothing may be written or opened, and the turn keeps another sign-in out until it is
// dropped.
TEST_P(LlaveEmpresa, theTurnTakenBeforeThePasswordWritesNothingAndIsHeldUntilDropped)
{
    Estacion primera;
    secretosAnteriores(*primera.secretos);
    const QString antes = estado();
    const auto hayTabla = [this] { return db().tableExists(QStringLiteral("LLAVEEMPRESA")).valueOr(true); };
    const QString candado = db().settings().path + QStringLiteral(".telorina.llave.lock");
    {
        auto turno = shell::TomaTurnoLlaveEmpresa(db(), *primera.secretos, kAdmin);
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
    auto turno = shell::TomaTurnoLlaveEmpresa(db(), *primera.secretos, kAdmin);
    ASSERT_TRUE(turno);
    const auto abierta = AbreLlaveEmpresa(std::move(*turno), db(), *primera.secretos, kAdmin, kPasswordAdmin);
    ASSERT_TRUE(abierta) << abierta.error().text().toStdString();
    EXPECT_TRUE(abierta->abierta);
    EXPECT_TRUE(hayTabla());
}

TEST_P(LlaveEmpresa, anotherWorkstationOpensItOnlyAfterAnAdministratorSignedInThere)
{
    Estacion primera;
    secretosAnteriores(*primera.secretos);
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *primera.secretos, kAdmin, kPasswordAdmin));

    Estacion segunda;
    const auto cajero =
        AbreLlaveEmpresa(db(), *segunda.secretos, QStringLiteral("CAJA"), QStringLiteral("CAJA1"));
    ASSERT_TRUE(cajero) << cajero.error().text().toStdString();
    EXPECT_FALSE(cajero->abierta);
    EXPECT_TRUE(cajero->aviso.contains(u"Un administrador debe iniciar sesión una vez en esta estación"))
        << cajero->aviso.toStdString();
    const auto cerrada = segunda.secretos->decrypt(clave("A"));
    ASSERT_FALSE(cerrada);
    EXPECT_TRUE(cerrada.error().message.contains(u"Un administrador debe iniciar sesión"))
        << "the same plain words";

    const auto admin = AbreLlaveEmpresa(db(), *segunda.secretos, kAdmin, QStringLiteral("admin"));
    ASSERT_TRUE(admin) << admin.error().text().toStdString();
    EXPECT_TRUE(admin->abierta) << "letter case of the password does not matter, as at the sign-in";
    EXPECT_EQ(segunda.secretos->decrypt(clave("A")).valueOr({}), u"12345678a");

    segunda.reinicia();
    const auto despues =
        AbreLlaveEmpresa(db(), *segunda.secretos, QStringLiteral("CAJA"), QStringLiteral("CAJA1"));
    ASSERT_TRUE(despues);
    EXPECT_TRUE(despues->abierta);
    EXPECT_EQ(segunda.secretos->decrypt(clave("B")).valueOr({}), u"12345678a");
}

// A workstation whose copy of the company key does not open this database's: an operator is refused
// plainly and nothing changes; an administrator's sign-in replaces the copy (the old file kept
// aside) and says so, and from then on every operator of that workstation works.
TEST_P(LlaveEmpresa, aCopyThatDoesNotOpenIsReplacedByAnAdministratorOnly)
{
    Estacion primera;
    secretosAnteriores(*primera.secretos);
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *primera.secretos, kAdmin, kPasswordAdmin));
    const QString identidad =
        valor(QStringLiteral("SELECT LLAVE FROM LLAVEEMPRESA WHERE TIPO = 0")).toString().section(u' ', 0, 0);

    const struct {
        const char *porque;
        std::function<void(Estacion &)> rompe;
    } casos[] = {
        {"another key under this database's name",
         [&](Estacion &e) {
             ASSERT_TRUE(e.secretos->newCompanyKey());
             QFile f(e.copias());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(identidad.toLatin1() + ' ' + e.secretos->sealedCompanyKey()->toLatin1() + '\n');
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
             ASSERT_TRUE(f.resize(f.size() / 2));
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
        EXPECT_EQ(tercera.secretos->decrypt(clave("A")).valueOr({}), u"12345678a");
        EXPECT_EQ(estado(), antes) << "the database is not touched";
        const QStringList aparte =
            QFileInfo(tercera.copias())
                .dir()
                .entryList({QString::fromLatin1(shell::kArchivoLlaves) + QStringLiteral(".anterior-*")});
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
    const auto r = AbreLlaveEmpresa(db(), *otra.secretos, kAdmin, kPasswordAdmin);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message.contains(u"inicie sesión como administrador en la estación que los guardó"))
        << r.error().text().toStdString();
    EXPECT_FALSE(otra.secretos->hasCompanyKey());
    EXPECT_EQ(estado(), antes) << "nothing converted, no key made";
    EXPECT_EQ(primera.secretos->decrypt(clave("A")).valueOr({}), u"12345678a");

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
    ASSERT_TRUE(AbreLlaveEmpresa(db(), *primera.secretos, kAdmin, kPasswordAdmin));
    const QString sellada = *primera.secretos->encryptShared(QStringLiteral("secreto"));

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
    EXPECT_EQ(nuevaClave.secretos->decrypt(sellada).valueOr({}), u"secreto");

    // Rights taken away: the row goes, whoever changes it.
    admin.password.clear();
    admin.todo = false;
    ASSERT_TRUE(setup::guardaOperador(db(), sink, sesion, setup::AccionUsuario::Modificar, admin));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM LLAVEEMPRESA WHERE TIPO = 1")).toInt(), 0);
}

} // namespace
