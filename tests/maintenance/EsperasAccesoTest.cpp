// The sign-in and the restore's administrator check are one door for a guesser: wrong passwords
// counted in the database at either make the login wait at both at that workstation, in the same
// words; an unknown login is refused as a wrong password is; a right password clears the count;
// and a run of failures that went quiet no longer counts.
#include "setup/ContextoSetup.h"
#include "setup/Operador.h"
#include "shell/Sesion.h"
#include "support/AdministradorPrueba.h"
#include "support/PuertasAcceso.h"

namespace esperas {

using testsupport::kAdmin;
using testsupport::kClaveAdmin;

const QString kInvalido = QStringLiteral("¡Usuario o password inválido!\nInténtelo nuevamente");
const QString kNoValidos = QStringLiteral("Usuario o contraseña de administrador no válidos");
const QString kEspere = QStringLiteral("Demasiadas contraseñas equivocadas para este usuario.\nEspere ");

enum class Puerta { Inicio, Restauracion };

const char *nombre(Puerta p)
{
    return p == Puerta::Inicio ? "sign-in" : "restore";
}

// What the door said to one try.
struct Respuesta {
    bool entra = false;
    QString texto; // the last message, "" when none
};

class EsperasAccesoTest : public pruebasetup::FormSetup {
protected:
    void SetUp() override
    {
        FormSetup::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The administrator's own password, chosen in the editor (the built-in one would ask for
        // a change first), and an operator who has left.
        setup::Operador propio;
        ASSERT_TRUE(setup::leeOperador(db(), kAdmin).valueOr({}).has_value());
        propio = *setup::leeOperador(db(), kAdmin).valueOr({});
        propio.password = kClaveAdmin;
        ASSERT_TRUE(guardaOperador(db(), sink, admin, setup::AccionUsuario::Modificar, propio).valueOr(false))
            << pruebasetup::mensajes(sink);
        setup::Operador baja;
        baja.login = QStringLiteral("BAJA");
        baja.password = QStringLiteral("BAJA1");
        baja.nombre = QStringLiteral("Dado de baja");
        baja.activado = false;
        ASSERT_TRUE(guardaOperador(db(), sink, admin, setup::AccionUsuario::Agregar, baja).valueOr(false))
            << pruebasetup::mensajes(sink);
        // The sign-in on a connection of its own at the same workstation: the count is per login
        // and workstation.
        otra = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QString());
        otra->ctx->NombreEquipo = ctx->NombreEquipo;
        otra->settings->setValue(QString::fromLatin1(shell::kClaveIdentidadEstacion),
                                 shell::AseguraIdentidadEstacion(ctx->settings));
    }
    void TearDown() override
    {
        otra.reset();
        FormSetup::TearDown();
    }

    // One try at a door, typed as the operator does: the sign-in of a second workstation, or the
    // restore's authorisation at this one (which stops at the choice of the file).
    Respuesta intenta(Puerta puerta, const QString &login, const QString &password)
    {
        sink.messages.clear();
        Respuesta r;
        if (puerta == Puerta::Inicio) {
            r.entra = testsupport::intentaInicio(*otra->ctx, login, password).entra;
        } else {
            r.entra = testsupport::intentaRestauracion(*ctx, carpeta.filePath(QStringLiteral("Respaldos")),
                                                       login, password);
        }
        if (!sink.messages.isEmpty())
            r.texto = sink.messages.last().text;
        return r;
    }
    // An administrator lifts the wait from the operators' editor.
    void levanta(const QString &login)
    {
        ASSERT_TRUE(setup::quitaEsperaAcceso(db(), sink, admin, login).valueOr(false))
            << pruebasetup::mensajes(sink);
    }
    static QString rechazo(Puerta p) { return p == Puerta::Inicio ? kInvalido : kNoValidos; }

    setup::SesionUsuario admin{kAdmin, {}, pruebasetup::permisos({shell::Permiso::p_todo})};
    std::unique_ptr<testsupport::ContextoForma> otra;
};

// Wrong passwords at one door make the login wait at the other, right password or not, and the
// wait is told in the sign-in's words at both.
TEST_P(EsperasAccesoTest, wrongPasswordsAtEitherDoorMakeTheLoginWaitAtBoth)
{
    const Puerta puertas[] = {Puerta::Inicio, Puerta::Restauracion};
    for (const Puerta falla : puertas)
        for (const Puerta luego : puertas) {
            SCOPED_TRACE(std::string(nombre(falla)) + " then " + nombre(luego));
            levanta(kAdmin);
            for (int i = 1; i <= shell::kFallosSinEspera; ++i) {
                const auto r = intenta(falla, kAdmin, QStringLiteral("MALA"));
                EXPECT_FALSE(r.entra) << i;
                EXPECT_TRUE(r.texto.startsWith(rechazo(falla))) << i << ": " << r.texto.toStdString();
                EXPECT_EQ(r.texto.contains(kEspere), i == shell::kFallosSinEspera)
                    << i << ": " << r.texto.toStdString();
            }
            const auto r = intenta(luego, kAdmin, kClaveAdmin);
            EXPECT_FALSE(r.entra) << "the right password waits too";
            EXPECT_TRUE(r.texto.startsWith(kEspere)) << r.texto.toStdString();
        }
}

// A guesser learns nothing of which logins exist: an unknown or inactive login is refused in the
// words of a wrong password and counts towards a wait the same way.
TEST_P(EsperasAccesoTest, unknownAndInactiveLoginsAreRefusedAndCountedAsAWrongPasswordIs)
{
    const struct {
        Puerta puerta;
        const char *login;
        const char *password;
    } casos[] = {
        {Puerta::Inicio, "ADMIN", "MALA"},         {Puerta::Inicio, "NADIE", "MALA"},
        {Puerta::Inicio, "BAJA", "BAJA1"},         {Puerta::Restauracion, "ADMIN", "MALA"},
        {Puerta::Restauracion, "NINGUNO", "MALA"}, {Puerta::Restauracion, "BAJA", "BAJA1"},
    };
    for (const auto &c : casos) {
        const QString login = QString::fromLatin1(c.login);
        SCOPED_TRACE(std::string(nombre(c.puerta)) + " " + c.login);
        // Nobody lifts an unknown login's wait: each is tried at one door only.
        if (login != QLatin1String("NADIE") && login != QLatin1String("NINGUNO"))
            levanta(login);
        for (int i = 1; i <= shell::kFallosSinEspera; ++i) {
            const auto r = intenta(c.puerta, login, QString::fromLatin1(c.password));
            EXPECT_FALSE(r.entra);
            const QString esperado = i < shell::kFallosSinEspera
                                         ? rechazo(c.puerta)
                                         : rechazo(c.puerta) + QStringLiteral("\n\n") + kEspere;
            EXPECT_TRUE(i < shell::kFallosSinEspera ? r.texto == esperado : r.texto.startsWith(esperado))
                << i << ": " << r.texto.toStdString();
        }
    }
}

// A right password clears the count: the failures before it no longer add to the ones after it.
TEST_P(EsperasAccesoTest, aRightPasswordClearsTheCount)
{
    for (const Puerta puerta : {Puerta::Inicio, Puerta::Restauracion}) {
        SCOPED_TRACE(nombre(puerta));
        levanta(kAdmin);
        for (int i = 1; i < shell::kFallosSinEspera; ++i)
            EXPECT_EQ(intenta(puerta, kAdmin, QStringLiteral("MALA")).texto, rechazo(puerta)) << i;
        const auto bien = intenta(puerta, kAdmin, kClaveAdmin);
        EXPECT_TRUE(bien.entra) << bien.texto.toStdString();
        for (int i = 1; i < shell::kFallosSinEspera; ++i)
            EXPECT_EQ(intenta(puerta, kAdmin, QStringLiteral("MALA")).texto, rechazo(puerta))
                << i << " after the right password: no wait yet";
    }
}

// Failures that went quiet for the quiet period no longer count, so one try now and then never
// keeps a login waiting; a shorter quiet keeps the run going.
TEST_P(EsperasAccesoTest, failuresThatWentQuietNoLongerCount)
{
    const struct {
        qint64 quieto;
        bool espera;
    } casos[] = {{shell::kPeriodoQuieto, false},
                 {shell::kPeriodoQuieto + 3600, false},
                 {shell::kPeriodoQuieto - 60, true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.quieto);
        levanta(kAdmin);
        for (int i = 0; i < shell::kFallosSinEspera + 2; ++i)
            (void)intenta(Puerta::Inicio, kAdmin, QStringLiteral("MALA"));
        ASSERT_TRUE(testsupport::atrasaFallos(db(), kAdmin, c.quieto));
        const auto r = intenta(Puerta::Inicio, kAdmin, QStringLiteral("MALA"));
        EXPECT_EQ(r.texto.contains(kEspere), c.espera) << r.texto.toStdString();
        EXPECT_EQ(intenta(Puerta::Restauracion, kAdmin, kClaveAdmin).entra, !c.espera);
    }
}

TELORINA_DB_TEST_SUITE(EsperasAccesoTest);

} // namespace esperas
