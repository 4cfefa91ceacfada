#pragma once

#include "addenda/MarcoAddenda.h"
#include "platform/text/Decimal.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace addenda {

using Valores = QHash<QString, QString>;
// A grid's rows by the grid's key, each row its cells in column order.
using Rejillas = QHash<QString, QList<QStringList>>;

// A grid input: its column titles, and how a row is added from the other inputs. With no
// `fila` the grid only shows what a search loaded into it.
struct Rejilla {
    QStringList columnas;
    // The row the add button makes from the inputs' values and the rows already there, or the
    // message refusing it.
    std::function<platform::Result<QStringList>(const Valores &, qsizetype filas)> fila = {};
    QStringList limpia = {};   // inputs emptied (a number box to 0) after a row is added...
    Valores limpiaCon = {};    // ...or given these values
    QString textoAgregar = {}; // caption of the add button (none: "Agregar")
    QString botonAgregar = {}; // object names of the add and remove buttons
    QString botonEliminar = {};
    QString textoEliminar = {};  // caption of the remove button
    QString tituloAviso = {};    // title of the box refusing a row
    QString sinFilas = {};       // shown when the remove button finds one row or none...
    QString tituloSinFilas = {}; // ...under this title
    // The modify button: it loads the chosen row's cells into the inputs (column, input key) and
    // the next add writes those columns of that row from the inputs instead of adding a row. A
    // button with no columns is there, hidden, and does nothing.
    QString botonModificar = {};
    QString textoModificar = {}; // caption of the modify button (none: "Modificar")
    QList<QPair<int, QString>> edita = {};
};

// The values a number box takes, both limits included, and the most decimals it takes (none
// given: as many as a number holds; 0: whole numbers only, no point).
struct Rango {
    platform::Decimal minimo;
    platform::Decimal maximo;
    std::optional<int> decimales = {};
};

// What a number box takes where its customer gives no range of its own.
inline const Rango kRangoGeneral{-99999, 99999};

// A customer's input: its key in the values, its label, its default text, the message shown
// when it is left empty (none: optional), its tool tip, and its kind: a text box, an editable
// list (with its entries), a check box (value "1" when ticked, else empty), a number box (empty
// or zero counts as left empty), a date ("yyyy-MM-dd", today at first) or a grid (no rows
// counts as left empty).
struct Campo {
    enum class Tipo { Texto, Lista, Casilla, Numero, Fecha, Rejilla };
    QString clave;
    QString etiqueta;
    QString defecto;
    QString requerido;
    QString ayuda;
    Tipo tipo = Tipo::Texto;
    QStringList entradas = {};
    Rejilla rejilla = {};
    int largo = 0;      // most characters a text or list input takes (0: no limit)
    QString marco = {}; // object name of the customer's frame it stands in (none: the main one)
    // The pattern a number box shows its value in ("0000000000", "00.00"): a whole-number
    // pattern is kept while typing, one with decimals once the box is left.
    QString mascara = {};
    // Multi-line text box (its limit still holds).
    bool multilinea = false;
    // A number box that refuses what is typed outside these values. What the program itself puts
    // in the box (a search, a row loaded for editing) is shown whole.
    std::optional<Rango> rango = {};
};

// A frame of a customer's form besides the main one, below it in order.
struct Marco {
    QString nombre;
    QString titulo;
};

// An option button that reshapes the rows of a grid and chooses which inputs may be edited.
// Clicked on a grid without rows it does nothing; which one is chosen is never stored.
struct Opcion {
    QString clave;
    QString etiqueta;
    QString rejilla;
    std::function<void(QList<QStringList> &filas)> aplica;
    QStringList habilita = {};
    QStringList deshabilita = {};
};

// What the inputs hold: the single values by key and the grids' rows.
struct Captura {
    Valores valores;
    Rejillas rejillas = {};
};

// The values a fragment's lines are built from: each trimmed and XML-escaped (`v`, `r`), and
// only trimmed (`crudos`, `rCrudas`) for a line that tests or reshapes a value before escaping.
struct Datos {
    Valores v;
    Valores crudos;
    Rejillas r;
    Rejillas rCrudas;
};

// What sets one customer's addendum form apart from another's: everything else is the frame.
struct Cliente {
    QString forma;   // object name of the form
    QString titulo;  // window caption
    QString palabra; // NOMBREADDENDA and the capture combo's entry
    QString marco;   // caption of the box around the fields
    QString exito;   // message after a store
    int folioMaximo = 2147483647;
    QList<Campo> campos;
    // A search of the customer's own beyond the frame's: reads the found document's values into
    // the inputs (by key), or refuses the document with the message to show.
    std::function<platform::Result<Captura>(platform::db::Db &, const DocumentoEncontrado &)> completa;
    // Grids the store reads again from the document rather than from the form.
    std::function<platform::Result<Rejillas>(platform::db::Db &, const DocumentoEncontrado &)> relee;
    // The fragment's lines.
    std::function<QStringList(const Datos &)> lineas;
    bool cierraAlGuardar = true; // else the form stays open for the next document
    // The fragment takes nothing of the document (its series, folio or lines): opened from the
    // capture, the form can build it before the document exists, to be saved with it.
    bool antesDelFolio = false;
    // Object names of the search box and of the main frame.
    QString nombreBusqueda = QStringLiteral("Frame2");
    QString nombreMarco = QStringLiteral("Frame1");
    QList<Marco> marcos = {};
    // Option buttons, in a box of their own (object name `marcoOpciones`) in the main frame.
    QList<Opcion> opciones = {};
    QString marcoOpciones = {};
};

// A number box's text after an edit, in its pattern: what is typed while it is no number yet
// ("", "-") stays as it is; nothing when the edit is refused (not a number, more integer digits
// than a whole-number pattern holds, a value outside `rango` or more decimals than it takes).
// With `alTeclear`, a pattern with decimals leaves the text as typed, so a decimal being typed
// is not rounded away; no pattern leaves it as typed always.
std::optional<QString> enMascara(const QString &texto, const QString &mascara, bool alTeclear,
                                 const std::optional<Rango> &rango = std::nullopt);

// The customers served, in the order of the capture form's combo.
const QList<Cliente> &clientes();
const Cliente *clientePorPalabra(const QString &palabra);

// The first required field left empty, as its message; empty when all are filled. Blanks alone
// count as filled.
QString validaCampos(const Cliente &cliente, const Captura &captura);

// The customer's addendum from the typed values: each trimmed and XML-escaped before it enters
// its line, so no value can break the fragment. The found document's series and folio reach the
// lines as "SerieDocumento" and "FolioDocumento".
Addenda armaAddenda(const Cliente &cliente, const Captura &captura,
                    const DocumentoEncontrado &documento = {});

// The same, after the grids the customer reads at the store are read again from the document.
platform::Result<Addenda> armaAddenda(platform::db::Db &db, const Cliente &cliente, Captura captura,
                                      const DocumentoEncontrado &documento);

// The header values of Sanmina's form: exchange rate (1 for pesos or none), currency code, legal
// name and e-mail of a document that is not cancelled and whose currency, by code or by
// description, is in the catalog; else the frame's not-found message.
platform::Result<Valores> LeeDatosSanmina(platform::db::Db &db, const DocumentoEncontrado &documento);

// Pepsico's search: the UUID of a stamped, not cancelled document ("txtUUID") and its lines
// (grid "MSFGFactura": article, description, quantity, unit, price and amount with six
// decimals); else the frame's not-found message.
// Sanofi's search: currency, e-mail, total and withheld taxes of a stamped, not cancelled
// document with at least one line and a currency the catalog knows, and one grid row per line
// and transferred tax of that line (joined on the line's control number); else the frame's
// not-found message.
platform::Result<Captura> LeeDatosSanofi(platform::db::Db &db, const DocumentoEncontrado &documento);

// Asofarma's search: the tax rows of a stamped, not cancelled document (grid "MSFGFactura":
// the article of the row's line, its number, its kind and its amount as credited or accrued
// IVA), matched to their line by its control number. No rows is no error.
platform::Result<Captura> LeeDatosAsofarma(platform::db::Db &db, const DocumentoEncontrado &documento);

platform::Result<Captura> LeeDatosPepsico(platform::db::Db &db, const DocumentoEncontrado &documento);
// Mabe's search: the lines of a stamped, not cancelled document (grid "MSFGFactura", as
// Pepsico's) and its currency (MXN or USD only), exchange rate, subtotal, total and amount in
// words (a lease receipt's from its total); else the frame's not-found message.
platform::Result<Captura> LeeDatosMabe(platform::db::Db &db, const DocumentoEncontrado &documento);
// The document's lines as the stores of Pepsico and Mabe read them again (grid "Conceptos"):
// amount, price, description, unit, quantity, line number and article, in the detail table's
// order.
platform::Result<Rejillas> LeeConceptos(platform::db::Db &db, const DocumentoEncontrado &documento);

} // namespace addenda
