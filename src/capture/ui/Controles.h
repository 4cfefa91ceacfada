#pragma once

#include <QList>
#include <QStringList>

#include <initializer_list>
#include <utility>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QString;
class QTableWidget;
class QWidget;

namespace capture::ui {

// A line box, a combo box and a push button of a form, named by their control names.
QLineEdit *nuevoTexto(QWidget *padre, const char *nombre);
QComboBox *nuevoCombo(QWidget *padre, const char *nombre, bool editable = true);
QPushButton *nuevoBoton(QWidget *padre, const char *nombre, const QString &titulo);

// The frame "RFC Genérico" (frameRFC) with its options "Nacional" (optNacional) and "Extranjero"
// (optExtranjero), side by side.
QGroupBox *marcoRfcGenerico(QWidget *padre, QRadioButton *&nacional, QRadioButton *&extranjero);

// A grid of the capture: its headers and widths (twips; 0 hides a column), whole rows selected,
// never edited in place, one blank data row under the headers.
QTableWidget *rejilla(QWidget *padre, const char *nombre,
                      std::initializer_list<std::pair<const char *, int>> columnas);

// The nine columns of a grid of line taxes (the line editor's and the capture's tax detail).
QTableWidget *rejillaImpuestos(QWidget *padre, const char *nombre);
// The texts of a combo's entries.
QStringList textos(const QComboBox *c);

// Writes the rows, keeping one blank data row when there is none and the current row when it is
// still there.
void llenaRejilla(QTableWidget *g, const QList<QStringList> &filas);

} // namespace capture::ui
