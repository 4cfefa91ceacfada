#pragma once

// One loopback server that plays a provider's whole road, for tests and for trying the program by
// hand (tests/tools/dobles_pac): Dfacture's service at kRutaServicioLocal answers the stamping
// (TimbrarCFDI33), the cancellation (CancelarCFDI), its acknowledgement (AcuseCancelacion) and
// the receiver's pending requests (ConsultarPendientesCFDI); the tax authority's status service
// answers at kRutaEstatusLocal. Each stamp has a fresh UUID and the seal of the document sent;
// a UUID cancelled here reads "Cancelado" from then on. Only test data: nothing is signed.

#include "fakes/LoopbackServer.h"
#include "fakes/PacDobles.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace fakes {

inline const QByteArray kRutaServicioLocal = "/WSTimbradoSOAP.svc";
inline const QByteArray kRutaEstatusLocal = "/ConsultaCFDIService.svc";

// The tax authority's status answer with the service's success code.
QByteArray RespuestaConsultaSAT(const QString &estado, const QString &esCancelable,
                                const QString &estatusCancelacion);

class PacLocal {
public:
    // Installs the road's answers on `servidor`, which must outlive this object's use.
    explicit PacLocal(LoopbackServer &servidor);
    ~PacLocal();
    PacLocal(const PacLocal &) = delete;
    PacLocal &operator=(const PacLocal &) = delete;

    // Every request received, per path.
    const Registro &registro() const;
    // The operations asked for, in order ("TimbrarCFDI33", "Consulta", ...).
    QStringList operaciones() const;

private:
    struct Estado;
    std::shared_ptr<Estado> d;
};

} // namespace fakes
