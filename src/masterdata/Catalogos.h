#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace masterdata {

// The import that serves a catalog: the base frame, its payment-chain variant, the
// foreign-trade frame and the notaries frame. They differ in their messages' wording only
// through the data below.
enum class ModuloCatalogo { Base, TipoCadenaPago, ComercioExterior, Notarios };

// How a reader takes a sheet cell into the catalog row buffer.
enum class Lectura {
    Cruda,      // as the workbook holds it, neither trimmed nor converted
    Limpia,     // as text, through LimpiaTextoCatalogo, trimmed
    LimpiaCE,   // as text, through LimpiaTextoCatalogoCE
    Porcentaje, // the currency's PORCENTAJEVARIACION rule
};

// How a buffer value enters its table column.
enum class Valor {
    Texto,               // a text (with the column's zero mask, when it has one)
    EnteroSinComillas,   // a bare whole number: must read as a number (fraction dropped)
    EnteroEntreComillas, // a quoted whole number: "" is 0, anything else must be a whole number
    DecimalSinComillas,  // a bare decimal, rounded to the column's scale
};

struct ColumnaCatalogo {
    QString encabezado; // the sheet column the reader names (matched trimmed, ignoring case)
    QString columna;    // the table column
    Lectura lectura = Lectura::Cruda;
    QString mascara; // zero mask of a key column, "" for none
    Valor valor = Valor::Texto;
    bool enLlave = false; // part of what makes two rows duplicates
    // A column added to the catalog after its workbooks were made: a sheet without it still
    // imports, the column left empty.
    bool opcional = false;
};

// One catalog of the import form: everything the import's reader and writer need, so that one
// piece of code serves all 34.
struct Catalogo {
    QString nombre; // "Aduana": the SAT name without "c_"
    ModuloCatalogo modulo;
    QString tabla;     // "CAT_ADUANA"
    QStringList hojas; // sheets, read in this order into one buffer
    std::vector<ColumnaCatalogo> columnas;
    QString tituloError; // title of the reader's run-time error box
    // The expressions of its look-up indexes: the schema's (schema::indicesCatalogo), which the
    // import drops and builds again around its load.
    QStringList indices = {};

    bool sinDuplicados() const;
};

// The 34 catalogs in the order of the import form's list ("INCOTERM" before "Impuesto").
const QList<Catalogo> &catalogos40();
// The catalog of a name spelt exactly as in the list (letter case counts); nullptr otherwise.
const Catalogo *buscaCatalogo(const QString &nombre);
// The 34 names in list order.
QStringList nombresCatalogos40();

} // namespace masterdata
