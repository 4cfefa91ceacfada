/*
 * Keeps the motive texts shown to the operator and assembles the set of cancellation clients. The
 * motive functions revolve around a two-digit code: the list entries begin with it, one function
 * cuts it off, and the others look up their text by it. The clients start from the PAC's own set,
 * to which callbacks are assigned here; those that need the seal options or the query settings
 * hold copies, so the set doesn't depend on the caller's objects staying alive.
 */
#include "cancellation/SolicitudOperador.h"

#include "cancellation/CancelacionAteb.h"
#include "cancellation/DfactureCancelacion.h"
#include "cancellation/Patrones.h"
#include "cancellation/ReceptorAteb.h"
#include "cancellation/SolicitudCancelacion.h"
#include "cancellation/SolicitudReceptor.h"

namespace cancellation {

// Each entry must begin with its code and a blank, because ClaveMotivo cuts the text there.
QStringList MotivosCancelacion()
{
    return {QStringLiteral("01 Comprobante emitido con errores con relación."),
            QStringLiteral("02 Comprobante emitido con errores sin relación."),
            QStringLiteral("03 No se llevó a cabo la operación."),
            QStringLiteral("04 Operación nominativa relacionada en la factura global.")};
}

// "02 Comprobante emitido..." has its first blank at position 2 and gives "02". A text without a
// blank gives an empty string, so a bare "02" isn't recognised as a code.
QString ClaveMotivo(const QString &texto)
{
    const auto blanco = texto.indexOf(QLatin1Char(' '));
    return blanco < 0 ? QString() : texto.left(blanco);
}

QString DescripcionMotivo(const QString &clave)
{
    if (clave == u"01")
        return QStringLiteral(
            "Aplica cuando la factura generada contiene un error en la clave del producto, valor "
            "unitario, descuento o cualquier otro dato, por lo que se debe reexpedir.");
    if (clave == u"02")
        return QStringLiteral(
            "Aplica cuando la factura generada contiene un error en la clave del producto, valor "
            "unitario, descuento o cualquier otro dato y no se requiera relacionar con otra "
            "factura generada.");
    if (clave == u"03")
        return QStringLiteral("Aplica cuando se facturó una operación que no se concreta.");
    if (clave == u"04")
        return QStringLiteral(
            "Aplica cuando se incluye una venta en la factura global de operaciones con el "
            "público en general y, posterior a ello, el cliente solicita su factura nominativa; "
            "es decir, a su nombre y RFC.");
    // An unknown or empty code has no description, which lets a caller pass the result of
    // ClaveMotivo on without checking it.
    return {};
}

QString AccionMotivo(const QString &clave)
{
    // The order matters for "01": the new document must exist first, since its UUID is what goes
    // into the substitute field.
    if (clave == u"01")
        return QStringLiteral(
            "Primero se Genera un Nuevo Documento, y a este se le tiene que Relacionar el Folio "
            "Fiscal de la Factura que se desea Cancelar. Una vez Generado el Documento, se "
            "utiliza el Nuevo Folio Fiscal y se coloca en Folio Fiscal Sustitucion.");
    if (clave == u"04")
        return QStringLiteral(
            "Se cancela la factura global, se reexpide sin incluir la operación por la que se "
            "solicita factura. Se expide la factura nominativa.");
    if (clave == u"02" || clave == u"03")
        return QStringLiteral("No hay acción adicional requerida.");
    return {};
}

bool EsUUID(const QString &texto)
{
    // Empty text is refused before the pattern is consulted, so the answer for it doesn't depend
    // on the pattern.
    return !texto.isEmpty() && ValidaPatron(PatronSAT(kPatronUUID), texto);
}

pac::ClientesCancelacion ClientesCancelacion(const cfdi::OpcionesSello &opciones,
                                             const ConfiguracionConsultaSAT &consulta)
{
    // The assignments below replace the members of the same name in this set; the others stay as
    // they were returned.
    pac::ClientesCancelacion c = ClientesCancelacionPac(opciones);
    // No time is passed, so the request is dated when the callback runs, not when the set was
    // built. The last argument is not used.
    c.CreaXMLCancelacion = [opciones](pac::EntornoPac &e, const QString &serie, int folio, const QString &) {
        return CreaXMLCancelacion(e, opciones, serie, folio);
    };
    c.CancelaCFDIsAteb = [](pac::EntornoPac &e, const QString &ruta, const QString &serie, int folio,
                            const QString &soapAction, const QString &direccion) {
        return CancelaCFDIsAteb(e, ruta, serie, folio, soapAction, direccion);
    };
    // The settings are those of the moment the set was built; a later change needs a new set.
    c.ConsultaEstatusSAT = [consulta](pac::EntornoPac &e, const QString &serie, int folio,
                                      const QString &tabla, const QString &modo) {
        return ConsultaEstatusSAT(e, consulta, serie, folio, tabla, modo);
    };
    c.ConsultaPendientesAteb = [](pac::EntornoPac &e, const QString &rfc) {
        return PeticionesPendientesAteb(e, rfc);
    };
    // The signed requests are built again for every attempt: a sent one is consumed.
    c.AceptacionRechazoAteb = [opciones](pac::EntornoPac &e, const QString &, const QString &uuid,
                                         const QString &respuesta) {
        const auto ruta = CreaXMLAceptacionRechazo(e, opciones, uuid, respuesta);
        // When the request can't be created `ruta` is empty and the && stops there: nothing is
        // posted, and the creator has already reported the reason. The path argument of the
        // callback is ignored in favour of the new file.
        return ruta && AceptacionRechazoAteb(e, *ruta, uuid, respuesta);
    };
    c.ConsultaRelacionadosAteb = [opciones](pac::EntornoPac &e, const QString &, const QString &uuid) {
        const auto ruta = CreaXMLConsultaRelacionados(e, opciones, uuid);
        // As above, the post happens only with a freshly signed file.
        return ruta && ConsultaRelacionadosAteb(e, *ruta, uuid);
    };
    return c;
}

} // namespace cancellation
