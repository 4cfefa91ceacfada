#pragma once

#include "maintenance/Respaldo.h"
#include "platform/Result.h"
#include "platform/ui/ProgressWindow.h"
#include "shell/Contexto.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace maintenance::ui {

// The screen's part of a restore; tests replace each piece.
struct DialogosRestauracion {
    // An administrator's login and password, or nothing when the operator cancels.
    std::function<std::optional<std::pair<QString, QString>>(QWidget *duenio)> pideAdministrador;
    // The backup file to restore; empty when the operator cancels.
    std::function<QString(QWidget *duenio)> eligeRespaldo;
    // The progress of the backup and of the restore, with its "Detener".
    platform::ui::ProgressFactory avance;
    // The password `login` had when the backup was made, when today's does not open the backup's
    // company key; nothing when the operator cancels.
    std::function<std::optional<QString>(QWidget *duenio, const QString &login)> pideClaveRespaldo;
    // How long the restore's question may hold the other workstations out before it answers "No" by
    // itself.
    int plazoPreguntaMs = 10 * 60 * 1000;
    // How long the restore waits for the other workstations' saves and stamps that run to end.
    int esperaEscritoresMs = kEsperaEscritoresMs;
};

// The dialogs the program shows.
DialogosRestauracion dialogosRestauracion();

// The question a restore asks before it replaces anything: the stamped documents that leave, the
// operators it lets in again or makes administrators, and that the company key goes back.
QString TextoCambiosRestauracion(const CambiosRestauracion &cambios);

// A restore from start to end: the administrator's authorization (a refusal is shown through the
// sink), the file, the check of the file, the backup's company key opened with the administrator's
// password as the backup holds it (asked for when today's does not open it; refused, changing
// nothing, when neither does), the question (answered "No" by itself after
// `dialogos.plazoPreguntaMs`), the safety backup and the restore. A database held by another
// workstation or session is named, and the administrator may release it after a worded question. Nothing when
// the operator cancelled, was refused or stopped it (the stop is told through the sink); otherwise the
// restore's outcome. Once the database was replaced, the company key is renewed with the
// authorising administrator's password (RenuevaLlaveTrasRestaurar).
std::optional<platform::Status> RestauraConAutorizacion(shell::Contexto &ctx,
                                                        const DialogosRestauracion &dialogos, QWidget *duenio,
                                                        const QString &carpetaSeguridad);

// At the start, before the sign-in: a restore that did not end (RestauracionPendiente) is told,
// naming its safety backup, and the operator chooses, with an administrator's login and password, to
// end it (the company key renewed) or to restore the safety backup; or to decide at a later start.
// Outcomes and refusals are told through the sink.
void RevisaRestauracionInterrumpida(shell::Contexto &ctx, const DialogosRestauracion &dialogos,
                                    QWidget *duenio, const QString &carpetaSeguridad);

// Ends the program after a restore: leaves every event loop, so the program ends.
void TerminaTrasRestaurar(shell::Contexto &ctx);

// "Restaurar/Respaldar Base de Datos VARNEL": backs the program's database up with its engine's
// own tool into the backup folder and copies it where the operator says; restores a backup
// after the operator accepted the warning and an administrator authorised it, then ends the
// program.
class FrmRespaldoZEV : public QWidget {
    Q_OBJECT
public:
    explicit FrmRespaldoZEV(shell::Contexto &ctx, QString carpetaRespaldos = {}, QWidget *parent = nullptr);

    void OptRespaldo_Click();
    void OptRestaurar_Click();
    void CmdRespaldar_Click();
    void CmdRestaurar_Click();
    bool CrearRespaldo();
    void UbicarRespaldo();

    QLabel *Label2;
    QRadioButton *OptRespaldo;
    QPushButton *CmdRespaldar;
    QRadioButton *OptRestaurar;
    QGroupBox *FrameTerminos;
    QLabel *LblAdvertencia;
    QCheckBox *ChkAcepto1;
    QCheckBox *ChkAcepto2;
    QCheckBox *ChkAcepto3;
    QCheckBox *ChkAcepto;
    QPushButton *CmdRestaurar;

    // The file the backup is saved to (proposed path in, chosen path out; empty: cancelled).
    std::function<QString(const QString &propuesto)> eligeDestino;
    DialogosRestauracion dialogos;
    std::function<void()> termina;

    QString ArchivoRespaldoServidor;
    QString CarpetaRespaldoServidor;

private:
    void advertencia(bool activa);
    void avisa(const QString &texto);

    shell::Contexto &m_ctx;
    bool m_detenido = false;
};

} // namespace maintenance::ui
