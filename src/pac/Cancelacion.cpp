#include "pac/Cancelacion.h"

#include "pac/Timbrado.h"
#include "shell/Permisos.h"

namespace pac {

namespace {

constexpr int kIntentosCancelacion = 4;

// `soloConEnvio`: an attempt that sent nothing (no HTTP status left) ends the attempts, as
// another one would fail the same way and tell the operator again.
template <typename F> bool reintenta(EntornoPac &e, F &&llamada, bool soloConEnvio = false)
{
    bool resultado = false;
    for (int i = 0; i < kIntentosCancelacion; ++i) {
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

// The configuration of the receiver side's provider, with its row's service address and
// certificates.
ConfiguracionPac configuracionReceptor(EntornoPac &e, bool ateb)
{
    const QString pac = ateb ? kAteb : kDfacture;
    const auto servicio = LeeServicioPac(e.db, pac, true);
    return ConfiguracionConServicio(e.config, pac, servicio ? *servicio : std::nullopt);
}

template <typename F> bool conProveedor(EntornoPac &e, bool ateb, F &&llamada)
{
    const ConfiguracionPac config = configuracionReceptor(e, ateb);
    EntornoPac er{e.db, e.sink, config, e.estado, e.RFCContribuyente, e.secretos, e.settings, e.espera};
    return llamada(er);
}

} // namespace

bool CancelaDocumento(EntornoPac &entorno, const shell::Guardante &quien, const QString &ruta,
                      const QString &serie, int folio, const QString &tabla,
                      const ClientesCancelacion &clientes)
{
    const QString pac = CargaOrdenPacs(entorno.db).pacs.first();
    const auto servicio = LeeServicioPac(entorno.db, pac, true);
    if (!servicio)
        return false;
    // The request, its acknowledgement and the status query after it go out with the provider
    // row's certificates and service address.
    const ConfiguracionPac config = ConfiguracionConServicio(entorno.config, pac, *servicio);
    EntornoPac e{entorno.db,       entorno.sink,     config,        entorno.estado, entorno.RFCContribuyente,
                 entorno.secretos, entorno.settings, entorno.espera};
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
    const auto marcado = MarcaCancelado(e.db, quien, tabla, serie, folio);
    if (!marcado)
        e.estado.MensajeErrorPAC = marcado.error().message;
    return marcado.ok();
}

bool ConsultaPeticionesPendientes(EntornoPac &e, const QString &rfc, const ClientesCancelacion &clientes)
{
    const bool ateb = receptorAteb(e);
    const auto &cliente = ateb ? clientes.ConsultaPendientesAteb : clientes.ConsultaPendientesDfacture;
    if (!cliente)
        return false;
    return conProveedor(e, ateb, [&](EntornoPac &er) {
        return reintenta(
            er, [&] { return cliente(er, rfc); }, ateb);
    });
}

platform::Result<bool> EnviaAceptacionRechazo(EntornoPac &e, const QString &usuario, const QString &rfc,
                                              const QString &uuid, const QString &respuesta,
                                              const ClientesCancelacion &clientes)
{
    if (auto v = shell::CompruebaPermiso(e.db, usuario, shell::Permiso::p_cancelar_documentos); !v)
        return v.error();
    const bool ateb = receptorAteb(e);
    const auto &cliente = ateb ? clientes.AceptacionRechazoAteb : clientes.AceptacionRechazoDfacture;
    if (!cliente)
        return false;
    return conProveedor(e, ateb, [&](EntornoPac &er) {
        return reintenta(
            er, [&] { return cliente(er, rfc, uuid, respuesta); }, ateb);
    });
}

bool ConsultaDocumentosRelacionados(EntornoPac &e, const QString &rfc, const QString &uuid,
                                    const ClientesCancelacion &clientes)
{
    const bool ateb = receptorAteb(e);
    const auto &cliente = ateb ? clientes.ConsultaRelacionadosAteb : clientes.ConsultaRelacionadosDfacture;
    if (!cliente)
        return false;
    const QString limpio = uuid.trimmed();
    return conProveedor(e, ateb, [&](EntornoPac &er) {
        return reintenta(
            er, [&] { return cliente(er, rfc, limpio); }, ateb);
    });
}

} // namespace pac
