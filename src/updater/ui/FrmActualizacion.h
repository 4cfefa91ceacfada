#pragma once

#include "shell/Contexto.h"
#include "updater/Actualizacion.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace updater::ui {

// "TELORINA - Actualización disponible": the offer found at start. "Más tarde" lets the start go
// on while postponements are left; "Descargar Actualización" starts the updater when it is there
// and its signature verifies, or offers the address for a manual download; either way, and when
// the dialog is closed otherwise, the program ends (Pospuesto stays false).
class FrmActualizacion : public QDialog {
    Q_OBJECT
public:
    FrmActualizacion(shell::Contexto &ctx, const EstadoActualizacion &estado, QString carpeta,
                     QByteArray clave, QWidget *parent = nullptr);

    void cmdDescargar_Click();
    void CmdPosponer_Click();

    QLabel *LblMensaje;
    QLabel *Label1;
    QLineEdit *txtURL;
    QPushButton *cmdDescargar;
    QPushButton *CmdPosponer;
    bool Pospuesto = false;

    // Starts the updater (no arguments); false when it could not be started.
    std::function<bool(const QString &programa)> iniciaPrograma;
    // Opens an address with the desktop's program for it.
    std::function<void(const QString &url)> abreUrl;

private:
    shell::Contexto &m_ctx;
    QString m_carpeta;
    QByteArray m_clave;
    QString m_url;
};

// The check at start: downloads of the missing updater files in the background, the question to
// the service, and the dialog when an update is pending. False when the program must end.
bool VerificaActualizacionAlIniciar(shell::Contexto &ctx);

} // namespace updater::ui
