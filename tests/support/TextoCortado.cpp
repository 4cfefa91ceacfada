/*
 * Measures the widgets inside a form against the text they show and lists, in pixels, what does
 * not fit. muestraSinCortes() shows the form, lets pending events run, saves a picture if asked,
 * then turns the list from textoCortado() into a gtest result. textoCortado() goes through the
 * form's descendants once, picks a measurement by widget class and then compares the widget with
 * its parent's edges. Sizes are read as they stand, so the form must be laid out before the call.
 * Combo boxes are opened and closed on the way, which runs the event loop.
 */
#include "support/TextoCortado.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace testsupport {

QString sinMnemonico(QString t)
{
    // The doubled mark is parked as \x01 first, or the removal would take both signs: "Alta &&
    // &Baja" becomes "Alta & Baja".
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t;
}

QStringList textoCortado(QWidget *forma)
{
    QStringList out;
    const auto nombre = [](const QWidget *w) {
        return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                          : w->objectName());
    };
    // Takes the need before the space but prints the space first: a need of 55 and a space of 40
    // read "40 px for 55".
    const auto corto = [&](const QWidget *w, const QString &texto, int necesita, int tiene) {
        out << QStringLiteral("%1 \"%2\": %3 px for %4").arg(nombre(w), texto).arg(tiene).arg(necesita);
    };
    // The list of descendants is taken before the loop starts, so widgets created by opening a
    // combo box are not visited.
    for (QWidget *w : forma->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(forma) || w->isWindow())
            continue;
        // Buttons kept wholly out of sight on purpose answer their mnemonics only.
        QWidget *padre = w->parentWidget();
        // Applies to widgets of every class; one left out here is not compared with its parent's
        // edges either.
        if (padre && !padre->rect().intersects(w->geometry()))
            continue;
        if (auto *l = qobject_cast<QLabel *>(w)) {
            // Plain font metrics would measure the markup as if it were text.
            if (l->text().isEmpty() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text()))
                continue;
            // A wrapped label fits its text by growing in height, so the height needed at its
            // present width is what counts. With 2 px of slack, a need of 34 accepts 32 and
            // reports 31.
            if (l->wordWrap()) {
                const int alto = l->heightForWidth(l->width());
                if (l->height() + 2 < alto)
                    corto(l, l->text().left(30), alto, l->height());
                continue;
            }
            const QString t = sinMnemonico(l->text());
            // This overload breaks at line feeds, so a caption of several lines is as wide as its
            // widest one; the rectangle is large enough not to matter. The height check below asks
            // for a single line only.
            const int ancho = l->fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), 0, t).width();
            if (l->contentsRect().width() + 1 < ancho)
                corto(l, t, ancho, l->contentsRect().width());
            else if (l->contentsRect().height() + 2 < l->fontMetrics().height())
                corto(l, t, l->fontMetrics().height(), l->contentsRect().height());
        } else if (auto *b = qobject_cast<QPushButton *>(w)) {
            const QString t = sinMnemonico(b->text());
            if (t.isEmpty())
                continue;
            // A caption of 50 px with an icon of 16 px needs 72.
            const int ancho =
                b->fontMetrics().horizontalAdvance(t) + (b->icon().isNull() ? 0 : b->iconSize().width()) + 6;
            if (b->width() < ancho)
                corto(b, t, ancho, b->width());
            else if (b->height() + 2 < b->fontMetrics().height())
                corto(b, t, b->fontMetrics().height(), b->height());
        } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
            auto *c = static_cast<QAbstractButton *>(w);
            const QString t = sinMnemonico(c->text());
            // The size hint already counts the indicator and its spacing, which the text width
            // alone would miss.
            if (!t.isEmpty() && c->width() + 2 < c->sizeHint().width())
                corto(c, t, c->sizeHint().width(), c->width());
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            const QString t = sinMnemonico(g->title());
            const int ancho = g->fontMetrics().horizontalAdvance(t) + 12;
            if (!t.isEmpty() && g->width() < ancho)
                corto(g, t, ancho, g->width());
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // initStyleOption() is protected in QComboBox, so the option is filled by hand; the
            // style needs its rectangle and `editable` to work out the field left beside the
            // arrow.
            QStyleOptionComboBox opcion;
            opcion.initFrom(combo);
            opcion.editable = combo->isEditable();
            const int campo =
                combo->style()
                    ->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, combo)
                    .width();
            const int ancho = combo->fontMetrics().horizontalAdvance(combo->currentText());
            // An editable combo box is left to the QLineEdit branch, since its inner box is a
            // descendant visited by itself.
            if (!combo->isEditable() && campo < ancho)
                corto(combo, combo->currentText(), ancho, campo);
            // Its list as it opens: every entry whole.
            if (combo->count() > 0 && combo->isEnabled()) {
                // The list has its real width only once it is open and its events have run, so it
                // is measured between showPopup() and hidePopup().
                combo->showPopup();
                QCoreApplication::processEvents();
                QAbstractItemView *lista = combo->view();
                const int tiene = lista->viewport()->width();
                for (int i = 0; i < combo->count(); ++i) {
                    const QString t = combo->itemText(i);
                    const int necesita = lista->fontMetrics().horizontalAdvance(t) + 8;
                    if (tiene < necesita) {
                        corto(combo, QStringLiteral("list: ") + t, necesita, tiene);
                        // One entry per combo box is enough, and leaving only the inner loop still
                        // lets the list be closed below.
                        break;
                    }
                }
                combo->hidePopup();
                QCoreApplication::processEvents();
            }
        } else if (auto *caja = qobject_cast<QLineEdit *>(w)) {
            // A box shows its whole value: one the program filled, or a number in a number box.
            const QString t = caja->displayText();
            const QMargins m = caja->textMargins();
            // A box 100 px wide inside its frame, with text margins of 2 on each side, has 92 for
            // its value.
            const int tiene = caja->contentsRect().width() - m.left() - m.right() - 4;
            const int necesita = caja->fontMetrics().horizontalAdvance(t);
            // Masked boxes do not show their value and are left out. The inner box of a spin box
            // is reported under the spin box, the widget the form's code knows.
            if (!t.isEmpty() && caja->echoMode() == QLineEdit::Normal && tiene < necesita)
                corto(qobject_cast<QAbstractSpinBox *>(caja->parentWidget()) ? caja->parentWidget() : caja, t,
                      necesita, tiene);
        } else if (auto *tabla = qobject_cast<QTableView *>(w)) {
            // The cells in sight: each value whole within its column.
            const auto *modelo = tabla->model();
            // rowAt() gives -1 where there is no row, as in an empty table, hence the floor of 0.
            const int primera = std::max(0, tabla->rowAt(0));
            // Without a model the last row is -1, so the loop never reaches `modelo`. When the
            // rows end above the bottom of the viewport, the model's last row is taken, which is
            // again -1 for an empty model.
            const int ultima = !modelo ? -1
                               : tabla->rowAt(tabla->viewport()->height() - 1) < 0
                                   ? modelo->rowCount() - 1
                                   : tabla->rowAt(tabla->viewport()->height() - 1);
            bool uno = false;
            for (int f = primera; f <= ultima && !uno; ++f) {
                if (tabla->isRowHidden(f))
                    continue;
                // Rows are limited to those in sight, but columns are not: one scrolled out
                // sideways is measured too.
                for (int c = 0; c < modelo->columnCount() && !uno; ++c) {
                    if (tabla->isColumnHidden(c) || tabla->columnWidth(c) == 0)
                        continue;
                    const QString t = modelo->index(f, c).data().toString();
                    const int necesita = tabla->fontMetrics().horizontalAdvance(t) + 6;
                    if (!t.isEmpty() && !t.contains(QLatin1Char('\n')) && tabla->columnWidth(c) < necesita) {
                        corto(tabla, QStringLiteral("cell %1,%2: ").arg(f).arg(c) + t, necesita,
                              tabla->columnWidth(c));
                        // Ends both loops, so a narrow column gives one line per table and not one
                        // per row.
                        uno = true;
                    }
                }
            }
        } else if (auto *barra = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < barra->count(); ++i) {
                const QRect r = barra->tabRect(i);
                // The tab's right edge stands in for the width needed.
                if (barra->isTabVisible(i) && !barra->rect().contains(r))
                    corto(barra, sinMnemonico(barra->tabText(i)), r.right(), barra->width());
            }
        } else if (auto *h = qobject_cast<QHeaderView *>(w)) {
            if (h->orientation() != Qt::Horizontal || !h->model())
                continue;
            for (int i = 0; i < h->count(); ++i) {
                if (h->isSectionHidden(i) || h->sectionSize(i) == 0)
                    continue;
                const QString t = h->model()->headerData(i, Qt::Horizontal).toString();
                const QString linea = t.section(QLatin1Char('\n'), 0, 0);
                int ancho = 0;
                // The widest line of the caption decides, while the report names only the first:
                // "Importe\nMXN" appears as "Importe".
                for (const QString &parte : t.split(QLatin1Char('\n')))
                    ancho = std::max(ancho, h->fontMetrics().horizontalAdvance(parte) + 4);
                if (!t.isEmpty() && h->sectionSize(i) < ancho)
                    corto(h, linea, ancho, h->sectionSize(i));
            }
        }
        // A control past its holder's edge is cut by it, unless the holder scrolls.
        const bool desplaza = padre && (qobject_cast<QAbstractScrollArea *>(padre->parentWidget()) ||
                                        qobject_cast<QAbstractScrollArea *>(padre));
        // The parent's rectangle is grown by 1 px on each side, so an overhang of a single pixel
        // passes.
        if (padre && !desplaza && !padre->rect().adjusted(-1, -1, 1, 1).contains(w->geometry()))
            out << QStringLiteral("%1 reaches past the edge of %2").arg(nombre(w), nombre(padre));
    }
    return out;
}

::testing::AssertionResult muestraSinCortes(QWidget *forma, const QString &nombre)
{
    forma->show();
    // Handling one round of events can post more, such as layout requests, so a single pass may
    // leave sizes unsettled.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Taken before the measuring, so the picture exists also when the check fails and shows the
    // form before its lists are opened.
    const QString capturas = qEnvironmentVariable("TELORINA_CAPTURAS");
    if (!capturas.isEmpty())
        forma->grab().save(QDir(capturas).filePath(nombre + QStringLiteral(".png")));
    const QStringList cortado = textoCortado(forma);
    if (cortado.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << nombre.toStdString() << ":\n  " << cortado.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace testsupport
