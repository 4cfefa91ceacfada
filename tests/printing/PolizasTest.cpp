/*
 * Prints accounting vouchers and withholding certificates from stored receipts and checks their
 * entries, totals, page order and output files. Each test first stores receipts with chosen
 * withholdings and dates. For vouchers it then passes a query to a report, shows it and reads the
 * resulting document by control name. The certificate goes through its launcher instead, and its
 * PDF is read back as text. Messages raised on the way collect in the sink of the base fixture,
 * which is how an empty month is noticed.
 */
#include "printing/Polizas.h"
#include "printing/BaseImpresion.h"
#include "printing/ui/ARConstancia.h"
#include "printing/ui/rpPoliza.h"

#include <QFile>

#include "platform/report/Render.h"

namespace {

class PolizasTest : public pruebaimpresion::BaseImpresion {
protected:
    using Decimal = platform::Decimal;

    // A lease receipt of 10,000 + 1,600 VAT with the withholdings given.
    void recibo(const QString &serie, int folio, const QDate &fecha, const QVariant &retIva,
                const QVariant &retIsr, const QVariant &ingresoPor)
    {
        // A default receipt is saved first and the UPDATE below then sets the columns under test,
        // so series and folio must match in both steps.
        pruebaimpresion::Recibo r;
        r.serie = serie;
        r.folio = folio;
        guarda(r);
        // Starts from 10,000 + 1,600 and takes off what was withheld: with 1066.67 and 1000 the
        // stored total is 9,533.33. A null withholding takes nothing off and is stored as NULL.
        // Other values must be valid decimal text, since the parse result is used unchecked.
        Decimal total = Decimal(11600);
        if (!retIva.isNull())
            total = total - *Decimal::parse(retIva.toString());
        if (!retIsr.isNull())
            total = total - *Decimal::parse(retIsr.toString());
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET RETIVA=?, RETISR=?, INGRESOPOR=?, TOTAL=?, FECHA=? "
                               "WHERE SERIE=? AND FOLIO=?"),
                {retIva, retIsr, ingresoPor, total.toString(), QDateTime(fecha, QTime(11, 0)), serie, folio});
    }
    // The printed texts of a control, page by page, in order.
    static QStringList textos(const platform::report::Document &d, const char *nombre)
    {
        QStringList out;
        for (const auto *i : pruebaimpresion::elementos(d, QString::fromLatin1(nombre)))
            out << i->text;
        return out;
    }

    // The query has to be set before Show, which builds the document from it. Null comes back only
    // when the layout cannot be created; a failed Show is recorded but the report is still
    // returned.
    std::unique_ptr<printing::ui::rpPoliza> poliza(const printing::Consulta &c, const char *diseno)
    {
        auto r = printing::ui::rpPoliza::crea(entorno(), QString::fromLatin1(diseno));
        EXPECT_TRUE(r.ok());
        if (!r)
            return nullptr;
        (*r)->setConsulta(c);
        const auto st = (*r)->Show();
        EXPECT_TRUE(st.ok()) << (st ? "" : st.error().text().toStdString());
        // The report lives inside the local result, so it has to be moved out explicitly; a
        // unique_ptr cannot be copied.
        return std::move(*r);
    }
};

} // namespace

TELORINA_DB_TEST_SUITE(PolizasTest);

TEST_P(PolizasTest, aReceiptsVoucherBalances)
{
    struct Caso {
        QVariant retIva;
        QVariant retIsr;
        QVariant ingresoPor;
        const char *ingreso;
        const char *total;
    };
    // In the first case the debits are 9,533.33 + 1,066.67 + 1,000 and the credits 10,000 + 1,600,
    // both 11,600. The last two cases separate a NULL INGRESOPOR, which prints HONORARIOS, from an
    // empty one, which leaves nothing after the prefix.
    const Caso casos[] = {
        {QStringLiteral("1066.67"), QStringLiteral("1000"), QStringLiteral("ARRENDAMIENTO"),
         "INGRESO POR ARRENDAMIENTO", "$11,600.00"},
        {QVariant(), QVariant(), QVariant(), "INGRESO POR HONORARIOS", "$11,600.00"},
        {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral(""), "INGRESO POR ", "$11,600.00"},
    };
    int folio = 0;
    for (const Caso &c : casos) {
        // Each case takes a new folio, so its query finds a single receipt.
        recibo(QStringLiteral("A"), ++folio, QDate(2019, 3, 10), c.retIva, c.retIsr, c.ingresoPor);
        auto r = poliza(printing::ConsultaPoliza(QStringLiteral("A"), folio), "rpPoliza");
        ASSERT_TRUE(r);
        const auto &doc = *r->reporte().document();
        const QStringList conceptos = textos(doc, "Field1");
        // Withholding entries print even when the receipt has none, so the count is five in each
        // case: three debits, then two credits.
        ASSERT_EQ(conceptos.size(), 5) << folio;
        EXPECT_EQ(conceptos.at(0), QStringLiteral("XOCHILT CASAS CHAVEZ"));
        EXPECT_EQ(conceptos.at(1), QStringLiteral("RETENCION IVA"));
        EXPECT_EQ(conceptos.at(2), QStringLiteral("RETENCION ISR"));
        EXPECT_EQ(conceptos.at(3), QString::fromLatin1(c.ingreso));
        EXPECT_EQ(conceptos.at(4), QStringLiteral("IVA POR PAGAR "));
        // Debit and credit always balance: total + withholdings = income + VAT.
        EXPECT_EQ(pruebaimpresion::texto(doc, "Field5"), QString::fromLatin1(c.total)) << folio;
        EXPECT_EQ(pruebaimpresion::texto(doc, "Field6"), QString::fromLatin1(c.total)) << folio;
        // Credit entries print indented under the debit ones.
        const auto items = pruebaimpresion::elementos(doc, QStringLiteral("Field1"));
        EXPECT_LT(items.at(0)->rect.left(), items.at(3)->rect.left());
        EXPECT_EQ(items.at(0)->rect.left(), items.at(2)->rect.left());
    }
}

TEST_P(PolizasTest, theMonthsVouchersComeByKeyEachOnItsPageWithItsOwnTotals)
{
    recibo(QStringLiteral("B"), 1, QDate(2019, 3, 2), QVariant(), QVariant(), QVariant());
    recibo(QStringLiteral("A"), 125, QDate(2019, 3, 20), QStringLiteral("1066.67"), QStringLiteral("1000"),
           QVariant());
    // The last day of the month at 11:00 must still be included, which a limit at midnight on the
    // 31st would miss.
    recibo(QStringLiteral("A"), 1000, QDate(2019, 3, 31), QVariant(), QVariant(), QVariant());
    recibo(QStringLiteral("A"), 7, QDate(2019, 4, 1), QVariant(), QVariant(), QVariant()); // next month
    auto r = poliza(printing::ConsultaPolizaGeneral(3, 2019), "rpPolizagral");
    ASSERT_TRUE(r);
    const auto &doc = *r->reporte().document();
    EXPECT_EQ(doc.pages.size(), 3);
    // Keys sort as text and not by number or date: A1000 comes before A125 because 0 sorts before
    // 2 at the third character. B1 was stored first and prints last.
    EXPECT_EQ(textos(doc, "Label8"), QStringList({QStringLiteral("POLIZA DE DOCUMENTO A1000"),
                                                  QStringLiteral("POLIZA DE DOCUMENTO A125"),
                                                  QStringLiteral("POLIZA DE DOCUMENTO B1")}));
    // Each page is headed by its own voucher.
    EXPECT_EQ(textos(doc, "Label1"),
              QStringList({QStringLiteral("POLIZA FOLIO A1000"), QStringLiteral("POLIZA FOLIO A125"),
                           QStringLiteral("POLIZA FOLIO B1")}));
    EXPECT_EQ(textos(doc, "Label3").first(), QStringLiteral("3/31/2019 11:00 AM"));
    // Totals start again on each page. If they ran on, the second page would show $23,200.00.
    EXPECT_EQ(textos(doc, "Field5"), QStringList({QStringLiteral("$11,600.00"), QStringLiteral("$11,600.00"),
                                                  QStringLiteral("$11,600.00")}));
    // Three vouchers of five entries each.
    EXPECT_EQ(textos(doc, "Field1").size(), 15);
    // Confirms that the sink is still empty, so the single message counted below belongs to the
    // empty month.
    EXPECT_TRUE(m_sink.messages.isEmpty());

    // A month without receipts is not an error: Show succeeds and the user is told through a
    // message.
    auto vacio = poliza(printing::ConsultaPolizaGeneral(5, 2019), "rpPolizagral");
    ASSERT_TRUE(vacio);
    ASSERT_EQ(m_sink.messages.size(), 1);
    EXPECT_EQ(m_sink.messages.first().text, QStringLiteral("No existe información"));
    EXPECT_EQ(m_sink.messages.first().title, QStringLiteral("VARNEL"));
}

TEST_P(PolizasTest, theWithholdingCertificateFillsItsBoxesAndWritesItsOwnPdf)
{
    recibo(QStringLiteral("A"), 125, QDate(2015, 3, 7), QStringLiteral("1066.67"), QVariant(), QVariant());
    // A125.PDF is the name of the receipt's own file. Known contents are put there to prove that
    // the certificate, which has the same series and folio, does not overwrite it.
    QFile propio(ruta() + QStringLiteral("A125.PDF"));
    ASSERT_TRUE(propio.open(QIODevice::WriteOnly));
    propio.write("el PDF del recibo");
    // Closing flushes the text to disk and lets the same object be reopened for reading later.
    propio.close();

    ASSERT_TRUE(printing::ui::ImprimeConstancia(entorno(), QStringLiteral("A"), 125, 1).ok());
    const QString pdf = ruta() + QStringLiteral("CONSTANCIA_A125.PDF");
    ASSERT_TRUE(QFile::exists(pdf));
    ASSERT_TRUE(propio.open(QIODevice::ReadOnly));
    EXPECT_EQ(propio.readAll(), QByteArray("el PDF del recibo"));
    // The file checks above need no outside tool and run regardless. Skipping here also leaves out
    // the viewer check at the end.
    if (herramienta("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The final dash makes pdftotext write to standard output, and -layout keeps the cells placed
    // as on the page.
    QString t = corre(herramienta("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (const char *e :
         {"CONSTANCIA DE PAGOS Y RETENCIONES DEL ISR, IVA E IEPS", "125", "03", "2015", "$10,000.00",
          "$1,066.67", "CACX7605101P8", "XOCHILT CASAS CHAVEZ", "SE EXPIDE POR DUPLICADO"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(e))) << e << "\n" << t.toStdString();
    EXPECT_EQ(t.count(QStringLiteral("$10,000.00")), 2); // taxed amount under ISR and VAT
    EXPECT_FALSE(t.contains(QStringLiteral("$0.00")));   // no ISR withheld: an empty cell

    // Shown in its viewer it writes nothing.
    QFile::remove(pdf);
    ASSERT_TRUE(printing::ui::ImprimeConstancia(entorno(), QStringLiteral("A"), 125, 0).ok());
    // The earlier PDF was removed just before, so a file found here could only come from the
    // viewer call.
    EXPECT_FALSE(QFile::exists(pdf));
}
