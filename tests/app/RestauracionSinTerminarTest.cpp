// A workstation that was running when another's restore, in a process of its own, was killed after
// it replaced the database: its next save, its "Generar Documento" and its administrator's sign-in
// in place say that a restore was interrupted, name the safety backup and what to do; never a key
// renewal that did not happen, never someone who took the database back.

#include "companykey/LlaveEmpresa.h"
#include "maintenance/Respaldo.h"
#include "platform/db/Backup.h"
#include "shell/EsperaRespuesta.h"
#include "shell/Restauracion.h"
#include "shell/ui/RecuperaLlave.h"
#include "shell/ui/frmSplash.h"
#include "support/AvisosRestauracion.h"
#include "support/BaseEstaciones.h"
#include "support/CapturaRenta.h"
#include "support/EstacionPrograma.h"
#include "support/ProcesoPropio.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QUuid>

#include <csignal>

namespace restauracionsinterminar {

using testsupport::kAdmin;
using testsupport::kClaveAdmin;

// Where the restoring program is stopped dead: the database replaced either way.
enum class Muerte {
    AntesDeRenovar, // the company key still the backup's
    TrasRenovar,    // the key renewed, the restore's record not yet removed
};

class RestauracionSinTerminarTest : public testsupport::BaseCapturaRenta {
protected:
    // The restore of `archivo` by a workstation of its own process, as the form runs it up to the
    // replacement, killed at `muerte`.
    void restauraYMuere(const QString &archivo, Muerte muerte)
    {
        const pid_t hijo = testsupport::enProcesoPropio([&]() {
            testsupport::Estacion otra(sink, scratch(), kAdmin);
            if (!otra.entra(kAdmin, kClaveAdmin).valueOr({}).abierta)
                return 3;
            const auto tras = [&]() -> platform::Status {
                if (muerte == Muerte::TrasRenovar)
                    if (auto s = maintenance::RenuevaLlaveTrasRestaurar(otra.db(), otra.secretos(), kAdmin,
                                                                        kClaveAdmin);
                        !s)
                        return s;
                std::raise(SIGKILL);
                return {};
            };
            const auto r =
                maintenance::RestauraBaseDatos(otra.db(), archivo, respaldos, {}, nullptr, {}, tras);
            return r ? 0 : 5;
        });
        ASSERT_GT(hijo, 0);
        const int estado = testsupport::finDeProceso(hijo);
        ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL)
            << "the restore was not killed where asked (exit " << WEXITSTATUS(estado) << ")";
    }
    QString seguridad() const
    {
        const auto hechos = QDir(respaldos).entryList({QStringLiteral("*-antes-de-restaurar-*.bak")},
                                                      QDir::Files, QDir::Time);
        return hechos.isEmpty() ? QString() : QDir(respaldos).filePath(hechos.first());
    }
    int documentos() { return valor(QStringLiteral("SELECT COUNT(*) FROM DATOSELECTRONICA")).toInt(); }
};
TELORINA_DB_TEST_SUITE(RestauracionSinTerminarTest);

TEST_P(RestauracionSinTerminarTest, aRunningWorkstationIsToldTheRestoreWasInterruptedNamingItsSafetyBackup)
{
    auto uno = estacion();
    ASSERT_TRUE(uno->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    auto alta = guardaSerie(*uno, setup::AccionSerie::Agregar);
    ASSERT_TRUE(alta && *alta) << testsupport::mensajes(sink);
    const QString archivo = carpeta.filePath(QStringLiteral("antes.bak"));
    ASSERT_TRUE(platform::db::backup(uno->db(), archivo).ok());

    // The second workstation runs: an administrator signed in there, and renewed the key there since
    // the backup, so the backup's key is one it saw renewed away.
    platform::RecordingSink deDos;
    testsupport::EstacionPrograma dos(deDos, scratch());
    ASSERT_TRUE(companykey::AbreLlaveEmpresa(*dos.ctx->cnSistema, *dos.ctx->secretos, kAdmin, kClaveAdmin)
                    .valueOr({})
                    .abierta);
    {
        const companykey::TurnoRenovacion turno(*dos.ctx->cnSistema);
        ASSERT_TRUE(companykey::RenuevaLlaveEmpresa(turno, *dos.ctx->cnSistema, *dos.ctx->secretos, kAdmin,
                                                    kClaveAdmin)
                        .ok());
    }
    dos.ctx->UsuarioActual = kAdmin;
    dos.recupera.conecta(dos.ctx.get());
    // A receipt typed there, as the restore elsewhere begins.
    capture::ui::frmFacturar forma(*dos.ctx);
    forma.impresion().carpetaPrograma = carpeta.path();
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    forma.fijaClientesTimbrado({responde(uuid), responde(uuid), responde(uuid)});
    forma.resize(1100, 760);
    forma.show();
    testsupport::llenaReciboRenta(forma, "10000");
    ASSERT_FALSE(HasFatalFailure());

    struct Caso {
        const char *como;
        Muerte muerte;
        bool firmaEntra; // the sign-in opens the key: renewed by the restore before it was killed
    };
    const Caso casos[] = {
        {"killed after the replacement, before the key's renewal", Muerte::AntesDeRenovar, false},
        {"killed after the key's renewal, before the restore's end", Muerte::TrasRenovar, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.como);
        restauraYMuere(archivo, c.muerte);
        ASSERT_FALSE(HasFatalFailure());
        const QString respaldo = seguridad();
        ASSERT_FALSE(respaldo.isEmpty());
        ASSERT_TRUE(maintenance::RestauracionPendiente(db()).valueOr({}).has_value()) << "not left half way";

        // What the workstation is told: the interrupted restore, its safety backup, what to do.
        const auto dice = [&](const QString &que, const QString &texto) {
            SCOPED_TRACE(que.toStdString());
            EXPECT_TRUE(texto.contains(testsupport::kDiceInterrumpida)) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QDir::toNativeSeparators(respaldo))) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("Un administrador debe terminar la restauración")))
                << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral("se renovó"))) << texto.toStdString();
            EXPECT_FALSE(texto.contains(QStringLiteral("lguien"))) << texto.toStdString();
        };

        // A save.
        {
            platform::db::Transaction tx(dos.ctx->db());
            ASSERT_FALSE(tx.begun().ok()) << "saved into a restore that did not end";
            dice(QStringLiteral("a save"), tx.begun().error().message);
        }

        // "Generar Documento" of the receipt typed before: refused in those words alone, nothing
        // written, no sign-in offered.
        {
            const int antes = documentos();
            deDos.messages.clear();
            deDos.answers = {platform::Answer::No}; // a sign-in offered would be declined
            QTest::mouseClick(forma.cmdGenerar, Qt::LeftButton);
            ASSERT_FALSE(deDos.messages.isEmpty());
            dice(QStringLiteral("generating"), deDos.messages.first().text);
            for (const auto &m : std::as_const(deDos.messages))
                EXPECT_FALSE(m.text.contains(shell::ui::kOfertaAdministrador)) << m.text.toStdString();
            EXPECT_EQ(documentos(), antes);
            EXPECT_EQ(forma.detalle->partidas().Partida(), 1) << "what was typed stays";
        }

        // An administrator's sign-in in place, as the refusal of a finished restore offers it.
        {
            deDos.messages.clear();
            deDos.answers.clear();
            shell::AdoptaRestauracion adopta(dos.ctx->db());
            shell::ui::frmSplash inicio(*dos.ctx, nullptr, shell::ui::frmSplash::Modo::Administrador);
            inicio.show();
            QTest::keyClicks(inicio.txtUserName, kAdmin);
            QTest::keyClicks(inicio.txtPassword, kClaveAdmin);
            inicio.cmdAccept_Click();
            pruebas::esperaRespuesta(inicio);
            EXPECT_EQ(inicio.result() == QDialog::Accepted, c.firmaEntra) << testsupport::mensajes(deDos);
            if (inicio.isVisible())
                inicio.lblCancelar_Click();
            ASSERT_FALSE(deDos.messages.isEmpty());
            dice(QStringLiteral("the sign-in in place"), deDos.messages.first().text);
        }
    }
}

} // namespace restauracionsinterminar
