/*
 * Builds the plain Qt controls that the capture forms share: text boxes, combos, buttons, the RFC
 * option frame and read-only grids. Each control gets a parent, which deletes it in the end, and
 * an object name to find it by. Grids work in two steps: rejilla lays out the columns once, and
 * llenaRejilla replaces the cells whenever the data change. Both leave at least one row, so a
 * current row does not prove that there is data behind it.
 */
#include "capture/ui/Controles.h"

#include "platform/Twips.h"
#include "platform/ui/Columns.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>

namespace capture::ui {

QLineEdit *nuevoTexto(QWidget *padre, const char *nombre)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    return e;
}

QComboBox *nuevoCombo(QWidget *padre, const char *nombre, bool editable)
{
    auto *c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setEditable(editable);
    return c;
}

QPushButton *nuevoBoton(QWidget *padre, const char *nombre, const QString &titulo)
{
    auto *b = new QPushButton(titulo, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    return b;
}

// nacional and extranjero are outputs. Both buttons have the frame as parent, which is what makes
// Qt treat them as mutually exclusive.
QGroupBox *marcoRfcGenerico(QWidget *padre, QRadioButton *&nacional, QRadioButton *&extranjero)
{
    auto *frameRFC = new QGroupBox(QStringLiteral("RFC Genérico"), padre);
    frameRFC->setObjectName(QStringLiteral("frameRFC"));
    auto *fg = new QHBoxLayout(frameRFC);
    nacional = new QRadioButton(QStringLiteral("Nacional"), frameRFC);
    nacional->setObjectName(QStringLiteral("optNacional"));
    extranjero = new QRadioButton(QStringLiteral("Extranjero"), frameRFC);
    extranjero->setObjectName(QStringLiteral("optExtranjero"));
    fg->addWidget(nacional);
    fg->addWidget(extranjero);
    return frameRFC;
}

QTableWidget *rejilla(QWidget *padre, const char *nombre,
                      std::initializer_list<std::pair<const char *, int>> columnas)
{
    auto *g = new QTableWidget(padre);
    g->setObjectName(QLatin1String(nombre));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    // The columns must exist first: Qt ignores a header item set outside the column count.
    g->setColumnCount(int(columnas.size()));
    int i = 0;
    const QFontMetrics medida(g->horizontalHeader()->font());
    for (const auto &[encabezado, ancho] : columnas) {
        const QString texto = QString::fromUtf8(encabezado);
        g->setHorizontalHeaderItem(i, new QTableWidgetItem(texto));
        // Never narrower than its header (the twips were measured in another font).
        g->setColumnWidth(i,
                          std::max(ancho / platform::kTwipsPerPixel, medida.horizontalAdvance(texto) + 16));
        // Tested on the given width, because the header minimum above has already made the column
        // wider than 0.
        g->setColumnHidden(i, ancho == 0);
        ++i;
    }
    g->setRowCount(1);
    return g;
}

void llenaRejilla(QTableWidget *g, const QList<QStringList> &filas)
{
    // Read before the resize, which can move or drop the current row.
    const int actual = g->currentRow();
    g->setRowCount(std::max<int>(1, int(filas.size())));
    // A short row is padded with blanks, since value(c) returns an empty string past its end.
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c)
            g->setItem(r, c, new QTableWidgetItem(r < filas.size() ? filas.at(r).value(c) : QString()));
    // No current row (-1) becomes row 0; row 5 of a grid now holding three rows becomes row 2.
    g->setCurrentCell(std::clamp(actual, 0, g->rowCount() - 1), 0);
    platform::ui::widenToContents(g);
}

// Rows for this grid must follow this column order, as llenaRejilla places texts by position.
// Control and Partida are filled but hidden.
QTableWidget *rejillaImpuestos(QWidget *padre, const char *nombre)
{
    return rejilla(padre, nombre,
                   {{"Artículo", 1100},
                    {"TipoImpuesto", 1100},
                    {"Base", 1000},
                    {"Impuesto", 800},
                    {"TipoFactor", 1200},
                    {"TasaOCuota", 1200},
                    {"Importe", 1200},
                    {"Control", 0},
                    {"Partida", 0}});
}

QStringList textos(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace capture::ui
