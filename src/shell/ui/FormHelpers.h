#pragma once

#include "platform/MessageSink.h"
#include "shell/Aviso.h"

#include <QColor>

class QLineEdit;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace shell::ui {

// The light yellow of a field that is missing or wrong (red 255, green 255, blue 128).
inline const QColor kAmarilloRequerido{255, 255, 128};

// A number box for whole numbers from minimo to maximo, named for its form's lookups, without the
// arrows (the operator types the number).
QSpinBox *cajaEntera(QWidget *padre, const char *nombre, int minimo, int maximo);

// The text of a grid's cell; "" where the cell has no item.
// Gives the box at least the width that shows `muestra` whole (a rate, "0.000000"), so that a
// neighbour in its row never squeezes it to a few pixels.
void anchoParaTexto(QLineEdit *caja, const QString &muestra);

QString textoCelda(const QTableWidget *rejilla, int fila, int columna);

// Paints the field's background (the Base role of its palette).
void pintaFondo(QWidget *campo, const QColor &color);
QColor fondo(const QWidget *campo);

// The field's name as the messages give it: its accessible name when the form gave it one (a field
// whose object name is no word for people), else its object name without the three-letter type
// prefix ("txtRFC" gives "RFC").
QString nombreCampo(const QWidget *campo);

// True when the field is empty (blanks only): it is painted light yellow, brought into sight
// (traeAlFrente), focused, and the operator is told "El campo <name> es requerido" under
// "VARNEL (Validando  el campo <name>)". False when it holds text: it is painted white.
bool CampoRequerido(QLineEdit *campo, platform::MessageSink &sink);

// Brings the control into sight: every tab page (page of a stacked widget) that holds it becomes
// the current one, and a scrolled area that holds it scrolls to it. Focus is left alone.
void traeAlFrente(QWidget *control);

// The one way a form shows what its check found (shell::Aviso): the controls an earlier finding
// painted light yellow turn white again, the named control (a child of `forma`) is painted light
// yellow, brought into sight (traeAlFrente) and focused, and the message goes through the sink.
// With nothing found only the repainting happens. True when something was found.
bool muestraAviso(QWidget *forma, const shell::Revision &revision, platform::MessageSink &sink);

// Closes a form the way its own Salir or Aceptar does: the work area's frame around it when it has
// one (so no empty frame stays behind), the window itself otherwise.
void cierraForma(QWidget *forma);

// Empties a form's entry fields: every line and text edit whose "tag" property is none of
// Ingresopor, Descuento, DescripRet1 and DescripRet2, and every number box (spin box) whose tag is
// not Impuesto, set to 0. Tags compare without regard to letter case.
void LimpiaCampos(QWidget *form);

// Disables every entry control of the form whose tab index (its place in the form's focus chain,
// from 0) lies in [primero, ultimo]. Labels and pictures are never touched, and nothing is ever
// enabled.
void DeshabilitaControles(QWidget *form, int primero, int ultimo);

} // namespace shell::ui
