// A payment records money received, in a known way and in a currency: the form of payment 99
// ("Por definir") and the currency XXX are refused by the checks and by the save before the
// folio, and the payment form does not offer "Por definir".

#include "PagosPrueba.h"
#include "payments/ui/frmFacturar_Pagos.h"
#include "support/ContextoForma.h"

#include <QComboBox>

using payments::PagoCapturado;
using payments::ReciboPagoCaptura;
using pruebapagos::d;
using pruebapagos::t;

namespace {

class FormaMonedaPagoTest : public pruebapagos::BasePagos {
protected:
    void SetUp() override
    {
        BasePagos::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // One invoice for each case, each paid whole once.
        for (int folio = 1; folio <= 5; ++folio)
            facturaTimbrada(folio, "1000");
    }

    // A payment of the whole invoice (1,160.00 in pesos) by that form, in that currency at
    // `cambio` pesos a unit.
    PagoCapturado pago(int factura, const char *forma, const char *moneda, const char *cambio)
    {
        PagoCapturado p;
        p.controlRP = 1;
        p.fechaPago = QDate(2024, 5, 17);
        p.formaDePagoP = t(forma);
        p.monedaP = t(moneda);
        p.tipoCambioP = d(cambio);
        auto f = payments::buscaFactura(db(), t("A"), factura);
        EXPECT_TRUE(f.ok() && f->has_value());
        if (!f.ok() || !f->has_value())
            return p;
        auto doc = payments::documentoDeFactura(db(), **f, {p}, p.controlRP, std::nullopt, t(cambio));
        EXPECT_TRUE(doc.ok()) << (doc ? "" : doc.error().text().toStdString());
        if (doc)
            p.documentos << *doc;
        auto monto = payments::calculaMontoPago(p);
        EXPECT_TRUE(monto.ok());
        if (monto)
            p.monto = *monto;
        return p;
    }
};
TELORINA_DB_TEST_SUITE(FormaMonedaPagoTest);

} // namespace

TEST_P(FormaMonedaPagoTest, aPaymentToBeDefinedOrInNoCurrencyTakesNoFolio)
{
    const struct Caso {
        const char *forma;
        const char *moneda;
        const char *cambio;
        const char *control; // "" accepted
        const char *mensaje;
    } kCasos[] = {
        {"03", "MXN", "1", "", ""},
        {"03", "USD", "17.5", "", ""},
        {"99", "MXN", "1", "txtFormaDePagoP",
         "La Forma de Pago 99 (Por definir) no se admite en un pago: elija la forma en que se recibió el "
         "Pago 1."},
        {"Por definir", "MXN", "1", "txtFormaDePagoP",
         "La Forma de Pago 99 (Por definir) no se admite en un pago: elija la forma en que se recibió el "
         "Pago 1."},
        {"03", "XXX", "1", "txtMonedaP",
         "La moneda XXX (sin moneda) no se admite en un pago: elija la moneda en que se recibió el Pago 1."},
    };
    int factura = 0;
    for (const Caso &k : kCasos) {
        SCOPED_TRACE(std::string(k.forma) + " " + k.moneda);
        ReciboPagoCaptura r;
        r.encabezado = encabezadoPago();
        r.pagos = {pago(++factura, k.forma, k.moneda, k.cambio)};
        if (HasFatalFailure())
            return;
        const bool acepta = *k.control == 0;

        auto revision = payments::revisaReciboPago(
            r, [this](const QString &c) { return payments::paisEnCatalogo(db(), c); });
        ASSERT_TRUE(revision.ok());
        EXPECT_EQ(revision->has_value(), !acepta);
        if (*revision) {
            EXPECT_EQ((*revision)->campo, t(k.control));
            EXPECT_EQ((*revision)->mensaje, t(k.mensaje));
        }
        // The payment being edited is told the same, without its number.
        const auto enCaptura = payments::revisaPago(r.pagos.first(), 1, payments::RevisionPago::EnCaptura);
        EXPECT_EQ(enCaptura && enCaptura->campo == t(k.control), !acepta);

        const int antes = valor(t("SELECT COUNT(*) FROM PAGOS")).toInt();
        auto folio = payments::GuardaReciboPago(db(), sink, r, sesion);
        if (acepta) {
            EXPECT_TRUE(folio.ok()) << (folio ? "" : folio.error().text().toStdString());
            EXPECT_GT(folio.valueOr(0), 0);
        } else {
            EXPECT_FALSE(folio.ok()) << "the save refuses it before the folio";
            if (folio)
                continue;
            EXPECT_EQ(folio.error().message, t(k.mensaje));
            EXPECT_EQ(folio.error().detail, t(k.control));
            EXPECT_EQ(valor(t("SELECT COUNT(*) FROM PAGOS")).toInt(), antes);
        }
    }
}

TEST_P(FormaMonedaPagoTest, thePaymentFormDoesNotOfferToBeDefined)
{
    // The catalog as imported: its key 99 whatever the letter case of its description.
    for (const char *descripcion : {"Por definir", "Por Definir"}) {
        SCOPED_TRACE(descripcion);
        ejecuta(t("UPDATE CAT_FORMAPAGO SET DESCRIPCION = ? WHERE C_FORMAPAGO = '99'"), {t(descripcion)});
        ejecuta(t("UPDATE CAT_FORMAPAGO SET DESCRIPCION = 'Transferencia' WHERE C_FORMAPAGO = '03'"));
        testsupport::ContextoForma estacion(sink, scratch(), t("CAJA1"));
        payments::ui::frmFacturar_Pagos forma(*estacion.ctx);
        QStringList entradas;
        for (int i = 0; i < forma.txtFormaDePagoP->count(); ++i)
            entradas << forma.txtFormaDePagoP->itemText(i);
        EXPECT_TRUE(entradas.contains(t("03 - Transferencia"))) << entradas.join(u'|').toStdString();
        for (const QString &e : entradas)
            EXPECT_FALSE(e.startsWith(u"99") || e.contains(t("definir"), Qt::CaseInsensitive))
                << e.toStdString();
    }
}
