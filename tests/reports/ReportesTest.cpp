// The monthly reports: which statement the criteria choose, the rows and their conversion to
// pesos, and each layout rendered to PDF with totals that match the fixture's sums.

#include "reports/Reportes.h"
#include "platform/report/Render.h"
#include "platform/ui/ReportViewer.h"
#include "printing/ui/frmDestinoExportar.h"
#include "reports/ui/FRMREPORTES.h"
#include "shell/ui/ConfiguraVisorReporte.h"
#include "support/AvanceQueDetiene.h"
#include "support/BaseEsquema.h"
#include "support/ContextoForma.h"
#include "support/Literales.h"
#include "support/TecleaCliente.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using platform::Decimal;
using reports::Parametros;
using reports::Seleccion;

namespace {

using testsupport::d;

// Seeds a small set of invoices and payment receipts whose sums can be checked by hand, and offers
// helpers that run a report and read back its PDF text. The expected values in the tests below
// come from these rows, so changing an amount, month or rate here changes them too.
class ReportesTest : public testsupport::BaseEsquema {
protected:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it is
        // checked here before any statement runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Series A is the invoice series of MATRIZ and also the payment series of NORTE. The
        // series lookup test depends on this clash.
        ejecuta(QStringLiteral(
            "INSERT INTO SUCURSALES (SUCURSAL, SERIEFACTURA, SERIEPAGO) VALUES ('MATRIZ', 'A', "
            "'P'), ('NORTE', 'N', 'A')"));
        // folio, moneda, tipo de cambio, subtotal, iva, total, cancelada, mes
        documento(1, "MXN", "1", "1000", "160", "1160", 0, 3);
        // Foreign amounts are stored in their own currency with the rate beside them: 116 at 17.5
        // must come out as 2030 pesos, and the next document's 116 at 20 as 2320.
        documento(2, "USD", "17.5", "100", "16", "116", 0, 3);
        documento(3, "EUR", "20", "100", "16", "116", 0, 3);
        documento(4, "MXN", "1", "500", "80", "580", 1, 3);
        documento(5, "MXN", "1", "999", "0", "999", 0, 4);

        // Receipt P1 of March: two payments, each with its own related document.
        recibo("P", 1, 3);
        pago("P", 1, 1, "MXN", "1");
        // Payment 1 settles 600 of invoice A1's 1160 and leaves 560. Payment 2 below does the same
        // for A2 in dollars: 50 of 116, leaving 66.
        relacionado("P", 1, 1, 1, "1160", "600", "560");
        pago("P", 1, 2, "USD", "17.5");
        relacionado("P", 1, 2, 2, "116", "50", "66");
        // Receipt Q1 of February shares P1's folio: its rows are no part of P1.
        recibo("Q", 1, 2);
        pago("Q", 1, 1, "MXN", "1");
        relacionado("Q", 1, 1, 1, "1160", "10", "1150");
    }

    // Adds an invoice of series A dated the 10th of the given month of 2024. Amounts travel as
    // text, so none of them passes through a double on its way to the statement.
    void documento(int folio, const char *moneda, const char *tc, const char *subtotal, const char *iva,
                   const char *total, int cancelada, int mes)
    {
        ejecuta(
            QStringLiteral("INSERT INTO HONORARIOS (SUCURSAL, SERIE, FOLIO, FECHA, NOMBRE, RFC, MONEDA, "
                           "TIPOCAMBIO, SUBTOTAL, DESCUENTO, TOTALIMPUESTOSTRASLADADOS, "
                           "TOTALIMPUESTOSRETENIDOS, TOTAL, CANCELADA, TIPODECOMPROBANTE) VALUES ('MATRIZ', "
                           "'A', ?, ?, 'ACME SA', 'AAA010101AAA', ?, ?, ?, 0, ?, 0, ?, ?, 'I')"),
            {folio, QDateTime(QDate(2024, mes, 10), QTime(12, 0)), QString::fromLatin1(moneda),
             QString::fromLatin1(tc), QString::fromLatin1(subtotal), QString::fromLatin1(iva),
             QString::fromLatin1(total), cancelada});
        // The UUID is built from series and folio, as in UUID-A4, so a test can tell from the
        // printed text which document is listed.
        ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID) VALUES ('A', ?, ?)"),
                {folio, QStringLiteral("UUID-A%1").arg(folio)});
    }
    // The receipt itself carries currency XXX and no amounts; currency and rate belong to each of
    // its payments. Its UUID goes to the same table as the invoices', told apart by series.
    void recibo(const char *serie, int folio, int mes)
    {
        ejecuta(QStringLiteral(
                    "INSERT INTO PAGOS (SUCURSAL, SERIE, FOLIO, FECHA, NOMBRE, RFC, CANCELADA, MONEDA) "
                    "VALUES ('MATRIZ', ?, ?, ?, 'ACME SA', 'AAA010101AAA', 0, 'XXX')"),
                {QString::fromLatin1(serie), folio, QDateTime(QDate(2024, mes, 15), QTime(9, 0))});
        ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID) VALUES (?, ?, ?)"),
                {QString::fromLatin1(serie), folio,
                 QStringLiteral("UUID-%1%2").arg(QString::fromLatin1(serie)).arg(folio)});
    }
    // The payment date is fixed at 15 March whatever the receipt's month. Q1 is a February receipt
    // with a March payment, so a monthly selection made by payment date would wrongly let it in.
    void pago(const char *serie, int folio, int control, const char *moneda, const char *tc)
    {
        ejecuta(QStringLiteral(
                    "INSERT INTO RECEPCION_PAGOS (SERIE, FOLIO, CONTROL_RP, PARTIDA, FECHAPAGO, "
                    "FORMADEPAGOP, MONEDAP, TIPOCAMBIOP, MONTO) VALUES (?, ?, ?, ?, ?, '03', ?, ?, 1)"),
                {QString::fromLatin1(serie), folio, control, control,
                 QDateTime(QDate(2024, 3, 15), QTime(12, 0)), QString::fromLatin1(moneda),
                 QString::fromLatin1(tc)});
    }
    // Ties one payment, by series, folio and control number, to an invoice of series A. The three
    // amounts are in the payment's currency: the balance before, the part paid and the balance
    // left.
    void relacionado(const char *serie, int folio, int control, int folioF, const char *anterior,
                     const char *pagado, const char *insoluto)
    {
        ejecuta(QStringLiteral(
                    "INSERT INTO PAGOS_DETDR (SERIE, FOLIO, CONTROL_RP, PARTIDA, SERIEF, FOLIOF, "
                    "IMPSALDOANT, IMPPAGADO, IMPSALDOINSOLUTO, NUMPARCIALIDAD) VALUES (?, ?, ?, 1, 'A', ?, "
                    "?, ?, ?, 1)"),
                {QString::fromLatin1(serie), folio, control, folioF, QString::fromLatin1(anterior),
                 QString::fromLatin1(pagado), QString::fromLatin1(insoluto)});
    }

    // Runs the layout over the selection and writes its PDF; the text of the PDF, as a reader
    // extracts it.
    QString pdf(reports::ReporteMensual &r, Seleccion s, const Parametros &p)
    {
        platform::db::Db &base = db();
        // The selection and the criteria are copied into the source because the report outlives
        // this call. Only the database is held by reference, so it must stay open as long as the
        // report may run.
        r.reporte().setDataSource([&base, s, p] { return DatosReporte(base, s, p); });
        auto corrida = r.reporte().run();
        // The error text is read only when the run failed, since a successful result has no error
        // to give.
        EXPECT_TRUE(corrida.ok()) << (corrida ? "" : corrida.error().text().toStdString());
        // Each call overwrites the same file, which is harmless because its text is extracted
        // before returning.
        const QString archivo = carpeta.filePath(QStringLiteral("reporte.pdf"));
        auto escrito = platform::report::writePdf(*r.reporte().document(), archivo);
        EXPECT_TRUE(escrito.ok());
        return textoPdf(archivo);
    }
    static QString textoPdf(const QString &archivo)
    {
        QProcess texto;
        // The layout option keeps columns side by side as printed, and the final dash sends the
        // text to standard output. The pdftotext program must be on the path; without it the text
        // comes back empty and the checks for expected text fail.
        texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), archivo, QStringLiteral("-")});
        texto.waitForFinished(30000);
        return QString::fromUtf8(texto.readAllStandardOutput());
    }

    QTemporaryDir carpeta;
};
TELORINA_DB_TEST_SUITE(ReportesTest);

QStringList lista(std::initializer_list<const char *> textos)
{
    QStringList out;
    for (const char *t : textos)
        out << QString::fromLatin1(t);
    return out;
}

// Reads one column as text in row order, so comparing it with a list checks the order of the rows
// as well as their values. The name must be a column of the data set, because its index goes
// straight to at().
QStringList columna(const platform::report::DataSet &datos, const char *nombre)
{
    QStringList out;
    const int i = datos.indexOf(QString::fromLatin1(nombre));
    for (int r = 0; r < datos.size(); ++r)
        out << datos.row(r).at(i).toString();
    return out;
}

} // namespace

TEST_P(ReportesTest, theMonthsDocumentsPrintInPesosWithTotalsOfTheLiveOnes)
{
    Parametros p;
    p.mes = 3;
    p.anio = 2024;
    auto datos = DatosReporte(db(), Seleccion::M1, p);
    ASSERT_TRUE(datos.ok()) << datos.error().text().toStdString();
    EXPECT_EQ(columna(*datos, "FOLIO"), lista({"1", "2", "3", "4"})) << "March only";
    // The cancelled document 4 stays in the rows with status C; leaving it out is the business of
    // the totals alone.
    EXPECT_EQ(columna(*datos, "STATUS"), lista({"A", "A", "A", "C"}));
    // Each foreign amount with its own document's rate, euros as well as dollars.
    QStringList totales;
    // The rows already arrive in pesos. Formatting to two decimals makes the comparison
    // independent of how many decimals the database returns.
    for (const QString &t : columna(*datos, "TOTAL"))
        totales << Decimal::parse(t)->toFixed(2);
    EXPECT_EQ(totales, lista({"1160.00", "2030.00", "2320.00", "580.00"}));

    auto r = reports::ReporteMensual::crea(reports::Disposicion::Documentos);
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    const QString texto = pdf(**r, Seleccion::M1, p);
    // The totals are read after pdf(), because running the report is what adds them up.
    const auto &t = (*r)->totales();
    ASSERT_EQ(t.size(), 5);
    EXPECT_EQ(t[0], d("4750")) << "subtotal: 1000 + 100 x 17.5 + 100 x 20, the cancelled one left out";
    // 160 + 16 x 17.5 + 16 x 20 = 160 + 280 + 320.
    EXPECT_EQ(t[2], d("760")) << "transferred taxes";
    // 1160 + 2030 + 2320. The cancelled 580 is listed but not added, and April's 999 is not
    // selected at all.
    EXPECT_EQ(t[4], d("5510")) << "total";
    EXPECT_TRUE(texto.contains(QStringLiteral("Reporte de Documentos Emitidos"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("$5,510.00"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("$4,750.00")));
    EXPECT_TRUE(texto.contains(QStringLiteral("UUID-A4"))) << "the cancelled document is listed";
}

TEST_P(ReportesTest, aReceiptsPaymentsMeetOnlyTheirOwnRelatedDocuments)
{
    Parametros p;
    p.mes = 3;
    p.anio = 2024;
    auto datos = DatosReporte(db(), Seleccion::M2, p);
    ASSERT_TRUE(datos.ok()) << datos.error().text().toStdString();
    // Matching related documents by receipt alone would pair both payments with both documents and
    // give four rows; matching by folio without the series would bring in Q1.
    ASSERT_EQ(datos->size(), 2) << "one line per payment and its related document, nothing of Q1";
    EXPECT_EQ(columna(*datos, "FOLIOFAC"), lista({"1", "2"}));

    auto r = reports::ReporteMensual::crea(reports::Disposicion::Pagos);
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    const QString texto = pdf(**r, Seleccion::M2, p);
    const auto &t = (*r)->totales();
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0], d("3190")) << "invoice totals: 1160 + 116 x 17.5";
    EXPECT_EQ(t[1], d("1475")) << "paid: 600 + 50 x 17.5";
    // The three totals also check each other: paid 1475 plus balances 1715 gives the invoice
    // totals 3190.
    EXPECT_EQ(t[2], d("1715")) << "balances: 560 + 66 x 17.5";
    EXPECT_TRUE(texto.contains(QStringLiteral("Reporte de Recibos de Pagos"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("$3,190.00"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Saldo Total:")));
}

// A folio or series printed right-aligned just before its UUID must not run into it: whoever
// copies the UUID from the report copies it whole and nothing more.
TEST_P(ReportesTest, theColumnBeforeTheUuidReadsAsAWordOfItsOwn)
{
    // The two layouts put different columns before the UUID: the folio in the documents layout and
    // the series in the payments one.
    const struct {
        reports::Disposicion disposicion;
        Seleccion seleccion;
        const char *serie;
        const char *antes; // the word printed just before the UUID
        const char *uuid;
    } casos[] = {
        {reports::Disposicion::Documentos, Seleccion::M1, "A", "1", "288BA64F-1D2E-4C3B-9A8F-7E6D5C4B3A21"},
        {reports::Disposicion::Pagos, Seleccion::M2, "P", "P", "8E2D0C1B-5A4F-4E3D-8C2B-1A0F9E8D7C6B"},
    };
    Parametros p;
    p.mes = 3;
    p.anio = 2024;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.serie);
        // The fixture's UUIDs are short, so folio 1 gets one of full length, which takes up the
        // width that a real one needs in its column.
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = ? WHERE SERIE = ? AND FOLIO = 1"),
                {QString::fromLatin1(c.uuid), QString::fromLatin1(c.serie)});
        auto r = reports::ReporteMensual::crea(c.disposicion);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        const QString texto = pdf(**r, c.seleccion, p);
        // Splitting at white space finds the UUID only if it stands as a whole word; glued to its
        // neighbour it would not be found.
        const QStringList palabras =
            texto.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        const qsizetype en = palabras.indexOf(QString::fromLatin1(c.uuid));
        // Zero is refused as well as not found, because the next check reads the word before the
        // UUID.
        ASSERT_GT(en, 0) << texto.toStdString();
        EXPECT_EQ(palabras.at(en - 1), QString::fromLatin1(c.antes)) << texto.toStdString();
    }
}

TEST_P(ReportesTest, detailedSelectionsJoinReceiptsAsDocuments)
{
    auto tabla = reports::TablaDeSerie(db(), QStringLiteral("A"));
    ASSERT_TRUE(tabla.ok());
    EXPECT_EQ(*tabla, u"PAGOS") << "a later branch holds A as its payment series";
    // A series that no branch holds is not an error: the lookup succeeds with an empty table name.
    tabla = reports::TablaDeSerie(db(), QStringLiteral("Z"));
    ASSERT_TRUE(tabla.ok());
    EXPECT_TRUE(tabla->isEmpty());

    Parametros p;
    p.detalle.conFecha = true;
    p.detalle.desde = QDate(2024, 3, 1);
    p.detalle.hasta = QDate(2024, 3, 31);
    // The selection is passed directly, without going through EligeDetalle. At folio 1 the invoice
    // A1 comes before the two lines of P1, then A2 to A4 follow; Q1 and A5 fall outside March.
    auto datos = DatosReporte(db(), Seleccion::D7, p);
    ASSERT_TRUE(datos.ok()) << datos.error().text().toStdString();
    EXPECT_EQ(columna(*datos, "TIPO"), lista({"I", "P", "P", "I", "I", "I"}))
        << "lease receipts and the receipt's two lines, by folio";
    EXPECT_EQ(columna(*datos, "SERIE"), lista({"A", "P", "P", "A", "A", "A"}));
}

// Needs no database: the table that a series belongs to is passed in as text, as the lookup would
// return it.
TEST(EligeDetalle, theCriteriaChooseOneStatementOrSayWhatIsMissing)
{
    const QString falta =
        QStringLiteral("Debe de Seleccionar Serie, RazonSocial y/o Fecha para realizar la busqueda");
    // An empty sel means that the criteria are not enough and the message is expected instead of a
    // selection.
    struct Caso {
        const char *rfc;
        const char *nombre;
        const char *serie;
        bool fecha;
        const char *tabla;
        std::optional<Seleccion> sel;
    };
    // The table decides between paired selections, such as D1 for invoices and D2 for receipts. A
    // date alone, an RFC alone or a series with no table is refused. The last row differs from the
    // D7 one only by two spaces in the series: they count as a series given, not as none, so it is
    // refused too.
    const Caso casos[] = {
        {"AAA", "ACME", "A", true, "HONORARIOS", Seleccion::D1},
        {"AAA", "ACME", "P", true, "PAGOS", Seleccion::D2},
        {"AAA", "ACME", "", false, "", Seleccion::D3},
        {"AAA", "ACME", "", true, "", Seleccion::D4},
        {"AAA", "ACME", "P", false, "PAGOS", Seleccion::D5},
        {"AAA", "ACME", "A", false, "HONORARIOS", Seleccion::D6},
        {"AAA", "", "", true, "", Seleccion::D7},
        {"", "", "A", true, "HONORARIOS", Seleccion::D8},
        {"", "", "P", true, "PAGOS", Seleccion::D9},
        {"", "", "A", false, "HONORARIOS", Seleccion::D10},
        {"", "", "P", false, "PAGOS", Seleccion::D11},
        {"", "", "", true, "", std::nullopt},
        {"AAA", "", "", false, "", std::nullopt},
        {"", "", "X", false, "", std::nullopt},
        {"AAA", "", "  ", true, "", std::nullopt},
    };
    for (const auto &c : casos) {
        reports::CriteriosDetalle k;
        k.rfc = QString::fromLatin1(c.rfc);
        k.nombre = QString::fromLatin1(c.nombre);
        k.serie = QString::fromLatin1(c.serie);
        k.conFecha = c.fecha;
        // The answer holds either a selection or a message, so the kind is asserted before the
        // value is read.
        const auto r = EligeDetalle(k, QString::fromLatin1(c.tabla));
        const std::string caso =
            std::string(c.rfc) + "|" + c.nombre + "|" + c.serie + "|" + (c.fecha ? "f" : "");
        if (c.sel) {
            ASSERT_TRUE(std::holds_alternative<Seleccion>(r)) << caso;
            EXPECT_EQ(std::get<Seleccion>(r), *c.sel) << caso;
        } else {
            ASSERT_TRUE(std::holds_alternative<QString>(r)) << caso;
            EXPECT_EQ(std::get<QString>(r), falta) << caso;
        }
    }
}

namespace {

// The form through its widgets: the criteria of both tabs, the report it shows, and the export
// of the shown report from the viewer's tool.
class FRMREPORTESTest : public ReportesTest {
protected:
    void SetUp() override
    {
        ReportesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The customer has the same name and RFC as the seeded documents, so criteria taken from
        // the catalog match them.
        ejecuta(
            QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC) VALUES ('ACME SA', 'AAA010101AAA')"));
        // The context comes first because the form is built on it.
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QStringLiteral("ADMIN"));
        // The form hands each viewer it opens to this callback, which takes ownership. The number
        // of stored viewers therefore tells whether a report was shown.
        forma = std::make_unique<reports::ui::FRMREPORTES>(*estacion->ctx,
                                                           [this](QWidget *w) { visores.emplace_back(w); });
    }
    void TearDown() override
    {
        // A test that stops halfway can leave the shared export dialog open. It goes first, then
        // the viewers, the form and the context the form was built on, and the database last.
        if (auto *d = printing::ui::frmDestinoExportar::abierto())
            delete d;
        visores.clear();
        forma.reset();
        estacion.reset();
        ReportesTest::TearDown();
    }
    template <typename T> T *c(const char *nombre) { return testsupport::hijo<T>(forma.get(), nombre); }

    // Exports the last report shown to PDF through the viewer's export tool and its dialog; the
    // text of the file.
    QString exporta(const QString &nombre)
    {
        auto *visor = forma->ultimoVisor();
        if (!visor)
            return {};
        // The tool opens the shared dialog rather than returning it, so it is fetched through
        // abierto() afterwards.
        visor->tool(shell::ui::kExportar)->trigger();
        auto *d = printing::ui::frmDestinoExportar::abierto();
        EXPECT_TRUE(d);
        if (!d)
            return {};
        d->findChild<QComboBox *>(QStringLiteral("cboExportFormat"))->setCurrentIndex(1);
        const QString archivo = carpeta.filePath(nombre + QStringLiteral(".pdf"));
        d->findChild<QLineEdit *>(QStringLiteral("txtFilename(1)"))->setText(archivo);
        d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        // Delivers the dialog's pending deletion, so the next export starts with a new dialog and
        // not with this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return textoPdf(archivo);
    }

    platform::RecordingSink sink;
    std::unique_ptr<testsupport::ContextoForma> estacion;
    std::unique_ptr<reports::ui::FRMREPORTES> forma;
    std::vector<std::unique_ptr<QWidget>> visores;
};
TELORINA_DB_TEST_SUITE(FRMREPORTESTest);

} // namespace

TEST_P(FRMREPORTESTest, theMonthlyTabReportsTheChosenMonthAndKind)
{
    // April holds invoice A5 but no receipt, so the same month gives a report for one kind and a
    // message for the other. The amounts are the printed totals, which show that the right month
    // and kind were taken.
    const struct {
        int mes; // 0: no period chosen
        bool pagos;
        const char *mensaje; // null: a report is shown
        const char *contiene;
    } casos[] = {
        {0, false, "No se ha especificado Periodo y Año", nullptr},
        {3, false, nullptr, "$5,510.00"},
        {3, true, nullptr, "$3,190.00"},
        {4, true, "No existe información", nullptr},
        {4, false, nullptr, "$999.00"},
    };
    // Only the year counts: the date is in June, yet the cases report March and April from the
    // period box.
    c<QDateEdit>("dtpAño")->setDate(QDate(2024, 6, 1));
    int n = 0;
    for (const auto &k : casos) {
        const std::string caso = std::to_string(k.mes) + (k.pagos ? " receipts" : " documents");
        sink.messages.clear();
        const auto antes = visores.size();
        // Month 3 is index 2, and month 0 gives index -1, which leaves the box with nothing
        // chosen.
        c<QComboBox>("CmbPeriodo")->setCurrentIndex(k.mes - 1);
        (k.pagos ? c<QRadioButton>("optRecPag") : c<QRadioButton>("optFacturas"))->setChecked(true);
        c<QPushButton>("CmdSHP")->click();
        if (k.mensaje) {
            ASSERT_EQ(sink.messages.size(), 1) << caso;
            EXPECT_EQ(sink.messages[0].text, QString::fromUtf8(k.mensaje)) << caso;
            EXPECT_EQ(visores.size(), antes) << caso;
            continue;
        }
        EXPECT_TRUE(sink.messages.isEmpty()) << caso << testsupport::mensajes(sink);
        // Viewers of earlier cases stay open, so the count is compared with the one taken before
        // the click.
        ASSERT_EQ(visores.size(), antes + 1) << caso;
        EXPECT_EQ(forma->ultimoVisor(), visores.back().get());
        // A new file name for each report keeps a failed export from being read as the previous
        // case's text.
        const QString texto = exporta(QStringLiteral("mensual%1").arg(++n));
        EXPECT_TRUE(texto.contains(QString::fromLatin1(k.contiene))) << caso << "\n" << texto.toStdString();
        EXPECT_TRUE(sink.messages.isEmpty()) << caso << testsupport::mensajes(sink);
    }
}

TEST_P(FRMREPORTESTest, theDetailedTabNeedsACriterionAndReportsTheSelection)
{
    auto *serie = c<QComboBox>("txtSerie");
    EXPECT_EQ(serie->count(), 4) << "the branches' invoice and payment series";
    EXPECT_EQ(c<QComboBox>("txtRFC")->count(), 1);

    // Empties the series and unticks the date so that no usable criterion is left.
    serie->setEditText(QString());
    c<QCheckBox>("CHKFECHA")->setChecked(false);
    c<QPushButton>("CmdExportarPDF")->click();
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text,
              u"Debe de Seleccionar Serie, RazonSocial y/o Fecha para realizar la busqueda");
    EXPECT_TRUE(visores.empty());

    // The customer's RFC and March: the lease receipts and the payment receipt's lines.
    sink.messages.clear();
    // An RFC with dates, but no name or series, is the combination for which EligeDetalle gives
    // D7.
    c<QComboBox>("txtRFC")->setEditText(QStringLiteral("AAA010101AAA"));
    c<QCheckBox>("CHKFECHA")->setChecked(true);
    c<QDateEdit>("dtpfecha")->setDate(QDate(2024, 3, 1));
    c<QDateEdit>("dtpfechafin")->setDate(QDate(2024, 3, 31));
    c<QPushButton>("CmdExportarPDF")->click();
    EXPECT_TRUE(sink.messages.isEmpty()) << testsupport::mensajes(sink);
    ASSERT_EQ(visores.size(), 1u);
    const QString texto = exporta(QStringLiteral("detalle"));
    EXPECT_TRUE(texto.contains(QStringLiteral("UUID-A1"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("UUID-P1"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("UUID-A5"))) << "April is outside the dates";

    // A series with no document in the dates shows nothing.
    sink.messages.clear();
    c<QComboBox>("txtRFC")->setEditText(QString());
    // N is the invoice series of NORTE, for which no document was seeded. The dates stay as set
    // above, so the criteria are valid and only the result is empty.
    serie->setEditText(QStringLiteral("N"));
    c<QPushButton>("CmdExportarPDF")->click();
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text, u"No existe información");
    // The one viewer is the earlier report's; the empty selection opened none.
    EXPECT_EQ(visores.size(), 1u);
}

// The detailed tab names its customer as the other windows do, from the customer catalog: a
// name or RFC typed and Enter fills the other box with the customer's stored value; a text that is
// no customer's fills nothing.
TEST_P(FRMREPORTESTest, aCustomerTypedAndEnterFillsTheOtherBoxFromTheCatalog)
{
    // Typed in lower case but expected as stored, which shows that the match ignores case and that
    // the value comes from the catalog.
    const testsupport::ClienteTecleado casos[] = {
        {"txtNombreCliente", "acme sa", "txtRFC", "AAA010101AAA"},
        {"txtRFC", "aaa010101aaa", "txtNombreCliente", "ACME SA"},
        {"txtNombreCliente", "ZETA", "txtRFC", ""},
    };
    // Qt gives keyboard focus only to widgets of a shown window, and the cases type into the
    // boxes.
    forma->show();
    for (const auto &k : casos) {
        SCOPED_TRACE(k.tecleado);
        // Both boxes are cleared for each case; otherwise the RFC filled in earlier would still be
        // there when the unknown ZETA must leave it empty.
        c<QComboBox>(k.caja)->setEditText(QString());
        c<QComboBox>(k.otra)->setEditText(QString());
        EXPECT_EQ(testsupport::tecleaCliente(forma.get(), k), QString::fromLatin1(k.esperado));
        EXPECT_TRUE(sink.messages.isEmpty()) << testsupport::mensajes(sink);
    }
}

TEST_P(FRMREPORTESTest, aReportStoppedAtItsSecondDocumentShowsNothingAndSaysSo)
{
    // March holds documents 1 to 4; the stop is asked once the second is laid out.
    c<QDateEdit>("dtpAño")->setDate(QDate(2024, 6, 1));
    c<QComboBox>("CmbPeriodo")->setCurrentIndex(2);
    c<QRadioButton>("optFacturas")->setChecked(true);
    testsupport::AvanceQueDetiene detiene(2);
    // Lets the progress note how many messages existed when it closed; the single 0 expected below
    // means it closed before the message was raised.
    detiene.mensajes = [this] { return sink.messages.size(); };
    forma->avance = detiene.fabrica();
    c<QPushButton>("CmdSHP")->click();
    EXPECT_TRUE(detiene.detuvo);
    EXPECT_EQ(detiene.mensajesAlCerrar, QList<qsizetype>{0}) << "the progress closes before the message";
    // The count had reached 2 of the 4 documents when it stopped.
    detiene.esperaCuentaHasta(2, 4, "stopped");
    EXPECT_EQ(detiene.pasos.size(), 2) << "nothing laid out after the stop";
    EXPECT_TRUE(visores.empty()) << "no half-laid report shown";
    EXPECT_EQ(forma->ultimoVisor(), nullptr);
    ASSERT_EQ(sink.messages.size(), 1) << testsupport::mensajes(sink);
    EXPECT_EQ(sink.messages[0].text, u"Reporte detenido; no se mostró nada.");

    // Not stopped, the same month counts every document and is shown whole.
    sink.messages.clear();
    // Built without a number, this one never asks for a stop and only records the steps.
    testsupport::AvanceQueDetiene sigue;
    forma->avance = sigue.fabrica();
    c<QPushButton>("CmdSHP")->click();
    EXPECT_FALSE(sigue.detuvo);
    sigue.esperaCuentaHasta(4, 4, "whole");
    EXPECT_EQ(sigue.titulos, QStringList{QStringLiteral("Reporte Mensual")});
    EXPECT_TRUE(sink.messages.isEmpty()) << testsupport::mensajes(sink);
    // One viewer in all: the stopped run added none and the full run added its own.
    ASSERT_EQ(visores.size(), 1u);
    // A4 is the last document of March, so finding it shows that the report was laid out to its
    // end.
    EXPECT_TRUE(exporta(QStringLiteral("entero")).contains(QStringLiteral("UUID-A4")));
}
