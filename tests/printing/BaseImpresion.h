/*
 * Sets up a database and a temporary folder for tests that print lease receipts, and offers ways
 * to read back what was printed. SetUp stores the issuer, its branch, the series A and the
 * catalogs. A test then describes a receipt in a Recibo, stores it with guarda and hands entorno()
 * to the printing code. The result is read from the PDF with external tools, or from the report
 * document in memory with elementos and texto. The receipt defaults, the catalog rows and the
 * issuer repeat the same codes, so a change in one place has to be carried to the others.
 */
#pragma once

// A database with the program's schema and one issuer, branch, series and SAT catalogs, where the
// tests store lease receipts to print.

#include "platform/db/Db.h"
#include "platform/qr/Qr.h"
#include "platform/report/Report.h"
#include "printing/ui/EntornoImpresion.h"
#include "schema/Esquema.h"
#include "support/BaseEsquema.h"
#include "support/Filas.h"
#include "support/LogoPrueba.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pruebaimpresion {

// One line of a receipt, with amounts as text. Nothing here computes them: the defaults agree
// because 1 x 10000 = 10000 and 16 % of that is 1600. A test that changes the price has to set the
// amount and the tax as well. The tax fields are read by position, so an inner list needs all five
// texts in the stated order.
struct Linea {
    QString cantidad = QStringLiteral("1");
    QString precio = QStringLiteral("10000");
    QString importe = QStringLiteral("10000");
    QString descripcion = QStringLiteral("ARRENDAMIENTO DE LOCAL COMERCIAL");
    QString claveUnidad = QStringLiteral("E48");
    QString claveProdServ = QStringLiteral("80131500");
    QString objetoImp = QStringLiteral("02");
    QString clavePredial;
    // Line taxes: (Traslado|Retencion, impuesto, tipo factor, tasa, importe).
    QList<QStringList> impuestos = {{QStringLiteral("Traslado"), QStringLiteral("002"),
                                     QStringLiteral("Tasa"), QStringLiteral("0.160000"),
                                     QStringLiteral("1600")}};
};

// A receipt as a test describes it; guarda turns it into rows. The default total is 10000 + 1600 =
// 11600, and it is stored as given, so it has to be changed together with the subtotal and the
// lines.
struct Recibo {
    QString serie = QStringLiteral("A");
    int folio = 125;
    QString tipo = QStringLiteral("I");
    QString rfc = QStringLiteral("CACX7605101P8");
    QString nombre = QStringLiteral("XOCHILT CASAS CHAVEZ");
    QString moneda = QStringLiteral("MXN");
    QString total = QStringLiteral("11600");
    QString subtotal = QStringLiteral("10000");
    QString observaciones;
    QString pagare;
    QString garantia;
    QString servicio;
    QString cupon;
    QString promocion;
    bool cancelada = false;
    // Stored as it is in the header column COMP_RELACIONADOS. The related documents live in a
    // table of the same name, which guarda does not fill; a test that wants them printed inserts
    // those rows itself.
    int relacionados = 0;
    // The complement's code, for example INE. It goes in the receipt's header; the complement's
    // own rows are left to the test.
    QString complemento;
    QString formaPago = QStringLiteral("03");
    QString metodoPago = QStringLiteral("PUE");
    QString version = QStringLiteral("4.0");
    QString uuid = QStringLiteral("6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    QList<Linea> lineas = {Linea()};
    // When false, guarda still writes the electronic data row, but with its seals, UUID, stamp and
    // QR null.
    bool timbrado = true;
};

class BaseImpresion : public testsupport::BaseEsquema {
public:
    void SetUp() override
    {
        BaseEsquema::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so it
        // has to be asked for here. Without this check the inserts below would run against a
        // database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_dir.isValid());
        // The folder has to exist before a print, since ruta() gives it out as the place where the
        // files go.
        QDir(m_dir.path()).mkpath(QStringLiteral("salida"));
        // The logo goes in the same folder that entorno() later passes on as the program's folder.
        ASSERT_TRUE(testsupport::guardaLogoPrueba(carpetaPrograma()));
        emisor();
        catalogos();
    }

    QString carpetaPrograma() const { return m_dir.filePath(QStringLiteral("programa")); }
    // Ends in a slash, so callers append the file name directly. The same text is stored as RUTA
    // of series A.
    QString ruta() const { return m_dir.filePath(QStringLiteral("salida")) + QLatin1Char('/'); }

    // Built on the first call and kept for the rest of the test, so a setting that a test changes
    // on it stays for later prints. It takes db(), so call it after SetUp.
    printing::ui::EntornoImpresion &entorno()
    {
        if (!m_entorno) {
            m_entorno = std::make_unique<printing::ui::EntornoImpresion>(db(), m_sink);
            m_entorno->carpetaPrograma = carpetaPrograma();
        }
        return *m_entorno;
    }

    // ASSERT_TRUE needs a function returning void, and on failure it leaves this function alone.
    // The test is marked as failed, but the caller goes on with its next statement unless it
    // checks HasFatalFailure. The same holds for inserta.
    void ejecuta(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().exec(sql, params);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    }

    // INSERT of the given columns (names from the test's own code).
    void inserta(const char *tabla, const testsupport::Columnas &valores)
    {
        auto r = testsupport::insertaFila(db(), tabla, valores);
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    }

    // Returns a value, so it cannot use ASSERT: a failed query is reported with EXPECT and gives
    // -1, which no count of rows can be. The error is read only when there is one.
    qint64 cuenta(const QString &sql, const QVariantList &params = {})
    {
        auto r = db().scalar(sql, params);
        EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
        return r ? r->toLongLong() : -1;
    }

    // The RFC stored here is repeated in textoQr, and branch 1 is the one that guarda and
    // encabezadoPago write in their headers. Change them together.
    void emisor()
    {
        inserta("VARSIS", {{"EMPRESA", QStringLiteral("INMOBILIARIA DEL NORTE SA DE CV")},
                           {"CONTRIBUYENTE", QStringLiteral("INMOBILIARIA DEL NORTE")},
                           {"DIRECCION", QStringLiteral("AV. CONSTITUCION 100")},
                           {"COLONIA", QStringLiteral("CENTRO")},
                           {"CIUDAD", QStringLiteral("MONTERREY")},
                           {"ESTADO", QStringLiteral("NUEVO LEON")},
                           {"DELEGACION", QStringLiteral("MONTERREY")},
                           {"RFC", QStringLiteral("EKU9003173C9")},
                           {"CP", QStringLiteral("64000")},
                           {"LADA", QStringLiteral("81")},
                           {"TELEFONO", QStringLiteral("83000000")},
                           {"LOGOTIPO", QStringLiteral("logo.png")}});
        inserta("SUCURSALES", {{"SUCURSAL", QStringLiteral("1")},
                               {"CP", QStringLiteral("64000")},
                               {"CIUDAD", QStringLiteral("MONTERREY")},
                               {"ESTADO", QStringLiteral("NUEVO LEON")}});
        // Ties series A to the output folder. A receipt in another series has no such row unless
        // the test inserts it.
        inserta("CLAFIEL", {{"SERIE", QStringLiteral("A")}, {"RUTA", ruta()}});
    }

    // Fills the catalogs with the codes that the default Recibo and Linea use, plus a few others.
    // The descriptions matter too: recibo33 and guarda33 store some of them, letter by letter, in
    // place of the codes.
    void catalogos()
    {
        // The key and description columns are named row by row because they differ between tables;
        // CAT_CLAVEUNIDAD, for one, keeps its text in NOMBRE and not in DESCRIPCION.
        const struct {
            const char *tabla;
            const char *clave;
            const char *desc;
            const char *valor;
            const char *texto;
        } filas[] = {
            {"CAT_REGIMENFISCAL", "C_REGIMENFISCAL", "DESCRIPCION", "601", "General de Ley Personas Morales"},
            {"CAT_REGIMENFISCAL", "C_REGIMENFISCAL", "DESCRIPCION", "612",
             "Personas Físicas con Actividades Empresariales y Profesionales"},
            {"CAT_USOCFDI", "C_USOCFDI", "DESCRIPCION", "G03", "Gastos en general"},
            {"CAT_FORMAPAGO", "C_FORMAPAGO", "DESCRIPCION", "03", "Transferencia electrónica de fondos"},
            {"CAT_METODOPAGO", "C_METODOPAGO", "DESCRIPCION", "PUE", "Pago en una sola exhibición"},
            {"CAT_MONEDA", "C_MONEDA", "DESCRIPCION", "MXN", "Peso Mexicano"},
            {"CAT_TIPODECOMPROBANTE", "C_TIPODECOMPROBANTE", "DESCRIPCION", "I", "Ingreso"},
            {"CAT_CLAVEUNIDAD", "C_CLAVEUNIDAD", "NOMBRE", "E48", "Unidad de servicio"},
            {"CAT_CLAVEPRODSERV", "C_CLAVEPRODSERV", "DESCRIPCION", "80131500", "Alquiler de edificios"},
            {"CAT_OBJETOIMP", "C_OBJETOIMP", "DESCRIPCION", "02", "Sí objeto de impuesto."},
            {"CAT_OBJETOIMP", "C_OBJETOIMP", "DESCRIPCION", "01", "No objeto de impuesto."},
            {"CAT_IMPUESTO", "C_IMPUESTO", "DESCRIPCION", "001", "ISR"},
            {"CAT_IMPUESTO", "C_IMPUESTO", "DESCRIPCION", "002", "IVA"},
            {"CAT_IMPUESTO", "C_IMPUESTO", "DESCRIPCION", "003", "IEPS"},
            {"CAT_PERIODICIDAD", "C_PERIODICIDAD", "DESCRIPCION", "04", "Mensual"},
            {"CAT_MESES", "C_MESES", "DESCRIPCION", "01", "Enero"},
            {"CAT_PAIS", "C_PAIS", "DESCRIPCION", "MEX", "México"},
        };
        // The codes are passed as text, so that 03 or 01 is not turned into a number and stripped
        // of its zero. The texts are read as UTF-8 because of their accents.
        for (const auto &f : filas)
            inserta(f.tabla, {{f.clave, QString::fromUtf8(f.valor)}, {f.desc, QString::fromUtf8(f.texto)}});
    }

    // The stamp's verification text, as the QR holds it.
    static QString textoQr(const Recibo &r)
    {
        // Built from the same uuid, rfc and total that guarda stores, with the total as written in
        // the Recibo: 11600, without decimals. The issuer's RFC and the last field are fixed.
        return QStringLiteral("https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx?id=") +
               r.uuid + QStringLiteral("&re=EKU9003173C9&rr=") + r.rfc + QStringLiteral("&tt=") + r.total +
               QStringLiteral("&fe=ABCDEFGH");
    }

    // Writes the header, then the lines with their taxes, then the electronic data, all joined by
    // series and folio. The rows of related documents and complements are not written here.
    void guarda(const Recibo &r)
    {
        // The tax totals, the date, the receiver's address, the use of the CFDI and the tax
        // regimes are fixed and do not follow the Recibo. A test with other taxes still gets 1600
        // as TOTALIMPUESTO, unless it updates the row afterwards.
        inserta("HONORARIOS", {{"SUCURSAL", QStringLiteral("1")},
                               {"SERIE", r.serie},
                               {"FOLIO", r.folio},
                               {"CANCELADA", r.cancelada ? 1 : 0},
                               {"MONEDA", r.moneda},
                               {"TIPOCAMBIO", QStringLiteral("1")},
                               {"FECHA", QDateTime(QDate(2024, 1, 15), QTime(10, 30, 5))},
                               {"SUBTOTAL", r.subtotal},
                               {"TOTALIMPUESTO", QStringLiteral("1600")},
                               {"DESCUENTO", QStringLiteral("0")},
                               {"TOTAL", r.total},
                               {"IEPS", QStringLiteral("0")},
                               {"CLIENTE", QStringLiteral("C1")},
                               {"NOMBRE", r.nombre},
                               {"DIRECCION", QStringLiteral("CALLE UNO 1")},
                               {"COLONIA", QStringLiteral("OBISPADO")},
                               {"CIUDAD", QStringLiteral("MONTERREY")},
                               {"ESTADO", QStringLiteral("NUEVO LEON")},
                               {"DELEGACION", QString()},
                               {"CP", QStringLiteral("64060")},
                               {"RFC", r.rfc},
                               {"PAIS", QStringLiteral("MEXICO")},
                               {"PLAZO", 30},
                               {"OBSERVACIONES", r.observaciones},
                               {"RETIVA", QStringLiteral("0")},
                               {"RETISR", QStringLiteral("0")},
                               {"PORCENTAJEIVA", 16},
                               {"PAGARE", r.pagare},
                               {"GARANTIA", r.garantia},
                               {"SERVICIO", r.servicio},
                               {"PROMOCION", r.promocion},
                               {"CUPON", r.cupon},
                               {"METODOPAGO", r.metodoPago},
                               {"LUGAREXPEDICION", QStringLiteral("64000")},
                               {"REGIMEN", QStringLiteral("601")},
                               {"FORMAPAGO", r.formaPago},
                               {"TIPODECOMPROBANTE", r.tipo},
                               {"COMP_RELACIONADOS", r.relacionados},
                               {"RESIDENCIAFISCAL", QString()},
                               {"USOCFDI", QStringLiteral("G03")},
                               {"TOTALIMPUESTOSTRASLADADOS", QStringLiteral("1600")},
                               {"TOTALIMPUESTOSRETENIDOS", QStringLiteral("0")},
                               {"EXPORTACION", QStringLiteral("01")},
                               {"REGIMENFISCALRECEPTOR", QStringLiteral("612")},
                               {"VERSIONCFDI", r.version},
                               {"COMPLEMENTO", r.complemento},
                               {"ADDENDA", QStringLiteral("<addenda/>")}});
        // Counts from 1 in the order of r.lineas and is stored as both PARTIDA and CONTROL of the
        // line; CONTROL is what its taxes refer to.
        int partida = 0;
        for (const Linea &l : r.lineas) {
            ++partida;
            inserta("DETHONORARIOS", {{"SERIE", r.serie},
                                      {"FOLIO", r.folio},
                                      {"PARTIDA", partida},
                                      {"CONTROL", partida},
                                      {"CANTIDAD", l.cantidad},
                                      {"ARTICULO", QStringLiteral("RENTA")},
                                      {"DESCRIPCION", l.descripcion},
                                      {"PRECIO", l.precio},
                                      {"IMPORTE", l.importe},
                                      {"UNIDAD", QStringLiteral("SERVICIO")},
                                      {"DESCUENTOART", QStringLiteral("0")},
                                      {"CLAVEUNIDAD", l.claveUnidad},
                                      {"CLAVEPRODSERV", l.claveProdServ},
                                      {"OBJETOIMP", l.objetoImp},
                                      {"CLAVEPREDIAL", l.clavePredial}});
            // Restarts for each line. In IMPUESTOS, CONTROL is the line's number and PARTIDA the
            // tax's number within it: two taxes on the second line are stored as (2, 1) and (2,
            // 2).
            int p = 0;
            for (const QStringList &i : l.impuestos)
                inserta("IMPUESTOS", {{"SERIE", r.serie},
                                      {"FOLIO", r.folio},
                                      {"CONTROL", partida},
                                      {"PARTIDA", ++p},
                                      {"RETENCIONOTRASLADO", i.at(0)},
                                      {"BASE", l.importe},
                                      {"IMPUESTO", i.at(1)},
                                      {"TIPOFACTOR", i.at(2)},
                                      {"TASAOCUOTA", i.at(3)},
                                      {"IMPORTE", i.at(4)}});
        }
        // The QR is stored as a finished PNG image. If encoding fails the function ends here, with
        // the header and lines already stored and no electronic data row.
        auto qr = platform::qr::encodeFile(textoQr(r).toUtf8(), "PNG");
        ASSERT_TRUE(qr.ok());
        // 11 characters repeated 30 times give a seal of 330, a long text without blanks to print;
        // the SAT seal below has 8 x 40 = 320.
        const QString sello = QString(QStringLiteral("SELLOEMISOR")).repeated(30);
        // An unstamped receipt keeps its original string and the issuer's certificate with its
        // number. The original string is fixed and does not follow the receipt's folio.
        inserta(
            "DATOSELECTRONICA",
            {{"SERIE", r.serie},
             {"FOLIO", r.folio},
             {"CADENAORIG", QStringLiteral("||4.0|A|125||")},
             {"SELLO", r.timbrado ? QVariant(sello) : QVariant()},
             {"CERTIFICADO", QStringLiteral("MIIcertificado")},
             {"NOCERTIFICADO", QStringLiteral("30001000000500003416")},
             {"UUID", r.timbrado ? QVariant(r.uuid) : QVariant()},
             {"FECHATIMBRADO", r.timbrado ? QVariant(QStringLiteral("2024-01-15T10:31:00")) : QVariant()},
             {"SELLOSAT",
              r.timbrado ? QVariant(QString(QStringLiteral("SELLOSAT")).repeated(40)) : QVariant()},
             {"CERTIFICADOSAT", r.timbrado ? QVariant(QStringLiteral("30001000000400002495")) : QVariant()},
             {"TIMBRADO", r.timbrado
                              ? QVariant(QStringLiteral(
                                    "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/"
                                    "TimbreFiscalDigital\" Version=\"1.1\" RfcProvCertif=\"SPR190613I52\"/>"))
                              : QVariant()},
             {"IMGCBBPAC", r.timbrado ? QVariant(*qr) : QVariant()}});
    }

    // The header row of a payment receipt to the test receiver, no amount in currency XXX, issued at
    // branch 1; `propias` are the columns that tell one receipt from another.
    void encabezadoPago(const QString &serie, int folio, const QDateTime &fecha,
                        const testsupport::Columnas &propias)
    {
        // What every payment receipt shares. The sum below joins the two lists and does not
        // override, so `propias` is meant for columns that are not set here.
        testsupport::Columnas v = {{"SUCURSAL", QStringLiteral("1")},
                                   {"SERIE", serie},
                                   {"FOLIO", folio},
                                   {"CANCELADA", 0},
                                   {"FECHA", fecha},
                                   {"SUBTOTAL", QStringLiteral("0")},
                                   {"TOTAL", QStringLiteral("0")},
                                   {"MONEDA", QStringLiteral("XXX")},
                                   {"NOMBRE", QStringLiteral("XOCHILT CASAS CHAVEZ")},
                                   {"RFC", QStringLiteral("CACX7605101P8")},
                                   {"CP", QStringLiteral("64060")},
                                   {"PLAZO", 0},
                                   {"LUGAREXPEDICION", QStringLiteral("64000")}};
        inserta("PAGOS", v + propias);
    }

    // The electronic data of a payment receipt: its seals, the stamp node and the QR of `textoQr`;
    // a null `uuid` leaves it unstamped (no fiscal folio, no stamp date).
    void timbrePago(const QString &serie, int folio, const QVariant &uuid, const QString &fechaTimbrado,
                    const QString &sello, const QString &selloSat, const QString &textoQr)
    {
        // Here `textoQr` is the parameter, which hides the static function of that name: the
        // caller supplies the whole text.
        auto qr = platform::qr::encodeFile(textoQr.toUtf8(), "PNG");
        ASSERT_TRUE(qr.ok());
        // Unlike guarda with timbrado false, a null `uuid` clears just the UUID and the stamp
        // date; the seals, the stamp node and the QR are stored all the same.
        inserta("DATOSELECTRONICA",
                {{"SERIE", serie},
                 {"FOLIO", folio},
                 {"SELLO", sello},
                 {"NOCERTIFICADO", QStringLiteral("30001000000500003416")},
                 {"UUID", uuid},
                 {"FECHATIMBRADO", uuid.isNull() ? QVariant() : QVariant(fechaTimbrado)},
                 {"SELLOSAT", selloSat},
                 {"CERTIFICADOSAT", QStringLiteral("30001000000400002495")},
                 {"TIMBRADO",
                  QStringLiteral("<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/"
                                 "TimbreFiscalDigital\" Version=\"1.1\" RfcProvCertif=\"SPR190613I52\"/>")},
                 {"IMGCBBPAC", *qr}});
    }

    // A lease receipt stored before CFDI 4.0: catalog names and descriptions in place of codes.
    static Recibo recibo33(int folio)
    {
        // Starts from the default receipt and replaces codes with the texts that catalogos stores
        // for them, for example IVA for 002. The version is left empty, and the amounts stay at
        // 10000 + 1600.
        Recibo r;
        r.folio = folio;
        r.version.clear();
        r.moneda = QStringLiteral("Peso Mexicano");
        r.formaPago = QStringLiteral("Transferencia electrónica de fondos");
        r.metodoPago = QStringLiteral("Pago en una sola exhibición");
        Linea l;
        l.claveUnidad = QStringLiteral("Unidad de servicio");
        l.claveProdServ = QStringLiteral("Alquiler de edificios");
        l.impuestos = {{QStringLiteral("Traslado"), QStringLiteral("IVA"), QStringLiteral("Tasa"),
                        QStringLiteral("0.160000"), QStringLiteral("1600")}};
        // Replaces the default line instead of adding to it, so the receipt still has one line and
        // its total still agrees.
        r.lineas = {l};
        return r;
    }

    // guarda writes the use of the CFDI and the issuer's regime as fixed codes, so their texts are
    // put in afterwards, once the row exists. The update goes by folio alone and reaches that
    // folio in any series.
    void guarda33(const Recibo &r)
    {
        guarda(r);
        ejecuta(QStringLiteral("UPDATE HONORARIOS SET USOCFDI='Gastos en general', "
                               "REGIMEN='General de Ley Personas Morales' WHERE FOLIO=?"),
                {r.folio});
    }

    // Gives an empty path when the program is not found; herramientasPdf and the tests' skips rely
    // on that.
    static QString herramienta(const char *nombre)
    {
        return QStandardPaths::findExecutable(QString::fromLatin1(nombre));
    }

    // Returns what the program wrote to standard output. With an empty path nothing starts and the
    // result is an empty text, not a failure. It waits up to 60 seconds and does not look at the
    // exit code, so callers judge by the text alone.
    static QString corre(const QString &programa, const QStringList &args)
    {
        QProcess p;
        p.start(programa, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The text of a PDF on one line, or empty when poppler is missing.
    QString textoPdf(const QString &pdf)
    {
        // The dash sends the text to standard output, where corre picks it up. Line ends become
        // blanks, so a phrase that wraps in the PDF can still be found whole.
        QString t = corre(herramienta("pdftotext"), {pdf, QStringLiteral("-")});
        return t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }

    // The QR of a page of the PDF (the first unless told), read back from the rendered page.
    QString qrDelPdf(const QString &pdf, int pagina = 1)
    {
        // Renders just the asked page at 200 dpi, to a file whose name starts with this base.
        const QString base = m_dir.filePath(QStringLiteral("qr"));
        corre(herramienta("pdftoppm"),
              {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), QStringLiteral("-f"),
               QString::number(pagina), QStringLiteral("-l"), QString::number(pagina), pdf, base});
        // pdftoppm pads the page number to the width of the document's last page: page 1 is
        // qr-1.png in a document of 3 pages and qr-01.png in one of 12. Both forms are tried.
        QString png = base + QStringLiteral("-%1.png").arg(pagina);
        if (!QFile::exists(png))
            png = base + QStringLiteral("-%1.png").arg(pagina, 2, 10, QLatin1Char('0'));
        // With --raw, zbarimg prints the bare content without the symbol's type in front; trimming
        // takes off the final line end. No QR on the page gives an empty text.
        return corre(herramienta("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png}).trimmed();
    }

    // qrDelPdf needs the last two and textoPdf the first. A test that uses both asks this before
    // it prints, because a missing tool would look like an empty page.
    bool herramientasPdf()
    {
        return !herramienta("pdftotext").isEmpty() && !herramienta("pdftoppm").isEmpty() &&
               !herramienta("zbarimg").isEmpty();
    }

    // Members are destroyed in reverse order: the environment goes first, while the sink it was
    // built with and the folder it points to still exist.
    platform::RecordingSink m_sink;
    QTemporaryDir m_dir;
    std::unique_ptr<printing::ui::EntornoImpresion> m_entorno;
};

// The items a page printed for a control, by its name.
inline QList<const platform::report::PageItem *> elementos(const platform::report::Document &d,
                                                           const QString &nombre)
{
    // Holds pointers into `d`, in page order and then in the order of the items on the page. The
    // document has to outlive the list and stay unchanged while it is used.
    QList<const platform::report::PageItem *> out;
    for (const auto &p : d.pages)
        for (const auto &i : p.items)
            if (i.name == nombre)
                out << &i;
    return out;
}

// Takes the first item of that name. The marker tells a control that did not print from one that
// printed an empty text.
inline QString texto(const platform::report::Document &d, const char *nombre)
{
    const auto e = elementos(d, QString::fromLatin1(nombre));
    return e.isEmpty() ? QStringLiteral("<no impreso>") : e.first()->text;
}

} // namespace pruebaimpresion
