#include "payments/ReciboPago.h"

#include "capture/Documento.h"
#include "cfdi/ValoresSat.h"
#include "platform/db/Db.h"

namespace payments {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Transaction;

namespace {

Status ejecuta(Db &db, const QString &sql, const QVariantList &params)
{
    auto n = db.exec(sql, params);
    if (!n)
        return n.error();
    return {};
}

Status inserta(Db &db, const QString &tabla, const QStringList &columnas, const QVariantList &valores)
{
    QStringList marcas;
    for (qsizetype i = 0; i < columnas.size(); ++i)
        marcas << QStringLiteral("?");
    return ejecuta(db,
                   QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(tabla, columnas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                   valores);
}

QVariant dec(const Decimal &d)
{
    return d.toString();
}

QVariant opcional(const std::optional<Decimal> &d)
{
    return d ? dec(*d) : QVariant();
}

platform::Message avisoSinSerie(const QString &serie)
{
    return {QStringLiteral("TELORINR (validando folios)"),
            QStringLiteral("No existe la Serie:\" ") + serie +
                QStringLiteral("\" para RECIBOS DE PAGO , Ingrese la Serie en Foliacion por favor."),
            platform::Icon::Warning, platform::Buttons::Ok};
}

Status encabezado(Db &db, const ReciboPagoCaptura &r, const cfdi::Sesion &sesion, int folio,
                  const QDateTime &ahora)
{
    const EncabezadoPago &e = r.encabezado;
    using capture::ConvertirMay;
    const QStringList columnas = {QStringLiteral("CANCELADA"),
                                  QStringLiteral("SUCURSAL"),
                                  QStringLiteral("FOLIO"),
                                  QStringLiteral("SERIE"),
                                  QStringLiteral("MONEDA"),
                                  QStringLiteral("TIPOCAMBIO"),
                                  QStringLiteral("FECHA"),
                                  QStringLiteral("SUBTOTAL"),
                                  QStringLiteral("TOTALIMPUESTO"),
                                  QStringLiteral("IEPS"),
                                  QStringLiteral("PORCENTAJEIEPS"),
                                  QStringLiteral("DESCRIPDESCUENTO"),
                                  QStringLiteral("DESCUENTO"),
                                  QStringLiteral("TOTAL"),
                                  QStringLiteral("CLIENTE"),
                                  QStringLiteral("NOMBRE"),
                                  QStringLiteral("DIRECCION"),
                                  QStringLiteral("COLONIA"),
                                  QStringLiteral("CIUDAD"),
                                  QStringLiteral("ESTADO"),
                                  QStringLiteral("DELEGACION"),
                                  QStringLiteral("CP"),
                                  QStringLiteral("RFC"),
                                  QStringLiteral("PAIS"),
                                  QStringLiteral("PLAZO"),
                                  QStringLiteral("VENDEDOR"),
                                  QStringLiteral("NOMVENDEDOR"),
                                  QStringLiteral("FOLIOANTERIOR"),
                                  QStringLiteral("SERIEANTERIOR"),
                                  QStringLiteral("CORREO"),
                                  QStringLiteral("OBSERVACIONES"),
                                  QStringLiteral("GENFACTURA"),
                                  QStringLiteral("INGRESOPOR"),
                                  QStringLiteral("PORCENTAJEIVA"),
                                  QStringLiteral("IMPUESTOPARTIDA"),
                                  QStringLiteral("PAGARE"),
                                  QStringLiteral("GARANTIA"),
                                  QStringLiteral("SERVICIO"),
                                  QStringLiteral("PROMOCION"),
                                  QStringLiteral("CUPON"),
                                  QStringLiteral("DESGLOCE"),
                                  QStringLiteral("RETIVA"),
                                  QStringLiteral("RETISR"),
                                  QStringLiteral("RETENCION1"),
                                  QStringLiteral("RETENCION2"),
                                  QStringLiteral("DESCRIPRET1"),
                                  QStringLiteral("DESCRIPRET2"),
                                  QStringLiteral("LETRA"),
                                  QStringLiteral("QUE"),
                                  QStringLiteral("QUIEN"),
                                  QStringLiteral("CUANDO"),
                                  QStringLiteral("DONDE"),
                                  QStringLiteral("METODOPAGO"),
                                  QStringLiteral("LUGAREXPEDICION"),
                                  QStringLiteral("REGIMEN"),
                                  QStringLiteral("NUMCTAPAG"),
                                  QStringLiteral("COMPLEMENTO"),
                                  QStringLiteral("FORMAPAGO"),
                                  QStringLiteral("TIPODECOMPROBANTE"),
                                  QStringLiteral("CONFIRMACION"),
                                  QStringLiteral("COMP_RELACIONADOS"),
                                  QStringLiteral("RESIDENCIAFISCAL"),
                                  QStringLiteral("NUMREGIDTRIB"),
                                  QStringLiteral("USOCFDI"),
                                  QStringLiteral("TOTALIMPUESTOSTRASLADADOS"),
                                  QStringLiteral("TOTALIMPUESTOSRETENIDOS"),
                                  QStringLiteral("ADDENDA"),
                                  QStringLiteral("VERSIONCFDI"),
                                  QStringLiteral("REGIMENFISCALRECEPTOR"),
                                  QStringLiteral("EXPORTACION")};
    // FOLIOANTERIOR is a number column: an empty box stores nothing.
    const QVariant folioAnterior =
        e.folioAnterior.trimmed().isEmpty() ? QVariant() : QVariant(e.folioAnterior.trimmed());
    const QVariantList valores{0,
                               e.sucursal,
                               folio,
                               e.serie,
                               QStringLiteral("XXX"),
                               0,
                               ahora.addSecs(-120),
                               0,
                               0,
                               0,
                               0,
                               QString(),
                               0,
                               0,
                               QStringLiteral("1"),
                               e.nombre,
                               ConvertirMay(e.direccion),
                               ConvertirMay(e.colonia),
                               ConvertirMay(e.ciudad),
                               ConvertirMay(e.estado),
                               ConvertirMay(e.delegacion),
                               e.cp,
                               e.rfc,
                               ConvertirMay(e.pais),
                               0,
                               1,
                               sesion.usuario,
                               folioAnterior,
                               e.serieAnterior,
                               e.correo,
                               ConvertirMay(e.observaciones),
                               QStringLiteral("S"),
                               e.ingresoPor,
                               dec(e.porcentajeIva),
                               0,
                               e.leyendaPagare,
                               e.leyendaGarantia,
                               e.leyendaServicio,
                               e.leyendaPromocion,
                               e.leyendaCupon,
                               1,
                               0,
                               0,
                               0,
                               0,
                               QStringLiteral("Retención IVA:"),
                               QStringLiteral("Otras Retenciones:"),
                               QStringLiteral("(CERO PESOS 00/100 M.N.)"),
                               QStringLiteral("A"),
                               sesion.usuario,
                               ahora,
                               sesion.equipo,
                               QString(),
                               e.lugarExpedicion,
                               e.regimen,
                               e.numCtaPag,
                               cfdi::kRecepcionPagos20,
                               QString(),
                               e.tipoComprobante,
                               e.confirmacion,
                               r.conRelacionados ? 1 : 0,
                               e.residenciaFiscal,
                               e.numRegIdTrib,
                               e.usoCfdi,
                               0,
                               0,
                               QString(),
                               QStringLiteral("4.0"),
                               e.regimenFiscalReceptor,
                               QStringLiteral("01")};
    return inserta(db, QStringLiteral("PAGOS"), columnas, valores);
}

Status concepto(Db &db, const QString &serie, int folio, const cfdi::Sesion &sesion, const QDateTime &ahora)
{
    return ejecuta(
        db,
        QStringLiteral("INSERT INTO DETPAGOS (FOLIO, SERIE, PARTIDA, ARTICULO, DESCRIPCION, CANTIDAD, "
                       "UNIDAD, PRECIO, IMPUESTO, DESCUENTOART, IMPORTE, QUE, QUIEN, CUANDO, DONDE, "
                       "CONTROL, CLAVEPRODSERV, CLAVEUNIDAD, CLAVEPREDIAL, OBJETOIMP) VALUES (?, ?, 1, "
                       "'', 'PAGO', 1, 'ACT', 0, 0, 0, 0, 'A', ?, ?, ?, 0, ?, ?, '', ?)"),
        {folio, serie, sesion.usuario, ahora, sesion.equipo, cfdi::conceptoPago::kClaveProdServ,
         cfdi::conceptoPago::kClaveUnidad, cfdi::conceptoPago::kObjetoImp});
}

Status pago(Db &db, const QString &serie, int folio, int partida, const PagoCapturado &p)
{
    const QDateTime fecha(p.fechaPago, QTime(12, 0));
    return inserta(db, QStringLiteral("RECEPCION_PAGOS"),
                   {QStringLiteral("SERIE"),
                    QStringLiteral("FOLIO"),
                    QStringLiteral("VERSION"),
                    QStringLiteral("FECHAPAGO"),
                    QStringLiteral("FORMADEPAGOP"),
                    QStringLiteral("MONEDAP"),
                    QStringLiteral("TIPOCAMBIOP"),
                    QStringLiteral("MONTO"),
                    QStringLiteral("NUMOPERACION"),
                    QStringLiteral("RFCEMISORCTAORD"),
                    QStringLiteral("NOMBANEXTORD"),
                    QStringLiteral("CTAORDENANTE"),
                    QStringLiteral("RFCEMISORCTABEN"),
                    QStringLiteral("CTABENEFICIARIO"),
                    QStringLiteral("TIPOCADPAGO"),
                    QStringLiteral("CERTPAGO"),
                    QStringLiteral("CADPAGO"),
                    QStringLiteral("SELLOPAGO"),
                    QStringLiteral("TOTALIMPUESTOSTRASLADADOS"),
                    QStringLiteral("TOTALIMPUESTOSRETENIDOS"),
                    QStringLiteral("PARTIDA"),
                    QStringLiteral("CONTROL_RP")},
                   {serie,
                    folio,
                    QStringLiteral("2.0"),
                    fecha,
                    p.formaDePagoP.trimmed(),
                    p.monedaP.trimmed(),
                    dec(p.tipoCambioP),
                    dec(p.monto),
                    p.numOperacion.trimmed(),
                    p.rfcEmisorCtaOrd.trimmed(),
                    p.nomBancoOrdExt.trimmed(),
                    p.ctaOrdenante.trimmed(),
                    p.rfcEmisorCtaBen.trimmed(),
                    p.ctaBeneficiario.trimmed(),
                    p.tipoCadPago.trimmed(),
                    p.certPago.trimmed(),
                    p.cadPago.trimmed(),
                    p.selloPago.trimmed(),
                    0,
                    0,
                    partida,
                    p.controlRP});
}

Status documento(Db &db, const QString &serie, int folio, int partida, int control, const DocumentoPagado &d)
{
    return inserta(
        db, QStringLiteral("PAGOS_DETDR"),
        {QStringLiteral("SERIE"), QStringLiteral("FOLIO"), QStringLiteral("PARTIDA"),
         QStringLiteral("IDDOCUMENTO"), QStringLiteral("SERIEF"), QStringLiteral("FOLIOF"),
         QStringLiteral("MONEDADR"), QStringLiteral("TIPOCAMBIODR"), QStringLiteral("METODOPAGODR"),
         QStringLiteral("NUMPARCIALIDAD"), QStringLiteral("IMPSALDOANT"), QStringLiteral("IMPPAGADO"),
         QStringLiteral("IMPSALDOINSOLUTO"), QStringLiteral("CONTROL_RP"), QStringLiteral("EQUIVALENCIA_DR"),
         QStringLiteral("OBJETO_IMP_DR")},
        {serie, folio, partida, d.idDocumento.trimmed(), d.serieF.trimmed(), d.folioF, d.monedaDR.trimmed(),
         dec(d.tipoCambioDR), d.metodoPagoDR, d.numParcialidad, dec(d.impSaldoAnt), dec(d.impPagado),
         dec(d.impSaldoInsoluto), control,
         cfdi::formatoEquivalencia(d.equivalenciaDR).value_or(QStringLiteral("1")), d.objetoImpDR});
}

Status impuestoDocumento(Db &db, const QString &serie, int folio, int control, int partidaDr, int partida,
                         const ImpuestoDocumento &i)
{
    return inserta(db, QStringLiteral("IMPUESTOS_PAGOS_DR"),
                   {QStringLiteral("SERIE"), QStringLiteral("FOLIO"), QStringLiteral("TIPO_IMPUESTO"),
                    QStringLiteral("BASE"), QStringLiteral("IMPUESTO"), QStringLiteral("TIPO_FACTOR"),
                    QStringLiteral("TASA_OCUOTA"), QStringLiteral("IMPORTE"), QStringLiteral("CONTROL_RP"),
                    QStringLiteral("PARTIDA_DR"), QStringLiteral("PARTIDA_IMPUESTO")},
                   {serie, folio, i.retencion ? QStringLiteral("Retencion") : QStringLiteral("Traslado"),
                    dec(i.base), i.impuesto, i.tipoFactor, opcional(i.tasaOCuota), opcional(i.importe),
                    control, partidaDr, partida});
}

Status impuestosPago(Db &db, const QString &serie, int folio, int partidaRp, const cfdi::ImpuestosP &p)
{
    int k = 0;
    for (const auto &r : p.retenciones)
        if (auto s =
                inserta(db, QStringLiteral("IMPUESTOS_RETENCIONESP"),
                        {QStringLiteral("SERIE"), QStringLiteral("FOLIO"), QStringLiteral("PARTIDA_RP"),
                         QStringLiteral("PARTIDA"), QStringLiteral("IMPUESTOP"), QStringLiteral("IMPORTEP")},
                        {serie, folio, partidaRp, ++k, r.impuesto, dec(r.importe)});
            !s)
            return s;
    k = 0;
    for (const auto &t : p.traslados)
        if (auto s = inserta(db, QStringLiteral("IMPUESTOS_TRASLADOSP"),
                             {QStringLiteral("SERIE"), QStringLiteral("FOLIO"), QStringLiteral("PARTIDA_RP"),
                              QStringLiteral("PARTIDA"), QStringLiteral("BASEP"),
                              QStringLiteral("TIPOFACTORP"), QStringLiteral("IMPUESTOP"),
                              QStringLiteral("TASAOCUOTAP"), QStringLiteral("IMPORTEP")},
                             {serie, folio, partidaRp, ++k, dec(t.base), t.tipoFactor, t.impuesto,
                              opcional(t.tasaOCuota), opcional(t.importe)});
            !s)
            return s;
    return {};
}

Status totales(Db &db, const QString &serie, int folio, const cfdi::TotalesPagos20 &t,
               const cfdi::Sesion &sesion, const QDateTime &ahora)
{
    const auto v = [](const OptDecimal &d) { return d ? dec(*d) : QVariant(0); };
    return inserta(db, QStringLiteral("TOTALES_PAGOS"),
                   {QStringLiteral("SERIE"), QStringLiteral("FOLIO"), QStringLiteral("TOTAL_RETENCIONES_IVA"),
                    QStringLiteral("TOTAL_RETENCIONES_ISR"), QStringLiteral("TOTAL_RETENCIONES_IEPS"),
                    QStringLiteral("TOTAL_TRASLADO_BASE_IVA16"), QStringLiteral("TOTAL_TRASLADO_IVA16"),
                    QStringLiteral("TOTAL_TRASLADO_BASE_IVA8"), QStringLiteral("TOTAL_TRASLADO_IVA8"),
                    QStringLiteral("TOTAL_TRASLADO_BASE_IVA0"), QStringLiteral("TOTAL_TRASLADO_IVA0"),
                    QStringLiteral("TOTAL_TRASLADO_BASE_IVA_EXENTO"), QStringLiteral("MONTO_TOTAL_PAGOS"),
                    QStringLiteral("QUE"), QStringLiteral("QUIEN"), QStringLiteral("CUANDO"),
                    QStringLiteral("DONDE")},
                   {serie, folio, v(t.totalRetencionesIVA), v(t.totalRetencionesISR),
                    v(t.totalRetencionesIEPS), v(t.totalTrasladosBaseIVA16), v(t.totalTrasladosImpuestoIVA16),
                    v(t.totalTrasladosBaseIVA8), v(t.totalTrasladosImpuestoIVA8), v(t.totalTrasladosBaseIVA0),
                    v(t.totalTrasladosImpuestoIVA0), v(t.totalTrasladosBaseIVAExento), dec(t.montoTotalPagos),
                    QStringLiteral("A"), sesion.usuario, ahora, sesion.equipo});
}

Status cadena(Db &db, const cfdi::Sesion &sesion, const QString &serie, int folio)
{
    auto recibo = cfdi::leeComprobantePago20(db, serie, folio);
    if (!recibo)
        return recibo.error();
    auto pagos = leePagos20(db, serie, folio);
    if (!pagos)
        return pagos.error();
    recibo->pagos = std::move(*pagos);
    if (auto s = cfdi::ValidaPagos20(*recibo->pagos); !s)
        return s;
    return cfdi::GuardaCadenaOriginal(db, sesion, serie, folio, GeneraCadena40Pagos20(*recibo));
}

} // namespace

Result<int> GuardaReciboPago(Db &db, platform::MessageSink &sink, const ReciboPagoCaptura &recibo,
                             const cfdi::Sesion &sesion, const cfdi::OpcionesSello &sello,
                             const FallaPago &falla)
{
    // Refused before the save: PostgreSQL would refuse an over-long value or a NUL with its own
    // words, and SQLite would keep what no schema check can pass.
    if (auto m = cfdi::ValidaTextosCapturados(cfdi::textosEncabezado(recibo.encabezado)))
        return Error{ErrorKind::Validation, QStringLiteral("payments.texto"), *m, {}};
    const auto paso = [&falla](PasoPago p) -> Status { return falla ? falla(p) : Status{}; };
    const EncabezadoPago &e = recibo.encabezado;
    // Everything the rows carry is computed before the first write.
    auto modelo = modeloPagos20(recibo.pagos);
    if (!modelo)
        return modelo.error();

    return capture::GuardaEnSerie(
        db, sink,
        {{QStringLiteral("PAGOS"), cfdi::kPagos, e.serie, e.sucursal},
         avisoSinSerie(e.serie),
         Error{ErrorKind::Validation,
               QStringLiteral("payments.sello"),
               QStringLiteral("El recibo de pago no pudo sellarse; no se guardó."),
               {}},
         sello},
        [&paso] { return paso(PasoPago::Folio); },
        [&](int folio, const QDateTime &ahora) -> Status {
            if (auto s = paso(PasoPago::Encabezado); !s)
                return s.error();
            if (auto s = encabezado(db, recibo, sesion, folio, ahora); !s)
                return s.error();
            if (auto s = paso(PasoPago::Concepto); !s)
                return s.error();
            if (auto s = concepto(db, e.serie, folio, sesion, ahora); !s)
                return s.error();
            if (recibo.conRelacionados)
                for (const CfdiRelacionado &r : recibo.relacionados) {
                    if (auto s = paso(PasoPago::Relacionados); !s)
                        return s.error();
                    if (auto s = capture::GuardaRelacionado(db, e.serie, folio, r.tipoRelacion,
                                                            r.uuid.trimmed(), ahora);
                        !s)
                        return s.error();
                }
            for (qsizetype i = 0; i < recibo.pagos.size(); ++i) {
                const PagoCapturado &p = recibo.pagos.at(i);
                const int partida = int(i + 1);
                if (auto s = paso(PasoPago::Pago); !s)
                    return s.error();
                if (auto s = pago(db, e.serie, folio, partida, p); !s)
                    return s.error();
                for (qsizetype j = 0; j < p.documentos.size(); ++j) {
                    const DocumentoPagado &d = p.documentos.at(j);
                    if (auto s = paso(PasoPago::Documentos); !s)
                        return s.error();
                    if (auto s = documento(db, e.serie, folio, int(j + 1), p.controlRP, d); !s)
                        return s.error();
                    int k = 0;
                    for (const ImpuestoDocumento &imp : d.impuestos)
                        if (auto s = impuestoDocumento(db, e.serie, folio, p.controlRP, int(j + 1), ++k, imp);
                            !s)
                            return s.error();
                }
                if (auto s = paso(PasoPago::Impuestos); !s)
                    return s.error();
                const auto &propios = modelo->pagos.at(i).impuestosP;
                if (propios)
                    if (auto s = impuestosPago(db, e.serie, folio, partida, *propios); !s)
                        return s.error();
            }
            if (auto s = paso(PasoPago::Totales); !s)
                return s.error();
            if (auto s = totales(db, e.serie, folio, *modelo->totales, sesion, ahora); !s)
                return s.error();

            if (auto s = paso(PasoPago::Cadena); !s)
                return s.error();
            if (auto s = cadena(db, sesion, e.serie, folio); !s)
                return s.error();
            if (auto s = paso(PasoPago::Sello); !s)
                return s.error();
            return {};
        });
}

Status MarcaReciboGenerado(Db &db, const QString &serie, int folio)
{
    auto r = db.exec(QStringLiteral("UPDATE PAGOS SET GENFACTURA = 'A' WHERE SERIE = ? AND FOLIO = ?"),
                     {serie, folio});
    if (!r)
        return r.error();
    return {};
}

} // namespace payments
