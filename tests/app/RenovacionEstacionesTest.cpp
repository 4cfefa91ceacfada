// Workstations that keep running, each with its own data folder and connection, while the company
// key is renewed at another one: nothing is sealed with the old key, each is told what to do, an
// administrator's sign-in brings the new key, and a removed administrator's open session is
// refused.

#include "companykey/LlaveEmpresa.h"
#include "companykey/PaseLlave.h"
#include "mail/EnvioCorreo.h"
#include "pac/AdministracionPacs.h"
#include "platform/db/BeginCheck.h"
#include "platform/db/EnTransaccion.h"
#include "platform/db/ReadTransaction.h"
#include "platform/settings/SecretStore.h"
#include "setup/Emisor.h"
#include "setup/Operador.h"
#include "setup/Serie.h"
#include "setup/ui/FrmUsuarios.h"
#include "setup/ui/frmEmpresasuc.h"
#include "shell/Permisos.h"
#include "shell/Restauracion.h"
#include "shell/Sesion.h"
#include "support/BaseEstaciones.h"
#include "support/CertificadosPrueba.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace renovacion {

using platform::settings::SecretStore;
using testsupport::Estacion;
using testsupport::kAdmin;
using testsupport::kClaveAdmin;
using testsupport::permisosTodo;

const QString kClaveJefa = QStringLiteral("CLAVE-JEFA");
const QString kRenovada = QStringLiteral("se renovó en otra estación de trabajo");

class RenovacionEstacionesTest : public testsupport::BaseEstaciones {
protected:
    // The issuer's mail password sealed and written at `e`, in one transaction.
    void guardaCorreo(Estacion &e, const QString &claro)
    {
        platform::db::Transaction tx(e.db());
        ASSERT_TRUE(tx.begun());
        const auto sellado = companykey::SellaSecretoEmpresa(
            e.db(), e.secretos(), claro, companykey::LugarEmisor(QStringLiteral("PASSWORDCORREO")));
        ASSERT_TRUE(sellado) << sellado.error().text().toStdString();
        ASSERT_TRUE(e.db().exec(QStringLiteral("UPDATE VARSIS SET PASSWORDCORREO = ?"), {*sellado}));
        ASSERT_TRUE(tx.commit());
    }

    // A renewal with `e`'s key on a connection of its own, as at another workstation.
    std::future<platform::Status> renuevaAparte(Estacion &e)
    {
        const SecretStore *llaves = &e.secretos();
        return std::async(std::launch::async, [ajustes = scratch().settings(), llaves]() -> platform::Status {
            auto conexion = platform::db::Db::open(ajustes);
            if (!conexion)
                return conexion.error();
            companykey::TurnoRenovacion turno(**conexion);
            return companykey::RenuevaLlaveEmpresa(turno, **conexion, *llaves, kAdmin, kClaveAdmin);
        });
    }

    // What the database keeps of the series, the secrets and the key, to tell that nothing changed.
    QString guardado()
    {
        return leido({"SELECT SERIE, CLAVE, DATOSLLAVE, DATOSCER FROM CLAFIEL",
                      "SELECT PASSWORDPAC, PASSWORDCORREO FROM VARSIS",
                      "SELECT TIPO, USUARIO, LLAVE FROM LLAVEEMPRESA ORDER BY TIPO, USUARIO",
                      "SELECT COUNT(*) FROM HONORARIOS"});
    }

    // A refusal that says the key was renewed elsewhere, never that a value was altered or must
    // be typed again, and names no table.
    static ::testing::AssertionResult diceRenovada(const QString &texto)
    {
        for (const char *prohibido : {"alterad", "Captúrela", "CLAFIEL", "VARSIS", "LLAVEEMPRESA"})
            if (texto.contains(QString::fromUtf8(prohibido)))
                return ::testing::AssertionFailure()
                       << "says \"" << prohibido << "\": " << texto.toStdString();
        if (!texto.contains(kRenovada) ||
            !texto.contains(QStringLiteral("Un administrador debe iniciar sesión")))
            return ::testing::AssertionFailure() << "does not say what happened: " << texto.toStdString();
        return ::testing::AssertionSuccess();
    }
    QString textoDe(const platform::Result<bool> &r)
    {
        return r ? QString::fromStdString(testsupport::mensajes(sink)) : r.error().text();
    }
};
TELORINA_DB_TEST_SUITE(RenovacionEstacionesTest);

TEST_P(RenovacionEstacionesTest, anAdministratorRemovedAtOneWorkstationLeavesNoOtherSealingWithTheOldKey)
{
    auto uno = estacion();
    ASSERT_TRUE(uno->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    auto alta = guardaSerie(*uno, setup::AccionSerie::Agregar);
    ASSERT_TRUE(alta && *alta) << textoDe(alta).toStdString();
    agregaAdministrador(*uno, QStringLiteral("JEFA"), kClaveJefa);

    auto dos = estacion();
    ASSERT_TRUE(dos->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    auto tres = estacion(QStringLiteral("JEFA"));
    ASSERT_TRUE(tres->entra(QStringLiteral("JEFA"), kClaveJefa).valueOr({}).abierta);

    // JEFA removed at the first workstation, through the operators' editor.
    {
        setup::ui::FrmUsuarios editor(uno->ctx());
        uno->ctx().PermisosUsuario = permisosTodo();
        editor.configura(3, QStringLiteral("JEFA"));
        editor.show();
        QTest::keyClicks(editor.TxtContraAdministrador, kClaveAdmin);
        sink.messages.clear();
        QTest::mouseClick(editor.cmdAceptar, Qt::LeftButton);
        ASSERT_EQ(sink.messages.size(), 1) << testsupport::mensajes(sink);
        EXPECT_TRUE(sink.messages[0].text.contains(
            QStringLiteral("Las demás estaciones de trabajo necesitan que un administrador inicie sesión")))
            << sink.messages[0].text.toStdString();
    }
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE login = 'JEFA'")).toInt(), 0);

    // The second workstation, its session opened before: the series' password and a receipt are
    // refused with the reason, and nothing is written.
    const QString antes = guardado();
    sink.messages.clear();
    const auto clave = guardaSerie(*dos, setup::AccionSerie::Modificar);
    EXPECT_FALSE(clave && *clave);
    EXPECT_TRUE(diceRenovada(textoDe(clave)));
    const auto refusado = genera(*dos);
    ASSERT_FALSE(refusado.ok()) << "sealed with a key renewed away";
    EXPECT_TRUE(diceRenovada(refusado.error().text()));
    EXPECT_EQ(guardado(), antes);

    // An administrator's sign-in there brings the new key and replaces the copy, and says so.
    const auto otraVez = dos->entra(kAdmin, kClaveAdmin);
    ASSERT_TRUE(otraVez) << otraVez.error().text().toStdString();
    EXPECT_TRUE(otraVez->abierta);
    EXPECT_TRUE(otraVez->aviso.contains(kRenovada) && otraVez->aviso.contains(QStringLiteral("reemplazó")))
        << otraVez->aviso.toStdString();
    QFile copias(dos->copias());
    ASSERT_TRUE(copias.open(QIODevice::ReadOnly));
    // Beside the copy, what the workstation remembers: lines marked "-" (keys renewed away), "="
    // (conversions seen), "@" and "%" (the databases whose key it held, and where), which hold no key.
    int lineasDeCopia = 0;
    for (const QByteArray &linea : copias.readAll().split('\n'))
        if (!linea.isEmpty() && !linea.startsWith('-') && !linea.startsWith('=') && !linea.startsWith('@') &&
            !linea.startsWith('%'))
            ++lineasDeCopia;
    EXPECT_EQ(lineasDeCopia, 1) << "the old copy is gone, not kept beside the new one";
    const auto sellado = genera(*dos);
    ASSERT_TRUE(sellado) << sellado.error().text().toStdString();
    EXPECT_GT(sellado->folio, 0);
    const auto nueva = guardaSerie(*dos, setup::AccionSerie::Modificar);
    EXPECT_TRUE(nueva && *nueva) << textoDe(nueva).toStdString();

    // The first workstation, which renewed, seals on: what the second wrote is under the same key.
    const auto primera = genera(*uno);
    ASSERT_TRUE(primera) << primera.error().text().toStdString();
    EXPECT_GT(primera->folio, sellado->folio);

    // The removed administrator's session, still open, is refused: no right at the save nor at the
    // receipt (read from the database, not from the session's start).
    const QString despues = guardado();
    sink.messages.clear();
    const auto ajena = guardaSerie(*tres, setup::AccionSerie::Modificar);
    EXPECT_FALSE(ajena && *ajena);
    EXPECT_TRUE(textoDe(ajena).contains(shell::MensajeSinPermiso(QStringLiteral("JEFA"))))
        << textoDe(ajena).toStdString();
    const auto recibo = genera(*tres);
    ASSERT_FALSE(recibo.ok());
    EXPECT_EQ(recibo.error().message,
              QStringLiteral("El usuario JEFA ya no existe en la base de datos; no se realizó la acción"));
    EXPECT_EQ(guardado(), despues);
}

// A workstation left with the key of before a renewal made elsewhere reads no stored password, and
// says why where it would have used one: the mail is not sent with an empty password in place of
// the stored one, and the issuer form tells why its password boxes are empty as it opens.
TEST_P(RenovacionEstacionesTest, aWorkstationLeftWithTheOldKeyTellsWhyAStoredPasswordIsMissing)
{
    auto uno = estacion();
    ASSERT_TRUE(uno->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    ASSERT_NO_FATAL_FAILURE(guardaCorreo(*uno, QStringLiteral("correo-oficina")));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE VARSIS SET REQUIEREAUTENTICACION = 1")));
    auto dos = estacion();
    ASSERT_TRUE(dos->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    {
        companykey::TurnoRenovacion turno(uno->db());
        const auto renovada =
            companykey::RenuevaLlaveEmpresa(turno, uno->db(), uno->secretos(), kAdmin, kClaveAdmin);
        ASSERT_TRUE(renovada) << renovada.error().text().toStdString();
    }

    const auto ajustes = mail::LeeAjustesCorreo(dos->db(), &dos->secretos());
    ASSERT_FALSE(ajustes.ok()) << "the mail would go with the password \"" << ajustes->password.toStdString()
                               << "\"";
    EXPECT_TRUE(diceRenovada(ajustes.error().text()));
    const auto aqui = mail::LeeAjustesCorreo(uno->db(), &uno->secretos());
    ASSERT_TRUE(aqui) << aqui.error().text().toStdString();
    EXPECT_EQ(aqui->password, QStringLiteral("correo-oficina"));

    sink.messages.clear();
    setup::ui::frmEmpresasuc forma(dos->ctx());
    forma.show();
    ASSERT_EQ(sink.messages.size(), 1) << testsupport::mensajes(sink);
    EXPECT_TRUE(diceRenovada(sink.messages[0].text));
    EXPECT_TRUE(forma.txtPasswordCorreo->text().isEmpty());
}

// A sign-in that took the key's turn before a renewal: the renewal waits for it, so no wrapped row
// is written under the key being renewed away.
TEST_P(RenovacionEstacionesTest, aSignInHoldingTheKeysTurnEndsBeforeARenewalBegins)
{
    auto uno = estacion();
    ASSERT_TRUE(uno->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    auto alta = guardaSerie(*uno, setup::AccionSerie::Agregar);
    ASSERT_TRUE(alta && *alta) << textoDe(alta).toStdString();
    agregaAdministrador(*uno, QStringLiteral("JEFA"), kClaveJefa);
    agregaAdministrador(*uno, QStringLiteral("OTRO"), QStringLiteral("CLAVE-OTRO"));
    auto dos = estacion(QStringLiteral("JEFA"));
    ASSERT_TRUE(dos->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);

    // JEFA's sign-in at the second workstation has the turn; meanwhile OTRO is removed at the
    // first, on a connection of its own.
    auto turno = companykey::TomaTurnoLlaveEmpresa(dos->db(), dos->secretos(), QStringLiteral("JEFA"));
    ASSERT_TRUE(turno) << turno.error().text().toStdString();
    const auto ajustes = scratch().settings();
    const SecretStore *llavesUno = &uno->secretos();
    auto quita = std::async(std::launch::async, [ajustes, llavesUno]() -> QString {
        auto conexion = platform::db::Db::open(ajustes);
        if (!conexion)
            return conexion.error().text();
        platform::RecordingSink propio;
        setup::Operador otro;
        otro.login = QStringLiteral("OTRO");
        const setup::SesionUsuario admin{kAdmin, QStringLiteral("UNO"), permisosTodo(), llavesUno};
        const auto r = setup::guardaOperador(**conexion, propio, admin, setup::AccionUsuario::Eliminar, otro,
                                             kClaveAdmin);
        return !r ? r.error().text() : *r ? QString() : QString::fromStdString(testsupport::mensajes(propio));
    });
    EXPECT_NE(quita.wait_for(std::chrono::seconds(2)), std::future_status::ready)
        << "the renewal did not wait for the sign-in's turn";
    const auto abierta = companykey::AbreLlaveEmpresa(std::move(*turno), dos->db(), dos->secretos(),
                                                      QStringLiteral("JEFA"), kClaveJefa);
    ASSERT_TRUE(abierta) << abierta.error().text().toStdString();
    EXPECT_EQ(quita.get(), QString());

    // Every wrapped row opens the current key: JEFA, whose row the renewal took away, is told to
    // sign in where the key is, not refused for a key that is not this database's.
    auto cuatro = estacion(QStringLiteral("JEFA"));
    const auto jefa = cuatro->entra(QStringLiteral("JEFA"), kClaveJefa);
    EXPECT_TRUE(jefa.ok()) << jefa.error().text().toStdString();
    auto cinco = estacion();
    EXPECT_TRUE(cinco->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    // And the second workstation, whose key was renewed away meanwhile, seals nothing with it.
    const auto recibo = genera(*dos);
    ASSERT_FALSE(recibo.ok());
    EXPECT_TRUE(diceRenovada(recibo.error().text()));
}

// A value is sealed for the database only inside the transaction that writes it: outside one the
// seal is refused, so a renewal cannot commit between a seal and its write.
TEST_P(RenovacionEstacionesTest, aSealOutsideATransactionIsRefusedAndSealsNothing)
{
    auto uno = estacion();
    ASSERT_TRUE(uno->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    const auto lugar = companykey::LugarEmisor(QStringLiteral("PASSWORDCORREO"));
    const QString antes = guardado();
    ASSERT_FALSE(platform::db::inTransaction(uno->db())) << "a transaction left open";

    const auto fuera =
        companykey::SellaSecretoEmpresa(uno->db(), uno->secretos(), QStringLiteral("correo"), lugar);
    ASSERT_FALSE(fuera.ok()) << "sealed outside a transaction";
    EXPECT_TRUE(fuera.error().text().startsWith(QStringLiteral("No se guardó")))
        << fuera.error().text().toStdString();
    EXPECT_FALSE(platform::db::inTransaction(uno->db()));
    const auto aparta = companykey::ApartaLlaveEmpresa(uno->db());
    EXPECT_FALSE(aparta.ok()) << "the key's record locked outside a transaction";
    EXPECT_EQ(guardado(), antes);

    // A reader there begins a transaction of its own rather than taking the pending rows of a kept
    // statement for one.
    {
        platform::db::ReadTransaction lectura(uno->db());
        ASSERT_TRUE(lectura.begun().ok()) << lectura.begun().error().text().toStdString();
        EXPECT_TRUE(lectura.ownsTransaction()) << "the read joined a transaction that was not open";
        EXPECT_TRUE(platform::db::inTransaction(uno->db()));
    }
    EXPECT_FALSE(platform::db::inTransaction(uno->db()));

    // Inside one, the same call seals for that place, under the current key.
    platform::db::Transaction tx(uno->db());
    ASSERT_TRUE(tx.begun());
    const auto dentro =
        companykey::SellaSecretoEmpresa(uno->db(), uno->secretos(), QStringLiteral("correo"), lugar);
    ASSERT_TRUE(dentro) << dentro.error().text().toStdString();
    EXPECT_EQ(companykey::AbreSecretoEmpresa(uno->db(), &uno->secretos(), *dentro, lugar)
                  .valueOr(QStringLiteral("(no abre)")),
              QStringLiteral("correo"));
}

// A seal takes the key's identity row in a transaction of its own, nested in the caller's: a
// renewal at another workstation waits for the caller's commit and then seals again what it
// wrote; a seal refused (the key renewed away before) makes the caller's commit fail, so a caller
// that went on regardless saves nothing.
TEST_P(RenovacionEstacionesTest, aSealHoldsTheKeyToTheCallersCommitAndARefusedOneSavesNothing)
{
    const struct {
        const char *caso;
        bool renovadaAntes; // the first workstation renewed the key before the second seals
        QString queda;      // the mail password at the end, opened with the current key
    } casos[] = {
        {"sealed with the current key", false, QStringLiteral("correo-de-dos")},
        {"refused: the key was renewed before", true, QStringLiteral("correo-antes")},
    };
    const auto lugar = companykey::LugarEmisor(QStringLiteral("PASSWORDCORREO"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        auto uno = estacion();
        ASSERT_TRUE(uno->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
        auto dos = estacion();
        ASSERT_TRUE(dos->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
        ASSERT_NO_FATAL_FAILURE(guardaCorreo(*uno, QStringLiteral("correo-antes")));
        if (c.renovadaAntes) {
            companykey::TurnoRenovacion turno(uno->db());
            const auto s =
                companykey::RenuevaLlaveEmpresa(turno, uno->db(), uno->secretos(), kAdmin, kClaveAdmin);
            ASSERT_TRUE(s) << s.error().text().toStdString();
        }

        // The second workstation seals and writes what it has: the sealed value or, a caller that
        // went on after a refusal, an empty one.
        std::optional<platform::db::Transaction> tx(std::in_place, dos->db());
        ASSERT_TRUE(tx->begun());
        const auto sellado = companykey::SellaSecretoEmpresa(dos->db(), dos->secretos(),
                                                             QStringLiteral("correo-de-dos"), lugar);
        ASSERT_EQ(sellado.ok(), !c.renovadaAntes)
            << (sellado ? std::string("sealed") : sellado.error().text().toStdString());
        if (!sellado) {
            EXPECT_TRUE(diceRenovada(sellado.error().text()));
        }
        ASSERT_TRUE(dos->db().exec(QStringLiteral("UPDATE VARSIS SET PASSWORDCORREO = ?"),
                                   {sellado.valueOr(QString())}));

        // The first renews on a connection of its own meanwhile: it waits for the second's commit.
        auto renueva = renuevaAparte(*uno);
        EXPECT_NE(renueva.wait_for(std::chrono::milliseconds(1500)), std::future_status::ready)
            << "the renewal did not wait for the sealing transaction";
        const auto fin = tx->commit();
        tx.reset();
        EXPECT_EQ(fin.ok(), !c.renovadaAntes) << "the caller's commit after the seal";
        const auto s = renueva.get();
        ASSERT_TRUE(s) << s.error().text().toStdString();
        EXPECT_EQ(setup::PasswordCorreoEmisor(db(), &uno->secretos()).valueOr(QStringLiteral("(no abre)")),
                  c.queda);
    }
}

// The issuer's form saving while the key is renewed: the renewal commits just as the save's
// transaction begins, after the form's values were read. The passwords are sealed after that,
// under the key current then; never under the one renewed away.
TEST_P(RenovacionEstacionesTest, aRenewalAsTheIssuersSaveBeginsLeavesNoPasswordUnderTheOldKey)
{
    auto uno = estacion();
    ASSERT_TRUE(uno->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    auto dos = estacion();
    ASSERT_TRUE(dos->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    const auto idAntes = companykey::IdentificadorLlaveEmpresa(db());
    ASSERT_TRUE(idAntes && !idAntes->isEmpty());
    auto leido = setup::leeEmisor(dos->db(), &dos->secretos());
    ASSERT_TRUE(leido && leido->has_value());
    setup::Emisor emisor = **leido;
    emisor.passwordCorreo = QStringLiteral("correo-nuevo");
    emisor.passwordPac = QStringLiteral("pac-nuevo");

    // The renewal, once, by the saving workstation's key holder: on a connection of its own where
    // it can commit before the save writes (a server), else in the save's transaction, whose
    // write lock a file database takes as it begins.
    const bool servidor = db().engine() == platform::db::Engine::PostgreSQL;
    std::optional<platform::Status> renovacion;
    platform::db::setBeginCheck(dos->db(), [&](platform::db::Db &d) -> platform::Status {
        if (renovacion)
            return {};
        platform::db::Db &donde = servidor ? uno->db() : d;
        companykey::TurnoRenovacion turno(donde);
        renovacion = companykey::RenuevaLlaveEmpresa(turno, donde, dos->secretos(), kAdmin, kClaveAdmin);
        return {};
    });
    const setup::SesionUsuario quien{kAdmin, QStringLiteral("DOS"), permisosTodo(), &dos->secretos()};
    const auto s =
        setup::guardaEmisor(dos->db(), 2, emisor, setup::SucursalEmisor{}, quien, &dos->secretos());
    platform::db::setBeginCheck(dos->db(), {});
    ASSERT_TRUE(shell::VigilaRestauraciones(dos->db()));
    ASSERT_TRUE(renovacion.has_value()) << "the save began no transaction";
    ASSERT_TRUE(*renovacion) << renovacion->error().text().toStdString();
    ASSERT_TRUE(s) << s.error().text().toStdString();
    const auto idDespues = companykey::IdentificadorLlaveEmpresa(db());
    ASSERT_TRUE(idDespues);
    EXPECT_NE(*idDespues, *idAntes) << "the key was not renewed";

    // Both open with the key current now, to what was saved.
    EXPECT_EQ(setup::PasswordCorreoEmisor(db(), &dos->secretos()).valueOr(QStringLiteral("(no abre)")),
              QStringLiteral("correo-nuevo"));
    EXPECT_EQ(setup::PasswordPacEmisor(db(), &dos->secretos()).valueOr(QStringLiteral("(no abre)")),
              QStringLiteral("pac-nuevo"));
}

// A row changed under a renewal (by a writer that did not wait for the key's record) between the
// renewal reading it and sealing it again: the renewal fails and changes nothing, and the row
// keeps what that writer left. A file database lets no writer in while a renewal runs.
TEST_P(RenovacionEstacionesTest, aRowChangedUnderARenewalMakesItFailChangingNothing)
{
    if (db().engine() != platform::db::Engine::PostgreSQL)
        GTEST_SKIP() << "a renewal holds the file's write lock from its start";
    auto uno = estacion();
    ASSERT_TRUE(uno->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    auto alta = guardaSerie(*uno, setup::AccionSerie::Agregar);
    ASSERT_TRUE(alta && *alta) << textoDe(alta).toStdString();
    auto dos = estacion();
    ASSERT_TRUE(dos->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    const auto idAntes = companykey::IdentificadorLlaveEmpresa(db());
    ASSERT_TRUE(idAntes && !idAntes->isEmpty());
    const auto lugar = companykey::LugarEmisor(QStringLiteral("PASSWORDCORREO"));
    ASSERT_NO_FATAL_FAILURE(guardaCorreo(*uno, QStringLiteral("correo-antes")));
    const QString resto = leido({"SELECT SERIE, CLAVE FROM CLAFIEL", "SELECT PASSWORDPAC FROM VARSIS",
                                 "SELECT TIPO, USUARIO, LLAVE FROM LLAVEEMPRESA ORDER BY TIPO, USUARIO",
                                 "SELECT CLAVE, VALOR FROM REGISTROESQUEMA ORDER BY CLAVE"});

    // The second workstation writes the mail password, under the current key, and holds the row.
    const auto sellado =
        dos->secretos().encryptShared(companykey::PaseLlave(), QStringLiteral("correo-de-dos"), lugar);
    ASSERT_TRUE(sellado);
    platform::db::Transaction tx(dos->db());
    ASSERT_TRUE(tx.begun());
    ASSERT_TRUE(dos->db().exec(QStringLiteral("UPDATE VARSIS SET PASSWORDCORREO = ?"), {*sellado}));

    // The first renews on a connection of its own: it reads the old value, then waits for the row.
    auto renueva = renuevaAparte(*uno);
    bool espera = false;
    for (int i = 0; i < 400 && !espera; ++i) {
        espera = valor(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                      "AND datname = current_database()"))
                     .toInt() > 0;
        if (!espera)
            QTest::qWait(25);
    }
    EXPECT_TRUE(tx.commit());
    const auto s = renueva.get();
    ASSERT_TRUE(espera) << "the renewal never waited for the row: "
                        << (s ? std::string("renewed") : s.error().text().toStdString());

    ASSERT_FALSE(s.ok()) << "the renewal wrote the value it had read over the new one";
    EXPECT_EQ(s.error().code, QStringLiteral("llave.renueva.cambio"));
    const QString texto = s.error().text();
    EXPECT_TRUE(texto.contains(QStringLiteral("no se renovó ni se cambió nada"))) << texto.toStdString();
    for (const char *servidor : {"ERROR", "could not", "deadlock", "VARSIS"})
        EXPECT_FALSE(texto.contains(QString::fromLatin1(servidor))) << texto.toStdString();
    EXPECT_EQ(companykey::IdentificadorLlaveEmpresa(db()).valueOr({}), *idAntes);
    EXPECT_EQ(valor(QStringLiteral("SELECT PASSWORDCORREO FROM VARSIS")).toString(), *sellado);
    EXPECT_EQ(leido({"SELECT SERIE, CLAVE FROM CLAFIEL", "SELECT PASSWORDPAC FROM VARSIS",
                     "SELECT TIPO, USUARIO, LLAVE FROM LLAVEEMPRESA ORDER BY TIPO, USUARIO",
                     "SELECT CLAVE, VALOR FROM REGISTROESQUEMA ORDER BY CLAVE"}),
              resto);
    // The renewing workstation kept the current key: the second's value opens with it.
    EXPECT_EQ(setup::PasswordCorreoEmisor(db(), &uno->secretos()).valueOr(QStringLiteral("(no abre)")),
              QStringLiteral("correo-de-dos"));
}

// Each writer of the company's secrets (the issuer's form with its PAC and mail passwords, the
// series' form, the provider accounts) saving over and over at one workstation while another
// renews the key over and over, each on a connection of its own: a save is refused with the
// reason (the workstation then takes the new key at an administrator's sign-in and saves again)
// or it is under the key current when it ended; no renewal writes an older value back. At the end
// every value opens with the current key and holds what was saved last.
TEST_P(RenovacionEstacionesTest, savesOfCompanySecretsDuringRenewalsLeaveNoneUnderAnOldKeyAndLoseNone)
{
    auto uno = estacion();
    ASSERT_TRUE(uno->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    auto alta = guardaSerie(*uno, setup::AccionSerie::Agregar);
    ASSERT_TRUE(alta && *alta) << textoDe(alta).toStdString();
    auto dos = estacion();
    ASSERT_TRUE(dos->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    const QString rfc = valor(QStringLiteral("SELECT RFC FROM VARSIS")).toString();
    ejecuta(QStringLiteral("DELETE FROM USUARIOSPACS"));
    ejecuta(
        QStringLiteral("INSERT INTO USUARIOSPACS (RFC, PAC, USUARIOPAC, PASSWORDPAC, CONTRATO) VALUES (?, "
                       "'ATEB', 'cuenta', '', '')"),
        {rfc});

    const auto ajustes = scratch().settings();
    const SecretStore *llavesUno = &uno->secretos();
    std::atomic<bool> termina = false;
    auto renueva =
        std::async(std::launch::async, [ajustes, llavesUno, &termina]() -> std::pair<int, QString> {
            auto conexion = platform::db::Db::open(ajustes);
            if (!conexion)
                return {0, conexion.error().text()};
            int hechas = 0;
            for (int i = 0; i < 12 && !termina; ++i) {
                companykey::TurnoRenovacion turno(**conexion);
                const auto s =
                    companykey::RenuevaLlaveEmpresa(turno, **conexion, *llavesUno, kAdmin, kClaveAdmin);
                if (s)
                    ++hechas;
                else if (s.error().code != QLatin1String("llave.renueva.cambio"))
                    return {hechas, s.error().text()};
            }
            return {hechas, {}};
        });

    // One save of each writer, the i-th: nothing when every one saved, else why one was refused.
    int ultimoEmisor = -1;
    const auto guardaTodo = [&](int i) -> std::optional<QString> {
        auto leido = setup::leeEmisor(dos->db(), &dos->secretos());
        if (!leido || !leido->has_value())
            return leido ? QStringLiteral("sin emisor") : leido.error().text();
        setup::Emisor emisor = **leido;
        emisor.passwordCorreo = QStringLiteral("correo-%1").arg(i);
        emisor.passwordPac = QStringLiteral("pac-%1").arg(i);
        const setup::SesionUsuario quien{kAdmin, QStringLiteral("DOS"), permisosTodo(), &dos->secretos()};
        if (auto s =
                setup::guardaEmisor(dos->db(), 2, emisor, setup::SucursalEmisor{}, quien, &dos->secretos());
            !s)
            return s.error().text();
        ultimoEmisor = i;
        sink.messages.clear();
        if (auto r = guardaSerie(*dos, setup::AccionSerie::Modificar); !r || !*r)
            return textoDe(r);
        // The account's stored password, sealed as a save of an earlier edition left it, then cleared
        // by the accounts' form.
        {
            platform::db::Transaction tx(dos->db());
            const auto sellada = companykey::SellaSecretoEmpresa(
                dos->db(), dos->secretos(), QStringLiteral("vieja"),
                {QStringLiteral("USUARIOSPACS"), QStringLiteral("PASSWORDPAC"),
                 rfc + QStringLiteral("|ATEB")});
            if (!sellada)
                return sellada.error().text();
            if (auto r =
                    dos->db().exec(QStringLiteral("UPDATE USUARIOSPACS SET PASSWORDPAC = ?"), {*sellada});
                !r)
                return r.error().text();
            if (auto s = tx.commit(); !s)
                return s.error().text();
        }
        auto g = entorno(dos->ctx(), std::nullopt);
        if (auto s = pac::GuardaCuentaPac(g.pac, kAdmin, QStringLiteral("ATEB"), QStringLiteral("cuenta"),
                                          std::nullopt, QString());
            !s)
            return s.error().text();
        return std::nullopt;
    };
    // A value read back at the saving workstation, with the key current now: a renewal meanwhile
    // is told (then an administrator's sign-in takes the new key and it is read again).
    const auto vigente =
        [&](const std::function<platform::Result<QString>()> &lee) -> platform::Result<QString> {
        for (int n = 0;; ++n) {
            auto r = lee();
            if (r || !r.error().message.contains(kRenovada) || n == 50)
                return r;
            const auto otraVez = dos->entra(kAdmin, kClaveAdmin);
            if (!otraVez)
                return otraVez.error();
        }
    };
    const QString claveSerie = testsupport::serieRecibos({}).contrasena;
    int ultimo = -1;
    int refusadas = 0;
    for (int i = 0;
         i < 400 && (i < 5 || renueva.wait_for(std::chrono::seconds(0)) != std::future_status::ready); ++i) {
        const auto r = guardaTodo(i);
        if (!r) {
            ultimo = i;
            // Under the key current now, never one renewed away: it opens, to what was saved.
            EXPECT_EQ(vigente([&] {
                          return setup::PasswordCorreoEmisor(dos->db(), &dos->secretos());
                      }).valueOr(QStringLiteral("(no abre)")),
                      QStringLiteral("correo-%1").arg(i));
            EXPECT_EQ(vigente([&] {
                          return setup::PasswordPacEmisor(dos->db(), &dos->secretos());
                      }).valueOr(QStringLiteral("(no abre)")),
                      QStringLiteral("pac-%1").arg(i));
            EXPECT_EQ(vigente([&] {
                          const QString clave =
                              valor(QStringLiteral("SELECT CLAVE FROM CLAFIEL WHERE SERIE = 'A'")).toString();
                          return companykey::AbreSecretoEmpresa(
                              dos->db(), &dos->secretos(), clave,
                              companykey::LugarClaveSerie(QStringLiteral("A")));
                      }).valueOr(QStringLiteral("(no abre)")),
                      claveSerie);
            continue;
        }
        // Refused for the key, never for anything else; then the key is taken again.
        ++refusadas;
        ASSERT_TRUE(r->contains(kRenovada) || r->contains(QStringLiteral("intente de nuevo")))
            << "save " << i << ": " << r->toStdString();
        const auto otraVez = dos->entra(kAdmin, kClaveAdmin);
        ASSERT_TRUE(otraVez && otraVez->abierta)
            << (otraVez ? otraVez->aviso : otraVez.error().text()).toStdString();
    }
    termina = true;
    const auto [renovaciones, falla] = renueva.get();
    EXPECT_EQ(falla, QString());
    ASSERT_GT(renovaciones, 0);
    ASSERT_GE(ultimo, 0);

    // Every value under the current key (the renewing workstation's), and the last saved.
    EXPECT_EQ(setup::PasswordCorreoEmisor(db(), &uno->secretos()).valueOr(QStringLiteral("(no abre)")),
              QStringLiteral("correo-%1").arg(ultimoEmisor));
    EXPECT_EQ(setup::PasswordPacEmisor(db(), &uno->secretos()).valueOr(QStringLiteral("(no abre)")),
              QStringLiteral("pac-%1").arg(ultimoEmisor));
    auto series = db().query(QStringLiteral("SELECT SERIE, CLAVE FROM CLAFIEL"));
    ASSERT_TRUE(series);
    ASSERT_FALSE(series->isEmpty());
    for (const auto &f : *series)
        EXPECT_EQ(companykey::AbreSecretoEmpresa(db(), &uno->secretos(), f.text(QStringLiteral("CLAVE")),
                                                 companykey::LugarClaveSerie(f.text(QStringLiteral("SERIE"))))
                      .valueOr(QStringLiteral("(no abre)")),
                  claveSerie);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOSPACS WHERE PASSWORDPAC <> ''")).toInt(), 0)
        << "a renewal wrote a cleared password back";
    RecordProperty("renovaciones", renovaciones);
    RecordProperty("refusadas", refusadas);
}

} // namespace renovacion
