#include "cfdi/AlertaPrueba.h"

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

namespace {

QString sinBlancos(const QString &s)
{
    qsizetype i = 0;
    qsizetype n = s.size();
    while (i < n && s.at(i) == u' ')
        ++i;
    while (n > i && s.at(n - 1) == u' ')
        --n;
    return s.mid(i, n - i);
}

} // namespace

void AlertaMensajePrueba(platform::MessageSink &sink, const platform::net::SoapAnswer &respuesta)
{
    const auto mensaje = respuesta.text(QStringLiteral("servicioTimbrado/mensaje"));
    if (mensaje && sinBlancos(*mensaje) == QLatin1String("*** generado en modo de pruebas ***"))
        sink.critical(TituloAlertaPrueba(), TextoAlertaPrueba());
}

} // namespace cfdi
