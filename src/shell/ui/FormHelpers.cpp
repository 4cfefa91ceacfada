#include "shell/ui/FormHelpers.h"
#include "shell/ui/MuestraAlFrente.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>

#include <algorithm>

namespace shell::ui {

QSpinBox *cajaEntera(QWidget *padre, const char *nombre, int minimo, int maximo)
{
    auto *s = new QSpinBox(padre);
    s->setObjectName(QLatin1String(nombre));
    s->setRange(minimo, maximo);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return s;
}

QString textoCelda(const QTableWidget *rejilla, int fila, int columna)
{
    const auto *i = rejilla->item(fila, columna);
    return i ? i->text() : QString();
}

void pintaFondo(QWidget *campo, const QColor &color)
{
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, color);
    campo->setPalette(p);
}

QColor fondo(const QWidget *campo)
{
    return campo->palette().color(QPalette::Base);
}

void cierraForma(QWidget *forma)
{
    if (!forma)
        return;
    if (auto *marco = qobject_cast<QMdiSubWindow *>(forma->parentWidget()))
        marco->close();
    else
        forma->close();
}

QString nombreCampo(const QWidget *campo)
{
    if (!campo->accessibleName().isEmpty())
        return campo->accessibleName();
    return shell::nombreCampo(campo->objectName());
}

namespace {

// A combo box that takes typing shows its colour in its line edit.
void pintaControl(QWidget *w, const QColor &color)
{
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
        pintaFondo(combo->lineEdit(), color);
    pintaFondo(w, color);
}

} // namespace

void traeAlFrente(QWidget *control)
{
    for (QWidget *w = control; w && !w->isWindow(); w = w->parentWidget()) {
        QWidget *padre = w->parentWidget();
        if (!padre)
            break;
        if (auto *pila = qobject_cast<QStackedWidget *>(padre); pila && pila->indexOf(w) >= 0) {
            // A tab widget does not follow a page set on its stack: its tab bar would go on
            // showing the tab chosen before.
            if (auto *pestanas = qobject_cast<QTabWidget *>(pila->parentWidget());
                pestanas && pestanas->indexOf(w) >= 0)
                pestanas->setCurrentWidget(w);
            else
                pila->setCurrentWidget(w);
        } else if (auto *desplazable = qobject_cast<QScrollArea *>(padre->parentWidget()))
            desplazable->ensureWidgetVisible(control);
    }
}

bool muestraAviso(QWidget *forma, const shell::Revision &revision, platform::MessageSink &sink)
{
    for (QWidget *w : forma->findChildren<QWidget *>())
        if (fondo(w) == kAmarilloRequerido)
            pintaFondo(w, Qt::white);
    if (!revision)
        return false;
    QWidget *control = revision->campo.isEmpty() ? nullptr : forma->findChild<QWidget *>(revision->campo);
    if (control) {
        pintaControl(control, kAmarilloRequerido);
        traeAlFrente(control);
    }
    sink.show({revision->titulo, revision->mensaje, revision->icono, platform::Buttons::Ok});
    if (control)
        control->setFocus(Qt::OtherFocusReason);
    return true;
}

bool CampoRequerido(QLineEdit *campo, platform::MessageSink &sink)
{
    if (!campo->text().trimmed().isEmpty()) {
        pintaFondo(campo, Qt::white);
        return false;
    }
    pintaFondo(campo, kAmarilloRequerido);
    traeAlFrente(campo);
    const QString nombre = nombreCampo(campo);
    sink.show({QStringLiteral("VARNEL (Validando  el campo ") + nombre + QLatin1Char(')'),
               QStringLiteral("El campo ") + nombre + QStringLiteral(" es requerido"),
               platform::Icon::Warning, platform::Buttons::Ok});
    campo->setFocus(Qt::OtherFocusReason);
    return true;
}

namespace {

bool tagEs(const QWidget *w, std::initializer_list<const char *> tags)
{
    const QString tag = w->property("tag").toString();
    for (const char *t : tags)
        if (tag.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool esCampo(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

} // namespace

void anchoParaTexto(QLineEdit *caja, const QString &muestra)
{
    // The text, the box's own margins and frame, and room for the cursor.
    const QMargins m = caja->textMargins() + caja->contentsMargins();
    const int marco = caja->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, caja);
    caja->setMinimumWidth(caja->fontMetrics().horizontalAdvance(muestra) + m.left() + m.right() + 2 * marco +
                          8);
}

void muestraAlFrente(QWidget *ventana, QWidget *desde)
{
    // A modal window belongs to the window that opened it: without a parent a click on the main
    // window would put it behind, and the program would then ignore every click.
    if (ventana->isWindow() && !ventana->parentWidget() && desde && ventana->windowModality() != Qt::NonModal)
        ventana->setParent(desde, ventana->windowFlags() | Qt::Window);
    if (ventana->isWindow()) {
        QRect area;
        if (desde) {
            QMdiArea *mdi = nullptr;
            for (QWidget *w = desde; w && !mdi; w = w->parentWidget())
                mdi = qobject_cast<QMdiArea *>(w);
            // From the main window itself: its area of forms.
            if (!mdi)
                mdi = desde->window()->findChild<QMdiArea *>(QString(), Qt::FindDirectChildrenOnly);
            QWidget *marco = mdi ? mdi->viewport() : desde->window();
            area = QRect(marco->mapToGlobal(QPoint(0, 0)), marco->size());
        }
        if (QScreen *pantalla = desde ? desde->screen() : ventana->screen())
            area = area.isEmpty() ? pantalla->availableGeometry() : area & pantalla->availableGeometry();
        if (!area.isEmpty()) {
            // The frame is not known before the window is shown: the title bar's height is kept free.
            const int titulo = ventana->style()->pixelMetric(QStyle::PM_TitleBarHeight);
            const QSize cabe(area.width(), std::max(1, area.height() - titulo));
            const QSize pedido =
                ventana->testAttribute(Qt::WA_Resized) ? ventana->size() : ventana->sizeHint();
            ventana->resize(pedido.boundedTo(cabe).expandedTo(ventana->minimumSize()));
            const int x = area.left() + std::max(0, (area.width() - ventana->width()) / 2);
            const int y = area.top() + std::max(0, (cabe.height() - ventana->height()) / 2);
            ventana->move(x, y);
        }
    }
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
}

void LimpiaCampos(QWidget *form)
{
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (esCampo(w) && !qobject_cast<const QAbstractSpinBox *>(w)) {
            if (tagEs(w, {"Ingresopor", "Descuento", "DescripRet1", "DescripRet2"}))
                continue;
            // A spin box's own line edit belongs to the spin box.
            if (qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
                continue;
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->clear();
            else if (auto *t = qobject_cast<QTextEdit *>(w))
                t->clear();
            else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
                p->clear();
        } else if (auto *n = qobject_cast<QAbstractSpinBox *>(w)) {
            if (tagEs(w, {"Impuesto"}))
                continue;
            if (auto *s = qobject_cast<QSpinBox *>(n))
                s->setValue(0);
            else if (auto *d = qobject_cast<QDoubleSpinBox *>(n))
                d->setValue(0);
        }
    }
}

void DeshabilitaControles(QWidget *form, int primero, int ultimo)
{
    // A control's tab index is its place among the form's controls in the focus chain. Labels
    // and lines hold a place but are never disabled; the parts of a composite control (a spin
    // box's or combo box's own edit, a scroll area's viewport) are not controls of their own.
    int indice = 0;
    for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (!form->isAncestorOf(w))
            continue;
        QWidget *padre = w->parentWidget();
        if (qobject_cast<QAbstractSpinBox *>(padre) || qobject_cast<QComboBox *>(padre) ||
            (padre && qobject_cast<QAbstractScrollArea *>(padre->parentWidget())))
            continue;
        const auto *marco = qobject_cast<QFrame *>(w);
        const bool soloVista =
            qobject_cast<QLabel *>(w) ||
            (marco && (marco->frameShape() == QFrame::HLine || marco->frameShape() == QFrame::VLine));
        if (!soloVista && indice >= primero && indice <= ultimo)
            w->setEnabled(false);
        ++indice;
    }
}

} // namespace shell::ui
