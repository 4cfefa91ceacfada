/*
 * Builds a form section whose body folds away under a title row, and brings an unfolded one into
 * sight. The body starts hidden, and its own hidden flag is the single record of the state:
 * plegado() reads it and pliega() writes it, whether the call comes from the toggle or from code.
 * A real change is announced with plegadoCambiado first; the scrolling waits for the next pass of
 * the event loop.
 */
#include "capture/ui/PanelPlegable.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace capture::ui {

PanelPlegable::PanelPlegable(const QString &nombre, QWidget *titulo, bool opcional, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(nombre);
    // Without this a plain child widget leaves its background unpainted, and the white set below
    // would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(8, 4, 8, 4);
    auto *fila = new QHBoxLayout;
    titulo->setParent(this);
    fila->addWidget(titulo);
    fila->addStretch();
    if (opcional) {
        auto *nota = new QLabel(QStringLiteral("(opcional)"), this);
        nota->setStyleSheet(QStringLiteral("color: rgb(128, 128, 128);"));
        fila->addWidget(nota);
    }
    m_alternador = new QToolButton(this);
    m_alternador->setObjectName(QStringLiteral("cmdVer") + nombre.mid(5)); // frameX -> cmdVerX
    m_alternador->setText(QStringLiteral("v"));
    QFont negrita = m_alternador->font();
    negrita.setBold(true);
    m_alternador->setFont(negrita);
    m_alternador->setFixedSize(20, 20);
    fila->addWidget(m_alternador);
    raiz->addLayout(fila);

    auto *linea = new QFrame(this);
    linea->setFrameShape(QFrame::HLine);
    linea->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192);"));
    raiz->addWidget(linea);

    m_contenido = new QWidget(this);
    m_contenido->setObjectName(nombre + QStringLiteral("Contenido"));
    raiz->addWidget(m_contenido);
    m_contenido->setVisible(false);
    connect(m_alternador, &QToolButton::clicked, this, [this] { alterna(); });
}

bool PanelPlegable::plegado() const
{
    // isHidden() and not !isVisible(): a body inside a form not yet shown is invisible too, yet
    // counts as unfolded here.
    return m_contenido->isHidden();
}

void PanelPlegable::pliega(bool plegar)
{
    // Asking for the present state changes nothing, so no signal goes out.
    if (plegar == plegado())
        return;
    m_contenido->setHidden(plegar);
    emit plegadoCambiado(plegar);
    if (!plegar)
        QTimer::singleShot(0, this, [this] { muestraEnPanel(); });
}

void PanelPlegable::muestraEnPanel()
{
    QScrollArea *panel = nullptr;
    for (QWidget *w = parentWidget(); w && !panel; w = w->parentWidget())
        panel = qobject_cast<QScrollArea *>(w);
    if (!panel || !panel->widget() || !panel->widget()->isAncestorOf(this))
        return;
    // The moving frame takes its new height first; then the unfolded panel is scrolled into view,
    // its title row first when it is taller than the view.
    QCoreApplication::sendPostedEvents(panel->widget(), QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(panel->viewport(), QEvent::LayoutRequest);
    const QRect r(mapTo(panel->widget(), QPoint(0, 0)), size());
    const int visible = panel->viewport()->height();
    auto *barra = panel->verticalScrollBar();
    const int arriba = barra->value();
    // With a view 400 high scrolled to 100, a panel at 450 with height 200 ends at 649, below 500;
    // the bar goes to 250 and the view shows 250 to 649.
    if (r.height() >= visible || r.top() < arriba)
        barra->setValue(r.top());
    else if (r.bottom() > arriba + visible)
        barra->setValue(r.bottom() - visible + 1);
}

} // namespace capture::ui
