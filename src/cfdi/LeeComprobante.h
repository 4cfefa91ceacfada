#pragma once

#include "cfdi/Comprobante.h"
#include "cfdi/ResuelveValores.h"
#include "platform/Result.h"
#include "platform/db/Db.h"

#include <QString>

#include <optional>

namespace cfdi {

// The lease-receipt document kind of a series: CLAFIEL.TIPO_DOCUMENTO exactly "Arrendamientos".
inline const QString kArrendamientos = QStringLiteral("Arrendamientos");

// CLAFIEL.TIPO_DOCUMENTO of a series; nothing when the series has no row (NULL reads as empty).
platform::Result<std::optional<QString>> tipoDocumentoSerie(platform::db::Db &db, const QString &serie);

// Reads a saved lease receipt (HONORARIOS, DETHONORARIOS, IMPUESTOS and the tables of its nodes
// and complements) into the document both writers render. NoCertificado is the series'
// CLAFIEL.CERTIFICADO; Sello and Certificado are left empty.
//
// Fails with a Validation error, naming what is wrong, when the document or the issuer's row is
// missing, when its date, subtotal or total (or the exchange rate a foreign currency needs) is
// empty, when a line's product, unit or object-of-tax key or a tax's code is not in its SAT
// catalog or a line lacks its description, quantity, price, amount or a tax value it must
// carry, and when the stored Liverpool fragment is not well-formed XML: a document that would
// leave values out is refused instead of being written short.
platform::Result<Comprobante> leeComprobante40(platform::db::Db &db, const QString &serie, int folio);

// The complement codes that HONORARIOS.COMPLEMENTO holds.
namespace complemento {
inline const QString kIne = QStringLiteral("INE");
inline const QString kComercioExterior = QStringLiteral("CExterior");
// Tested by the receiver and customs rules besides the stored code above.
inline const QString kComercioExteriorLargo = QStringLiteral("COMERCIO_EXTERIOR");
inline const QString kServicioParcial = QStringLiteral("SPCONSTRUCCION");
inline const QString kIedu = QStringLiteral("IEDU");
inline const QString kCartaPorte20 = QStringLiteral("CPorte2.0");
inline const QString kRecepcionPagos = QStringLiteral("RECEPCION_DE_PAGOS");
} // namespace complemento

// Readers of the complements, each giving nothing when the document has no data for it.
namespace lectura {
platform::Result<std::optional<ImpuestosLocales>> impuestosLocales(platform::db::Db &db, const QString &serie,
                                                                   int folio);
platform::Result<std::optional<Ine>> ine(platform::db::Db &db, const QString &serie, int folio);
// How the neighbourhood and municipality of an address in Mexico become catalog keys. In force:
// the entry whose key or name is the captured text, letter case, accents and blanks aside. Before:
// only a name equal but for letter case as the database compares it (or the neighbourhood's key),
// and none written when there was no such entry; receipts sealed then are written again with it.
enum class ReglaDomicilioCce { vigente, anterior };

// The foreign-trade complement in `version` (cce::kVersion20 for CFDI 4.0, cce::kVersion11 for 3.3),
// whatever version the row holds; a value that version requires and the row lacks is an error.
platform::Result<std::optional<ComercioExterior>>
comercioExterior(platform::db::Db &db, const QString &serie, int folio, const QString &rfcEmisor,
                 const QString &tipoDeComprobante, const QString &version,
                 ReglaDomicilioCce regla = ReglaDomicilioCce::vigente);
platform::Result<std::optional<NotariosPublicos>> notariosPublicos(platform::db::Db &db, const QString &serie,
                                                                   int folio);
platform::Result<std::optional<ServicioParcialConstruccion>> servicioParcial(platform::db::Db &db,
                                                                             const QString &serie, int folio);
platform::Result<InstEducativas> instEducativas(platform::db::Db &db, const QString &serie, int folio);
platform::Result<std::optional<platform::xml::Element>> detallista(platform::db::Db &db, const QString &serie,
                                                                   int folio);
// The complements a lease receipt carries beside its lines, read into `c` by the readers above:
// local taxes, notaries and the retail addendum always; INE, foreign trade (in `versionCce`, for
// the issuer `rfcEmisor` and c.tipoDeComprobante) and partial construction services when the
// stored complement code `guardado` names them.
platform::Status complementos(platform::db::Db &db, const QString &serie, int folio, const QString &guardado,
                              const QString &rfcEmisor, const QString &versionCce, Comprobante &c);
} // namespace lectura

} // namespace cfdi
