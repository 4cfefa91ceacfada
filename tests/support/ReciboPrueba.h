#pragma once
// The lease receipt the capture tests and the benchmarks save: who issues it, to whom, and how it
// is paid.

#include "capture/Documento.h"

namespace testsupport {

// The header of a receipt of series A at the MATRIZ branch in pesos: an income paid at once by
// transfer, issued from 06600 under regime 601 to the tax authority's test receiver for general
// expenses. The amounts are the caller's.
inline capture::EncabezadoDocumento encabezadoRecibo()
{
    capture::EncabezadoDocumento e;
    e.sucursal = QStringLiteral("MATRIZ");
    e.serie = QStringLiteral("A");
    e.moneda = QStringLiteral("MXN");
    e.tipoCambio = platform::Decimal(1);
    e.nombre = QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA");
    e.rfc = QStringLiteral("URE180429TM6");
    e.cp = QStringLiteral("86991");
    e.metodoPago = QStringLiteral("PUE");
    e.formaPago = QStringLiteral("03");
    e.tipoComprobante = QStringLiteral("I");
    e.usoCfdi = QStringLiteral("G03");
    e.regimenFiscalReceptor = QStringLiteral("601");
    e.exportacion = QStringLiteral("01");
    e.lugarExpedicion = QStringLiteral("06600");
    e.regimen = QStringLiteral("601");
    return e;
}

// A tax of a line of the article RENTA at a rate ("Traslado" or "Retencion", "IVA" or "ISR").
inline capture::ImpuestoPartida impuestoRenta(const char *tipo, const char *nombre, const char *tasa)
{
    capture::ImpuestoPartida i;
    i.articulo = QStringLiteral("RENTA");
    i.tipo = QString::fromLatin1(tipo);
    i.impuesto = QString::fromLatin1(nombre);
    i.factor = QStringLiteral("Tasa");
    i.tasa = *platform::Decimal::parse(QString::fromLatin1(tasa));
    return i;
}

// The line of a receipt of rent: the local 5 for 1000 with IVA 16 % transferred, valued as the
// capture values it.
inline capture::EdicionPartida lineaRenta()
{
    capture::EdicionPartida e;
    e.linea.articulo = QStringLiteral("RENTA");
    e.linea.descripcion = QStringLiteral("Renta del local 5");
    e.linea.unidad = QStringLiteral("SERV");
    e.linea.cantidad = platform::Decimal(1);
    e.linea.precio = platform::Decimal(1000);
    e.linea.porcentajeIva = platform::Decimal(16);
    e.linea.claveProdServ = QStringLiteral("80131500");
    e.linea.claveUnidad = QStringLiteral("E48");
    e.linea.objetoImp = QStringLiteral("02");
    e.impuestos = {impuestoRenta("Traslado", "IVA", "0.16")};
    capture::CalcularValores(e.linea, e.impuestos);
    return e;
}

// A receipt of that one line (1000 plus 160 of IVA), the line staged in `partidas` as the capture
// stages it; the Error when the line is refused.
inline platform::Result<capture::DocumentoCaptura> reciboRenta(capture::PartidasCaptura &partidas)
{
    if (const auto aceptada = partidas.acepta(lineaRenta(), capture::ParametrosTotales{}); !aceptada)
        return aceptada.error();
    capture::EncabezadoDocumento h = encabezadoRecibo();
    h.subtotal = platform::Decimal(1000);
    h.trasladados = platform::Decimal(160);
    h.total = platform::Decimal(1160);
    h.porcentajeIva = platform::Decimal(16);
    return capture::DocumentoCaptura{h, &partidas, false, {}};
}

} // namespace testsupport
