/*
 * Takes one document from the permission check to the closing message. EnviaCorreoDocumento checks
 * the operator's right, reads the settings, fills datos and runs the window modally; EnviaCorreo
 * sends datos and lists each progress text.
 */
#include "mail/ui/frmEMail.h"

#include "shell/Contexto.h"
#include "shell/Permisos.h"

#include <QApplication>
#include <QListWidget>

namespace mail::ui {

frmEMail::frmEMail(platform::MessageSink &sink, QWidget *parent, Enviador enviador)
    : VentanaEnvio(sink, std::move(enviador), parent)
{
    setObjectName(QStringLiteral("frmEMail"));
    setWindowTitle(QStringLiteral("Enviando Correo Electrónico"));
    resize(325, 165);
}

bool frmEMail::EnviaCorreo()
{
    lstStatus->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The mail:: prefix is needed because this method hides the free function of the same name.
    const auto r = mail::EnviaCorreo(
        datos,
        [this](const QString &t) {
            lstStatus->addItem(t);
            lstStatus->scrollToBottom();
            // Repaints the list while the sending blocks the thread, with user input held back
            // until it ends.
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

// Returns false for a refused permission, unreadable settings or a failed sending. Each case has
// already shown its own box, so callers need not show another.
bool EnviaCorreoDocumento(shell::Contexto &ctx, const QString &direccion, const QString &asunto,
                          const QString &mensaje, const QString &pdf, const QString &xml, QWidget *parent,
                          const Enviador &enviador)
{
    // Sent only by an operator who holds the right as the database holds him now.
    if (const auto v =
            shell::CompruebaPermiso(ctx.db(), ctx.UsuarioActual, shell::Permiso::p_enviar_documentos);
        !v) {
        ctx.sink.critical(QStringLiteral("TELORINA"), v.error().message);
        return false;
    }
    auto ajustes = LeeAjustesCorreo(ctx.db(), ctx.secretos);
    if (!ajustes) {
        ctx.sink.critical(QStringLiteral("TELORINA"), ajustes.error().message);
        return false;
    }
    frmEMail forma(ctx.sink, parent, enviador);
    // Has to come before exec, since showing the window starts the sending.
    forma.datos = PreparaCorreo(*ajustes, direccion, asunto, mensaje, pdf, xml);
    forma.exec();
    // exec's own result says nothing about the mail, because the window accepts on failure too.
    return forma.enviado();
}

} // namespace mail::ui
