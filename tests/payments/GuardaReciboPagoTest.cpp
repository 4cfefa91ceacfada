// The save of a payment receipt in one transaction, the reader of its payment tables, and the
// original string and file that the tax authority's checks accept.

#include "PagosPrueba.h"
#include "cfdi/SelloDb.h"
#include "cfdi/TimbradoPrueba.h"
#include "cfdi/XmlPago20.h"
#include "support/PaisesPrueba.h"

#include <QTemporaryDir>

using payments::buscaFactura;
using payments::CatalogoPago;
using payments::documentoExterno;
using payments::FiltroPendientes;
using payments::leePagos20;
using payments::PagoCapturado;
using payments::PasoPago;
using payments::ReciboPagoCaptura;
using platform::Decimal;
using pruebapagos::d;
using pruebapagos::t;

namespace {

class GuardaPago : public pruebapagos::BasePagos {
public:
    // One payment paying `pagados` of the invoices of those folios, each at its balance.
    PagoCapturado pagoDe(int control, QList<QPair<int, const char *>> pagados,
                         const QList<PagoCapturado> &antes = {})
    {
        PagoCapturado p;
        p.controlRP = control;
        p.fechaPago = QDate(2024, 5, 17);
        p.formaDePagoP = t("03");
        for (const auto &[folio, importe] : pagados) {
            auto f = buscaFactura(db(), t("A"), folio);
            EXPECT_TRUE(f.ok() && f->has_value());
            if (!f.ok() || !f->has_value())
                return p;
            QList<PagoCapturado> captura = antes;
            captura << p;
            auto doc = documentoDeFactura(db(), **f, captura, control,
                                          importe ? std::optional<Decimal>(d(importe)) : std::nullopt);
            EXPECT_TRUE(doc.ok()) << (doc ? "" : doc.error().text().toStdString());
            if (doc)
                p.documentos << *doc;
        }
        p.monto = calculaMontoPago(p).value();
        return p;
    }

    int guarda(const ReciboPagoCaptura &r, const payments::FallaPago &falla = {})
    {
        auto folio = GuardaReciboPago(db(), sink, r, sesion, {}, falla);
        EXPECT_TRUE(folio.ok() || falla) << (folio ? "" : folio.error().text().toStdString());
        return folio.ok() ? *folio : -1;
    }

    ReciboPagoCaptura recibo(QList<PagoCapturado> pagos)
    {
        ReciboPagoCaptura r;
        r.encabezado = encabezadoPago();
        r.pagos = std::move(pagos);
        return r;
    }

    shell::Revision revision(const ReciboPagoCaptura &r)
    {
        auto a = revisaReciboPago(r, [this](const QString &c) { return payments::paisEnCatalogo(db(), c); });
        EXPECT_TRUE(a.ok()) << (a ? "" : a.error().text().toStdString());
        return a ? *a : shell::Revision();
    }

    // The pre-stamp file of a saved receipt, checked by sat-check against the stored string; its
    // text.
    QByteArray pasaRevisionSat(int folio)
    {
        auto cadena = cfdi::leeCadenaOriginal(db(), t("P"), folio);
        EXPECT_TRUE(cadena.ok() && cadena->has_value());
        if (!cadena.ok() || !cadena->has_value())
            return {};
        auto archivo = cfdi::GeneraXMLTimbrado40Pagos20(db(), leePagos20, t("P"), folio);
        EXPECT_TRUE(archivo.ok()) << archivo.error().text().toStdString();
        if (!archivo.ok() || !archivo->has_value())
            return {};
        const auto r = pruebacfdi::satCheck((*archivo)->ruta, **cadena);
        EXPECT_TRUE(r.ok) << r.salida.toStdString() << "\n" << (*cadena)->toStdString();
        EXPECT_TRUE(r.salida.contains(t("seal: ok"))) << r.salida.toStdString();
        return pruebacfdi::leeArchivo((*archivo)->ruta);
    }
};
TELORINA_DB_TEST_SUITE(GuardaPago);

TEST_P(GuardaPago, aSavedReceiptIsSealedAndPassesTheTaxAuthoritysChecks)
{
    facturaTimbrada(1, "1000");
    facturaTimbrada(2, "2000");
    const PagoCapturado p = pagoDe(1, {{1, "580"}, {2, nullptr}});
    ASSERT_EQ(p.documentos.size(), 2);
    const int folio = guarda(recibo({p}));
    ASSERT_EQ(folio, 1);
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(cuenta("RECEPCION_PAGOS", 1), 1);
    EXPECT_EQ(cuenta("PAGOS_DETDR", 1), 2);
    EXPECT_EQ(cuenta("IMPUESTOS_PAGOS_DR", 1), 2);
    EXPECT_EQ(cuenta("IMPUESTOS_TRASLADOSP", 1), 1);
    EXPECT_EQ(cuenta("TOTALES_PAGOS", 1), 1);
    EXPECT_EQ(valor(t("SELECT MONTO_TOTAL_PAGOS FROM TOTALES_PAGOS WHERE SERIE = 'P' AND FOLIO = 1"))
                  .toString()
                  .toDouble(),
              2900.0);
    pasaRevisionSat(folio);

    auto leidos = leePagos20(db(), t("P"), folio);
    ASSERT_TRUE(leidos.ok());
    ASSERT_EQ(leidos->pagos.size(), 1);
    const auto &pago = leidos->pagos.first();
    EXPECT_EQ(pago.fechaPago, t("2024-05-17T12:00:00"));
    EXPECT_EQ(pago.monto.toFixed(2), t("2900.00"));
    ASSERT_EQ(pago.doctos.size(), 2);
    EXPECT_EQ(pago.doctos.at(0).impSaldoInsoluto.toFixed(2), t("580.00"));
    EXPECT_EQ(pago.doctos.at(0).impuestosDR->traslados.first().base.toFixed(6), t("500.000000"));
    EXPECT_EQ(pago.doctos.at(1).impSaldoAnt.toFixed(2), t("2320.00"));
    ASSERT_TRUE(pago.impuestosP.has_value());
    EXPECT_EQ(pago.impuestosP->traslados.first().base.toFixed(6), t("2500.000000"));
    EXPECT_EQ(leidos->totales->totalTrasladosImpuestoIVA16->toFixed(2), t("400.00"));
}

TEST_P(GuardaPago, aSecondReceiptContinuesTheBalanceOfTheFirst)
{
    facturaTimbrada(1, "1000");
    ASSERT_EQ(guarda(recibo({pagoDe(1, {{1, "580"}})})), 1);
    // Two payments of the same invoice in one receipt: the second continues from the first.
    const PagoCapturado primero = pagoDe(1, {{1, "300"}});
    const PagoCapturado segundo = pagoDe(2, {{1, nullptr}}, {primero});
    ASSERT_EQ(primero.documentos.first().numParcialidad, 2);
    EXPECT_EQ(primero.documentos.first().impSaldoAnt.toFixed(2), t("580.00"));
    ASSERT_EQ(segundo.documentos.first().numParcialidad, 3);
    EXPECT_EQ(segundo.documentos.first().impSaldoAnt.toFixed(2), t("280.00"));
    EXPECT_EQ(segundo.documentos.first().impSaldoInsoluto.toFixed(2), t("0.00"));
    ASSERT_EQ(guarda(recibo({primero, segundo})), 2);
    pasaRevisionSat(2);

    // A cancelled receipt no longer counts; neither does one that another replaced.
    auto siguiente = [this] {
        auto f = buscaFactura(db(), t("A"), 1);
        auto e = estadoFactura(db(), **f, {});
        EXPECT_TRUE(e.ok());
        return QStringLiteral("%1 %2").arg(e->parcialidad).arg(e->saldoAnterior.toFixed(2));
    };
    EXPECT_EQ(siguiente(), t("4 0.00"));
    ejecuta(t("UPDATE PAGOS SET CANCELADA = 1 WHERE SERIE = 'P' AND FOLIO = 2"));
    EXPECT_EQ(siguiente(), t("2 580.00"));
    ejecuta(
        t("UPDATE DATOSELECTRONICA SET UUID = 'AAAAAAAA-0000-4000-8000-000000000001' WHERE SERIE = 'P' AND "
          "FOLIO = 1"));
    ejecuta(t("INSERT INTO PAGOS (SUCURSAL, SERIE, FOLIO, CANCELADA) VALUES ('MATRIZ', 'P', 9, 0)"));
    ejecuta(t("INSERT INTO COMP_RELACIONADOS (SERIE, FOLIO, TIPORELACION, UUID) VALUES ('P', 9, '04', "
              "'aaaaaaaa-0000-4000-8000-000000000001')"));
    EXPECT_EQ(siguiente(), t("1 1160.00"));
}

TEST_P(GuardaPago, refusesInvoicesThatCannotBePaid)
{
    facturaTimbrada(1, "1000", {{QStringLiteral("CANCELADA"), 1}});
    facturaTimbrada(2, "1000", {{QStringLiteral("METODOPAGO"), t("PUE")}});
    facturaTimbrada(3, "1000");
    ejecuta(t("UPDATE DATOSELECTRONICA SET UUID = '' WHERE SERIE = 'A' AND FOLIO = 3"));
    facturaTimbrada(4, "1000");
    struct Caso {
        int folio;
        const char *pagado;
        const char *mensaje;
    };
    const Caso casos[] = {
        {1, nullptr, "está cancelado"},   {2, nullptr, "Metodo de Pago: PUE,"},
        {3, nullptr, "no está timbrado"}, {4, "1160.01", "no mayor que su saldo de 1160.00"},
        {4, "0", "mayor que cero"},
    };
    for (const Caso &c : casos) {
        auto f = buscaFactura(db(), t("A"), c.folio);
        ASSERT_TRUE(f.ok() && f->has_value());
        auto doc = documentoDeFactura(db(), **f, {}, 1,
                                      c.pagado ? std::optional<Decimal>(d(c.pagado)) : std::nullopt);
        ASSERT_FALSE(doc.ok()) << c.folio;
        EXPECT_TRUE(doc.error().message.contains(t(c.mensaje))) << doc.error().message.toStdString();
    }
    PagoCapturado p = pagoDe(1, {{4, "100"}});
    auto repetido = documentoDeFactura(
        db(), *payments::buscaFacturaUuid(db(), pruebapagos::uuidFactura(4).toLower()).value(), {p}, 1);
    ASSERT_FALSE(repetido.ok());
    EXPECT_EQ(repetido.error().message, t("Ese documento ya está registrado."));
}

TEST_P(GuardaPago, deletingTheFirstPaymentKeepsTheSecondsTaxes)
{
    facturaTimbrada(1, "1000");
    facturaTimbrada(2, "2000");
    QList<PagoCapturado> pagos{pagoDe(1, {{1, nullptr}}), pagoDe(2, {{2, "1160"}})};
    eliminaPago(pagos, 1);
    const int folio = guarda(recibo(pagos));
    ASSERT_EQ(folio, 1);
    EXPECT_EQ(
        valor(t("SELECT CONTROL_RP FROM RECEPCION_PAGOS WHERE SERIE = 'P' AND FOLIO = 1 AND PARTIDA = 1"))
            .toInt(),
        2);
    EXPECT_EQ(
        valor(t("SELECT COUNT(*) FROM IMPUESTOS_PAGOS_DR WHERE SERIE = 'P' AND FOLIO = 1 AND CONTROL_RP = 2"))
            .toInt(),
        1);
    auto leidos = leePagos20(db(), t("P"), folio);
    ASSERT_TRUE(leidos.ok());
    ASSERT_EQ(leidos->pagos.size(), 1);
    ASSERT_EQ(leidos->pagos.first().doctos.size(), 1);
    EXPECT_EQ(leidos->pagos.first().doctos.first().folio.value_or(QString()), t("2"));
    EXPECT_EQ(leidos->pagos.first().impuestosP->traslados.first().base.toFixed(6), t("1000.000000"));
    EXPECT_EQ(leidos->totales->montoTotalPagos.toFixed(2), t("1160.00"));
    pasaRevisionSat(folio);
}

TEST_P(GuardaPago, aFailureAtAnyStepLeavesNothingAndConsumesNoFolio)
{
    facturaTimbrada(1, "1000");
    ReciboPagoCaptura r = recibo({pagoDe(1, {{1, "580"}})});
    r.conRelacionados = true;
    r.relacionados = {{t("04 - Sustitución"), t("11111111-2222-4333-8444-555555555555")}};
    const PasoPago pasos[] = {PasoPago::Folio,        PasoPago::Encabezado, PasoPago::Concepto,
                              PasoPago::Relacionados, PasoPago::Pago,       PasoPago::Documentos,
                              PasoPago::Impuestos,    PasoPago::Totales,    PasoPago::Cadena,
                              PasoPago::Sello};
    const char *tablas[] = {
        "PAGOS",           "DETPAGOS",           "COMP_RELACIONADOS",    "RECEPCION_PAGOS",
        "PAGOS_DETDR",     "IMPUESTOS_PAGOS_DR", "IMPUESTOS_TRASLADOSP", "TOTALES_PAGOS",
        "DATOSELECTRONICA"};
    for (PasoPago falla : pasos) {
        SCOPED_TRACE(int(falla));
        const int folio = guarda(r, [falla](PasoPago p) -> platform::Status {
            if (p == falla)
                return platform::Error{platform::ErrorKind::Database, t("prueba"), t("falla inyectada"), {}};
            return {};
        });
        EXPECT_EQ(folio, -1);
        for (const char *tabla : tablas)
            EXPECT_EQ(cuenta(tabla, 1), 0) << tabla;
    }
    EXPECT_EQ(guarda(r), 1);
    EXPECT_EQ(cuenta("COMP_RELACIONADOS", 1), 1);
    EXPECT_EQ(
        valor(t("SELECT TIPORELACION FROM COMP_RELACIONADOS WHERE SERIE = 'P' AND FOLIO = 1")).toString(),
        t("04"));
}

TEST_P(GuardaPago, aSeriesNotOfPaymentReceiptsWritesNothing)
{
    facturaTimbrada(1, "1000");
    ReciboPagoCaptura r = recibo({pagoDe(1, {{1, nullptr}})});
    r.encabezado.serie = t("A");
    EXPECT_EQ(guarda(r), 0);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_TRUE(sink.messages.first().text.contains(t("RECIBOS DE PAGO")))
        << sink.messages.first().text.toStdString();
    EXPECT_EQ(valor(t("SELECT COUNT(*) FROM PAGOS")).toInt(), 0);
}

TEST_P(GuardaPago, aBranchWithoutTheIssuersRegimeTakesNoFolio)
{
    // As a branch restored from an earlier version may be: the file would carry RegimenFiscal="".
    facturaTimbrada(1, "1000");
    ReciboPagoCaptura r = recibo({pagoDe(1, {{1, nullptr}})});
    r.encabezado.regimen.clear();
    auto folio = GuardaReciboPago(db(), sink, r, sesion, {}, {});
    ASSERT_FALSE(folio.ok());
    EXPECT_EQ(folio.error().detail, t("txtRegimen"));
    EXPECT_TRUE(folio.error().message.contains(t("Régimen Fiscal del emisor")))
        << folio.error().text().toStdString();
    EXPECT_EQ(valor(t("SELECT COUNT(*) FROM PAGOS")).toInt(), 0);
    EXPECT_EQ(valor(t("SELECT COUNT(*) FROM DATOSELECTRONICA WHERE SERIE = 'P'")).toInt(), 0);
}

TEST_P(GuardaPago, theSearchListsTheCustomersOpenInvoicesWithTheirBalances)
{
    const QDateTime marzo31(QDate(2024, 3, 31), QTime(23, 30));
    const QDateTime abril1(QDate(2024, 4, 1), QTime(0, 0));
    facturaTimbrada(1, "1000", {{QStringLiteral("FECHA"), marzo31}});
    facturaTimbrada(2, "2000", {{QStringLiteral("FECHA"), abril1}});
    facturaTimbrada(3, "1000", {{QStringLiteral("METODOPAGO"), t("PUE")}});
    facturaTimbrada(4, "1000", {{QStringLiteral("CANCELADA"), 1}});
    facturaTimbrada(5, "1000");
    ejecuta(t("UPDATE DATOSELECTRONICA SET UUID = '' WHERE SERIE = 'A' AND FOLIO = 5"));
    facturaTimbrada(6, "1000", {{QStringLiteral("RFC"), t("EKU9003173C9")}});
    facturaTimbrada(7, "1000",
                    {{QStringLiteral("METODOPAGO"), t("Pago en parcialidades o diferido")},
                     {QStringLiteral("FECHA"), QDateTime(QDate(2024, 2, 29), QTime(9, 0))}});
    facturaTimbrada(8, "1000",
                    {{QStringLiteral("RFC"), t("XAXX010101000")}, {QStringLiteral("NOMBRE"), t("O'HARA")}});
    facturaTimbrada(9, "1000",
                    {{QStringLiteral("RFC"), t("XAXX010101000")}, {QStringLiteral("NOMBRE"), t("OTRO")}});
    // Invoice 1 paid in part, invoice 7 in full.
    ASSERT_EQ(guarda(recibo({pagoDe(1, {{1, "580"}, {7, nullptr}})})), 1);

    struct Caso {
        const char *nombre;
        FiltroPendientes filtro;
        QList<PagoCapturado> captura;
        const char *esperado; // "folio:partiality:balance" in date order
    };
    FiltroPendientes cliente{t("URE180429TM6"), t("UNIVERSIDAD ROBOTICA ESPAÑOLA"), {}, {}, {}, {}};
    FiltroPendientes marzo = cliente;
    marzo.desde = QDate(2024, 3, 1);
    marzo.hasta = QDate(2024, 3, 31);
    FiltroPendientes saldados = cliente;
    saldados.saldoMinimo = Decimal();
    saldados.saldoMaximo = Decimal();
    FiltroPendientes rango = cliente;
    rango.saldoMinimo = d("500");
    rango.saldoMaximo = d("1000");
    const FiltroPendientes publico{t("XAXX010101000"), t(" O'HARA "), {}, {}, {}, {}};
    const Caso casos[] = {
        {"open, stamped, PPD and uncancelled only", cliente, {}, "1:2:580.00 2:1:2320.00"},
        {"both days of the range, at any hour", marzo, {}, "1:2:580.00"},
        {"a zero balance only with the balance range", saldados, {}, "7:2:0.00"},
        {"a balance range", rango, {}, "1:2:580.00"},
        {"the generic RFC by name", publico, {}, "8:1:1160.00"},
        {"the receipt being captured counts", cliente, {pagoDe(5, {{1, "100"}})}, "1:3:480.00 2:1:2320.00"},
    };
    for (const Caso &c : casos) {
        auto r = buscaFacturasPendientes(db(), c.filtro, c.captura);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        QStringList vistos;
        for (const payments::FacturaPendiente &f : *r)
            vistos << QStringLiteral("%1:%2:%3")
                          .arg(f.factura.folio)
                          .arg(f.estado.parcialidad)
                          .arg(f.estado.saldoAnterior.toFixed(2));
        EXPECT_EQ(vistos.join(u' '), t(c.esperado)) << c.nombre;
    }
}

TEST_P(GuardaPago, aDocumentFromOutsideTakesWhatItsEarlierPaymentsLeft)
{
    const QString fuera = t("A1B2C3D4-0000-4000-8000-0000000000AA");
    auto primero = documentoExterno(db(), t("  ") + fuera.toLower() + t(" "), {}, 1);
    ASSERT_TRUE(primero.ok()) << primero.error().text().toStdString();
    EXPECT_EQ(primero->idDocumento, fuera.toLower());
    EXPECT_FALSE(primero->estaEnElSistema);
    EXPECT_EQ(primero->serieF, QString());
    EXPECT_EQ(primero->folioF, 0);
    EXPECT_EQ(primero->numParcialidad, 1);
    EXPECT_EQ(primero->impSaldoAnt.toFixed(2), t("0.00"));
    EXPECT_EQ(primero->objetoImpDR, t("01"));
    EXPECT_TRUE(primero->impuestos.isEmpty());
    // Without its detail completed it cannot be saved.
    PagoCapturado p;
    p.controlRP = 1;
    p.fechaPago = QDate(2024, 5, 17);
    p.formaDePagoP = t("03");
    p.documentos = {*primero};
    ReciboPagoCaptura r = recibo({p});
    ASSERT_TRUE(revision(r).has_value());
    EXPECT_EQ(revision(r)->campo, t("TDBMonto"));

    // The operator completes it: a receipt of another system, paid 300 of 1000.
    payments::DocumentoPagado &x = r.pagos[0].documentos[0];
    x.serieF = t("X");
    x.folioF = 7;
    x.metodoPagoDR = t("PPD");
    x.impSaldoAnt = d("1000");
    x.impPagado = d("300");
    x.impSaldoInsoluto = d("700");
    r.pagos[0].monto = calculaMontoPago(r.pagos[0]).value();
    ASSERT_TRUE(revision(r).has_value());
    EXPECT_EQ(revision(r)->campo, t("MSFGDR"));
    EXPECT_TRUE(revision(r)->mensaje.contains(t("Moneda DR")));
    x.monedaDR = t("MXN");
    ASSERT_FALSE(revision(r).has_value()) << revision(r)->mensaje.toStdString();
    const int folio = guarda(r);
    ASSERT_EQ(folio, 1);
    pasaRevisionSat(folio);

    auto segundo = documentoExterno(db(), fuera, {}, 1);
    ASSERT_TRUE(segundo.ok());
    EXPECT_EQ(QStringLiteral("%1 %2 %3 %4 %5 %6")
                  .arg(segundo->serieF)
                  .arg(segundo->folioF)
                  .arg(segundo->monedaDR, segundo->metodoPagoDR)
                  .arg(segundo->numParcialidad)
                  .arg(segundo->impSaldoAnt.toFixed(2)),
              t("X 7 MXN PPD 2 700.00"));

    struct Rechazo {
        const char *uuid;
        QList<PagoCapturado> captura;
        const char *mensaje;
    };
    PagoCapturado conEl;
    conEl.controlRP = 1;
    conEl.documentos = {*segundo};
    const Rechazo rechazos[] = {
        {"   ", {}, "Ingrese el Folio Fiscal de un Documento Relacionado."},
        {"A1B2C3D4-0000-4000-8000", {}, "no tiene la forma de un UUID"},
        {"'; DELETE FROM PAGOS; --", {}, "no tiene la forma de un UUID"},
        {"a1b2c3d4-0000-4000-8000-0000000000aa", {conEl}, "Ese documento ya está registrado."},
    };
    for (const Rechazo &c : rechazos) {
        auto no = documentoExterno(db(), t(c.uuid), c.captura, 1);
        ASSERT_FALSE(no.ok()) << c.uuid;
        EXPECT_TRUE(no.error().message.contains(t(c.mensaje))) << no.error().message.toStdString();
    }
    // In another payment of the same receipt it continues from that one.
    auto otroPago = documentoExterno(db(), fuera, {conEl}, 2);
    ASSERT_TRUE(otroPago.ok());
    EXPECT_EQ(otroPago->numParcialidad, 3);
}

TEST_P(GuardaPago, theForeignReceiversResidenceAndNumberGoOutOnlyForTheForeignRfc)
{
    struct Caso {
        const char *rfc;
        const char *nombre;
        bool lleva; // ResidenciaFiscal and NumRegIdTrib in the file
    };
    const Caso casos[] = {
        {"XEXX010101000", "ACME INC", true},
        {"URE180429TM6", "UNIVERSIDAD ROBOTICA ESPAÑOLA", false},
    };
    int folio = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.rfc);
        facturaTimbrada(folio + 1, "1000",
                        {{QStringLiteral("RFC"), t(c.rfc)}, {QStringLiteral("NOMBRE"), t(c.nombre)}});
        ReciboPagoCaptura r = recibo({pagoDe(1, {{folio + 1, nullptr}})});
        r.encabezado.rfc = t(c.rfc);
        r.encabezado.nombre = t(c.nombre);
        r.encabezado.residenciaFiscal = t("USA");
        r.encabezado.numRegIdTrib = t("123456789");
        EXPECT_FALSE(revision(r).has_value());
        folio = guarda(r);
        ASSERT_GT(folio, 0);
        const QByteArray xml = pasaRevisionSat(folio);
        EXPECT_EQ(xml.contains("ResidenciaFiscal=\"USA\" NumRegIdTrib=\"123456789\""), c.lleva)
            << xml.constData();
        EXPECT_EQ(xml.contains("NumRegIdTrib"), c.lleva);
    }
}

// A payment receipt is for payments (CP01) whoever receives it; any other use is refused by the
// checks and by the save before the folio, naming the use's box.
TEST_P(GuardaPago, aReceiptGoesOutWithTheUseCp01AndNoOther)
{
    ejecuta(t("INSERT INTO CAT_USOCFDI (C_USOCFDI) VALUES ('S01'), ('G03')"));
    struct Receptor {
        const char *rfc;
        const char *nombre;
    };
    const Receptor receptores[] = {
        {"URE180429TM6", "UNIVERSIDAD ROBOTICA ESPAÑOLA"},
        {"XAXX010101000", "PUBLICO EN GENERAL"},
        {"XEXX010101000", "ACME INC"},
    };
    int folio = 0;
    int factura = 0;
    for (const Receptor &receptor : receptores)
        for (const char *uso : {"S01", "G03", "", "CP01"}) {
            SCOPED_TRACE(std::string(receptor.rfc) + " " + uso);
            facturaTimbrada(++factura, "1000");
            ReciboPagoCaptura r = recibo({pagoDe(1, {{factura, nullptr}})});
            r.encabezado.rfc = t(receptor.rfc);
            r.encabezado.nombre = t(receptor.nombre);
            r.encabezado.usoCfdi = t(uso);
            if (QByteArray(receptor.rfc) == "XEXX010101000") {
                r.encabezado.residenciaFiscal = t("USA");
                r.encabezado.numRegIdTrib = t("123456789");
            }
            const shell::Revision a = revision(r);
            const bool acepta = QByteArray(uso) == "CP01";
            EXPECT_EQ(a.has_value(), !acepta);
            if (a) {
                EXPECT_EQ(a->campo, t("txtUsoCFDI"));
            }
            auto guardado = GuardaReciboPago(db(), sink, r, sesion);
            if (!acepta) {
                ASSERT_FALSE(guardado.ok()) << "the save refuses it too";
                EXPECT_EQ(guardado.error().detail, t("txtUsoCFDI"));
                EXPECT_EQ(
                    guardado.error().message,
                    *uso ? t("El Uso CFDI de un recibo de pago es CP01 (Pagos); no puede ser %1.").arg(t(uso))
                         : t("El Uso CFDI de un recibo de pago es CP01 (Pagos)."));
                EXPECT_EQ(valor(t("SELECT COUNT(*) FROM PAGOS")).toInt(), folio) << "no folio taken";
                continue;
            }
            ASSERT_TRUE(guardado.ok()) << guardado.error().text().toStdString();
            folio = *guardado;
            const QByteArray xml = pasaRevisionSat(folio);
            EXPECT_TRUE(xml.contains("UsoCFDI=\"CP01\"")) << xml.constData();
        }
    EXPECT_EQ(folio, 3);
}

// A foreign receiver's registration number has the shape its country's pattern gives in the
// country catalog, as the import took it; otherwise the checks and the save refuse it.
TEST_P(GuardaPago, aForeignReceiversNumberMustHaveItsCountrysPattern)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(testsupport::importaPaisesConFormato(db(), sink, dir.path()));
    const struct Caso {
        const char *rfc;
        const char *residencia;
        const char *numero;
        bool acepta;
    } casos[] = {
        {"XEXX010101000", "USA", "123456789", true},
        {"XEXX010101000", "USA", "12-3456789", false},
        {"XEXX010101000", "CAN", "123456789RC0001", false},
        {"XEXX010101000", "DEU", "DE 123/456/78901", true},
        {"XEXX010101000", "ZZZ", "cualquiera", true},
        // A national receiver's receipt carries neither: nothing to judge.
        {"URE180429TM6", "USA", "12-3456789", true},
    };
    int factura = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.residencia) + " " + c.numero);
        facturaTimbrada(++factura, "1000");
        ReciboPagoCaptura r = recibo({pagoDe(1, {{factura, nullptr}})});
        r.encabezado.rfc = t(c.rfc);
        r.encabezado.nombre = t("ACME INC");
        r.encabezado.residenciaFiscal = t(c.residencia);
        r.encabezado.numRegIdTrib = t(c.numero);
        auto a = payments::revisaRegistroPago(db(), r.encabezado);
        ASSERT_TRUE(a.ok());
        EXPECT_EQ(a->has_value(), !c.acepta);
        const int antes = valor(t("SELECT COUNT(*) FROM PAGOS")).toInt();
        auto guardado = GuardaReciboPago(db(), sink, r, sesion);
        EXPECT_EQ(guardado.ok(), c.acepta) << (guardado ? "" : guardado.error().text().toStdString());
        if (!guardado) {
            EXPECT_EQ(guardado.error().detail, t("txtNumIdentificadorReceptor"));
            EXPECT_TRUE(guardado.error().message.contains(t(c.numero)))
                << guardado.error().message.toStdString();
            EXPECT_EQ(valor(t("SELECT COUNT(*) FROM PAGOS")).toInt(), antes) << "no folio taken";
        }
    }
}

TEST_P(GuardaPago, storedDescriptionsGoOutAsCatalogCodes)
{
    ejecuta(t("UPDATE CAT_FORMAPAGO SET DESCRIPCION = 'Transferencia electrónica de fondos' WHERE "
              "C_FORMAPAGO = '03'"));
    ejecuta(t("UPDATE CAT_MONEDA SET DESCRIPCION = 'Peso Mexicano' WHERE C_MONEDA = 'MXN'"));
    ejecuta(t("UPDATE CAT_MONEDA SET DESCRIPCION = 'Dólar americano' WHERE C_MONEDA = 'USD'"));
    ejecuta(t("UPDATE CAT_METODOPAGO SET DESCRIPCION = 'Pago en parcialidades o diferido' WHERE C_METODOPAGO "
              "= 'PPD'"));
    ejecuta(t("INSERT INTO CAT_TIPOCADENAPAGO (C_TIPOCADENA, DESCRIPCION) VALUES ('01', 'SPEI')"));
    struct Caso {
        CatalogoPago catalogo;
        const char *guardado;
        const char *clave; // nullptr: the catalog has none
    };
    const Caso casos[] = {
        {CatalogoPago::FormaPago, "03", "03"},
        {CatalogoPago::FormaPago, "03 - Transferencia electrónica de fondos", "03"},
        {CatalogoPago::FormaPago, " TRANSFERENCIA ELECTRONICA DE FONDOS ", "03"},
        {CatalogoPago::Moneda, "mxn", "MXN"},
        {CatalogoPago::Moneda, "MXN - Peso Mexicano", "MXN"},
        {CatalogoPago::Moneda, "Dolar Americano", "USD"},
        {CatalogoPago::MetodoPago, "PPD - Pago en parcialidades o diferido", "PPD"},
        {CatalogoPago::MetodoPago, "Pago en parcialidades o diferido", "PPD"},
        {CatalogoPago::TipoCadenaPago, "SPEI", "01"},
        {CatalogoPago::Moneda, "Peso Chileno", nullptr},
        {CatalogoPago::FormaPago, "", nullptr},
    };
    payments::ClavesCatalogo claves(db());
    for (const Caso &c : casos) {
        auto r = claves.busca(c.catalogo, t(c.guardado));
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        EXPECT_EQ(r->value_or(t("(ninguna)")), c.clave ? t(c.clave) : t("(ninguna)")) << c.guardado;
    }

    // An invoice stored with the combo texts is paid in codes, and the search still finds it.
    facturaTimbrada(1, "1000",
                    {{QStringLiteral("MONEDA"), t("MXN - Peso Mexicano")},
                     {QStringLiteral("METODOPAGO"), t("PPD - Pago en parcialidades o diferido")}});
    auto f = buscaFactura(db(), t("A"), 1);
    ASSERT_TRUE(f.ok() && f->has_value());
    EXPECT_EQ((*f)->moneda, t("MXN"));
    EXPECT_EQ((*f)->metodoPago, t("PPD"));
    auto pendientes = payments::buscaFacturasPendientes(db(), {t("URE180429TM6"), {}, {}, {}, {}, {}}, {});
    ASSERT_TRUE(pendientes.ok());
    ASSERT_EQ(pendientes->size(), 1);
    EXPECT_EQ(pendientes->first().factura.moneda, t("MXN"));
    const PagoCapturado p = pagoDe(1, {{1, "580"}});
    EXPECT_EQ(p.documentos.first().monedaDR, t("MXN"));
    EXPECT_EQ(p.documentos.first().metodoPagoDR, t("PPD"));
    EXPECT_EQ(p.monto.toFixed(2), t("580.00")) << "the same currency as the payment: no equivalence";
    ASSERT_EQ(guarda(recibo({p})), 1);

    // Rows of an older capture that kept descriptions reach the complement as codes.
    ejecuta(t("UPDATE RECEPCION_PAGOS SET FORMADEPAGOP = '03 - Transferencia electrónica de fondos', "
              "MONEDAP = 'Peso Mexicano' WHERE SERIE = 'P' AND FOLIO = 1"));
    ejecuta(t("UPDATE PAGOS_DETDR SET MONEDADR = 'MXN - Peso Mexicano', METODOPAGODR = 'Pago en "
              "parcialidades o diferido' WHERE SERIE = 'P' AND FOLIO = 1"));
    auto leidos = leePagos20(db(), t("P"), 1);
    ASSERT_TRUE(leidos.ok()) << leidos.error().text().toStdString();
    const cfdi::Pago20 &pago = leidos->pagos.first();
    EXPECT_EQ(pago.formaDePagoP, t("03"));
    EXPECT_EQ(pago.monedaP, t("MXN"));
    EXPECT_EQ(pago.tipoCambioP.value_or(Decimal()).toString(), t("1"));
    EXPECT_EQ(pago.doctos.first().monedaDR, t("MXN"));
    auto externo = documentoExterno(db(), pruebapagos::uuidFactura(1), {}, 1);
    ASSERT_TRUE(externo.ok());
    EXPECT_EQ(externo->monedaDR + QLatin1Char(' ') + externo->metodoPagoDR, t("MXN PPD"));
}

} // namespace
