/*
 * Lays out a modal dialog and, on its first showing, queues one call to the derived window's
 * envia. The derived class writes to the list and label while it sends.
 */
#include "mail/ui/VentanaEnvio.h"

#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace mail::ui {

VentanaEnvio::VentanaEnvio(platform::MessageSink &sink, Enviador enviador, QWidget *parent)
    : QDialog(parent), m_sink(sink), m_enviador(std::move(enviador))
{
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
}

void VentanaEnvio::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_iniciado)
        return;
    m_iniciado = true;
    // Queued so that the show event ends before envia blocks the thread.
    QTimer::singleShot(0, this, [this] {
        // Stored before accept, which ends exec, so the opener can read enviado() at once.
        m_enviado = envia();
        accept();
    });
}

} // namespace mail::ui
