// The lease-receipt capture form, offscreen: branch, series and customer, two lines with VAT and
// withholdings, "Generar Documento" against a provider double; the provider down; the checks.

#include "FormaCaptura.h"
#include "companykey/LlaveEmpresa.h"
#include "masterdata/ui/frmClientes.h"
#include "masterdata/ui/frmGridClientes.h"
#include "platform/settings/SecretStore.h"
#include "support/AvisoSinQR.h"
#include "support/CertificadosPrueba.h"
#include "support/ListaClientes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using capture::ui::frmFacturar;
using platform::RecordingSink;
using pruebacaptura::d;
using pruebacaptura::frmFacturarTest;
using pruebacaptura::kUuid;

// The suite drives a receipt capture form through its own widgets and then reads back what came of
// it: the messages gathered in sink, the files written under carpeta and the rows read with
// valor(). A typical test fills in the receiver with llena() and the lines with lineas(), gives
// the form its stamping doubles and calls GenerarDocumento(). The form and the database belong to
// the fixture, so rows a test adds have to be in place before reabre() opens the form that is to
// show them. reabre() changes the form but keeps the database, so folios go on counting within a
// test.
TELORINA_DB_TEST_SUITE(frmFacturarTest);

// Nothing is typed here: the values come from the branch chosen on opening. The other tests build
// on them, such as series A in the file names and regime 601 in the header checks.
TEST_P(frmFacturarTest, opensWithTheBranchItsSeriesPlaceAndRegime)
{
    EXPECT_EQ(forma->cmbSucursal->currentText(), QStringLiteral("MATRIZ"));
    EXPECT_EQ(forma->txtSerie->currentText(), QStringLiteral("A"));
    EXPECT_EQ(forma->txtLugarExpedicion->text(), QStringLiteral("06600"));
    EXPECT_EQ(forma->txtRegimen->text(), QStringLiteral("601"));
    EXPECT_EQ(forma->detalle->parametros().porcentajeIva, d("16"));
    foto("frmFacturar-vacio.png");
}

// Follows one receipt through each place it leaves a trace: the form's own state, the closing
// message, the XML, the PDF, the rows of HONORARIOS and IMPUESTOS, and the emptied capture.
TEST_P(frmFacturarTest, generatesAStampedReceiptWithItsXmlAndPdf)
{
    llena();
    lineas();
    // An ASSERT that fails inside a helper leaves just that helper, and the test would go on with
    // half a capture. This check after llena() and lineas() stops the test at the real cause.
    ASSERT_FALSE(HasFatalFailure());
    foto("frmFacturar-lleno.png");
    // The doubles have to be in place before GenerarDocumento(), which does the stamping. The form
    // takes three clients, and here each of them answers.
    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    ASSERT_TRUE(forma->GenerarDocumento())
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    EXPECT_EQ(forma->FolioDocumento(), 1);
    EXPECT_TRUE(forma->TimbradoExitoso());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().title, QStringLiteral("VARNEL"));
    // The form of the tests opens no file: it only tells.
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("Arrendamientos 1 GENERADA EXITOSAMENTE"));

    const QString xml = carpeta.filePath(QStringLiteral("A1.xml"));
    // The original string is read from the database and the XML from the disk, so the check below
    // takes in both results of the same generation.
    const QString cadena =
        valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = 1"))
            .toString();
    const auto check = pruebacfdi::satCheck(xml, cadena);
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_TRUE(QFile::exists(carpeta.filePath(QStringLiteral("A1.PDF"))));
    // The column is read as text and then as a number, so "3710" and "3710.00" compare the same.
    // 3710 is a whole number that a double holds exactly, which is why a plain equality will do.
    EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL FROM HONORARIOS WHERE FOLIO = 1")).toString().toDouble(),
              3710.0);
    // Four tax rows for one receipt of two lines: the taxes have a table of their own, apart from
    // the total in HONORARIOS.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS WHERE FOLIO = 1")).toInt(), 4);
    // Partida() counts the captured lines, so 0 means an empty grid. The receiver is emptied too,
    // while the series stays at A, ready for the next receipt of the same branch.
    EXPECT_EQ(forma->detalle->partidas().Partida(), 0) << "the capture starts again";
    EXPECT_TRUE(forma->txtRFC->currentText().isEmpty());
    EXPECT_EQ(forma->txtSerie->currentText(), QStringLiteral("A"));
    foto("frmFacturar-generado.png");
}

// A series kept in the series editor that no branch names is stamped without its QR, so without
// its PDF: Generar says so once, naming the receipt by its series and folio.
TEST_P(frmFacturarTest, aSeriesNoBranchNamesIsStampedWithoutItsQrAndSaidOnce)
{
    // The form was already open when the fixture handed it over, so the change to the branch shows
    // after reabre() opens another one.
    ejecuta(QStringLiteral("UPDATE SUCURSALES SET SERIEFACTURA = NULL"));
    reabre();
    ASSERT_EQ(forma->txtSerie->currentText(), QStringLiteral("A")) << "the series is still the branch's";
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    // The notice has to name the receipt as "A1", which is series A followed by folio 1. The PDF
    // is left out but the stamp is not, so the folio, the stamp and the XML are checked afterwards
    // as in an ordinary receipt.
    testsupport::generaSinQR(forma->cmdGenerar, sink, QStringLiteral("El recibo A1"), QStringLiteral("A"));
    EXPECT_EQ(forma->FolioDocumento(), 1);
    EXPECT_TRUE(forma->TimbradoExitoso());
    EXPECT_TRUE(QFile::exists(carpeta.filePath(QStringLiteral("A1.xml"))));
    EXPECT_FALSE(QFile::exists(carpeta.filePath(QStringLiteral("A1.PDF")))) << "no PDF without its QR";
}

// After a stamp the operator is offered the PDF; what each answer and each outcome of opening it
// leads to.
TEST_P(frmFacturarTest, aStampedReceiptOffersToOpenItsPdf)
{
    // abierto tells whether the desktop was asked to open the file, not whether it managed to.
    // That is why the third case has it true with an abre of 0: the attempt is made, it fails, and
    // another message follows. In the second case the answer is No, so the value of abre plays no
    // part.
    const struct Caso {
        const char *que;
        platform::Answer respuesta;
        int abre; // what the desktop answers
        bool abierto;
        const char *aviso; // the last message's start
    } casos[] = {
        {"Sí opens it", platform::Answer::Yes, -1, true, "Arrendamientos %1 GENERADA EXITOSAMENTE"},
        {"No leaves it", platform::Answer::No, -1, false, "Arrendamientos %1 GENERADA EXITOSAMENTE"},
        {"a desktop with nothing to open it", platform::Answer::Yes, 0, true, "No se pudo abrir el PDF "},
    };
    int folio = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        // The last character of the UUID is replaced by the count of receipts made so far, so the
        // three receipts end in 0, 1 and 2 and no two share a UUID. One character is replaced, so
        // this works for up to ten cases.
        const QString uuid = kUuid.left(35) + QString::number(folio);
        forma->fijaClientesTimbrado({responde(uuid), responde(uuid), responde(uuid)});
        llena();
        lineas();
        ASSERT_FALSE(HasFatalFailure());
        QStringList abiertos;
        // The hook stands in for the desktop: it notes the path and returns the answer of the
        // case. It keeps a reference to abiertos, which lives for one pass of the loop, so each
        // pass has to set its own hook before generating.
        forma->impresion().abreArchivo = [&abiertos, &c](const QString &ruta) {
            abiertos << ruta;
            return c.abre;
        };
        sink.messages.clear();
        // The reply is laid down beforehand because the question comes up inside
        // GenerarDocumento(), which does not return until it has been answered.
        sink.answers = {c.respuesta};
        ASSERT_TRUE(forma->GenerarDocumento())
            << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
        // Counted after the receipt is generated, so folio is now the number just given: 1, 2 and
        // 3 in the three passes, and the files are A1.PDF, A2.PDF and A3.PDF.
        ++folio;
        const QString pdf = carpeta.filePath(QStringLiteral("A%1.PDF").arg(folio));
        ASSERT_TRUE(QFile::exists(pdf));
        ASSERT_FALSE(sink.messages.isEmpty());
        // The offer is the first message of the generation. Whatever comes of opening the file is
        // told after it, which is why the outcome is looked for in the last message.
        const auto &oferta = sink.messages.first();
        EXPECT_EQ(
            oferta.text,
            QStringLiteral("Arrendamientos %1 GENERADA EXITOSAMENTE\n\n¿Desea abrir el PDF?").arg(folio));
        EXPECT_EQ(oferta.buttons, platform::Buttons::YesNo);
        // Comparing whole lists checks the path and the number of calls together: one call with
        // this receipt's PDF, or none.
        EXPECT_EQ(abiertos, c.abierto ? QStringList{pdf} : QStringList());
        // Just the start is compared because the offer itself begins with the success text: when
        // nothing is said after it, the first message is also the last. In the third case the last
        // message has to be a different one.
        EXPECT_TRUE(sink.messages.last().text.startsWith(QString::fromUtf8(c.aviso).arg(folio)))
            << sink.messages.last().text.toStdString();
    }
}

// Here the three doubles are down, so there is no client left to fall back on. The receipt must
// still be saved, with its folio, and be left without a stamp.
TEST_P(frmFacturarTest, withTheProviderDownTheReceiptIsKeptAndTheOperatorTold)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->fijaClientesTimbrado({caido(), caido(), caido()});
    // True although nothing was stamped: the result says that the receipt was generated, and
    // TimbradoExitoso() is what tells whether it was stamped. Code that calls this has to ask
    // both.
    ASSERT_TRUE(forma->GenerarDocumento());
    EXPECT_EQ(forma->FolioDocumento(), 1);
    EXPECT_FALSE(forma->TimbradoExitoso());
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().title, QStringLiteral("TELORINF"));
    EXPECT_TRUE(sink.messages.last().text.contains(QStringLiteral("guardado y sellado")));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")).toInt(), 1);
}

TEST_P(frmFacturarTest, aCheckThatFailsSavesNothingAndMarksTheField)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    // Emptied after llena(), which had filled it in, so the missing RFC is what the checks have to
    // stop at.
    forma->txtRFC->setEditText(QString());
    // The operator is on the lines' tab: the tab of the field at fault is the one shown, in the
    // tab bar as in the page.
    forma->TabControl->setCurrentWidget(forma->detalle);
    // Goes through the button and not through GenerarDocumento(), so the path the operator takes
    // is the one tested.
    QTest::mouseClick(forma->cmdGenerar, Qt::LeftButton);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("El RFC es requerido,"));
    // The yellow of the style sheet is the mark of a field that failed its check. Other tests look
    // for the same three numbers, so a change of colour has to be made in all of them.
    EXPECT_TRUE(forma->txtRFC->styleSheet().contains(QStringLiteral("255, 255, 128")));
    EXPECT_TRUE(forma->TabControl->currentWidget()->isAncestorOf(forma->txtRFC));
    // The page shown and the tab marked in the bar are checked apart, since one could change
    // without the other.
    EXPECT_EQ(forma->TabControl->tabBar()->currentIndex(), forma->TabControl->currentIndex());
    EXPECT_TRUE(forma->txtRFC->isVisible());
    // A folio of 0 means that none was taken: the refused capture leaves no gap in the numbering.
    EXPECT_EQ(forma->FolioDocumento(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")).toInt(), 0);
    EXPECT_EQ(forma->detalle->partidas().Partida(), 2) << "the capture stays on screen";
}

// A receipt to the public in general is a global invoice: the period chosen on the form and its
// year travel in cfdi:InformacionGlobal; any other receiver gets none. December chosen as last
// year's has always ended, whatever today is; the receipt's own year would be wrong.
TEST_P(frmFacturarTest, theGlobalInvoicePeriodGoesOnlyToThePublicInGeneral)
{
    catalogosGlobales();
    const int anterior = QDate::currentDate().year() - 1;
    struct Caso {
        const char *rfc;
        const char *nombre;
        bool global;
    };
    // The generic RFC and the exact name are needed together. The second case fails on both; the
    // third has the right RFC, but "S.A." after the name makes it another receiver, so it gets no
    // period node.
    const Caso casos[] = {
        {"XAXX010101000", "PUBLICO EN GENERAL", true},
        {"URE180429TM6", "UNIVERSIDAD ROBOTICA ESPAÑOLA", false},
        {"XAXX010101000", "PUBLICO EN GENERAL S.A.", false},
    };
    // Each pass opens a new form on the same database, so the folios go on as 1, 2 and 3 and do
    // not start again.
    int folio = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        reabre();
        llena();
        lineas();
        ASSERT_FALSE(HasFatalFailure());
        // Set after llena(), so that these values replace the receiver it typed.
        forma->txtRFC->setEditText(QString::fromUtf8(c.rfc));
        forma->txtNombreCliente->setEditText(QString::fromUtf8(c.nombre));
        // The global case needs the regime and the use that go with the generic receiver. The
        // other two keep what llena() chose.
        if (c.global) {
            forma->txtRegimenFiscalReceptor->setCurrentText(QStringLiteral("616"));
            forma->txtUsoCFDI->setCurrentText(QStringLiteral("S01 - Sin efectos"));
        }
        forma->txtPeriodicidad->setCurrentIndex(
            forma->txtPeriodicidad->findText(QStringLiteral("04"), Qt::MatchStartsWith));
        // In Qt, setCurrentIndex() does not emit activated(), which is kept for a choice made by
        // the user. The signal is given by hand so that the form reacts as it would to the
        // operator.
        forma->txtPeriodicidad->activated(forma->txtPeriodicidad->currentIndex());
        forma->txtMeses->setCurrentIndex(
            forma->txtMeses->findText(QStringLiteral("12"), Qt::MatchStartsWith));
        // findText() gives -1 for a missing entry, and setCurrentIndex(-1) would quietly leave the
        // year blank. Checking first makes a year that is not offered fail here, with its reason.
        ASSERT_GE(forma->txtAnio->findText(QString::number(anterior)), 0) << "last year is offered";
        forma->txtAnio->setCurrentIndex(forma->txtAnio->findText(QString::number(anterior)));
        forma->fijaClientesTimbrado({responde(), responde(), responde()});
        ASSERT_TRUE(forma->GenerarDocumento())
            << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
        ++folio;
        ASSERT_EQ(forma->FolioDocumento(), folio);

        const QString xml = carpeta.filePath(QStringLiteral("A%1.xml").arg(folio));
        const QString cadena =
            valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = ?"),
                  {folio})
                .toString();
        const auto check = pruebacfdi::satCheck(xml, cadena);
        EXPECT_TRUE(check.ok) << check.salida.toStdString();
        QFile f(xml);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray escrito = f.readAll();
        // Built as bytes because it is compared with the raw file: C3 B1 is the UTF-8 form of the
        // letter in the attribute's name. For a year of 2024 the node ends in ="2024"/>. The order
        // of the attributes counts, since the whole node is searched for.
        const QByteArray nodo = "<cfdi:InformacionGlobal Periodicidad=\"04\" Meses=\"12\" A\xC3\xB1o=\"" +
                                QByteArray::number(anterior) + "\"/>";
        EXPECT_EQ(escrito.contains(nodo), c.global) << escrito.constData();
        // The check above would also pass for a node with other values when none is expected. This
        // one looks for the bare name, so an ordinary receiver must have no such node at all.
        EXPECT_EQ(escrito.contains("InformacionGlobal"), c.global);
        EXPECT_EQ(
            valor(QStringLiteral("SELECT COUNT(*) FROM INFORMACIONGLOBAL WHERE FOLIO = ?"), {folio}).toInt(),
            c.global ? 1 : 0);
    }
}

// What the operator chose stays chosen while it is still offered, what the authority replaces is
// said, and a generated receipt leaves the form for a new one.
TEST_P(frmFacturarTest, theChosenPeriodStaysTheGenericReceiversValuesAreSaidAndTheNextReceiptStartsAfresh)
{
    catalogosGlobales();
    const QString anterior = QString::number(QDate::currentDate().year() - 1);
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->txtRFC->setEditText(QStringLiteral("XAXX010101000"));
    forma->txtNombreCliente->setEditText(QStringLiteral("PUBLICO EN GENERAL"));
    // Does the two steps of a choice by the operator: the entry is found by its leading code, and
    // activated() is then given by hand, since changing the index in code does not emit it.
    const auto elige = [](QComboBox *c, const QString &texto) {
        c->setCurrentIndex(c->findText(texto, Qt::MatchStartsWith));
        emit c->activated(c->currentIndex());
    };
    // Months and year first, then the periodicity: both stay. The bimonthly periodicity does not
    // offer month 12, and the monthly one then has none chosen.
    elige(forma->txtMeses, QStringLiteral("12"));
    elige(forma->txtAnio, anterior);
    elige(forma->txtPeriodicidad, QStringLiteral("04"));
    EXPECT_TRUE(forma->txtMeses->currentText().startsWith(QStringLiteral("12")));
    EXPECT_EQ(forma->txtAnio->currentText(), anterior);
    // Changing to a periodicity whose list lacks month 12 drops the month. Going back to the
    // monthly one brings the list back but not the choice, so the operator has to choose again and
    // an old month does not slip in unseen.
    elige(forma->txtPeriodicidad, QStringLiteral("05"));
    EXPECT_TRUE(forma->txtMeses->currentText().isEmpty());
    elige(forma->txtPeriodicidad, QStringLiteral("04"));
    EXPECT_TRUE(forma->txtMeses->currentText().isEmpty());
    elige(forma->txtMeses, QStringLiteral("12"));
    // The year goes after the month because choosing a month sets a year of its own. The other way
    // round, last year's choice could be replaced.
    elige(forma->txtAnio, anterior);

    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    sink.messages.clear();
    ASSERT_TRUE(forma->GenerarDocumento())
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    // The texts are gathered because the notice of the replaced values comes before the closing
    // message, so looking at the last one would miss it.
    QStringList textos;
    for (const auto &m : sink.messages)
        textos << m.text;
    // llena() left regime 601 and use G03, and this test did not touch them. The notice has to
    // name both old values and both new ones, so the operator knows what was stamped in place of
    // the choice.
    EXPECT_TRUE(textos.contains(QString::fromUtf8(
        "El receptor genérico XAXX010101000 se timbra con el Régimen Fiscal Receptor 616 y el Uso CFDI S01: "
        "se reemplazó el Régimen Fiscal Receptor 601 por 616 y el Uso CFDI G03 por S01.")))
        << textos.join(u'\n').toStdString();
    const QString cadena =
        valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = 1"))
            .toString();
    EXPECT_TRUE(cadena.contains(QStringLiteral("|XAXX010101000|PUBLICO EN GENERAL|")))
        << cadena.toStdString();
    // The replacement has to reach the sealed data and not just the message. The bars on both
    // sides keep a longer value from matching.
    EXPECT_TRUE(cadena.contains(QStringLiteral("|616|S01|"))) << cadena.toStdString();
    const QByteArray nodo =
        QByteArray("<cfdi:InformacionGlobal Periodicidad=\"04\" Meses=\"12\" A\xC3\xB1o=\"") +
        anterior.toLatin1() + QByteArray("\"/>");
    EXPECT_TRUE(pruebacfdi::leeArchivo(carpeta.filePath(QStringLiteral("A1.xml"))).contains(nodo));

    // The next receipt has no period of the last one, and every month offered again.
    EXPECT_TRUE(forma->txtPeriodicidad->currentText().isEmpty());
    EXPECT_TRUE(forma->txtMeses->currentText().isEmpty());
    EXPECT_TRUE(forma->txtAnio->currentText().isEmpty());
    EXPECT_EQ(forma->txtMeses->count(), 19) << "the empty entry and the 18 months";
}

// The period's lists take no typed text, its year follows its months, and the pairs the authority
// refuses stop the receipt before it takes a folio, naming the field.
TEST_P(frmFacturarTest, aGlobalInvoicesPeriodKeepsToTheAuthoritysRules)
{
    catalogosGlobales();
    // A list that is not editable takes just its own entries, so no check is needed for a period
    // typed by hand.
    EXPECT_FALSE(forma->txtPeriodicidad->isEditable());
    EXPECT_FALSE(forma->txtMeses->isEditable());
    EXPECT_FALSE(forma->txtAnio->isEditable());
    const QDate hoy = QDate::currentDate();
    // In January this is December of the year before: from 15 January 2025 it gives 15 December
    // 2024. On a day the shorter month lacks, such as 31 March, Qt gives its last day, so the
    // month is still the right one.
    const QDate pasado = hoy.addMonths(-1);
    // The first case pairs a month code with the wrong periodicity; the second is a good pair
    // whose time is not over. The month is padded to two digits, as in the catalog: March is "03".
    // It is worked out from today, so the case holds on whatever day the test runs.
    const struct Caso {
        const char *que;
        QString meses;
        QString anio; // "" keeps the one the months give
        const char *campo;
        QString mensaje;
    } casos[] = {
        {"a bimonth with the monthly periodicity", QStringLiteral("13"), QString(), "txtMeses",
         QStringLiteral("Los Meses 13 a 18 (bimestres) van solo con la Periodicidad 05 (Bimestral), y la "
                        "Periodicidad 05 solo con ellos.")},
        {"this month, not over yet", QStringLiteral("%1").arg(hoy.month(), 2, 10, QLatin1Char('0')),
         QString::number(hoy.year()), "txtMeses",
         QStringLiteral(
             "El periodo de los Meses %1 del año %2 aún no termina: el comprobante global se emite "
             "al terminar su periodo.")
             .arg(hoy.month(), 2, 10, QLatin1Char('0'))
             .arg(hoy.year())},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        reabre();
        llena();
        lineas();
        ASSERT_FALSE(HasFatalFailure());
        forma->txtRFC->setEditText(QStringLiteral("XAXX010101000"));
        forma->txtNombreCliente->setEditText(QStringLiteral("PUBLICO EN GENERAL"));
        forma->txtRegimenFiscalReceptor->setCurrentText(QStringLiteral("616"));
        forma->txtUsoCFDI->setCurrentText(QStringLiteral("S01 - Sin efectos"));
        forma->txtPeriodicidad->setCurrentIndex(
            forma->txtPeriodicidad->findText(QStringLiteral("04"), Qt::MatchStartsWith));
        forma->txtPeriodicidad->activated(forma->txtPeriodicidad->currentIndex());
        // Last month's period is of last month's year.
        forma->txtMeses->setCurrentIndex(forma->txtMeses->findText(
            QStringLiteral("%1").arg(pasado.month(), 2, 10, QLatin1Char('0')), Qt::MatchStartsWith));
        // No year was chosen by hand: it follows from the month. Run in January, this expects last
        // year; in any other month, this one.
        EXPECT_EQ(forma->txtAnio->currentText(), QString::number(pasado.year()));
        // The wrong choice comes after a good one, so the year set by last month's period is
        // already there and the form has to work it out again or have it replaced below.
        forma->txtMeses->setCurrentIndex(forma->txtMeses->findText(c.meses, Qt::MatchStartsWith));
        if (!c.anio.isEmpty())
            forma->txtAnio->setCurrentIndex(forma->txtAnio->findText(c.anio));
        sink.messages.clear();
        // The refusal has to come from the form's own checks, before the save: no doubles are
        // given to this form, and further down HONORARIOS must still be empty.
        EXPECT_FALSE(forma->GenerarDocumento());
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(sink.messages.last().text, c.mensaje);
        // The widget is looked up by its object name, so a case can name its field as plain text.
        // A field renamed in the form has to be renamed in the table of cases too.
        EXPECT_TRUE(forma->findChild<QWidget *>(QString::fromLatin1(c.campo))
                        ->styleSheet()
                        .contains(QStringLiteral("255, 255, 128")));
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")).toInt(), 0);
    }
}

// The authority refuses a global invoice without its period: the check names the field and
// nothing is saved. Each list starts with an empty entry, so a choice can be taken back.
TEST_P(frmFacturarTest, aGlobalInvoiceWithoutItsPeriodIsRefusedAndTheChoiceCanBeCleared)
{
    // A minimal catalog is enough here: one periodicity and the one month code that goes with it.
    // Both rows go in before reabre(), so that the new form's lists have them.
    ejecuta(QStringLiteral(
        "INSERT INTO CAT_PERIODICIDAD (C_PERIODICIDAD, DESCRIPCION) VALUES ('05', 'Bimestral')"));
    ejecuta(QStringLiteral("INSERT INTO CAT_MESES (C_MESES, DESCRIPCION) VALUES ('13', 'Enero-Febrero')"));
    reabre();
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->txtRFC->setEditText(QStringLiteral("XAXX010101000"));
    forma->txtNombreCliente->setEditText(QStringLiteral("PUBLICO EN GENERAL"));
    EXPECT_EQ(forma->txtPeriodicidad->itemText(0), QString());
    forma->txtPeriodicidad->setCurrentIndex(
        forma->txtPeriodicidad->findText(QStringLiteral("05"), Qt::MatchStartsWith));
    forma->txtPeriodicidad->activated(forma->txtPeriodicidad->currentIndex());
    ASSERT_EQ(forma->txtMeses->itemText(0), QString()) << "the months of the period keep the empty entry";
    // Greater than 0 and not just found: entry 0 is the empty one, so the month has to come after
    // it.
    ASSERT_GT(forma->txtMeses->findText(QStringLiteral("13"), Qt::MatchStartsWith), 0);
    forma->txtMeses->setCurrentIndex(forma->txtMeses->findText(QStringLiteral("13"), Qt::MatchStartsWith));
    // Taken back: both choices cleared through their empty entries.
    forma->txtMeses->setCurrentIndex(0);
    // The empty entry is chosen by its index. No activated() is given here, so the checks have to
    // read what the lists show now and not what was last activated.
    forma->txtPeriodicidad->setCurrentIndex(0);
    EXPECT_TRUE(forma->txtPeriodicidad->currentText().isEmpty());
    EXPECT_TRUE(forma->txtMeses->currentText().isEmpty());

    EXPECT_FALSE(forma->GenerarDocumento());
    // Each missing field has its own message, and both have to appear in the same attempt. Looking
    // at the last one alone would show just one of them.
    QStringList textos;
    for (const auto &m : sink.messages)
        textos << m.text;
    EXPECT_TRUE(textos.contains(QStringLiteral("El campo Periodicidad es requerido")))
        << textos.join(u'\n').toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("El campo Meses es requerido")))
        << textos.join(u'\n').toStdString();
    EXPECT_TRUE(forma->txtPeriodicidad->styleSheet().contains(QStringLiteral("255, 255, 128")));
    EXPECT_TRUE(forma->txtMeses->styleSheet().contains(QStringLiteral("255, 255, 128")));
    EXPECT_EQ(forma->FolioDocumento(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM INFORMACIONGLOBAL")).toInt(), 0);
}

// The two RFCs share the letters AB and part at the third, so each key shows which customer the
// completion goes to.
TEST_P(frmFacturarTest, typingAnRfcCompletesFromTheCustomerList)
{
    cliente("ABC111111AA1", "ALFA", "601");
    cliente("ABD222222BB2", "BETA", "612");
    reabre();
    QLineEdit *rfc = forma->txtRFC->lineEdit();
    rfc->setFocus();
    // "ab" becomes "AB" and the first match is filled in, leaving the part that was not typed
    // selected. The next key therefore replaces the selection: D turns "AB" plus the selected
    // "C111111AA1" into "ABD", which completes to the second customer.
    QTest::keyClicks(rfc, QStringLiteral("ab"));
    EXPECT_EQ(forma->txtRFC->currentText(), QStringLiteral("ABC111111AA1")) << "typed in lower case";
    EXPECT_EQ(rfc->selectedText(), QStringLiteral("C111111AA1"));
    QTest::keyClick(rfc, Qt::Key_D);
    EXPECT_EQ(forma->txtRFC->currentText(), QStringLiteral("ABD222222BB2"));
    // Backspace removes the selected "222222BB2" and leaves "ABD". Were it completed again at
    // once, the operator could not erase anything.
    QTest::keyClick(rfc, Qt::Key_Backspace);
    EXPECT_EQ(forma->txtRFC->currentText(), QStringLiteral("ABD")) << "erasing does not complete again";
    QTest::keyClick(rfc, Qt::Key_2);
    EXPECT_EQ(forma->txtRFC->currentText(), QStringLiteral("ABD222222BB2")) << "the next key completes";
    QTest::keyClicks(rfc, QStringLiteral("?"));
    EXPECT_EQ(forma->txtRFC->currentText(), QStringLiteral("ABD222222BB2")) << "the RFC filter drops it";
    EXPECT_TRUE(forma->txtNombreCliente->currentText().isEmpty()) << "completion never looks the customer up";
}

// The customer is looked up twice, by RFC and then by name, with the receiver emptied in between,
// so that the second result cannot be a leftover of the first.
TEST_P(frmFacturarTest, aCustomerLookUpFillsTheReceiverAndItsRegime)
{
    cliente("URE180429TM6", "UNIVERSIDAD ROBOTICA O'HARA", "601");
    reabre();
    // A regime the customer does not have is put in first. If 601 shows later, it came from the
    // look-up and not from an earlier value.
    forma->txtRegimenFiscalReceptor->setEditText(QStringLiteral("616"));
    forma->txtRFC->setEditText(QStringLiteral("URE180429TM6"));
    // Setting the text alone looks nothing up. The look-up is called here directly; in use it runs
    // when the focus leaves the box.
    forma->LlenarCampos_txtRFC();
    EXPECT_EQ(forma->txtNombreCliente->currentText(), QStringLiteral("UNIVERSIDAD ROBOTICA O'HARA"));
    EXPECT_EQ(forma->txtDireccion->text(), QStringLiteral("AV. CENTRAL 10"));
    EXPECT_EQ(forma->txtColonia->currentText(), QStringLiteral("CENTRO")) << "the customer's own text wins";
    EXPECT_EQ(forma->txtColonia->count(), 2) << "while the list is the postal code's";
    EXPECT_EQ(forma->txtPlazo->text(), QStringLiteral("30"));
    EXPECT_EQ(forma->txtCorreoElectronico->text(), QStringLiteral("pagos@ure.mx"));
    EXPECT_TRUE(forma->txtRegimenFiscalReceptor->currentText().startsWith(QStringLiteral("601 ")))
        << "by RFC as well: " << forma->txtRegimenFiscalReceptor->currentText().toStdString();
    forma->txtRegimenFiscalReceptor->setEditText(QStringLiteral("616"));

    // An emptied RFC clears the name and the postal code as well, so the data of one customer
    // cannot stay under another's RFC. The term goes back to "0" and not to blank.
    forma->txtRFC->setEditText(QString());
    EXPECT_TRUE(forma->txtNombreCliente->currentText().isEmpty()) << "blanking one combo blanks the receiver";
    EXPECT_TRUE(forma->txtCodigoPostal->text().isEmpty());
    EXPECT_EQ(forma->txtPlazo->text(), QStringLiteral("0"));

    forma->txtNombreCliente->setEditText(QStringLiteral("UNIVERSIDAD ROBOTICA O'HARA"));
    // Leaving the name box runs the look-up by name. The name has an apostrophe, which would end a
    // quoted SQL text early if it were pasted into the query.
    foco(forma->txtNombreCliente, QEvent::FocusOut);
    EXPECT_EQ(forma->txtRFC->currentText(), QStringLiteral("URE180429TM6")) << "the quote reaches SQL bound";
    EXPECT_TRUE(forma->txtRegimenFiscalReceptor->currentText().startsWith(QStringLiteral("601")))
        << forma->txtRegimenFiscalReceptor->currentText().toStdString();
}

// "Buscar Cliente": the customer picked in the list brings its e-mail and regime as well.
TEST_P(frmFacturarTest, theCustomerPickedInTheListBringsItsEmailAndRegime)
{
    cliente("URE180429TM6", "UNIVERSIDAD ROBOTICA", "601");
    reabre();
    forma->txtRegimenFiscalReceptor->setEditText(QStringLiteral("616"));
    QTest::mouseClick(forma->findChild<QPushButton *>(QStringLiteral("cmdBuscar")), Qt::LeftButton);
    // A QPointer turns null when its object is destroyed, so it can be asked about the list after
    // the list is gone, where a plain pointer could not.
    QPointer<masterdata::ui::frmGridClientes> lista;
    testsupport::eligeUnicoCliente(lista);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(forma->txtRFC->currentText(), QStringLiteral("URE180429TM6"));
    EXPECT_EQ(forma->txtCorreoElectronico->text(), QStringLiteral("pagos@ure.mx"));
    EXPECT_TRUE(forma->txtRegimenFiscalReceptor->currentText().startsWith(QStringLiteral("601 ")))
        << forma->txtRegimenFiscalReceptor->currentText().toStdString();
    // deleteLater() waits for an event loop to carry it out, and the test runs none at this point.
    // The pending deletions are done by hand, so that the check below sees the list destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lista.isNull()) << "the list closed";
}

// Typed lines or a receiver are not lost without a question, whichever way the form is closed.
TEST_P(frmFacturarTest, closingWithTypedDataAsksFirst)
{
    // The lambdas keep the fixture and not the form, because reabre() puts another form in forma
    // before each use. A form pointer kept here would go stale.
    const std::pair<const char *, std::function<void()>> maneras[] = {
        {"Salir", [this] { QTest::mouseClick(forma->cmdSalir, Qt::LeftButton); }},
        {"the window's close button", [this] { forma->close(); }},
    };
    for (const auto &[como, cierra] : maneras) {
        // Each way of closing is tried with a receiver alone and with lines alone, since either
        // one is enough to bring up the question.
        for (const bool conLineas : {false, true}) {
            const std::string que = std::string(como) + (conLineas ? " with lines" : " with a receiver");
            reabre();
            if (conLineas) {
                lineas();
                ASSERT_FALSE(HasFatalFailure());
            } else {
                forma->txtRFC->setEditText(QStringLiteral("URE180429TM6"));
            }
            sink.messages.clear();
            sink.answers = {platform::Answer::No};
            cierra();
            ASSERT_EQ(sink.messages.size(), 1) << que;
            EXPECT_TRUE(sink.messages.first().text.contains(u"¿Desea salir sin guardarlos?")) << que;
            EXPECT_TRUE(forma->isVisible()) << que << ": No keeps the form";
            EXPECT_EQ(forma->detalle->partidas().Partida(), conLineas ? 2 : 0) << que;
            // The second attempt is made on the form that No kept open, so it also shows that the
            // question is asked again and not just once.
            sink.answers = {platform::Answer::Yes};
            cierra();
            EXPECT_FALSE(forma->isVisible()) << que << ": Yes closes it";
        }
        // The other side of the rule: with nothing typed there must be no question, or the
        // operator would have to answer one each time.
        reabre();
        sink.messages.clear();
        cierra();
        EXPECT_FALSE(forma->isVisible()) << como << ": an empty form closes at once";
        EXPECT_TRUE(sink.messages.isEmpty()) << como;
    }
}

// An RFC need not be unique among the customers: the generic one is shared. Typed text finds one
// by RFC, while an entry chosen from the list carries the customer's ID and so tells them apart.
TEST_P(frmFacturarTest, aChosenEntryPicksItsCustomerAmongThoseSharingAnRfc)
{
    cliente("XAXX010101000", "PUBLICO A", "616");
    cliente("XAXX010101000", "PUBLICO B", "616", "86991");
    reabre();
    forma->txtRFC->setEditText(QStringLiteral("XAXX010101000"));
    forma->LlenarCampos_txtRFC();
    EXPECT_EQ(forma->txtNombreCliente->currentText(), QStringLiteral("PUBLICO B")) << "the last match wins";
    forma->txtRFC->setCurrentIndex(0);
    // The ID kept with the entry gives the expected name. The test does not rely on which of the
    // two customers comes first in the list, as both show the same RFC.
    const qint64 id = forma->txtRFC->itemData(0).toLongLong();
    forma->LlenarCampos_txtRFC();
    EXPECT_EQ(forma->txtNombreCliente->currentText(),
              valor(QStringLiteral("SELECT CONTRIBUYENTE FROM CLIENTES WHERE ID = ?"), {id}).toString());
}

TEST_P(frmFacturarTest, thePostalCodeFillsTheAddressListsFromTheCatalog)
{
    // Put in with Tlalpan first, so that finding Azcapotzalco chosen later shows the list is
    // sorted and not in the order of the rows.
    for (const char *l : {"Tlalpan", "Azcapotzalco"})
        inserta(QStringLiteral("CAT_LOCALIDAD"), {{QStringLiteral("C_LOCALIDAD"), QStringLiteral("01")},
                                                  {QStringLiteral("C_ESTADO"), QStringLiteral("CMX")},
                                                  {QStringLiteral("C_DESCRIPCION"), QString::fromUtf8(l)}});
    forma->txtColonia->setEditText(QStringLiteral("A MANO"));
    // Codes of one, three and four digits: the operator is still typing, so a neighbourhood
    // written by hand must not be touched. The fifth digit is what starts the search.
    for (const char *parcial : {"0", "066", "0660"}) {
        forma->txtCodigoPostal->setText(QString::fromLatin1(parcial));
        EXPECT_EQ(forma->txtColonia->currentText(), QStringLiteral("A MANO")) << "partial code " << parcial;
    }
    forma->txtCodigoPostal->setText(QStringLiteral("06600"));
    EXPECT_TRUE(
        forma->txtEstado->currentText().startsWith(QStringLiteral("Ciudad de M"), Qt::CaseInsensitive))
        << forma->txtEstado->currentText().toStdString();
    EXPECT_TRUE(
        forma->txtDelegacion->currentText().startsWith(QStringLiteral("Cuauht"), Qt::CaseInsensitive));
    EXPECT_EQ(forma->txtCiudad->currentText(), QStringLiteral("Azcapotzalco")) << "alphabetically first";
    EXPECT_EQ(forma->txtCiudad->count(), 2) << "every locality of the state";
    EXPECT_EQ(forma->txtColonia->currentText(), QStringLiteral("Anzures"));
    EXPECT_EQ(forma->txtColonia->count(), 2);

    forma->txtCodigoPostal->setText(QStringLiteral("99999"));
    EXPECT_EQ(forma->txtColonia->currentText(), QStringLiteral("Anzures"))
        << "an unknown code changes nothing";
}

// Each block changes one field and checks the one that depends on it: method and payment form,
// currency and exchange rate, export type, and periodicity with regime and postal code.
TEST_P(frmFacturarTest, headerFieldsFollowEachOther)
{
    forma->txtTipoDeComprobante->setCurrentText(QStringLiteral("I - Ingreso"));
    forma->txtFormaPago->setEditText(QStringLiteral("03"));
    forma->txtMetodoPago->setEditText(QStringLiteral("PPD - Pago en parcialidades o diferido"));
    // The list's entry of 99 (this catalog names none of its entries).
    EXPECT_EQ(forma->txtFormaPago->currentText(), QStringLiteral("99 - "));
    // The 99 belongs to payment in instalments, so leaving that method clears it. The box is left
    // blank for the operator to choose, and no other form is put in.
    forma->txtMetodoPago->setEditText(QStringLiteral("PUE"));
    EXPECT_TRUE(forma->txtFormaPago->currentText().isEmpty());
    // Tabbing from the payment form back through the method, or choosing the same method again,
    // keeps the payment form the operator chose after it.
    foco(forma->txtMetodoPago, QEvent::FocusOut);
    forma->txtFormaPago->setEditText(QStringLiteral("03"));
    foco(forma->txtMetodoPago, QEvent::FocusOut);
    EXPECT_EQ(forma->txtFormaPago->currentText(), QStringLiteral("03"));
    emit forma->txtMetodoPago->activated(forma->txtMetodoPago->currentIndex());
    EXPECT_EQ(forma->txtFormaPago->currentText(), QStringLiteral("03"));

    // A rate that is wrong for pesos is put in first, so the 1 found afterwards must have been set
    // by leaving the currency box.
    forma->tdbTipoCambio->setText(QStringLiteral("17.5"));
    forma->txtMoneda->setEditText(QStringLiteral("MXN"));
    foco(forma->txtMoneda, QEvent::FocusOut);
    EXPECT_EQ(forma->tdbTipoCambio->text(), QStringLiteral("1"));
    // Messages of the earlier steps may still be in the sink, so the following checks count from
    // here: one more for the currency, two for the export type.
    const auto antes = sink.messages.size();
    forma->txtMoneda->setEditText(QStringLiteral("USD"));
    foco(forma->txtMoneda, QEvent::FocusOut);
    ASSERT_EQ(sink.messages.size(), antes + 1);
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("Debe Ingresar un Tipo de Cambio"));

    forma->txtExportacion->addItem(QStringLiteral("02 - Definitiva"));
    forma->txtExportacion->setCurrentIndex(forma->txtExportacion->count() - 1);
    emit forma->txtExportacion->activated(forma->txtExportacion->currentIndex());
    ASSERT_EQ(sink.messages.size(), antes + 2);
    EXPECT_TRUE(sink.messages.last().text.startsWith(QStringLiteral("Para este Tipo de Exportación 02")));

    // A postal code other than the branch's, so that finding 06600 at the end shows it was put
    // back and had not simply stayed.
    forma->txtCodigoPostal->setText(QStringLiteral("86991"));
    forma->txtPeriodicidad->addItem(QStringLiteral("05 - Bimestral"));
    forma->txtPeriodicidad->addItem(QStringLiteral("04 - Mensual"));
    // The entries were added in the order 05 and 04, so 05 is the last but one and 04 the last,
    // whatever the list held before.
    forma->txtPeriodicidad->setCurrentIndex(forma->txtPeriodicidad->count() - 2);
    emit forma->txtPeriodicidad->activated(forma->txtPeriodicidad->currentIndex());
    EXPECT_EQ(forma->txtRegimen->text(), QStringLiteral("621"));
    forma->txtPeriodicidad->setCurrentIndex(forma->txtPeriodicidad->count() - 1);
    emit forma->txtPeriodicidad->activated(forma->txtPeriodicidad->currentIndex());
    EXPECT_EQ(forma->txtRegimen->text(), QStringLiteral("601")) << "the branch's regime returns";
    EXPECT_EQ(forma->txtCodigoPostal->text(), QStringLiteral("06600")) << "and its postal code";
}

TEST_P(frmFacturarTest, relatedDocumentsAreFoundListedAndSavedWithTheReceipt)
{
    ejecuta(QStringLiteral("INSERT INTO CAT_TIPORELACION (C_TIPORELACION, DESCRIPCION) VALUES ('04', "
                           "'Sustitución')"));
    // Two documents to search for: B 7 has a UUID and can be related, B 8 has none and must be
    // refused as not stamped.
    ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID) VALUES ('B', 7, ?)"), {kUuid});
    ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID) VALUES ('B', 8, NULL)"));
    EXPECT_TRUE(forma->frameRelacionados->plegado());
    forma->chkTipoRelacion->click();
    EXPECT_FALSE(forma->frameRelacionados->plegado()) << "ticking unfolds the panel";
    EXPECT_TRUE(forma->frmTipoRel->isEnabled());
    forma->txtTipoRelacion->setEditText(QStringLiteral("04 - Sustitución"));

    // filas is the number of rows after each search, and it stays at 0 until the last. A folio
    // that is not a number is passed over without a message; an unknown one and an unstamped one
    // each have their own. The series with a quote must be taken as plain text: if it cut the
    // query short, B 7 would be found.
    const struct {
        const char *serie;
        const char *folio;
        const char *mensaje; // "" for none
        int filas;
    } busquedas[] = {
        {"B", "x1", "", 0},
        {"B", "9", "No existe ese documento", 0},
        {"B", "8", "Ese documento no está timbrado", 0},
        {"B'--", "7", "No existe ese documento", 0},
        {"B", "7", "", 1},
    };
    for (const auto &b : busquedas) {
        sink.messages.clear();
        forma->txtSerieRelacionado->setText(QString::fromUtf8(b.serie));
        forma->txtFolioRelacionado->setText(QString::fromUtf8(b.folio));
        QTest::keyClick(forma->txtFolioRelacionado, Qt::Key_Return);
        if (*b.mensaje) {
            ASSERT_EQ(sink.messages.size(), 1) << b.folio;
            EXPECT_EQ(sink.messages.last().text, QString::fromUtf8(b.mensaje));
        } else {
            EXPECT_TRUE(sink.messages.isEmpty()) << b.folio;
        }
        EXPECT_EQ(forma->PartidaRelacionados, b.filas) << b.serie << b.folio;
    }
    EXPECT_EQ(forma->MSFGrelacionados->item(0, 1)->text(), kUuid);
    EXPECT_EQ(forma->MSFGrelacionados->item(0, 0)->text(), QStringLiteral("04 - Sustitución"));

    sink.messages.clear();
    // Blanks count as empty: the field is refused with a message and the list stays at one row.
    forma->txtUUID->setText(QStringLiteral("   "));
    QTest::keyClick(forma->txtUUID, Qt::Key_Return);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.last().title, QStringLiteral("VARNEL (Validando  el campo UUID)"));
    EXPECT_EQ(forma->PartidaRelacionados, 1);
    // This UUID is in no row of the database and is accepted all the same: a related document
    // typed by its UUID need not be one of this company's.
    forma->txtUUID->setText(QStringLiteral("0F1E2D3C-4B5A-4968-8776-655443322110"));
    QTest::keyClick(forma->txtUUID, Qt::Key_Return);
    EXPECT_EQ(forma->PartidaRelacionados, 2);
    foto("frmFacturar-relacionados.png");
    // Row 1 is the second entry, the one typed by hand. Removing it leaves the document found by
    // its folio, which is the one looked for in COMP_RELACIONADOS below.
    forma->MSFGrelacionados->setCurrentCell(1, 0);
    forma->cmdEliminaRelacionado->click();
    EXPECT_EQ(forma->PartidaRelacionados, 1);
    EXPECT_EQ(forma->MSFGrelacionados->rowCount(), 1);

    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    ASSERT_TRUE(forma->GenerarDocumento())
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    EXPECT_EQ(valor(QStringLiteral("SELECT UUID FROM COMP_RELACIONADOS WHERE SERIE = 'A' AND FOLIO = ?"),
                    {forma->FolioDocumento()})
                  .toString(),
              kUuid);
    EXPECT_EQ(forma->PartidaRelacionados, 0) << "the capture starts again";
    // A cleared cell may have no item at all or an item with no text. Both mean a blank grid, and
    // asking for the null first keeps text() from being called on nothing.
    EXPECT_TRUE(forma->MSFGrelacionados->item(0, 1) == nullptr ||
                forma->MSFGrelacionados->item(0, 1)->text().isEmpty());
}

TEST_P(frmFacturarTest, emptyingTheListOrAddendaTellsTheOperator)
{
    // In Qt, click() does nothing on a disabled button, so the panel of related documents is
    // switched on before its button is tried.
    forma->chkTipoRelacion->click();
    const struct {
        QPushButton *boton;
        const char *mensaje;
    } casos[] = {{forma->cmdEliminaRelacionado, "No existen partidas de Comprobantes Relacionados"},
                 {forma->cmdEliminaCampo, "No existen partidas en la Addenda"}};
    for (const auto &c : casos) {
        sink.messages.clear();
        c.boton->click();
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages.last().text, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(sink.messages.last().title, QStringLiteral("VARNEL (validando partidas)"));
    }
    EXPECT_EQ(forma->MSFGaddenda->rowCount(), 1) << "a blank row stays";
    // The grid keeps one blank row, so its rowCount() is 1 with nothing in it. The counter, and
    // not the number of rows, tells whether there are fields.
    EXPECT_EQ(forma->PartidaAddenda, 0);
}

// The three clicks go from nothing filled in, to the name alone, to both boxes. The first two stop
// at their message, and just the third adds a row.
TEST_P(frmFacturarTest, theFreeAddendumIsSavedUnderItsTitle)
{
    forma->chkAddenda->click();
    EXPECT_FALSE(forma->frameAddendas->plegado());
    forma->txtTitulo->setEditText(QStringLiteral("PROPIA"));
    sink.messages.clear();
    forma->cmdAgregaCampo->click();
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("El campo NombreCampo es requerido"));
    forma->txtNombreCampo->setText(QStringLiteral("Pedido"));
    forma->cmdAgregaCampo->click();
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("El campo ValorCampo es requerido"));
    forma->txtValorCampo->setText(QStringLiteral("PO-77"));
    forma->cmdAgregaCampo->click();
    EXPECT_EQ(forma->PartidaAddenda, 1);
    // The boxes are emptied once the field is in the list, ready for the next one.
    EXPECT_TRUE(forma->txtNombreCampo->text().isEmpty());

    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    ASSERT_TRUE(forma->GenerarDocumento())
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    EXPECT_EQ(valor(QStringLiteral("SELECT VALORCAMPO FROM ADDENDA WHERE NOMBREADDENDA = 'PROPIA' AND "
                                   "NOMCAMPO = 'Pedido' AND FOLIO = 1"))
                  .toString(),
              QStringLiteral("PO-77"));
    EXPECT_EQ(forma->PartidaAddenda, 0);
}

// The form is opened with two functions: one that opens a module by its name and one that tells
// whether a module has a form. The first just notes the name and returns no window, so nothing
// really opens.
TEST_P(frmFacturarTest, modulesWithoutAFormStayGreyedAndOthersOpen)
{
    QStringList abiertas;
    reabre({[&abiertas](const QString &f) -> QWidget * {
                abiertas << f;
                return nullptr;
            },
            [](const QString &f) { return f == QStringLiteral("frmImpLocales"); }, nullptr});
    auto *modelo = qobject_cast<QStandardItemModel *>(forma->txtComplementos->model());
    ASSERT_NE(modelo, nullptr);
    // An entry is enabled exactly when its module has a form, and it has a tooltip exactly when it
    // has not. One flag therefore gives the expected value of both checks.
    for (int i = 0; i < modelo->rowCount(); ++i) {
        const bool implocales = modelo->item(i)->text() == QStringLiteral("IMPLOCALES");
        EXPECT_EQ(modelo->item(i)->isEnabled(), implocales) << i;
        EXPECT_EQ(modelo->item(i)->toolTip().isEmpty(), implocales) << i;
    }
    auto *titulos = qobject_cast<QStandardItemModel *>(forma->txtTitulo->model());
    ASSERT_NE(titulos, nullptr);
    EXPECT_EQ(titulos->item(0)->toolTip(),
              QStringLiteral("Este módulo aún no está disponible en esta versión"));

    forma->chkComplemento->click();
    EXPECT_TRUE(forma->txtComplementos->isEnabled());
    // The signal given by hand also reaches the form for INE, which is greyed and could not be
    // picked with the mouse. The form itself must refuse it: just the second module appears in
    // abiertas.
    for (const char *tipo : {"INE", "IMPLOCALES"}) {
        forma->txtComplementos->setCurrentText(QString::fromLatin1(tipo));
        emit forma->txtComplementos->activated(forma->txtComplementos->currentIndex());
    }
    EXPECT_EQ(abiertas, QStringList{QStringLiteral("frmImpLocales")});
    forma->chkComplemento->click();
    EXPECT_TRUE(forma->txtComplementos->currentText().isEmpty())
        << "clearing the switch drops the complement";
    EXPECT_TRUE(forma->frameComplementos->plegado());
}

// Runs the same choice of branch for an operator without the right to the series form and for one
// with it. The warning about the missing series is given to both; what follows it differs.
TEST_P(frmFacturarTest, aBranchWithoutSeriesOpensTheSeriesFormOnlyWithItsPermission)
{
    ejecuta(QStringLiteral(
        "INSERT INTO SUCURSALES (SUCURSAL, DESCRIPCION, CP) VALUES ('NORTE', 'Norte', '64000')"));
    QStringList abiertas;
    const auto abre = [&abiertas](const QString &f) -> QWidget * {
        abiertas << f;
        return nullptr;
    };
    const struct {
        int serie;
        bool abre;
    } casos[] = {{0, false}, {1, true}};
    for (const auto &c : casos) {
        // The operator is written again in each pass with another permission, so the row of the
        // pass before has to go first.
        ejecuta(QStringLiteral("DELETE FROM USUARIOS WHERE LOGIN = 'CAJA1'"));
        // An operator whose only right is (or is not) the series form's.
        QStringList columnas = {QStringLiteral("LOGIN"), QStringLiteral("PASSWORD"),
                                QStringLiteral("SUCURSAL"), QStringLiteral("ACTIVADO")};
        QVariantList valores = {QStringLiteral("CAJA1"), QStringLiteral("x"), 0, 1};
        // A column is added for every permission in the list, so a new one needs no change here.
        // Names and values have to grow together, since the values are bound by position.
        for (int i = 0; i < shell::kNumPermisos; ++i) {
            const auto p = shell::Permiso(i);
            columnas << QString::fromLatin1(shell::columnaPermiso(p));
            valores << (p == shell::Permiso::p_visualizar_series ? c.serie : 0);
        }
        // The names of the columns are joined into the text, and there is one question mark for
        // each: the four fixed ones plus one per permission.
        ejecuta(QStringLiteral("INSERT INTO USUARIOS (%1) VALUES (%2)")
                    .arg(columnas.join(QLatin1Char(',')),
                         QStringList(columnas.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                valores);
        abiertas.clear();
        reabre({abre, {}, nullptr});
        sink.messages.clear();
        forma->cmbSucursal->setCurrentIndex(forma->cmbSucursal->findText(QStringLiteral("NORTE")));
        emit forma->cmbSucursal->activated(forma->cmbSucursal->currentIndex());
        ASSERT_FALSE(sink.messages.isEmpty());
        // The warning is the first message in both cases. The refusal for lack of permission, when
        // there is one, comes after it and is read from the end.
        EXPECT_EQ(sink.messages.first().text,
                  QStringLiteral("La Sucursal no cuenta con Serie para ese Tipo de "
                                 "Documento Arrendamientos, Ingrese una Serie en "
                                 "Sellos Digitales"));
        EXPECT_EQ(abiertas.contains(QStringLiteral("frmfoliacion")), c.abre) << c.serie;
        if (!c.abre) {
            EXPECT_EQ(sink.messages.last().text, QStringLiteral("CAJA1 no tiene permisos para este modulo"));
        }
        EXPECT_EQ(forma->txtLugarExpedicion->text(), QStringLiteral("64000")) << "the branch's own place";
    }
}

// A certificate that is missing or has expired must stop the receipt before anything is saved. The
// last part puts the good one back and shows that the two refusals used up no folio.
TEST_P(frmFacturarTest, theSealingCertificateIsCheckedBeforeTheSave)
{
    // An approval row naming a valid certificate must not hide the series' own, which seals.
    ejecuta(QStringLiteral(
                "INSERT INTO APROBACION (SERIE, ANIOAPROB, NOAPROB, CERTIFICADO, ARCHCERTIFCADO, ACTIVO) "
                "VALUES ('A', 2024, 1, '1', ?, 1)"),
            {valor(QStringLiteral("SELECT ARCHIVOCER FROM CLAFIEL WHERE SERIE = 'A'"))});
    // Kept before the cases overwrite them, since the statement that changes them has no condition
    // and touches each series. They are put back after the loop.
    const QVariant archivo = valor(QStringLiteral("SELECT ARCHIVOCER FROM CLAFIEL WHERE SERIE = 'A'"));
    const QVariant datos = valor(QStringLiteral("SELECT DATOSCER FROM CLAFIEL WHERE SERIE = 'A'"));
    // What the series keeps: a file name, and the certificate's bytes in the database.
    const struct {
        const char *que;
        QString nombre;
        // The missing case gives a null byte array, which Qt binds as NULL: the series then has a
        // file name but no certificate behind it.
        QVariant datos;
        QString mensaje; // its start
    } casos[] = {
        {"missing", QStringLiteral("falta.cer"), QVariant(QMetaType(QMetaType::QByteArray)),
         QStringLiteral("No se encontró el certificado \"")},
        // The authority's test certificate that expired in May 2021.
        {"expired", QStringLiteral("vencido.cer"), pruebacfdi::contenidoPrueba(pruebapki::cerVencido()),
         QStringLiteral("El Certificado ya ha caducado, Ingrese un Certificado y Archivo Llave Renovados")},
    };
    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        ejecuta(QStringLiteral("UPDATE CLAFIEL SET ARCHIVOCER = ?, DATOSCER = ?"), {c.nombre, c.datos});
        llena();
        lineas();
        ASSERT_FALSE(HasFatalFailure());
        sink.messages.clear();
        EXPECT_FALSE(forma->GenerarDocumento());
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_TRUE(sink.messages.last().text.startsWith(c.mensaje))
            << sink.messages.last().text.toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")).toInt(), 0);
        EXPECT_EQ(forma->detalle->partidas().Partida(), 2) << "the capture stays on screen";
        // A refused receipt keeps its two lines on screen. Without emptying them here, the next
        // lineas() would add to them and the count of 2 would no longer hold.
        ASSERT_TRUE(forma->detalle->descarta().ok());
    }
    // Refused before the folio was taken: the series' own certificate back, the receipt is the
    // series' first.
    ejecuta(QStringLiteral("UPDATE CLAFIEL SET ARCHIVOCER = ?, DATOSCER = ?"), {archivo, datos});
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(forma->GenerarDocumento())
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    EXPECT_EQ(forma->FolioDocumento(), 1);
}

// The help module is told which control has the focus, but takes note of it just while help mode
// is on, so the first focus must leave no key.
TEST_P(frmFacturarTest, contextHelpFollowsTheFocusWhileOn)
{
    shell::ui::ModAyuda ayuda;
    reabre({{}, {}, &ayuda});
    foco(forma->txtRFC, QEvent::FocusIn);
    EXPECT_TRUE(ayuda.UltimaClaveAyuda().isEmpty()) << "help mode off";
    forma->cmdAyuda->click();
    ASSERT_TRUE(ayuda.AyudaActiva());
    // The key is the form's name and the control's, in capitals and joined by an underscore:
    // txtRFC gives FRMFACTURAR_TXTRFC. A frame is reached through its label, and the "lbl" is
    // dropped: lblFrameImpuestos gives FRMFACTURAR_FRAMEIMPUESTOS.
    const struct {
        QWidget *control;
        const char *clave;
    } casos[] = {
        {forma->txtRFC, "FRMFACTURAR_TXTRFC"},
        {forma->txtUsoCFDI, "FRMFACTURAR_TXTUSOCFDI"},
        {forma->cmdGenerar, "FRMFACTURAR_CMDGENERAR"},
        {forma->findChild<QWidget *>(QStringLiteral("lblFrameImpuestos")), "FRMFACTURAR_FRAMEIMPUESTOS"}};
    for (const auto &c : casos) {
        ASSERT_NE(c.control, nullptr) << c.clave;
        foco(c.control, QEvent::FocusIn);
        EXPECT_EQ(ayuda.UltimaClaveAyuda(), QString::fromLatin1(c.clave));
    }
    ASSERT_NE(ayuda.FormaAyuda(), nullptr);
    EXPECT_FALSE(ayuda.FormaAyuda()->texto().isEmpty());
    forma->cmdAyuda->click();
    EXPECT_FALSE(ayuda.AyudaActiva());
    forma.reset(); // before the help module it points to
}

// Each box is typed into key by key, because text set in code does not pass through a key filter.
// "06a-6" in the postal code leaves "066", and small letters in the address come out as capitals.
TEST_P(frmFacturarTest, keyFiltersAndTheAccountLengthCheck)
{
    const struct {
        QWidget *caja;
        const char *tecleado;
        const char *queda;
    } casos[] = {
        {forma->txtCodigoPostal, "06a-6", "066"},
        {forma->txtDireccion, "peña ¡5!", "PEÑA 5"},
        {forma->txtMetodoPago, "pue/", "PUE"},
        // The receiver's name takes what the authority's pattern takes: anything but "|", which
        // stays to be refused by the checks naming the field.
        {forma->txtNombreCliente, "müller | holdings llc", "MÜLLER | HOLDINGS LLC"},
    };
    for (const auto &c : casos) {
        QWidget *destino = c.caja;
        if (auto *cb = qobject_cast<QComboBox *>(c.caja)) {
            // A combo box may open with a value already chosen, which would mix with the typed
            // text. It is emptied first, and the keys go to its inner line edit, where the typing
            // takes place.
            cb->setEditText(QString());
            destino = cb->lineEdit();
        }
        testsupport::teclea(destino, QString::fromUtf8(c.tecleado));
        const QString texto = qobject_cast<QLineEdit *>(destino)->text();
        EXPECT_EQ(texto, QString::fromUtf8(c.queda)) << c.tecleado;
    }
    sink.messages.clear();
    // Four characters with the blanks but two digits without them. The message must come up, so
    // the blanks do not count towards the minimum of four.
    forma->txtNumCtaPag->setText(QStringLiteral(" 12 "));
    foco(forma->txtNumCtaPag, QEvent::FocusOut);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.last().text,
              QStringLiteral("En el NumDeCuenta La longitud minima para esta campo es de 4 digitos"));
    EXPECT_TRUE(forma->txtNumCtaPag->styleSheet().contains(QStringLiteral("255, 255, 128")));
    forma->txtNumCtaPag->setText(QStringLiteral("1234"));
    foco(forma->txtNumCtaPag, QEvent::FocusOut);
    // Leaving the box with a valid account takes the mark away, so a corrected field does not stay
    // yellow.
    EXPECT_TRUE(forma->txtNumCtaPag->styleSheet().isEmpty());
}

TEST_P(frmFacturarTest, aForeignReceiverIsCheckedAndStampedWithItsResidenceAndNumber)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->txtRFC->setEditText(QStringLiteral("XEXX010101000"));
    // Cleaned before the checks: the runs of blanks go.
    forma->txtNombreCliente->setEditText(QStringLiteral("ACME   INC "));
    forma->txtRegimenFiscalReceptor->setCurrentText(QStringLiteral("616"));
    forma->txtCodigoPostal->setText(QStringLiteral("06600"));
    const int usa = forma->txtResidenciaFiscal->findData(QStringLiteral("USA"));
    // Entry 0 is the empty one and -1 means not found, so the country has to be above 0 to be a
    // real choice.
    ASSERT_GT(usa, 0);
    EXPECT_TRUE(forma->txtResidenciaFiscal->itemText(0).isEmpty()) << "a domestic receiver has none";
    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    struct Caso {
        const char *que;
        int residencia;
        const char *registro;
        const char *campo;
        const char *mensaje;
    };
    // Each case lacks one of the two data and has the other, so the message can come from just one
    // check. Two blanks in the number count as none.
    const Caso casos[] = {
        {"no residence", 0, "123456789", "txtResidenciaFiscal", "El campo Residencia Fiscal es requerido."},
        {"no number", usa, "  ", "txtNumIdentificadorReceptor",
         "El campo Registro Fiscal Receptor es requerido."},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        forma->txtResidenciaFiscal->setCurrentIndex(c.residencia);
        forma->txtNumIdentificadorReceptor->setText(QString::fromLatin1(c.registro));
        sink.messages.clear();
        EXPECT_FALSE(forma->GenerarDocumento());
        ASSERT_FALSE(sink.messages.isEmpty());
        EXPECT_EQ(sink.messages.last().text, QString::fromUtf8(c.mensaje));
        EXPECT_TRUE(forma->findChild<QWidget *>(QString::fromLatin1(c.campo))
                        ->styleSheet()
                        .contains(QStringLiteral("255, 255, 128")));
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")).toInt(), 0);

    // Both data are given now and the same capture goes on: the two refusals left the lines and
    // the receiver as they were.
    forma->txtResidenciaFiscal->setCurrentIndex(usa);
    forma->txtNumIdentificadorReceptor->setText(QStringLiteral("123456789"));
    sink.messages.clear();
    ASSERT_TRUE(forma->GenerarDocumento())
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    ASSERT_TRUE(forma->TimbradoExitoso())
        << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
    const QString xml = carpeta.filePath(QStringLiteral("A1.xml"));
    const QString cadena =
        valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = 1"))
            .toString();
    const auto check = pruebacfdi::satCheck(xml, cadena);
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    // The receiver's fields in their order: RFC, name with its blanks reduced, postal code,
    // country, foreign number, regime and use. The test chose no use, and llena() leaves G03, so
    // S01 is the value put in for the generic receiver.
    EXPECT_TRUE(cadena.contains(QStringLiteral("|XEXX010101000|ACME INC|06600|USA|123456789|616|S01|")))
        << cadena.toStdString();
    EXPECT_TRUE(pruebacfdi::leeArchivo(xml).contains("ResidenciaFiscal=\"USA\" NumRegIdTrib=\"123456789\""));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT NOMBRE FROM HONORARIOS WHERE SERIE = 'A' AND FOLIO = 1")).toString(),
        QStringLiteral("ACME INC"));
    // The capture starts again without them.
    EXPECT_EQ(forma->txtResidenciaFiscal->currentIndex(), 0);
    EXPECT_TRUE(forma->txtNumIdentificadorReceptor->text().isEmpty());
}

// A foreign customer brings its option, its country of residence and its address's country into
// the form, the country found in the catalog by its name or key as the customer keeps it. The
// country is the one catalog box: what is typed there is an entry of the list, by key, or refused.
TEST_P(frmFacturarTest, aForeignCustomerBringsItsOptionAndResidence)
{
    EXPECT_TRUE(forma->txtPais->isEditable());
    ASSERT_EQ(forma->txtPais->count(), 3) << "an empty entry and the catalog's two countries";
    EXPECT_EQ(forma->txtPais->itemData(forma->txtPais->findText(QStringLiteral("USA"), Qt::MatchStartsWith))
                  .toString(),
              QStringLiteral("USA"));
    // Three ways a customer may keep its country: the catalog's name, its key in small letters,
    // and a text the catalog does not have. The last must leave the country empty and not guess
    // one.
    const struct {
        const char *pais;
        const char *residencia; // the key chosen
    } casos[] = {{"Estados Unidos (los)", "USA"}, {"usa", "USA"}, {"ATLANTIDA", ""}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.pais);
        // The cases share the generic RFC, so the customer of the pass before is removed. With
        // several matches, the look-up could bring another one.
        ejecuta(QStringLiteral("DELETE FROM CLIENTES"));
        inserta(QStringLiteral("CLIENTES"),
                {{QStringLiteral("RFC"), QStringLiteral("XEXX010101000")},
                 {QStringLiteral("CONTRIBUYENTE"), QStringLiteral("ACME INC")},
                 {QStringLiteral("PAIS"), QString::fromUtf8(c.pais)},
                 {QStringLiteral("CP"), QStringLiteral("75001")},
                 {QStringLiteral("REGIMENFISCALRECEPTOR"), QStringLiteral("616")}});
        reabre();
        EXPECT_FALSE(forma->optExtranjero->isChecked());
        forma->txtRFC->setEditText(QStringLiteral("XEXX010101000"));
        foco(forma->txtRFC, QEvent::FocusOut);
        EXPECT_EQ(forma->txtNombreCliente->currentText(), QStringLiteral("ACME INC"));
        EXPECT_TRUE(forma->optExtranjero->isChecked());
        EXPECT_EQ(forma->txtResidenciaFiscal->currentData().toString(), QString::fromLatin1(c.residencia));
        EXPECT_EQ(forma->txtPais->currentData().toString(), QString::fromLatin1(c.residencia));
        // The checks are given the key and not the text shown, so an entry that matches no country
        // arrives as empty and can be refused.
        EXPECT_EQ(forma->campos().pais, QString::fromLatin1(c.residencia)) << "the check is given the key";
    }
}

// GENFACTURA marks that the XML was written, which is a different thing from the stamp. Both cases
// must end with "A", although TimbradoExitoso() differs.
TEST_P(frmFacturarTest, theReceiptIsMarkedGeneratedOnceItsXmlIsWrittenStampedOrNot)
{
    struct Caso {
        const char *que;
        bool timbra;
    };
    const Caso casos[] = {{"stamped", true}, {"no provider answers", false}};
    int folio = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        llena();
        lineas();
        ASSERT_FALSE(HasFatalFailure());
        // The type is written out on both sides because a bare list in braces cannot be an operand
        // of the conditional operator.
        forma->fijaClientesTimbrado(c.timbra ? pac::ClientesTimbrado{responde(), responde(), responde()}
                                             : pac::ClientesTimbrado{caido(), caido(), caido()});
        ASSERT_TRUE(forma->GenerarDocumento());
        ++folio;
        EXPECT_EQ(forma->TimbradoExitoso(), c.timbra);
        EXPECT_EQ(valor(QStringLiteral("SELECT GENFACTURA FROM HONORARIOS WHERE SERIE = 'A' AND FOLIO = ?"),
                        {folio})
                      .toString(),
                  QStringLiteral("A"));
    }
}

// The text of a PDF on one line; empty when poppler's pdftotext is missing.
static QString textoPdf(const QString &pdf)
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (programa.isEmpty())
        return {};
    QProcess p;
    // The dash in place of an output file makes pdftotext write to its standard output, which is
    // read below.
    p.start(programa, {pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    // Line breaks become blanks so that a phrase the page splits over two lines, such as "ADDENDA
    // PROPIA", is still found as one text.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The two options are followed from their check boxes to the text of the printed page. The third
// case has them apart, one asked and the other not, so mixing them up would show.
TEST_P(frmFacturarTest, thePrintOptionsOfTheCaptureReachThePrintout)
{
    // Without the program textoPdf() returns an empty text and the checks below would fail for a
    // reason that has nothing to do with the form, so the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ejecuta(QStringLiteral("INSERT INTO CAT_ADUANA (C_ADUANA, DESCRIPCION) VALUES ('47', 'AEROPUERTO')"));
    struct Caso {
        const char *que;
        bool addendaPdf;
        bool detalle;
        bool tarde; // the provider down: stamped later, its PDF made then
    };
    const Caso casos[] = {{"both asked", true, true, false},
                          {"neither asked", false, false, false},
                          {"the addendum asked, stamped later", true, false, true}};
    int folio = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        if (c.tarde)
            forma->fijaClientesTimbrado({caido(), caido(), caido()});
        else
            forma->fijaClientesTimbrado({responde(), responde(), responde()});
        // click() turns the switch over, so it is used just when the switch is off. Clicking it in
        // every pass could turn the addendum off again.
        if (!forma->chkAddenda->isChecked())
            forma->chkAddenda->click();
        forma->txtTitulo->setEditText(QStringLiteral("PROPIA"));
        forma->txtNombreCampo->setText(QStringLiteral("Pedido"));
        forma->txtValorCampo->setText(QStringLiteral("PO-77"));
        forma->cmdAgregaCampo->click();
        ASSERT_EQ(forma->PartidaAddenda, 1);
        ASSERT_TRUE(forma->chkAddendaPdf->isEnabled());
        forma->chkAddendaPdf->setChecked(c.addendaPdf);
        forma->detalle->chckDetallado->setChecked(c.detalle);
        llena();
        // The lines are captured with a customs entry this time. Its number is what the last check
        // of the loop looks for, to tell a printout with the tax detail from one without it.
        lineas(true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(forma->GenerarDocumento())
            << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
        ++folio;
        EXPECT_EQ(forma->impresion().DetalleImpuestosPDF, c.detalle ? 1 : 0);
        const QString pdf = carpeta.filePath(QStringLiteral("A%1.PDF").arg(folio));
        if (c.tarde) {
            EXPECT_FALSE(QFile::exists(pdf)) << "no printout without the stamp";
            // Stamped later on the road the browser takes, with the choice kept with the receipt.
            auto r =
                capture::conEntornoGeneracion(*ctx, pac::ConfiguracionPac{}, forma->impresion(),
                                              pac::ClientesTimbrado{responde(), responde(), responde()},
                                              [folio](capture::EntornoGeneracion &e) {
                                                  // The receipt is named by its series and folio, as
                                                  // it would be when picked from a list of saved ones.
                                                  // folio is captured by value, so the call works with
                                                  // this pass's number.
                                                  return capture::TimbraRecibo(e, QStringLiteral("A"), folio);
                                              });
            ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
            // Two different results: ok() says that the attempt ran without an error, and timbrado
            // that the provider did stamp. The notice explains the second when it is false.
            ASSERT_TRUE(r->timbrado) << r->aviso.toStdString();
        }
        const QString t = textoPdf(pdf);
        // An empty text would satisfy the checks that something is not printed, so the case that
        // asks for neither option could pass with no printout read at all.
        ASSERT_FALSE(t.isEmpty());
        EXPECT_EQ(t.contains(QStringLiteral("ADDENDA PROPIA")), c.addendaPdf) << t.toStdString();
        EXPECT_EQ(t.contains(QStringLiteral("Pedido: PO-77")), c.addendaPdf) << t.toStdString();
        // The tax detail shows each line's customs entry; without it the entry is not printed.
        EXPECT_EQ(t.contains(QStringLiteral("1234567")), c.detalle) << t.toStdString();
    }
}

// On every new database the series' key password is sealed under the company key, which the
// administrator's sign-in opens into the session's secret store: "Generar Documento" seals with
// that store, not with one of its own.
TEST_P(frmFacturarTest, sealsWithTheCompanyKeyTheSignInOpened)
{
    QTemporaryDir datos;
    auto secretos = platform::settings::SecretStore::open(datos.path());
    ASSERT_TRUE(secretos.ok()) << secretos.error().text().toStdString();
    // The form was opened before the store was put in the context, and it is not opened again: the
    // store has to be taken from the context when the receipt is generated.
    ctx->secretos = &*secretos;
    // The fixture's series was saved before any key: the administrator confirms the first one.
    const auto llave =
        companykey::AbreLlaveEmpresa(db(), *secretos, QStringLiteral("ADMIN"), QStringLiteral("ADMIN"),
                                     [](const QString &) { return true; });
    // ok() tells that the key was handled without an error, and abierta that it is really open for
    // use. The seal needs both.
    ASSERT_TRUE(llave.ok()) << llave.error().text().toStdString();
    ASSERT_TRUE(llave->abierta) << llave->aviso.toStdString();
    // Makes sure that the password is sealed under the company key before generating. If it were
    // still as the fixture saved it, the receipt would come out without testing the session's
    // store.
    ASSERT_TRUE(platform::settings::SecretStore::isShared(
        valor(QStringLiteral("SELECT CLAVE FROM CLAFIEL")).toString()))
        << "the administrator's first sign-in sealed the series' password under the company key";

    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    ASSERT_TRUE(forma->GenerarDocumento()) << testsupport::mensajes(sink);
    EXPECT_EQ(forma->FolioDocumento(), 1) << testsupport::mensajes(sink);
    EXPECT_TRUE(forma->TimbradoExitoso()) << testsupport::mensajes(sink);
    const auto check = pruebacfdi::satCheck(
        carpeta.filePath(QStringLiteral("A1.xml")),
        valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = 1"))
            .toString());
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    // The store is a local of this test and the context belongs to the fixture, which lasts
    // longer. The pointer is taken out so that nothing reaches for the store while the fixture is
    // closed.
    ctx->secretos = nullptr;
}
