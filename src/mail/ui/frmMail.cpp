#include "mail/ui/frmMail.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace mail::ui {

frmMail::frmMail(platform::MessageSink &sink, QWidget *parent, Enviador enviador)
    : QDialog(parent), m_sink(sink), m_enviador(std::move(enviador))
{
    setObjectName(QStringLiteral("frmMail"));
    setWindowTitle(QStringLiteral("Enviando Mail..."));
    setModal(true);
    QPalette blanco = palette();
    blanco.setColor(QPalette::Window, Qt::white);
    setPalette(blanco);
    setAutoFillBackground(true);
    auto *lay = new QVBoxLayout(this);
    auto *titulo = new QLabel(QStringLiteral("Status"), this);
    QFont negrita = titulo->font();
    negrita.setBold(true);
    titulo->setFont(negrita);
    lay->addWidget(titulo);
    lstStatus = new QListWidget(this);
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    lay->addWidget(lstStatus);
    lblProgress = new QLabel(QStringLiteral("Progreso del Envio..."), this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setFont(negrita);
    lblProgress->setAlignment(Qt::AlignCenter);
    lay->addWidget(lblProgress);
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->hide();
    connect(Command1, &QPushButton::clicked, this, &frmMail::Command1_Click);
    resize(314, 161);
}

void frmMail::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_iniciado)
        return;
    m_iniciado = true;
    QTimer::singleShot(0, this, [this] {
        Command1_Click();
        accept();
    });
}

void frmMail::CORREO_Status(const QString &texto)
{
    lstStatus->addItem(texto);
    lstStatus->setCurrentRow(lstStatus->count() - 1);
    lstStatus->scrollToBottom();
    lstStatus->setCurrentRow(-1);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool frmMail::Command1_Click()
{
    lstStatus->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ComponenteCorreo CORREO(m_enviador);
    CORREO.separador = QStringLiteral(";");
    CORREO.servidor = VServer;
    CORREO.remitente = VFrom;
    CORREO.destinatario = VAddress;
    CORREO.asunto = VSubject;
    CORREO.mensaje = VMensaje;
    CORREO.adjuntos = VArchivoPDF + QStringLiteral(";") + VArchivoXML;
    CORREO.autenticacion = VAuthentication != 0;
    if (CORREO.autenticacion) {
        CORREO.usuario = VUsuarioCorreo;
        CORREO.password = VPasswordCorreo;
    }
    bool numero = false;
    const int puerto = VPort.trimmed().toInt(&numero);
    CORREO.puerto = numero ? puerto : -1;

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
