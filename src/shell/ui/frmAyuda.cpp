/*
 * Shows context help in a small panel beside the form that asked for it. ModAyuda creates the
 * panel when help is switched on, places it and passes it the text for each key; frmAyuda only
 * displays and scrolls that text. Closing the panel by hand emits cerrada, which switches help
 * off, so m_activa and the panel stay in step.
 */
#include "shell/ui/frmAyuda.h"

#include "shell/TextosAyuda.h"
#include "shell/ui/FormHelpers.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>

namespace shell::ui {

namespace {
// Sizes in pixels of the designed twips (15 twips a pixel).
constexpr int kAltoTexto = 801;
const QString kTextoInicial =
    QStringLiteral("Seleccione un componente del formulario para obtener información acerca de él.");
} // namespace

frmAyuda::frmAyuda(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmAyuda"));
    setWindowTitle(QStringLiteral("Ayuda"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(285, 181);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setGeometry(8, 8, 257, 161);

    lblTextoAyuda = new QLabel(kTextoInicial, Frame1);
    lblTextoAyuda->setObjectName(QStringLiteral("lblTextoAyuda"));
    lblTextoAyuda->setWordWrap(true);
    lblTextoAyuda->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f = lblTextoAyuda->font();
    f.setPointSizeF(9.75);
    lblTextoAyuda->setFont(f);
    // The label is far taller than the 161 pixel frame, which clips it. Scrolling slides the label
    // up behind the frame: at value 200 it sits at y -200 and its rows 200 to 360 show.
    lblTextoAyuda->setGeometry(0, 0, 249, kAltoTexto);

    FlatScrollBar1 = new QScrollBar(Qt::Vertical, this);
    FlatScrollBar1->setObjectName(QStringLiteral("FlatScrollBar1"));
    FlatScrollBar1->setGeometry(264, 8, 17, 169);
    FlatScrollBar1->setRange(0, kAltoTexto);
    FlatScrollBar1->setSingleStep(1);
    FlatScrollBar1->setPageStep(1);
    connect(FlatScrollBar1, &QScrollBar::valueChanged, this, [this](int v) { lblTextoAyuda->move(0, -v); });
}

void frmAyuda::MostrarMensaje(const QString &texto)
{
    lblTextoAyuda->setText(texto);
}

QString frmAyuda::texto() const
{
    return lblTextoAyuda->text();
}

void frmAyuda::closeEvent(QCloseEvent *event)
{
    emit cerrada();
    QWidget::closeEvent(event);
}

// The pointer is null when the panel has already gone, so nothing is deleted twice.
ModAyuda::~ModAyuda()
{
    if (m_panel)
        m_panel->deleteLater();
}

void ModAyuda::ActivaAyuda(QWidget *forma)
{
    if (!m_panel) {
        m_panel = new frmAyuda;
        connect(m_panel, &frmAyuda::cerrada, this, [this] {
            if (m_activa)
                DesactivaAyuda();
        });
    }
    // Beside the form that asked: its left edge plus its width plus 10, at the top of the
    // main window's work area.
    QMdiSubWindow *marcoForma = forma ? qobject_cast<QMdiSubWindow *>(forma->parentWidget()) : nullptr;
    // A form inside the work area gets the panel as a subwindow there; any other form gets it as a
    // separate window.
    if (marcoForma && marcoForma->mdiArea()) {
        QMdiSubWindow *marco = qobject_cast<QMdiSubWindow *>(m_panel->parentWidget());
        if (!marco) {
            // The panel was built as a tool window and must become a plain widget before a
            // subwindow can hold it. Later activations find the frame and only move it.
            m_panel->setWindowFlags(Qt::Widget);
            marco = marcoForma->mdiArea()->addSubWindow(m_panel, Qt::Tool);
            marco->setAttribute(Qt::WA_DeleteOnClose);
        }
        // A form at x 20 and 400 wide puts the panel at x 430.
        marco->move(marcoForma->x() + marcoForma->width() + 10, 0);
        marco->showNormal();
        marco->raise();
    } else {
        if (forma) {
            const QRect g = forma->frameGeometry();
            m_panel->move(g.x() + g.width() + 10, g.y());
        }
        m_panel->showNormal();
        m_panel->raise();
    }
    m_activa = true;
}

void ModAyuda::DesactivaAyuda()
{
    // Cleared before closing, because the close emits cerrada and its handler would otherwise call
    // this method again.
    m_activa = false;
    if (QPointer<frmAyuda> panel = m_panel) {
        m_panel.clear();
        shell::ui::cierraForma(panel);
    }
}

void ModAyuda::MuestraTextoAyuda(const QString &clave)
{
    if (!m_activa)
        return;
    if (clave == m_ultimaClave)
        return;
    // A key without a text leaves the previous help on screen.
    if (const auto texto = TextoAyuda(clave); texto && m_panel)
        m_panel->MostrarMensaje(*texto);
    // Remembered even when no text was found, so repeats of the same key skip the lookup.
    m_ultimaClave = clave;
}

} // namespace shell::ui
