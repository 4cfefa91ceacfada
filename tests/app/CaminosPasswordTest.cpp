// Every road that asks for a login and password answers alike: the sign-in, the restore's
// administrator and the renewal of the company key refuse a wrong password and count it, take a
// right one, and never let a password that must change open anything. Failures count per login
// and workstation, the rows of runs gone quiet are pruned, and a password an administrator sets for
// another operator is changed at its owner's first sign-in.
#include "companykey/LlaveEmpresa.h"
#include "setup/ContextoSetup.h"
#include "setup/Operador.h"
#include "setup/ui/FrmUsuarios.h"
#include "shell/Sesion.h"
#include "support/AdministradorPrueba.h"
#include "support/PuertasAcceso.h"

#include <QLineEdit>

namespace caminos {

using testsupport::kAdmin;
using testsupport::kClaveAdmin;

const QString kEspere = QStringLiteral("Demasiadas contraseñas equivocadas para este usuario.\nEspere ");

enum class Camino { Inicio, Restauracion, Renovacion };

const char *nombre(Camino c)
{
    switch (c) {
    case Camino::Inicio: return "sign-in";
    case Camino::Restauracion: return "restore";
    case Camino::Renovacion: return "renewal";
    }
    return "";
}

// What a road did with one try.
struct Respuesta {
    bool entra = false;      // signed in, reached the choice of the backup, renewed the key
    bool pideCambio = false; // the sign-in asked for a new password instead
    QString texto;           // every message, one after the other
};

class CaminosPasswordTest : public pruebasetup::FormSetup {
protected:
    void SetUp() override
    {
        FormSetup::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The administrator's own password, and the company key made and open at this workstation.
        ASSERT_TRUE(shell::GuardaPassword(db(), nullptr, kAdmin, kClaveAdmin, true));
        const auto llave = companykey::AbreLlaveEmpresa(db(), *ctx->secretos, kAdmin, kClaveAdmin);
        ASSERT_TRUE(llave && llave->abierta) << (llave ? llave->aviso : llave.error().text()).toStdString();
        ctx->NombreEquipo = QStringLiteral("EQUIPO-A");
        ctx->PermisosUsuario = pruebasetup::permisos({shell::Permiso::p_todo});
        identidad = shell::AseguraIdentidadEstacion(ctx->settings);
    }

    // A second workstation's context on the same database, with its own store and name; this
    // workstation's (another connection of it) when named as this one: its settings say who it is.
    std::unique_ptr<testsupport::ContextoForma> estacion(const QString &nombreEquipo)
    {
        auto e = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QString());
        e->ctx->NombreEquipo = nombreEquipo;
        if (nombreEquipo == ctx->NombreEquipo)
            e->settings->setValue(QString::fromLatin1(shell::kClaveIdentidadEstacion), identidad);
        return e;
    }

    // One try on a road, typed as the operator types it. The sign-in is that of `equipo`; the
    // restore and the renewal are asked at this workstation by the administrator signed in here.
    Respuesta intenta(Camino camino, const QString &login, const QString &password,
                      testsupport::ContextoForma *equipo = nullptr)
    {
        sink.messages.clear();
        Respuesta r;
        if (camino == Camino::Inicio) {
            std::unique_ptr<testsupport::ContextoForma> propia;
            if (!equipo) {
                propia = estacion(ctx->NombreEquipo);
                equipo = propia.get();
            }
            const auto inicio = testsupport::intentaInicio(*equipo->ctx, login, password);
            r.entra = inicio.entra;
            r.pideCambio = inicio.pideCambio;
        } else if (camino == Camino::Restauracion) {
            r.entra = testsupport::intentaRestauracion(*ctx, carpeta.filePath(QStringLiteral("Respaldos")),
                                                       login, password);
        } else {
            // The renewal asks the signed-in administrator's own password.
            ctx->UsuarioActual = login;
            const auto antes = companykey::IdentificadorLlaveEmpresa(db());
            setup::ui::FrmUsuarios editor(*ctx);
            editor.show();
            QTest::keyClicks(editor.TxtContraAdministrador, password);
            editor.cmdRenovarLlave_Click();
            const auto despues = companykey::IdentificadorLlaveEmpresa(db());
            r.entra = antes && despues && *antes != *despues;
            ctx->UsuarioActual = kAdmin;
        }
        for (const auto &m : sink.messages)
            r.texto += m.text + QLatin1Char('\n');
        return r;
    }

    // The failures the database counts for the login at the workstation.
    int fallos(const QString &login, const QString &equipo)
    {
        return valor(QStringLiteral("SELECT COALESCE(SUM(FALLOS), 0) FROM INTENTOSACCESO WHERE LOGIN = ? "
                                    "AND EQUIPO = ?"),
                     {login, equipo})
            .toInt();
    }
    int filas(const QString &login)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM INTENTOSACCESO WHERE LOGIN = ?"), {login}).toInt();
    }

    QString identidad; // this workstation's, as its settings keep it

    setup::SesionUsuario admin() const
    {
        return {kAdmin, ctx->NombreEquipo, pruebasetup::permisos({shell::Permiso::p_todo}), ctx->secretos,
                settings};
    }
};

// (road) x (password that must change, wrong password, right password): the same answer on every
// road. A password that must change opens nothing anywhere (the sign-in asks for a new one), a
// wrong one is refused and counted, a right one goes through and clears the count.
TEST_P(CaminosPasswordTest, everyRoadAnswersAPasswordAlike)
{
    enum class Clave { PorCambiar, Equivocada, Correcta };
    const struct {
        Clave clave;
        bool entra;
        bool cuenta;
    } casos[] = {
        {Clave::PorCambiar, false, false}, {Clave::Equivocada, false, true}, {Clave::Correcta, true, false}};
    for (const Camino camino : {Camino::Inicio, Camino::Restauracion, Camino::Renovacion})
        for (const auto &c : casos) {
            SCOPED_TRACE(std::string(nombre(camino)) + " " + std::to_string(int(c.clave)));
            ASSERT_TRUE(shell::LimpiaFallos(db(), kAdmin));
            // The built-in password, as a new database has it, or the administrator's own.
            QString typed = kClaveAdmin;
            if (c.clave == Clave::PorCambiar) {
                typed = QString::fromLatin1(shell::kPasswordAdministradorInicial);
                ASSERT_TRUE(shell::GuardaPassword(db(), ctx->secretos, kAdmin, typed, true,
                                                  shell::OrigenPassword::Conocido));
            } else {
                ASSERT_TRUE(shell::GuardaPassword(db(), ctx->secretos, kAdmin, kClaveAdmin, true));
                if (c.clave == Clave::Equivocada)
                    typed = QStringLiteral("MALA");
            }
            const auto r = intenta(camino, kAdmin, typed);
            EXPECT_EQ(r.entra, c.entra) << r.texto.toStdString();
            EXPECT_EQ(fallos(kAdmin, identidad), c.cuenta ? 1 : 0) << r.texto.toStdString();
            if (c.clave == Clave::PorCambiar) {
                if (camino == Camino::Inicio) {
                    EXPECT_TRUE(r.pideCambio) << r.texto.toStdString();
                } else {
                    EXPECT_TRUE(r.texto.contains(shell::MensajePasswordPorCambiar()))
                        << r.texto.toStdString();
                }
            }
            if (c.clave == Clave::Equivocada && camino != Camino::Inicio) {
                EXPECT_TRUE(r.texto.contains(QStringLiteral("no es correcta")) ||
                            r.texto.contains(QStringLiteral("no válidos")))
                    << r.texto.toStdString();
            }
        }
}

// A stranger's wrong passwords at one workstation make the login wait there only: its owner signs
// in and authorises a restore at his own at once, while the stranger still waits. A right
// password at one workstation does not lift the stranger's wait at the other.
TEST_P(CaminosPasswordTest, aStrangersFailuresElsewhereNeverKeepTheOwnerOut)
{
    auto ajena = estacion(QStringLiteral("EQUIPO-B"));
    for (int i = 0; i < shell::kFallosSinEspera + 2; ++i)
        (void)intenta(Camino::Inicio, kAdmin, QStringLiteral("ADIVINA%1").arg(i), ajena.get());
    EXPECT_TRUE(intenta(Camino::Inicio, kAdmin, kClaveAdmin, ajena.get()).texto.startsWith(kEspere))
        << "the stranger's workstation waits, even for the right password";

    auto propia = estacion(ctx->NombreEquipo);
    const auto entra = intenta(Camino::Inicio, kAdmin, kClaveAdmin, propia.get());
    EXPECT_TRUE(entra.entra) << entra.texto.toStdString();
    const auto restaura = intenta(Camino::Restauracion, kAdmin, kClaveAdmin);
    EXPECT_TRUE(restaura.entra) << restaura.texto.toStdString();
    EXPECT_TRUE(intenta(Camino::Inicio, kAdmin, kClaveAdmin, ajena.get()).texto.startsWith(kEspere))
        << "the owner's sign-in lifts no wait elsewhere";
}

// The count keys on each workstation's own identity, never its host name: (a stranger guessing at
// one workstation | at many made-up workstations | at a workstation whose name, like the owner's,
// is longer than the audit columns hold) x (the owner at his own workstation | at the stranger's).
// The owner always signs in at his own, where he last signed in; past the cap of failures per
// login, the stranger's made-up workstations wait from their first try.
TEST_P(CaminosPasswordTest, theCountKeysOnTheWorkstationAndACapStopsMadeUpOnes)
{
    enum class Extrano { UnaEstacion, MuchosNombres, NombresLargos };
    for (const Extrano extrano : {Extrano::UnaEstacion, Extrano::MuchosNombres, Extrano::NombresLargos})
        for (const bool enLaSuya : {true, false}) {
            SCOPED_TRACE(std::to_string(int(extrano)) + (enLaSuya ? " at his own" : " at the stranger's"));
            ASSERT_TRUE(shell::LimpiaFallos(db(), kAdmin));
            const QString largoPropio = QStringLiteral("ESTACION-DE-CONTABILIDAD-PRINCIPAL");
            ctx->NombreEquipo = extrano == Extrano::NombresLargos ? largoPropio : QStringLiteral("EQUIPO-A");
            // The owner signed in at his own last.
            ASSERT_TRUE(intenta(Camino::Inicio, kAdmin, kClaveAdmin).entra);
            std::unique_ptr<testsupport::ContextoForma> ajena;
            if (extrano == Extrano::MuchosNombres) {
                // Two tries per made-up workstation, never enough for a wait at any one of them:
                // only the failure that reaches the cap brings one.
                int fallidos = 0;
                for (int n = 0; n * 2 < shell::kTopeFallosLogin; ++n) {
                    ajena = estacion(QStringLiteral("FALSA-%1").arg(n));
                    for (int i = 0; i < shell::kFallosSinEspera - 1; ++i) {
                        const auto r =
                            intenta(Camino::Inicio, kAdmin, QStringLiteral("ADIVINA%1").arg(i), ajena.get());
                        EXPECT_EQ(r.texto.contains(kEspere), ++fallidos >= shell::kTopeFallosLogin)
                            << fallidos << ": " << r.texto.toStdString();
                    }
                }
                ajena = estacion(QStringLiteral("FALSA-OTRA"));
                EXPECT_TRUE(intenta(Camino::Inicio, kAdmin, QStringLiteral("ADIVINA"), ajena.get())
                                .texto.startsWith(kEspere))
                    << "a made-up workstation past the cap checked a password";
            } else {
                ajena = estacion(extrano == Extrano::NombresLargos
                                     ? QStringLiteral("ESTACION-DE-CONTABILIDAD-AJENA")
                                     : QStringLiteral("EQUIPO-B"));
                for (int i = 0; i < shell::kFallosSinEspera + 2; ++i)
                    (void)intenta(Camino::Inicio, kAdmin, QStringLiteral("ADIVINA%1").arg(i), ajena.get());
            }
            const auto r = intenta(Camino::Inicio, kAdmin, kClaveAdmin, enLaSuya ? nullptr : ajena.get());
            if (enLaSuya)
                EXPECT_TRUE(r.entra) << r.texto.toStdString();
            else
                EXPECT_TRUE(r.texto.startsWith(kEspere)) << r.texto.toStdString();
        }
}

// Rows of runs gone quiet are pruned at the next failure, above all those of logins that do not
// exist; a run still going keeps its row, and its wait.
TEST_P(CaminosPasswordTest, quietRowsOfUnknownLoginsArePruned)
{
    auto ajena = estacion(QStringLiteral("EQUIPO-B"));
    for (const char *login : {"NADIE", "FANTASMA"})
        for (int i = 0; i < shell::kFallosSinEspera; ++i)
            (void)intenta(Camino::Inicio, QString::fromLatin1(login), QStringLiteral("MALA"), ajena.get());
    ASSERT_EQ(filas(QStringLiteral("NADIE")), 1);
    ASSERT_EQ(filas(QStringLiteral("FANTASMA")), 1);
    ASSERT_TRUE(testsupport::atrasaFallos(db(), QStringLiteral("NADIE"), shell::kPeriodoQuieto + 60));

    (void)intenta(Camino::Inicio, QStringLiteral("OTRO"), QStringLiteral("MALA"));
    EXPECT_EQ(filas(QStringLiteral("NADIE")), 0) << "a quiet run's row is left behind";
    EXPECT_EQ(filas(QStringLiteral("FANTASMA")), 1) << "a run still going lost its row";
    EXPECT_TRUE(intenta(Camino::Inicio, QStringLiteral("FANTASMA"), QStringLiteral("MALA"), ajena.get())
                    .texto.contains(kEspere));
}

// A password an administrator sets for another operator, new or changed, is changed at its owner's
// first sign-in; one he sets for himself is not.
TEST_P(CaminosPasswordTest, aPasswordSetByAnAdministratorIsChangedAtItsOwnersFirstSignIn)
{
    const auto guarda = [&](setup::AccionUsuario accion, const QString &login, const QString &password) {
        setup::Operador o;
        if (accion == setup::AccionUsuario::Modificar)
            o = setup::leeOperador(db(), login).valueOr({}).value_or(setup::Operador{});
        o.login = login;
        o.nombre = login;
        o.password = password;
        o.activado = true;
        const auto r = setup::guardaOperador(db(), sink, admin(), accion, o);
        ASSERT_TRUE(r && *r) << (r ? pruebasetup::mensajes(sink) : r.error().text().toStdString());
    };
    const struct {
        setup::AccionUsuario accion;
        const char *login;
        const char *password;
        bool pideCambio;
    } casos[] = {
        {setup::AccionUsuario::Agregar, "CAJERO", "PUESTA-1", true},
        {setup::AccionUsuario::Modificar, "CAJERO", "PUESTA-2", true},
        {setup::AccionUsuario::Modificar, "ADMIN", "PROPIA-3", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.password);
        guarda(c.accion, QString::fromLatin1(c.login), QString::fromLatin1(c.password));
        const auto r = intenta(Camino::Inicio, QString::fromLatin1(c.login), QString::fromLatin1(c.password));
        EXPECT_EQ(r.pideCambio, c.pideCambio) << r.texto.toStdString();
        EXPECT_EQ(r.entra, !c.pideCambio) << r.texto.toStdString();
    }
}

// A database whose failures table counts per login only (an earlier layout) gets it per login and
// workstation at the first sign-in, before its schema is brought up to date.
TEST_P(CaminosPasswordTest, anEarlierFailuresTableIsMadeAgainPerWorkstation)
{
    ASSERT_TRUE(db().dropTable(QStringLiteral("INTENTOSACCESO")));
    ejecuta(QStringLiteral("CREATE TABLE INTENTOSACCESO (LOGIN VARCHAR(20) NOT NULL PRIMARY KEY, "
                           "FALLOS INTEGER NOT NULL, ULTIMOFALLO TIMESTAMP)"));
    ejecuta(QStringLiteral("INSERT INTO INTENTOSACCESO (LOGIN, FALLOS) VALUES ('ADMIN', 9)"));
    const auto r = intenta(Camino::Inicio, kAdmin, QStringLiteral("MALA"));
    EXPECT_FALSE(r.entra);
    EXPECT_FALSE(r.texto.contains(kEspere)) << r.texto.toStdString();
    EXPECT_EQ(fallos(kAdmin, identidad), 1);
    EXPECT_TRUE(intenta(Camino::Inicio, kAdmin, kClaveAdmin).entra);
}

TELORINA_DB_TEST_SUITE(CaminosPasswordTest);

} // namespace caminos
