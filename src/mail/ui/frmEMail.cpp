#include "mail/ui/frmEMail.h"

#include "shell/Contexto.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace mail::ui {

frmEMail::frmEMail(platform::MessageSink &sink, QWidget *parent, Enviador enviador)
    : QDialog(parent), m_sink(sink), m_enviador(std::move(enviador))
{
    setObjectName(QStringLiteral("frmEMail"));
    setWindowTitle(QStringLiteral("Enviando Correo Electrónico"));
    setModal(true);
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
    resize(325, 165);
}

void frmEMail::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_iniciado)
        return;
    m_iniciado = true;
    QTimer::singleShot(0, this, [this] {
        m_enviado = EnviaCorreo();
        accept();
    });
}

bool frmEMail::EnviaCorreo()
{
    lstStatus->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto r = mail::EnviaCorreo(
        datos,
        [this](const QString &t) {
            lstStatus->addItem(t);
            lstStatus->scrollToBottom();
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        m_enviador);
    QApplication::restoreOverrideCursor();
    if (r.enviado)
        m_sink.show(
            {QStringLiteral("TELORINA"), r.texto, platform::Icon::Information, platform::Buttons::Ok});
    else
        m_sink.show({r.titulo, r.texto, platform::Icon::Critical, platform::Buttons::Ok});
    return r.enviado;
}

bool EnviaCorreoDocumento(shell::Contexto &ctx, const QString &direccion, const QString &asunto,
                          const QString &mensaje, const QString &pdf, const QString &xml, QWidget *parent,
                          const Enviador &enviador)
{
    auto ajustes = LeeAjustesCorreo(ctx.db(), ctx.secretos);
    if (!ajustes) {
        ctx.sink.critical(QStringLiteral("TELORINA"), ajustes.error().message);
        return false;
    }
    frmEMail forma(ctx.sink, parent, enviador);
    forma.datos = PreparaCorreo(*ajustes, direccion, asunto, mensaje, pdf, xml);
    forma.exec();
    return forma.enviado();
}

} // namespace mail::ui
