#pragma once

#include "platform/Result.h"
#include "platform/text/Decimal.h"
#include "printing/ConsultaImpresion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::db {
class Db;
}

namespace printing {

// What the lease-receipt layouts read while they format a document. Series are compared
// trimmed, as the stored keys are.

// The first branch with this postal code (trimmed).
struct LugarSucursal {
    QString ciudad;
    QString estado;
};
platform::Result<std::optional<LugarSucursal>> SucursalPorCodigoPostal(platform::db::Db &db,
                                                                       const QString &cp);

// The issuer's FacAtrAdquirente operation number: nothing when there is no issuer row, "" when it
// has none.
platform::Result<std::optional<QString>> FacAtrAdquirenteEmisor(platform::db::Db &db);

struct InformacionGlobal {
    QString periodicidad;
    QString meses;
    QString anio;
};
platform::Result<std::optional<InformacionGlobal>> LeeInformacionGlobal(platform::db::Db &db,
                                                                        const QString &serie, int folio);

// The rows of the line and document sub-reports.
Consulta ConsultaCuentaPredial(const QString &serie, int folio, qint64 control);
Consulta ConsultaImpuestosPartida(const QString &serie, int folio, qint64 control);
Consulta ConsultaDatosAduanales(const QString &serie, int folio, qint64 control);
Consulta ConsultaDocRelacionados(const QString &serie, int folio);
Consulta ConsultaIEDU(const QString &serie, int folio);
Consulta ConsultaSPConstruccion(const QString &serie, int folio);
// The foreign-trade complement: its general data, the owner and the recipient of the goods, the
// goods and their specific descriptions (by PARTIDA).
Consulta ConsultaCompExt(const QString &serie, int folio);
Consulta ConsultaPropietario(const QString &serie, int folio);
Consulta ConsultaDestinatario(const QString &serie, int folio);
Consulta ConsultaMercancias(const QString &serie, int folio);
Consulta ConsultaDescEspecificas(const QString &serie, int folio);

// The electoral complement's rows (one per state, by PARTIDA); the notaries complement: its
// instrument and notary, its properties (by PARTIDA), its sellers and then its buyers.
Consulta ConsultaINE(const QString &serie, int folio);
Consulta ConsultaNotarios(const QString &serie, int folio);
Consulta ConsultaInmueblesNotarios(const QString &serie, int folio);
Consulta ConsultaPartesNotarios(const QString &serie, int folio);

// The operation type and transfer reason of a document's foreign-trade complement (NULL reads as
// ""); nothing when it has none.
struct ClavesComercioExterior {
    QString tipoOperacion;
    QString motivoTraslado;
};
platform::Result<std::optional<ClavesComercioExterior>>
LeeClavesComercioExterior(platform::db::Db &db, const QString &serie, int folio);
// The stored document type of a lease receipt ("" when there is no such receipt).
platform::Result<QString> TipoComprobanteRecibo(platform::db::Db &db, const QString &serie, int folio);
platform::Result<bool> TieneFilas(platform::db::Db &db, const Consulta &c);

// Series and folio of the document stored in this system with that fiscal folio.
struct SerieFolio {
    QString serie;
    QString folio;
};
platform::Result<std::optional<SerieFolio>> DocumentoPorUUID(platform::db::Db &db, const QString &uuid);

// Deletes a previewed lease receipt by its series and folio from its header, lines, original
// strings, electronic data, PAC response, addenda, customs data, line taxes, related documents,
// payment rows and local taxes (and its global information when `informacionGlobal`), and hands
// its staged addenda back to the unsaved capture (series '' and folio 0). All or nothing.
platform::Status BorraDocumentoPreliminar(platform::db::Db &db, const QString &serie, int folio,
                                          bool informacionGlobal);

// The document's addenda as the printout shows them (ADDENDA by name and line): each addendum's
// name, then its lines, "field: value" where the line has a field name; empty without any.
platform::Result<QString> TextoAddendaImpresa(platform::db::Db &db, const QString &serie, int folio);

// The stored currency of the document: kind "I" reads the lease receipt, "E" the credit note
// (whose table this edition may not have: then, and for any other kind, there is none).
platform::Result<QStringList> MonedasDocumento(platform::db::Db &db, const QString &tipo,
                                               const QString &serie, int folio);

// One row of the local-taxes complement.
struct ImpuestoLocal {
    platform::Decimal totalTrasladados;
    platform::Decimal importeTrasladados;
    platform::Decimal tasaTrasladados;
    QString descTrasladados;
    platform::Decimal totalRetenciones;
    platform::Decimal importeRetenciones;
    platform::Decimal tasaRetenciones;
    QString descRetenciones;
};
// The document's stored rows (IMPLOCALES), or with `capturados` the rows the capture staged for it
// (TEMP_IMPLOCALES), which a preview of the capture prints.
platform::Result<QList<ImpuestoLocal>> LeeImpuestosLocales(platform::db::Db &db, const QString &serie,
                                                           int folio, bool capturados = false);

// Line taxes summed per tax (as stored: a code such as "002" or a name such as "IVA") and, for
// transferred taxes, per factor type; only taxes the SAT catalog knows by name (or by code, with
// `porCodigo`, as CFDI 4.0 documents store them) count.
struct SumaImpuesto {
    QString impuesto;
    QString tipoFactor;
    platform::Decimal importe;
};
platform::Result<QList<SumaImpuesto>> LeeImpuestosTrasladados(platform::db::Db &db, const QString &serie,
                                                              int folio, bool porCodigo = true);
platform::Result<QList<SumaImpuesto>> LeeImpuestosRetenidos(platform::db::Db &db, const QString &serie,
                                                            int folio, bool porCodigo = true);

// The tax summary of the totals footer: one line per tax and kind (transferred, exempt,
// retained). A line shows when the document has a line tax of its tax and kind, even at zero.
// IVA transferred is any tax whose text contains "IVA" or "002"; IEPS is "IEPS" or "003"; ISR is
// "ISR" or "001" (without `porCodigo`, the CFDI 3.3 documents', by name only). Retained rows of one
// tax stored both as code and as name add up.
struct ResumenImpuestos {
    platform::Decimal ivaTrasladado;
    platform::Decimal iepsTrasladado;
    platform::Decimal isrTrasladado;
    platform::Decimal ivaRetenido;
    platform::Decimal iepsRetenido;
    platform::Decimal isrRetenido;
    bool hayIvaTrasladado = false;
    bool hayIepsTrasladado = false;
    bool hayIsrTrasladado = false;
    bool hayIvaRetenido = false;
    bool hayIepsRetenido = false;
    bool hayIsrRetenido = false;
    bool ivaExento = false;
    bool iepsExento = false;
    bool isrExento = false;

    bool muestraIvaTrasladado() const { return hayIvaTrasladado || !ivaTrasladado.isZero(); }
    bool muestraIepsTrasladado() const { return hayIepsTrasladado || !iepsTrasladado.isZero(); }
    bool muestraIsrTrasladado() const { return hayIsrTrasladado || !isrTrasladado.isZero(); }
    bool muestraIvaRetenido() const { return hayIvaRetenido || !ivaRetenido.isZero(); }
    bool muestraIepsRetenido() const { return hayIepsRetenido || !iepsRetenido.isZero(); }
    bool muestraIsrRetenido() const { return hayIsrRetenido || !isrRetenido.isZero(); }
};
ResumenImpuestos ResumeImpuestos(const QList<SumaImpuesto> &trasladados, const QList<SumaImpuesto> &retenidos,
                                 bool porCodigo = true);

} // namespace printing
