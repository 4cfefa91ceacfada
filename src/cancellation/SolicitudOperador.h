#pragma once

#include "cancellation/ConsultaSAT.h"
#include "cfdi/Sello.h"
#include "pac/Cancelacion.h"
#include "platform/Result.h"
#include "platform/db/Db.h"
#include "platform/text/Decimal.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cancellation {

// The four motives of a cancellation, as the list shows them; the code is the text before the
// first blank.
QStringList MotivosCancelacion();
QString ClaveMotivo(const QString &texto);
// The description and the action the motive asks of the operator.
QString DescripcionMotivo(const QString &clave);
QString AccionMotivo(const QString &clave);
// A UUID as the tax authority writes it (hexadecimal in either case).
bool EsUUID(const QString &texto);

// The request the operator recorded for a document.
struct SolicitudCancelacion {
    QString sucursal;
    QString serie;
    int folio = 0;
    QString rfcReceptor;
    QString motivo;
    QString uuid;
    QString uuidSustituye;
    platform::Decimal total;
};

// Every client the cancellation entry needs, with the status query's configuration.
pac::ClientesCancelacion ClientesCancelacion(const cfdi::OpcionesSello &opciones,
                                             const ConfiguracionConsultaSAT &consulta);

// --- database side ---
// The motive and substitute of the request stored for the document, found by series and folio.
struct SolicitudGuardada {
    int partida = 0;
    QString motivo;
    QString uuidSustituye;
};
platform::Result<std::optional<SolicitudGuardada>> LeeSolicitudCancelacion(platform::db::Db &db,
                                                                           const QString &serie, int folio);
// Inserts the request (QUE 'A') or, when `existe`, updates the stored one (QUE 'C'), keeping its
// branch, receiver, line, code and acknowledgement. Refused, writing nothing, unless `usuario` is
// active and holds "Cancelar Documentos" now (shell::CompruebaPermiso).
platform::Status GuardaSolicitudCancelacion(platform::db::Db &db, const SolicitudCancelacion &s, bool existe,
                                            const QString &usuario, const QString &equipo);
// The UUID of a document without any cancellation code (CODIGOCANCELACION ''); nullopt when
// there is none, "" when it has no UUID.
platform::Result<std::optional<QString>> BuscaUUIDSustituto(platform::db::Db &db, const QString &serie,
                                                            int folio);
// A stamped document that may take the place of the one cancelled.
struct Sustituto {
    QString serie;
    int folio = 0;
    QString uuid;
};
// The stamped documents of header table `tabla` issued to `rfc`, not cancelled and without any
// cancellation code, newest first, leaving out the document being cancelled (`serie`, `folio`);
// at most `limite`. A Validation error when `tabla` is not a document header table.
platform::Result<QList<Sustituto>> SustitutosDelReceptor(platform::db::Db &db, const QString &tabla,
                                                         const QString &rfc, const QString &serie, int folio,
                                                         int limite = 50);
// The receiver's RFC of a document of header table `tabla`; nullopt when there is no such document.
platform::Result<std::optional<QString>> ReceptorDocumento(platform::db::Db &db, const QString &tabla,
                                                           const QString &serie, int folio);

} // namespace cancellation
