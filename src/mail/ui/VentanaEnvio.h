#pragma once

#include "mail/EnvioCorreo.h"
#include "platform/MessageSink.h"

#include <QDialog>

class QLabel;
class QListWidget;

namespace mail::ui {

// What the two sending windows share: a "Status" list over a progress line, and the sending run
// once, as soon as the window is first shown, after which the window closes whatever the outcome.
class VentanaEnvio : public QDialog {
    Q_OBJECT
public:
    bool enviado() const { return m_enviado; }

protected:
    VentanaEnvio(platform::MessageSink &sink, Enviador enviador, QWidget *parent);

    // The sending itself; true when the message went out.
    virtual bool envia() = 0;
    void showEvent(QShowEvent *e) override;

    platform::MessageSink &m_sink;
    Enviador m_enviador;
    bool m_enviado = false;
    QListWidget *lstStatus;
    QLabel *lblProgress;

private:
    bool m_iniciado = false;
};

} // namespace mail::ui
