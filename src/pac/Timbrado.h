#pragma once

#include "pac/EntornoPac.h"
#include "platform/Result.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pac {

// The PACs the dispatch knows, by the names the PAC list uses.
inline const QString kAteb = QStringLiteral("ATEB");
inline const QString kDfacture = QStringLiteral("DFACTURE");
inline const QString kProdigia = QStringLiteral("PRODIGIA");
// The providers the program has clients for: the names a provider row may take.
inline QStringList PacsConocidos()
{
    return {kAteb, kDfacture, kProdigia};
}

// The PAC order list: the enabled PACs (ZEV_MULTIPAC.ACTIVO 1, which only the providers'
// directory fills) by PRINCIPAL ascending, their names upper-cased, names other than the three
// skipped. While ZEV_MULTIPAC is empty (the directory was never reached), the providers
// configured in the program's PACS rows, by PRINCIPAL and ID. The single entry "DFACTURE" when
// neither gives one or the tables cannot be read (its client then uses the settings' address).
// `NumeroPacs` is its size.
struct OrdenPacs {
    QStringList pacs;
    int NumeroPacs() const { return int(pacs.size()); }
};
OrdenPacs CargaOrdenPacs(platform::db::Db &db);

// A stamping client: True when it stored the stamp and finished its own steps; it leaves its
// outcome in `e.estado`.
using ClienteTimbrado = std::function<bool(EntornoPac &, const SolicitudTimbrado &)>;
struct ClientesTimbrado {
    ClienteTimbrado ateb;
    ClienteTimbrado dfacture;
    ClienteTimbrado prodigia;
};
// The program's clients. A PAC without a client fails its attempt as an unreachable one would.
ClientesTimbrado ClientesPrograma();

// The pre-stamp file checked against the tax authority's schemas; the error names the element
// and attribute at fault.
platform::Status ValidaArchivoPrevio(const QString &ruta);

// The one stamping entry. Refuses a pre-stamp file that the tax authority's schemas refuse
// before any PAC is called (its message in `MensajeErrorPAC` and the document's DATOS_RESPONSE
// row, with no PAC). Refreshes the PAC list and endpoints first when the list is stale,
// then offers the pre-stamp file to the PACs of the order list, at most four attempts, going
// round the list; a PAC that answered (HTTP 200) ends the attempts, as does a stored stamp.
// Each attempt records its PAC and error text (apostrophes as double quotes) in the document's
// DATOS_RESPONSE row. True when the stamp was stored (`TimbradoExitoso`), so that the final
// document is written whenever the PAC's stamp is kept, also when a later step of the client
// (its QR image) failed. A PAC whose request timed out is asked once more (its clients bring
// back a stamp made earlier) and no other PAC is tried after it, so that a document never gets
// two UUIDs. A failing statement of the dispatch itself ends it with False.
bool TimbraDocumento(EntornoPac &e, const QString &ruta, const QString &serie, int folio);
bool TimbraDocumento(EntornoPac &e, const QString &ruta, const QString &serie, int folio,
                     const ClientesTimbrado &clientes);

// A provider row's values for one road (stamping or cancellation).
struct ServicioPac {
    QString soapAction;
    QString direccion;
    // The row's own service and status addresses and its authority's certificates (PEM).
    QString servicio;
    QString consulta;
    QByteArray certificadoCA;
};

// The configuration with a provider row's values where the settings file keeps none: its
// authority's certificates (a settings file `CertificadosCAPac` overrides them) and, for
// Dfacture, its service address (`DireccionDfacture` overrides it).
ConfiguracionPac ConfiguracionConServicio(const ConfiguracionPac &config, const QString &pac,
                                          const std::optional<ServicioPac> &servicio);

// What the operator reads when a stamping ended without a stamp: the cause of the last attempt
// in plain words (the kind of failure: no connection, a certificate that does not verify, no
// answer in time, a refused address, the provider's refusal) and, as its detail, the provider's
// or the transport's own text. The cause is one sentence, its period included.
struct CausaFalla {
    QString causa;
    QString detalle;
};
CausaFalla CausaSinTimbre(const EstadoPac &estado);
// A message and, under it, the provider's text it rests on, when there is one.
QString ConDetalle(const QString &texto, const QString &detalle);

// --- database side ---
platform::Result<QList<QPair<QString, int>>> LeeMultipacActivos(platform::db::Db &db);
// True when ZEV_MULTIPAC holds any row: the directory has answered at least once.
platform::Result<bool> HayListaDirectorio(platform::db::Db &db);
// The PAC of every PACS row by PRINCIPAL and ID.
platform::Result<QStringList> LeePacsPrograma(platform::db::Db &db);
// The status query's address and certificates of the first PACS row (by PRINCIPAL and ID) that
// names one; nothing when none does.
platform::Result<std::optional<ServicioPac>> LeeConsultaEstatusPacs(platform::db::Db &db);
// The PAC's stamping values (URLSOAP, URLPOST) or, with `cancelacion`, its cancellation values
// (URLSOAPCAN, URLPOSTCAN); nothing when the PAC has no PACS row.
platform::Result<std::optional<ServicioPac>> LeeServicioPac(platform::db::Db &db, const QString &pac,
                                                            bool cancelacion = false);
platform::Result<int> GuardaIntentoTimbrado(platform::db::Db &db, const QString &serie, int folio,
                                            const QString &pac, const QString &error);

} // namespace pac
