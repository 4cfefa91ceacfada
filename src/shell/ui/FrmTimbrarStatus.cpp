/*
 * Shows one line of wait text, replaced through imprime, and reports back by two signals: the
 * button emits detenida but leaves the window open, while closing it emits cerrada.
 */
#include "shell/ui/FrmTimbrarStatus.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell::ui {

FrmTimbrarStatus::FrmTimbrarStatus(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmTimbrarStatus"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Form1"));
    m_linea = new QLabel(this);
    m_linea->setObjectName(QStringLiteral("lblEstado"));
    m_linea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_linea);
    auto *detener = new QPushButton(QStringLiteral("Dejar de esperar"), this);
    detener->setObjectName(QStringLiteral("cmdDejarDeEsperar"));
    layout->addWidget(detener, 0, Qt::AlignRight);
    connect(detener, &QPushButton::clicked, this, [this, detener] {
        // Disabled before the signal and not enabled again here, so a window reports detenida at
        // most once.
        detener->setEnabled(false);
        emit detenida();
    });
    // One line of text and the button under it.
    setFixedSize(300, 60);
}

void FrmTimbrarStatus::imprime(const QString &linea)
{
    m_linea->setText(linea);
}

void FrmTimbrarStatus::closeEvent(QCloseEvent *event)
{
    // Directly connected slots run while the window still exists; WA_DeleteOnClose frees it only
    // after the close is accepted.
    emit cerrada();
    QWidget::closeEvent(event);
}

QString FrmTimbrarStatus::linea() const
{
    return m_linea->text();
}

} // namespace shell::ui
