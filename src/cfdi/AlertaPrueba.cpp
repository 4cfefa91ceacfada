/*
 * Looks in a stamping answer for the PAC's test-mode notice and, on finding it, shows the operator
 * a critical message through the given sink; the title and text have functions of their own.
 */
#include "cfdi/AlertaPrueba.h"

#include "cfdi/TextoXml.h"
#include "platform/net/SoapAnswer.h"

namespace cfdi {

QString TituloAlertaPrueba()
{
    return QStringLiteral("Alerta De Timbrado");
}

QString TextoAlertaPrueba()
{
    return QStringLiteral("El Comprobante se ha timbrado correctamente pero se ha detectado que ha sido en "
                          "modo pruebas por lo que el comprobante posiblemente no sea válido, si es usted "
                          "cliente final contacte a soporte técnico ZEV");
}

void AlertaMensajePrueba(platform::MessageSink &sink, const platform::net::SoapAnswer &respuesta)
{
    const auto mensaje = respuesta.text(QStringLiteral("servicioTimbrado/mensaje"));
    // The presence test comes first, so an absent message is not dereferenced.
    if (mensaje && sinBlancosExteriores(*mensaje) == QLatin1String("*** generado en modo de pruebas ***"))
        sink.critical(TituloAlertaPrueba(), TextoAlertaPrueba());
}

} // namespace cfdi
