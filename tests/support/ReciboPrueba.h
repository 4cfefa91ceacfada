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

} // namespace testsupport
