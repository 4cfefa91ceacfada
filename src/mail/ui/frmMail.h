#pragma once

#include "mail/ComponenteCorreo.h"
#include "platform/MessageSink.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace mail::ui {

// "Enviando Mail...": hands the message to the sender component as soon as it is shown, lists
// the component's status lines and progress, tells success or the failure in Spanish, and
// closes whatever the outcome.
class frmMail : public QDialog {
    Q_OBJECT
public:
    explicit frmMail(platform::MessageSink &sink, QWidget *parent = nullptr,
                     Enviador enviador = platform::mail::send);

    QString VServer;
    QString VPort;
    QString VFrom;
    QString VAddress;
    QString VSubject;
    QString VMensaje;
    QString VUsuarioCorreo;
    QString VPasswordCorreo;
    int VAuthentication = 0;
    QString VArchivoPDF;
    QString VArchivoXML;

    // The sending; true when the message went out.
    bool Command1_Click();
    bool enviado() const { return m_enviado; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void CORREO_Status(const QString &texto);

    platform::MessageSink &m_sink;
    Enviador m_enviador;
    bool m_iniciado = false;
    bool m_enviado = false;
    QListWidget *lstStatus;
    QLabel *lblProgress;
    QPushButton *Command1;
};

} // namespace mail::ui
