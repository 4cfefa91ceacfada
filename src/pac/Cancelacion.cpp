#include "pac/Cancelacion.h"

#include "pac/Timbrado.h"

namespace pac {

namespace {

constexpr int kIntentos = 4;

// `soloConEnvio`: an attempt that sent nothing (no HTTP status left) ends the attempts, as
// another one would fail the same way and tell the operator again.
template <typename F> bool reintenta(EntornoPac &e, F &&llamada, bool soloConEnvio = false)
{
    bool resultado = false;
    for (int i = 0; i < kIntentos; ++i) {
        e.estado.EstatusHttpPAC.clear();
        resultado = llamada();
        if (e.estado.EstatusHttpPAC == u"200" || resultado ||
            (soloConEnvio && e.estado.EstatusHttpPAC.isEmpty()))
            break;
    }
    return resultado;
}

// The receiver side is served by Ateb and Dfacture only; an issuer at any other PAC is served
// by Dfacture.
bool receptorAteb(EntornoPac &e)
{
    return CargaOrdenPacs(e.db).pacs.first() == kAteb;
}

} // namespace

bool CancelaDocumento(EntornoPac &e, const QString &ruta, const QString &serie, int folio,
                      const QString &tabla, const ClientesCancelacion &clientes)
{
    const QString pac = CargaOrdenPacs(e.db).pacs.first();
    const auto servicio = LeeServicioPac(e.db, pac, true);
    if (!servicio)
        return false;
    // The PAC's own cancellation addresses; none when it has no row.
    QString soapAction;
    QString direccion;
    if (servicio->has_value()) {
        soapAction = (*servicio)->soapAction;
        direccion = (*servicio)->direccion;
    }

    if (pac == kAteb) {
        if (!clientes.CreaXMLCancelacion || !clientes.CreaXMLCancelacion(e, serie, folio, tabla))
            return false;
        if (clientes.CancelaCFDIsAteb)
            clientes.CancelaCFDIsAteb(e, ruta, serie, folio, soapAction, direccion);
    } else if (pac == kDfacture) {
        if (!clientes.CancelaDfacture ||
            !clientes.CancelaDfacture(e, ruta, serie, folio, tabla, soapAction, direccion))
            return false;
    } else {
        if (clientes.CancelaProdigia)
            clientes.CancelaProdigia(e, ruta, serie, folio, tabla, soapAction, direccion);
    }

    // The status query starts from a clean message; the reason the request failed is what the
    // operator needs to read.
    const QString motivoCancelacion = e.estado.MensajeErrorPAC;
    if (clientes.ConsultaEstatusSAT)
        clientes.ConsultaEstatusSAT(e, serie, folio, tabla, QStringLiteral("MASIVO"));
    if (!motivoCancelacion.isEmpty())
        e.estado.MensajeErrorPAC = motivoCancelacion;

    const auto codigo = LeeCodigoCancelacion(e.db, serie, folio);
    if (!codigo || !codigo->has_value())
        return false;
    const QString c = (**codigo).trimmed();
    if (c != u"201" && c != u"202")
        return false;
    const auto marcado = MarcaCancelado(e.db, tabla, serie, folio);
    return marcado.ok();
}

bool ConsultaPeticionesPendientes(EntornoPac &e, const QString &rfc, const ClientesCancelacion &clientes)
{
    const bool ateb = receptorAteb(e);
    const auto &cliente = ateb ? clientes.ConsultaPendientesAteb : clientes.ConsultaPendientesDfacture;
    if (!cliente)
        return false;
    return reintenta(
        e, [&] { return cliente(e, rfc); }, ateb);
}

bool EnviaAceptacionRechazo(EntornoPac &e, const QString &rfc, const QString &uuid, const QString &respuesta,
                            const ClientesCancelacion &clientes)
{
    const bool ateb = receptorAteb(e);
    const auto &cliente = ateb ? clientes.AceptacionRechazoAteb : clientes.AceptacionRechazoDfacture;
    if (!cliente)
        return false;
    return reintenta(
        e, [&] { return cliente(e, rfc, uuid, respuesta); }, ateb);
}

bool ConsultaDocumentosRelacionados(EntornoPac &e, const QString &rfc, const QString &uuid,
                                    const ClientesCancelacion &clientes)
{
    const bool ateb = receptorAteb(e);
    const auto &cliente = ateb ? clientes.ConsultaRelacionadosAteb : clientes.ConsultaRelacionadosDfacture;
    if (!cliente)
        return false;
    const QString limpio = uuid.trimmed();
    return reintenta(
        e, [&] { return cliente(e, rfc, limpio); }, ateb);
}

} // namespace pac
