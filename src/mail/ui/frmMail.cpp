/*
 * Builds a small white window with a hidden button and runs the sending from one handler, reached
 * by that button and by envia(). The handler fills a ComponenteCorreo from datos and m_enviador,
 * ties its events to the labels, the list and the message sink, and keeps the result of Send() in
 * m_enviado.
 */
#include "mail/ui/frmMail.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace mail::ui {

frmMail::frmMail(platform::MessageSink &sink, QWidget *parent, Enviador enviador)
    : VentanaEnvio(sink, std::move(enviador), parent)
{
    setObjectName(QStringLiteral("frmMail"));
    setWindowTitle(QStringLiteral("Enviando Mail..."));
    QPalette blanco = palette();
    blanco.setColor(QPalette::Window, Qt::white);
    setPalette(blanco);
    setAutoFillBackground(true);
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->hide();
    connect(Command1, &QPushButton::clicked, this, &frmMail::Command1_Click);
    resize(314, 161);
}

void frmMail::CORREO_Status(const QString &texto)
{
    lstStatus->addItem(texto);
    lstStatus->setCurrentRow(lstStatus->count() - 1);
    lstStatus->scrollToBottom();
    // Making the row current brought it into view; clearing the selection leaves no line
    // highlighted.
    lstStatus->setCurrentRow(-1);
    // Lets the new line be painted before the sending goes on; user input is held back so no click
    // or key acts halfway through it.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool frmMail::Command1_Click()
{
    lstStatus->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ComponenteCorreo CORREO = componenteDe(datos, m_enviador);
    // The callbacks go in before Send(), which is the call they report on.
    CORREO.eventos.Progress = [this](int n) {
        lblProgress->setText(QString::number(n) + QStringLiteral("% completado"));
    };
    CORREO.eventos.Status = [this](const QString &t) { CORREO_Status(t); };
    CORREO.eventos.SendSuccesful = [this] {
        m_sink.show({QStringLiteral("TELORINA"), QStringLiteral("Correo Enviado con Exito!"),
                     platform::Icon::None, platform::Buttons::Ok});
        lblProgress->clear();
    };
    CORREO.eventos.SendFailed = [this](const QString &explicacion) {
        m_sink.show({QStringLiteral("TELORINA"),
                     QStringLiteral("No se pudo enviar el correo por las siguiente(s) razon(es): \r\n") +
                         TraduceFallaCorreo(explicacion),
                     platform::Icon::None, platform::Buttons::Ok});
        lblProgress->clear();
    };
    m_enviado = CORREO.Send();
    QApplication::restoreOverrideCursor();
    return m_enviado;
}

} // namespace mail::ui
