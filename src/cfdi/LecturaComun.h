#pragma once

// What the readers of stored documents (invoices and payment receipts, 4.0 and 3.3) share: how
// they refuse a value, and the nodes they read alike from a header row. Used inside one read
// transaction; every statement's text is fixed, so the connection's prepared statements serve
// every document.

#include "cfdi/Comprobante.h"
#include "cfdi/ResuelveValores.h"
#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

namespace cfdi::comun {

// The family of a reader's error codes: "cfdi." for 4.0 documents and payment receipts, "cfdi33."
// for documents stamped as 3.3.
enum class Familia { Cfdi, Cfdi33 };

platform::Error invalido(Familia f, const QString &codigo, const QString &mensaje,
                         const QString &detalle = {});

OptText siHay(const QString &s);

// Cleaned of what the files cannot carry, and trimmed.
QString limpio(const QString &s);

// A number that the document cannot do without: NULL or text that is no number is refused.
platform::Result<platform::Decimal> requerido(Familia f, const platform::db::Row &r, const QString &columna,
                                              const QString &donde);

// requerido for each column in order, into its destination; the first refusal is the result.
platform::Status requeridos(Familia f, const platform::db::Row &r,
                            std::initializer_list<std::pair<QString, platform::Decimal *>> columnas,
                            const QString &donde);

// As requerido, but NULL reads as 0.
platform::Result<platform::Decimal> opcional(Familia f, const platform::db::Row &r, const QString &columna,
                                             const QString &donde);

// The first row of a document (SERIE, FOLIO) in `tabla`, named by the code; nothing when there is
// none.
platform::Result<std::optional<platform::db::Row>> filaDocumento(platform::db::Db &db, const QString &tabla,
                                                                 const QString &serie, int folio);

// A stored document's header row, and how the refusals that follow name the document ("El
// documento A12").
struct Encabezado {
    platform::db::Row h;
    QString donde;
};

// The header row of document (serie, folio) in `tabla` (HONORARIOS or PAGOS, named by the code);
// `que` names the document's kind: without a row, "No existe el <que> A12" is the refusal.
platform::Result<Encabezado> encabezado(Familia f, platform::db::Db &db, const QString &tabla,
                                        const QString &que, const QString &serie, int folio);

// What every reader takes alike from the header into `c`: the series (when there is one), the
// folio, and FECHA as the files write it (refused when it is empty).
platform::Status serieFolioFecha(Familia f, const Encabezado &e, const QString &serie, int folio,
                                 Comprobante &c);

// The issuer's row (VARSIS); refused when the issuer's data were never captured.
platform::Result<platform::db::Row> contribuyente(Familia f, platform::db::Db &db);

// Each line of a lease receipt (DETHONORARIOS, in its order) made a concept by `concepto`, which is
// given the line and how a refusal names it ("La partida 3"); the first refusal is the result.
using LectorConcepto =
    std::function<platform::Result<Concepto>(const platform::db::Row &linea, const QString &donde)>;
platform::Result<QList<Concepto>> conceptos(platform::db::Db &db, const QString &serie, int folio,
                                            const LectorConcepto &concepto);

// The header's amounts into `c`: SUBTOTAL and TOTAL (refused when missing; 0 for a transfer or
// payment), DESCUENTO (NULL as 0; stated only above 0 and not for a transfer or payment) and, for
// a currency other than MXN and XXX (c.moneda, set before), TIPOCAMBIO (refused when missing).
platform::Status importes(Familia f, const platform::db::Row &h, bool trasladoOPago, const QString &donde,
                          Comprobante &c);

// A line's CANTIDAD, PRECIO and IMPORTE (refused when missing) and DESCUENTOART (NULL as 0).
struct ImportesPartida {
    platform::Decimal cantidad;
    platform::Decimal precio;
    platform::Decimal importe;
    platform::Decimal descuento;
};
platform::Result<ImportesPartida> importesPartida(Familia f, const platform::db::Row &l,
                                                  const QString &donde);

// What a 4.0 invoice and a payment receipt open alike: the header as encabezado reads it, its
// values resolved (ResuelveValoresComprobante), serieFolioFecha, and the series' certificate
// number (CLAFIEL.CERTIFICADO, trimmed; empty when the series has no row) into `c`.
struct Apertura40 {
    Encabezado e;
    ValoresComprobante v;
};
platform::Result<Apertura40> abre40(platform::db::Db &db, const QString &tabla, const QString &que,
                                    const QString &serie, int folio, Comprobante &c);

// What a 4.0 invoice and a payment receipt read alike from their resolved values: the root's
// type, export, payment method (none for a transfer or payment), place of issue and
// confirmation; the global information of a sale to the general public; the related documents
// when COMP_RELACIONADOS is 1 (grouped by relation type); the issuer from VARSIS, under the
// stored regime; the receiver. Gives the issuer's RFC as stored (trimmed). Fails without a VARSIS
// row.
platform::Result<QString> nodosComunes(platform::db::Db &db, const QString &serie, int folio,
                                       const ValoresComprobante &v, Comprobante &c);

} // namespace cfdi::comun
