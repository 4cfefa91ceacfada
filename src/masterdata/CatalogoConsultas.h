#pragma once

#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace masterdata {

// What a combo of the capture and payment forms is to hold: its entries in order, the catalog
// code behind each, and the entry to select afterwards. Read afresh at every call; no cache.
struct ListaCatalogo {
    QStringList entradas;
    QStringList claves;
    int seleccion = -1;
};

// The simple fillers of the capture form, its line editor, the issuer form and the payment
// forms, each a query of one catalog and a form of entry.
enum class Relleno {
    Aduana,          // descriptions, by description
    PatenteAduanal,  // codes, by code
    RegimenFiscal,   // "601 - ...", by code (issuer and receiver regimes)
    Exportacion,     // by code; the first entry selected
    Periodicidad,    // by code
    Meses,           // by code
    ObjetoImp,       // by code; the first entry selected
    TasaOCuota,      // the maximum rate with six decimals, by tax
    TipoFactor,      // codes, as stored
    TipoRelacion,    // by code (capture and payment forms)
    UsoCFDI,         // as stored
    PaisResidencia,  // "MEX - México", by description; México selected
    FormaPago,       // by code
    Impuesto,        // descriptions, by code (line editor and related-document editor)
    MetodoPago,      // as stored
    Moneda,          // by description; the Mexican peso selected
    FormaPagoP,      // by code, without "Por definir"
    PaisResidenciaP, // descriptions alone, by description; México selected
    TipoCadenaPago,  // by description
    ExportacionP,    // by code
    MonedaDR,        // by code; the Mexican peso selected
    MetodoPagoDR,    // by code
    ObjetoImpDR,     // by code
    Incoterm,        // "CIF - ...", by code (foreign trade)
};

// The default currency and country of the forms, chosen by code: a position in the list would
// pick another entry with any revision of the catalog.
inline const QString kMonedaNacional = QStringLiteral("MXN");
inline const QString kPaisNacional = QStringLiteral("MEX");

platform::Result<ListaCatalogo> leeListaCatalogo(platform::db::Db &db, Relleno relleno);

// Steps that put a voucher type into its combo: the shown text set and the entry appended, in
// the order the type asks (setting the text runs the combo's change handler).
struct PasoCombo {
    enum class Tipo { FijaTexto, AgregaEntrada } tipo;
    QString texto;
};

// The voucher type of the lease-receipt capture form's document: "I - Ingreso" for
// "Arrendamientos", "P - Pago" for "Recibo de Pago" (text set, then entry appended), nothing for
// any other document.
platform::Result<QList<PasoCombo>> leeTipoDeComprobante(platform::db::Db &db, const QString &documento);

// The voucher type of a payment-form document ("Factura", "Nota de Crédito", ...), in the
// database's order of the catalog.
platform::Result<QList<PasoCombo>> leeAsignaTipoDeComprobanteP(platform::db::Db &db,
                                                               const QString &documento);

// Months for a periodicity: "05" the months 13 to 18, "" every month, any other code 01 to 12.
platform::Result<ListaCatalogo> leeMesesPorPeriodicidad(platform::db::Db &db, const QString &periodicidad);

// Uses whose list of receiver regimes contains the code, by code ("" lists every use with a list).
platform::Result<ListaCatalogo> leeUsosPorRegimen(platform::db::Db &db, const QString &regimen);

// Regimes allowed for a use: those of the first use, in the order of their lists, whose code
// contains the text; every regime when its list is empty, none for "CN01". A list that is not
// regime numbers separated by commas is an Error.
platform::Result<ListaCatalogo> leeRegimenesPorUso(platform::db::Db &db, const QString &uso);

// The payment form's regimes: every one for "", otherwise those whose code occurs in the text.
platform::Result<ListaCatalogo> leeRegimenesFiscalesP(platform::db::Db &db, const QString &regimenes);

// The payment form's uses: every one for "", otherwise those whose regime list contains the code.
platform::Result<ListaCatalogo> leeUsosCFDIP(platform::db::Db &db, const QString &regimen);

// Voucher types that fit a document of the payment form, by code.
platform::Result<ListaCatalogo> leeTiposDeComprobanteP(platform::db::Db &db, const QString &documento);

// The codes last chosen on the capture form, which outlive the document: the filters restore
// them as the shown texts of the use and regime combos.
struct SeleccionCatalogos {
    QString RegimenReceptorSeleccionado;
    QString UsoCFDISeleccionado;
};

// Code-description text of one code ("601 - General de Ley Personas Morales"), "" when the
// catalog does not hold it.
platform::Result<QString> TraeRegimenFiscalTexto(platform::db::Db &db, const QString &clave);
platform::Result<QString> TraeUsoCFDITexto(platform::db::Db &db, const QString &clave);
platform::Result<QString> TraeMetodoPagoTexto(platform::db::Db &db, const QString &clave);

// Writes the regime chosen on the capture form into every customer with that RFC.
platform::Status GuardaRegimenCliente(platform::db::Db &db, const QString &rfc, const QString &regimen);

// The printed layouts' text of a catalog code: key, " - " and description of the first row of
// the table whose column behind `alias` equals the code (trimmed). Only the tables of the layouts'
// column map are accepted (the name spelt exactly); any other gives "" without a query, and so
// does a code the catalog lacks or an alias the table has no column for.
platform::Result<QString> TraeDescripcionCatalogoPDF(platform::db::Db &db, const QString &tabla,
                                                     const QString &alias, const QString &clave);

// The column map behind TraeDescripcionCatalogoPDF: (alias, column) pairs, key first.
std::optional<QList<QPair<QString, QString>>> CamposCatalogoPDF(const QString &tabla);

// The key search dialog's catalogs.
enum class CatalogoClaves { ClaveProdServ, ClaveUnidad };
// CATALOGO as the openers set it, compared without regard to case.
std::optional<CatalogoClaves> catalogoClaves(const QString &catalogo);
// The grid's two column names: "ClaveProdServ", "Descripción" or "ClaveUnidad", "Nombre".
QStringList encabezadosClaves(CatalogoClaves c);
struct FilaClave {
    QString clave;
    QString descripcion;
};
// The whole catalog, as the database returns it.
platform::Result<QList<FilaClave>> leeCatalogoClaves(platform::db::Db &db, CatalogoClaves c);
// Keys that begin with the text, or (porDescripcion) products whose description contains it or
// units whose name begins with it, the units in order of their names. The text is a LIKE
// pattern as typed: "%" and "_" keep their meaning; nothing else in it reaches the statement.
platform::Result<QList<FilaClave>> buscaClaves(platform::db::Db &db, CatalogoClaves c, bool porDescripcion,
                                               const QString &texto);

} // namespace masterdata
