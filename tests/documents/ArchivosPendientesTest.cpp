// A stamp stored and the program closed before its final XML or PDF were written: "Visualizar PDF"
// in the document browser makes the missing files from the stored stamp, as it makes a missing QR.

#include "capture/BaseRecibo.h"
#include "support/DocumentosPagos.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

namespace pruebaarchivospendientes {

using testsupport::t;

// Pads the folio to twelve decimal digits, so folio 3 gives 9C1B2C3D-4E5F-4A6B-8C7D-000000000003:
// each case has its own stamp, and one document's file cannot pass for another's.
QString uuidRecibo(int folio)
{
    return t("9C1B2C3D-4E5F-4A6B-8C7D-%1").arg(folio, 12, 10, QLatin1Char('0'));
}

// A file that cannot be opened reads as empty, the same as an empty file, so a comparison with
// this result means something only when the other side is known to have content.
QByteArray lee(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of a PDF's pages, as a reader extracts it.
QString textoPdf(const QString &pdf)
{
    QProcess p;
    // The final "-" sends the text to standard output. A tool that does not start or finish yields
    // a text without any UUID, so the caller's check fails instead of passing unnoticed.
    p.start(t("pdftotext"), {t("-layout"), pdf, t("-")});
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000))
        return t("(pdftotext no corrió)");
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ArchivosPendientes : public pruebarecibo::BaseGeneracion {
protected:
    bool imprime() const override { return true; }
    void TearDown() override
    {
        // Windows left open by a failed assertion are closed here, before the base takes down what
        // the test was using.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        BaseGeneracion::TearDown();
    }
};
TELORINA_DB_TEST_SUITE(ArchivosPendientes);

TEST_P(ArchivosPendientes, visualizarPdfMakesTheFinalXmlAndPdfThatAnInterruptedAttemptLeftOut)
{
    // xmlPrevio counts only where sinXml is true: the final XML is removed first and the earlier
    // one may then take its place.
    const struct {
        const char *caso;
        bool xmlPrevio; // the XML left as the pre-stamp file (else removed)
        bool sinXml;
        bool sinPdf;
    } casos[] = {
        {"the pre-stamp XML and no PDF", true, true, true},
        {"neither file", false, true, true},
        {"the XML without its PDF", false, false, true},
        {"the PDF without its XML", false, true, false},
    };
    int folio = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        ++folio;
        const QString documento = t("A%1").arg(folio);
        const QString xml = carpeta.filePath(documento + t(".xml"));
        const QString pdf = carpeta.filePath(documento + t(".PDF"));
        const QString uuid = uuidRecibo(folio);
        QByteArray previo;
        // The callback reads the file named in the stamping request, which is how the test gets
        // the XML as it was before the stamp. It writes into previo by reference, so previo must
        // be declared before g and outlive it.
        auto g = entorno(testsupport::timbraSobreSello(
            db(), uuid, [&](const pac::SolicitudTimbrado &s) { previo = lee(s.ruta); }));
        auto r = capture::GeneraRecibo(g, reciboRenta(sesion->ctx->db(), sesion->ctx->UsuarioActual));
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        ASSERT_EQ(r->folio, folio);
        ASSERT_TRUE(r->timbrado);
        ASSERT_FALSE(previo.contains(uuid.toUtf8()));
        const QByteArray final = lee(xml);
        // Proves that the reference copy has content and carries the stamp; otherwise two
        // unreadable files would compare equal further down.
        ASSERT_TRUE(final.contains(uuid.toUtf8()));
        ASSERT_TRUE(QFile::exists(pdf));

        // What the folder holds when the program was closed after the stamp was stored.
        if (c.sinXml) {
            QFile::remove(xml);
            if (c.xmlPrevio) {
                QFile f(xml);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(previo);
            }
        }
        if (c.sinPdf)
            QFile::remove(pdf);

        testsupport::NavegadorRecibos navegador(sink, scratch(), carpeta.path());
        auto &f = navegador.forma;
        sink.messages.clear();
        auto *grid = testsupport::hijo<QTableWidget>(f.get(), "GridDocumentos");
        int fila = -1;
        // The first two columns joined give the document's name, series "A" and folio "1" making
        // "A1". With no match fila stays at -1 and the assertion below stops the test.
        for (int i = 0; i < grid->rowCount(); ++i)
            if (grid->item(i, 0) && grid->item(i, 0)->text() + grid->item(i, 1)->text() == documento)
                fila = i;
        ASSERT_GE(fila, 0);
        grid->setCurrentCell(fila, 0);
        testsupport::hijo<QPushButton>(f.get(), "cmdVisualizarPDF")->click();

        // The XML must match byte for byte, also where it was never removed. The PDF is judged by
        // its text, which must show the stored UUID.
        EXPECT_EQ(lee(xml), final) << "the stamped XML, as the attempt would have written it";
        EXPECT_TRUE(textoPdf(pdf).contains(uuid, Qt::CaseInsensitive)) << "the PDF, with the stored stamp";
        f.reset();
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
    }
}

} // namespace pruebaarchivospendientes
