/*
 * Drives the export dialog through its own widgets, found by object name, and checks what it
 * writes, what it reports and when it closes. A one-row report supplies the document, and a
 * recording sink collects the messages the dialog raises. A helper struct opens the dialog on that
 * document, picks a format, types a file name and clicks OK; the tests then look at the file on
 * disk and at whether the dialog still exists. The last test uses the shared instance instead,
 * which later openings reuse until it is closed.
 */
#include "printing/ui/frmDestinoExportar.h"
#include "platform/report/Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using printing::ui::frmDestinoExportar;

namespace {

std::shared_ptr<const platform::report::Document> documento()
{
    // The one field is bound to column N, so the row's text RECIBO 125 reaches the exported files,
    // where the text and HTML cases look for it.
    auto r = platform::report::Report::fromJson(QByteArray(R"({"caption": "Recibo", "sections": [
      {"name": "Detalle", "kind": "Detail", "height": 600, "controls": [
        {"name": "txtN", "kind": "Field", "field": "N", "left": 0, "top": 0, "width": 3000, "height": 300}]}]})"));
    EXPECT_TRUE(r.ok());
    (*r)->setDataSource([] {
        return platform::Result<platform::report::DataSet>(
            platform::report::DataSet({QStringLiteral("N")}, {{QStringLiteral("RECIBO 125")}}));
    });
    EXPECT_TRUE((*r)->run().ok());
    return (*r)->document();
}

// The sink is declared before the dialog because the dialog is built on it; the destructor body
// deletes the dialog while the sink still exists.
struct Dialogo {
    platform::RecordingSink sink;
    QPointer<frmDestinoExportar> d = new frmDestinoExportar(sink);
    Dialogo()
    {
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->Reporte = documento();
        d->show();
    }
    // After a successful export the QPointer is already null, and deleting null does nothing.
    ~Dialogo() { delete d; }
    template <typename T> T *c(const char *nombre) { return d->findChild<T *>(QString::fromLatin1(nombre)); }
    void formato(int i) { c<QComboBox>("cboExportFormat")->setCurrentIndex(i); }
    void archivo(int i, const QString &a)
    {
        // The box index equals the format index, so format 3 types into txtFilename(3). The
        // temporary byte array lives until the whole statement ends, long enough for the lookup.
        c<QLineEdit>(QStringLiteral("txtFilename(%1)").arg(i).toLatin1().constData())->setText(a);
    }
    void acepta()
    {
        QTest::mouseClick(c<QPushButton>("btnOK"), Qt::LeftButton);
        // Closing with WA_DeleteOnClose only posts the deletion, and no event loop runs here.
        // Delivering it now lets the callers read the QPointer as null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST(frmDestinoExportar, defaultsOfThePanels)
{
    Dialogo x;
    EXPECT_EQ(x.d->windowTitle(), QStringLiteral("Exportar"));
    EXPECT_EQ(x.c<QComboBox>("cboExportFormat")->currentText(), QStringLiteral("Documento PDF (PDF)"));
    EXPECT_EQ(x.c<QComboBox>("cboExportFormat")->count(), 6);
    EXPECT_EQ(x.c<QStackedWidget>("picOptions")->currentWidget()->objectName(),
              QStringLiteral("picOptions(1)"));
    EXPECT_EQ(x.c<QComboBox>("cboAcrobatVersion")->currentText(), QStringLiteral("1 - Acrobat 3.x"));
    EXPECT_EQ(x.c<QComboBox>("cboPDFJPGQuality")->currentText(), QStringLiteral("75"));
    EXPECT_EQ(x.c<QComboBox>("cboHTMLVersion")->currentText(), QStringLiteral("1 - Dynamic HTML"));
    EXPECT_EQ(x.c<QComboBox>("cboTOCFormat")->currentText(), QStringLiteral("0 - None"));
    EXPECT_EQ(x.c<QComboBox>("cboXLSVersion")->currentText(), QStringLiteral("8.x"));
    const auto o = x.d->opciones();
    EXPECT_EQ(o.versionAcrobat, 1);
    EXPECT_EQ(o.calidadJpg, 75);
    EXPECT_TRUE(o.fuentesNoIncorporadas.isEmpty());
    EXPECT_EQ(o.versionExcel, 8);
    EXPECT_EQ(o.espacioBorde, 59);
    EXPECT_EQ(o.anchoMinColumna, 1011);
    EXPECT_EQ(o.alturaMinRenglon, 128);
    EXPECT_TRUE(o.alturaAutomatica && o.limitesDobles && o.saltosPagina && o.variasHojas && o.mostrarMargen &&
                o.quitarEspacios);
    EXPECT_EQ(o.delimitador, QStringLiteral(","));

    // Boxes and switches as the operator leaves them.
    x.c<QLineEdit>("txtXLSBorderSpace")->setText(QStringLiteral("12abc"));
    x.c<QCheckBox>("chkXLSMultisheet")->setCheckState(Qt::PartiallyChecked);
    auto *fuentes = x.c<QListWidget>("lstPDFFonts");
    ASSERT_GT(fuentes->count(), 1);
    // Ticked in reverse order on purpose: the options must list the fonts in list order, not in
    // the order of ticking.
    fuentes->item(1)->setCheckState(Qt::Checked);
    fuentes->item(0)->setCheckState(Qt::Checked);
    const auto o2 = x.d->opciones();
    EXPECT_EQ(o2.espacioBorde, 12);
    EXPECT_FALSE(o2.variasHojas); // greyed is not ticked
    EXPECT_EQ(o2.fuentesNoIncorporadas, (QStringList{fuentes->item(0)->text(), fuentes->item(1)->text()}));
}

TEST(frmDestinoExportar, acceptWritesTheChosenFormat)
{
    QTemporaryDir dir;
    struct Caso {
        int formato;
        const char *archivo;
        const char *escrito;
        const char *inicio;
    };
    // A missing extension is added, recibo.doc becomes recibo.rtf, and the accepted .tif stays as
    // typed. The last column is how the written file must begin.
    const Caso casos[] = {
        {1, "salida/recibo", "salida/recibo.pdf", "%PDF"},
        {0, "recibo.doc", "recibo.rtf", "{\\rtf1"},
        {3, "libro", "libro.xlsx", "PK"},
        {4, "paginas.tif", "paginas.tif", "II*"},
        {5, "texto", "texto.txt", "RECIBO 125"},
    };
    // The folder must exist beforehand: an export into a missing one fails, as the last test of
    // acceptance shows.
    QDir(dir.path()).mkpath(QStringLiteral("salida"));
    for (const Caso &c : casos) {
        Dialogo x;
        x.formato(c.formato);
        x.archivo(c.formato, dir.filePath(QString::fromLatin1(c.archivo)));
        x.acepta();
        QFile f(dir.filePath(QString::fromLatin1(c.escrito)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.escrito;
        EXPECT_TRUE(f.readAll().startsWith(c.inicio)) << c.escrito;
        EXPECT_FALSE(x.d) << "the dialog closes after the export";
        EXPECT_TRUE(x.sink.messages.isEmpty());
    }
    // HTML: the prefix inside the HTML folder.
    Dialogo h;
    h.formato(2);
    // For HTML the box holds only a file prefix and the folder has its own box, so pagina becomes
    // pagina.html inside it.
    h.archivo(2, QStringLiteral("pagina"));
    h.c<QLineEdit>("txtHTMLFolder")->setText(dir.path());
    h.acepta();
    QFile html(dir.filePath(QStringLiteral("pagina.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(html.readAll().contains("RECIBO 125"));
}

TEST(frmDestinoExportar, acceptDoesNothingUntilItCan)
{
    QTemporaryDir dir;
    Dialogo x;
    x.acepta(); // no format
    EXPECT_TRUE(x.d && x.d->isVisible());
    x.formato(1);
    x.acepta(); // no file
    EXPECT_TRUE(x.d && x.d->isVisible());
    x.d->Reporte = std::make_shared<const platform::report::Document>(); // a report without pages
    x.archivo(1, dir.filePath(QStringLiteral("vacio.pdf")));
    x.acepta();
    EXPECT_TRUE(x.d && x.d->isVisible());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("vacio.pdf"))));
    EXPECT_TRUE(x.sink.messages.isEmpty());

    // A file that cannot be written: the error is shown and the dialog stays.
    x.d->Reporte = documento();
    // The parent folders do not exist, so the write fails after a valid format, name and report
    // have been given.
    x.archivo(1, dir.filePath(QStringLiteral("no/existe/recibo.pdf")));
    x.acepta();
    EXPECT_TRUE(x.d && x.d->isVisible());
    ASSERT_EQ(x.sink.messages.size(), 1);
    EXPECT_EQ(x.sink.messages.first().title, QStringLiteral("Error al Exportar el Documento"));
    EXPECT_TRUE(x.sink.messages.first().text.contains(QStringLiteral(" - ")));
}

TEST(frmDestinoExportar, oneDialogForEveryViewer)
{
    platform::RecordingSink sink;
    auto a = documento();
    auto b = documento();
    frmDestinoExportar *primero = frmDestinoExportar::muestra(a, sink, nullptr);
    // Index 3 differs from the default 1, so finding it again proves that the second call reused
    // the dialog with its state and replaced only the report.
    primero->findChild<QComboBox *>(QStringLiteral("cboExportFormat"))->setCurrentIndex(3);
    frmDestinoExportar *segundo = frmDestinoExportar::muestra(b, sink, nullptr);
    EXPECT_EQ(primero, segundo);
    EXPECT_EQ(segundo->Reporte, b);
    EXPECT_EQ(segundo->findChild<QComboBox *>(QStringLiteral("cboExportFormat"))->currentIndex(), 3);
    QTest::mouseClick(segundo->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmDestinoExportar::abierto(), nullptr);
    // Opened again, it starts from the defaults.
    frmDestinoExportar *tercero = frmDestinoExportar::muestra(a, sink, nullptr);
    EXPECT_EQ(tercero->findChild<QComboBox *>(QStringLiteral("cboExportFormat"))->currentIndex(), 1);
    tercero->close();
    // The dialog was opened on the local sink, so it has to be gone before the test returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
