// The road of a lease receipt after the capture: save, pre-stamp XML, stamp, final XML and PDF;
// and the receipt left saved and sealed when no provider stamps it.

#include "capture/BaseRecibo.h"
#include "platform/net/Soap.h"
#include "platform/report/Render.h"
#include "platform/ui/ReportViewer.h"
#include "shell/Permisos.h"
#include "support/FallasRed.h"

#include "addenda/Liverpool.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <functional>

using capture::CapturaPartida;
using capture::DocumentoCaptura;
using capture::EncabezadoDocumento;
using capture::EntornoGeneracion;
using platform::RecordingSink;

namespace {

// The parse result is dereferenced without a check, so pass only well-formed decimal literals such
// as "1000" or "0.16".
platform::Decimal d(const char *t)
{
    return *platform::Decimal::parse(QString::fromLatin1(t));
}

using pruebarecibo::kSesion;
// responde() gives this identifier to the provider double and the first test searches the final
// XML for the same text, so both have to use one constant.
const QString kUuid = QStringLiteral("6A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");

// Each test starts with one accepted line in `partidas`, and documento() wraps that capture for
// the call under test. The document holds a plain pointer to the capture, so build it after the
// last call to linea(), which replaces the object.
class GeneraReciboTest : public pruebarecibo::BaseGeneracion {
protected:
    bool imprime() const override { return true; }

    void SetUp() override
    {
        // A skip or a fatal failure in the base's SetUp leaves only that function, so it has to be
        // checked here before linea() uses the database.
        BaseGeneracion::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        linea();
    }

    // A fresh capture of one line, changed by `cambia` before it is accepted.
    void linea(const std::function<void(CapturaPartida &)> &cambia = {})
    {
        // The new capture is constructed first and the assignment then destroys the former one,
        // together with whatever pointer an earlier documento() took from it. Lines added before
        // this call do not carry over to the new capture.
        partidas = std::make_unique<capture::PartidasCaptura>(db(), kSesion.usuario);
        agregaRenta(cambia);
    }

    // One more line of rent, staged as the capture stages it.
    void agregaRenta(const std::function<void(CapturaPartida &)> &cambia = {})
    {
        capture::EdicionPartida e;
        e.linea.articulo = QStringLiteral("RENTA");
        e.linea.descripcion = QStringLiteral("Renta del local 5");
        e.linea.unidad = QStringLiteral("SERV");
        e.linea.cantidad = d("1");
        e.linea.precio = d("1000");
        e.linea.porcentajeIva = d("16");
        e.linea.claveProdServ = QStringLiteral("80131500");
        e.linea.claveUnidad = QStringLiteral("E48");
        e.linea.objetoImp = QStringLiteral("02");
        // The change runs before CalcularValores, so an altered price or quantity reaches the
        // calculated amounts. The tax is assigned afterwards and is the same whatever `cambia`
        // does. An empty std::function throws when called, hence the test.
        if (cambia)
            cambia(e.linea);
        // One unit at 1000 with a rate of 0.16 gives 160 of IVA, the figure that documento()
        // writes in the header.
        e.impuestos = {testsupport::impuestoRenta("Traslado", "IVA", "0.16")};
        CalcularValores(e.linea, e.impuestos);
        // A failed ASSERT returns from this helper alone. A test that calls it with unusual values
        // has to look at HasFatalFailure() before going on.
        auto r = partidas->acepta(e, capture::ParametrosTotales{});
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    }

    DocumentoCaptura documento()
    {
        // The totals are constants for a single line: 1000 + 160 = 1160. They are not added up
        // from `partidas`, so a test that stages more lines must overwrite them, as the preview of
        // forty lines does.
        EncabezadoDocumento e = testsupport::encabezadoRecibo();
        e.subtotal = d("1000");
        e.trasladados = d("160");
        e.total = d("1160");
        e.porcentajeIva = d("16");
        // The fixture keeps ownership of the capture; the document only borrows it.
        return DocumentoCaptura{e, partidas.get(), false, {}};
    }

    // This name hides the base's function of the same name, so the qualified call is needed to
    // reach the one that takes the identifier.
    pac::ClienteTimbrado responde() { return BaseGeneracion::responde(kUuid); }

    // A provider that cannot be reached.
    static pac::ClienteTimbrado caido()
    {
        // The double reports failure both ways, through the status fields and through the returned
        // false. Its message contains "curl" so that a test can tell whether the provider's raw
        // text leaked into the notice shown to the operator.
        return [](pac::EntornoPac &e, const pac::SolicitudTimbrado &) {
            e.estado.EstatusHttpPAC = QStringLiteral("7");
            e.estado.MensajeErrorPAC = QStringLiteral("Couldn't connect to server (curl 7)");
            e.estado.TimbradoExitoso = false;
            return false;
        };
    }
};
TELORINA_DB_TEST_SUITE(GeneraReciboTest);

// The wait window as the road sees it: what it was told to show, and whether the operator stopped.
struct EsperaAnotada : platform::net::WaitNotice {
    // Captions are kept in order because the test reads the first one to learn what was waited for
    // first. The end of a wait carries no caption, so a counter is enough to check that each start
    // has its finish.
    void started(const QString &caption) override { abiertas << caption; }
    void finished() override { ++cerradas; }
    QStringList abiertas;
    int cerradas = 0;
};

} // namespace

TEST_P(GeneraReciboTest, aStampedReceiptEndsWithItsFinalXmlAndPdf)
{
    auto e = entorno(responde());
    auto r = capture::GeneraRecibo(e, documento());
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_EQ(r->folio, 1);
    EXPECT_TRUE(r->timbrado) << r->aviso.toStdString();
    // The notice explains why a saved receipt has no stamp, so after a successful stamp it has to
    // be empty.
    EXPECT_TRUE(r->aviso.isEmpty());
    const auto check = pruebacfdi::satCheck(r->xml, cadena(1));
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_TRUE(pruebacfdi::leeArchivo(r->xml).contains(kUuid.toUtf8()));
    // The file is named after the series and the folio: series A and folio 1 give A1.PDF.
    EXPECT_TRUE(QFile::exists(carpeta.filePath(QStringLiteral("A1.PDF"))));
}

// The schema counts characters: a description of 1000 with an emoji (two UTF-16 units) is saved,
// stamped and passes the tax authority's checks.
TEST_P(GeneraReciboTest, aDescriptionOfAThousandCharactersWithAnEmojiIsStamped)
{
    // The house lies outside the basic plane and takes a surrogate pair, so 999 letters and one
    // emoji are 1000 characters but 1001 units. A limit measured with QString::size() would refuse
    // this text.
    const QString descripcion = QString(999, u'A') + QString::fromUtf8("\U0001F3E0");
    ASSERT_EQ(descripcion.size(), 1001) << "two units in a QString";
    linea([&descripcion](CapturaPartida &p) { p.descripcion = descripcion; });
    auto e = entorno(responde());
    auto r = capture::GeneraRecibo(e, documento());
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_TRUE(r->timbrado) << r->aviso.toStdString();
    const auto check = pruebacfdi::satCheck(r->xml, cadena(1));
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    // The whole attribute is searched for in UTF-8, so a description cut at 1000 units, which
    // would split the emoji, fails here.
    EXPECT_TRUE(pruebacfdi::leeArchivo(r->xml).contains(
        QStringLiteral("Descripcion=\"%1\"").arg(descripcion).toUtf8()));
}

// A provider that is down is not an error of the generation: the call succeeds with `timbrado`
// false and a notice, and the receipt keeps its folio and seal. The second half then stamps that
// same row.
TEST_P(GeneraReciboTest, withTheProviderDownTheReceiptStaysSealedAndCanBeStampedLater)
{
    auto e = entorno(caido());
    auto r = capture::GeneraRecibo(e, documento());
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_EQ(r->folio, 1);
    EXPECT_FALSE(r->timbrado);
    EXPECT_TRUE(r->aviso.contains(QStringLiteral("guardado y sellado"))) << r->aviso.toStdString();
    EXPECT_FALSE(r->aviso.contains(QStringLiteral("curl"))) << "the provider's own text is not shown";
    // A 256-byte signature takes 344 characters in Base64: 86 groups, the last one padded, of four
    // characters each.
    EXPECT_EQ(valor(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE FOLIO = 1")).toString().size(),
              344);
    EXPECT_TRUE(
        valor(QStringLiteral("SELECT UUID FROM DATOSELECTRONICA WHERE FOLIO = 1")).toString().isEmpty());
    // The printout waits for the stamp; the same file is expected further down, once the stamp has
    // arrived.
    EXPECT_FALSE(QFile::exists(carpeta.filePath(QStringLiteral("A1.PDF"))));

    // A second environment is needed because the first one carries the provider that is down.
    auto otra = entorno(responde());
    // Only the series and folio are passed. The capture is not, so what is stamped has to come
    // from the saved receipt.
    auto despues = capture::TimbraRecibo(otra, QStringLiteral("A"), 1);
    ASSERT_TRUE(despues.ok()) << despues.error().text().toStdString();
    EXPECT_TRUE(despues->timbrado);
    const auto check = pruebacfdi::satCheck(despues->xml, cadena(1));
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_TRUE(QFile::exists(carpeta.filePath(QStringLiteral("A1.PDF"))));
}

// Stamping a saved receipt again sends it to the providers: an operator whose right to generate was
// taken (or who was deactivated) since it was saved sends nothing, and the receipt stays unstamped.
TEST_P(GeneraReciboTest, stampingASavedReceiptAgainReadsTheOperatorsStandingFirst)
{
    // The provider that is down leaves receipt A1 saved without a stamp, which is the state that
    // each case below tries to stamp.
    auto e = entorno(caido());
    ASSERT_TRUE(capture::GeneraRecibo(e, documento()).ok());
    // The counter is not reset between cases, so the expected zero covers the requests of the
    // earlier case as well.
    int pedidos = 0;
    // The double counts the call and then fails, so even a request that slipped through would not
    // stamp the receipt and spoil the next case.
    const pac::ClienteTimbrado cuenta = [&pedidos](pac::EntornoPac &, const pac::SolicitudTimbrado &) {
        ++pedidos;
        return false;
    };
    const struct {
        const char *caso;
        const char *sql;
        const char *codigo;
    } cambios[] = {
        {"right taken", "UPDATE USUARIOS SET p_generar_documentos = 0 WHERE login = ?", shell::kSinPermiso},
        {"deactivated", "UPDATE USUARIOS SET activado = 0 WHERE login = ?", shell::kOperadorInactivo},
    };
    for (const auto &c : cambios) {
        SCOPED_TRACE(c.caso);
        // Both columns are restored first so that each refusal comes from its own change.
        // Otherwise the second case would run with the right still taken, and the code returned
        // might be that of the missing right instead of the inactive operator.
        ejecuta(QStringLiteral("UPDATE USUARIOS SET p_generar_documentos = 1, activado = 1 WHERE login = ?"),
                {kSesion.usuario});
        ejecuta(QString::fromLatin1(c.sql), {kSesion.usuario});
        auto otra = entorno(cuenta);
        const auto r = capture::TimbraRecibo(otra, QStringLiteral("A"), 1);
        ASSERT_FALSE(r.ok());
        // The error code tells the two refusals apart without depending on the wording of the
        // message.
        EXPECT_EQ(r.error().code, QString::fromLatin1(c.codigo));
        EXPECT_EQ(pedidos, 0) << "sent to a provider";
        EXPECT_TRUE(
            valor(QStringLiteral("SELECT UUID FROM DATOSELECTRONICA WHERE FOLIO = 1")).toString().isEmpty());
    }
}

// The preview and the generation run on the same environment and the same capture, in that order.
// Whatever the preview wrote, moved or numbered would show up as a leftover row, a missing tax or
// a folio other than 1.
TEST_P(GeneraReciboTest, aPreviewKeepsNothingAndTheNextGenerationGivesOneDocument)
{
    auto e = entorno(responde());
    // Counted before the preview and compared twice: the preview must leave the staged taxes in
    // place, and the generation must then copy that same number into IMPUESTOS.
    const qint64 staged = valor(QStringLiteral("SELECT COUNT(*) FROM TEMP_IMPUESTOS")).toLongLong();
    // The call returns no window, so the test learns that the printout was shown from the growth
    // in top-level widgets.
    const auto ventanas = QApplication::topLevelWidgets().size();
    const auto s = capture::VistaPreviaRecibo(e, documento());
    ASSERT_TRUE(s.ok()) << s.error().text().toStdString();
    EXPECT_GT(QApplication::topLevelWidgets().size(), ventanas) << "the printout is shown";
    for (const char *t : {"HONORARIOS", "DETHONORARIOS", "IMPUESTOS", "DATOSELECTRONICA", "DATOS_RESPONSE"})
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t))).toLongLong(),
                  0)
            << t;
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TEMP_IMPUESTOS")).toLongLong(), staged);
    EXPECT_FALSE(QFile::exists(carpeta.filePath(QStringLiteral("A1.PDF"))));
    EXPECT_FALSE(QFile::exists(carpeta.filePath(QStringLiteral("A1.xml"))));

    auto r = capture::GeneraRecibo(e, documento());
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_EQ(r->folio, 1) << "the preview consumed no folio";
    EXPECT_TRUE(r->timbrado);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS WHERE SERIE = 'A' AND FOLIO = 1")).toLongLong(),
        staged);
    // topLevelWidgets() returns a list of its own, so closing windows while walking it is sound.
    // The application object outlives this test, and a preview left open would still be on screen
    // for the next one.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
}

namespace {

// A value the tax authority's patterns refuse, in the header or the line.
struct Rechazo {
    const char *why;
    // Empty when the case leaves the header alone; the test checks it before the call because an
    // empty std::function throws.
    std::function<void(EncabezadoDocumento &)> encabezado;
    // Handed to linea(), which accepts an empty function, so the test passes it on without a
    // check.
    std::function<void(CapturaPartida &)> linea;
    bool liverpoolSinLiquidacion; // the Liverpool addendum staged with no settlementType
    // Matched as a part of the message, so it must be written as the message writes it: "cuenta
    // predial" for the account, the attribute's name for the others.
    const char *campo;            // what the message names
};

// The character is joined as a QChar because a NUL inside a literal would end the conversion
// there: the name would become just "UNIVERSIDAD" and the case would test nothing.
QString con(const char *antes, QChar c, const char *despues)
{
    return QString::fromUtf8(antes) + c + QString::fromUtf8(despues);
}

// Each row spoils one value and leaves the rest valid, so the field named in the message can be
// traced to that value. Keep to one fault per row when adding cases.
const Rechazo kRechazos[] = {
    {"a property account as printed on the bill",
     {},
     [](CapturaPartida &l) { l.cuentaPredial = QStringLiteral("037-214-05-000-7"); },
     false,
     "cuenta predial"},
    {"the separator of the original string in a description",
     {},
     [](CapturaPartida &l) { l.descripcion = QStringLiteral("Renta | mayo"); },
     false,
     "Descripcion"},
    {"a control character in a description",
     {},
     [](CapturaPartida &l) { l.descripcion = con("Renta", QChar(0x07), " mayo"); },
     false,
     "Descripcion"},
    {"a NUL in the customer's name",
     [](EncabezadoDocumento &e) { e.nombre = con("UNIVERSIDAD", QChar(0), " ROBOTICA"); },
     {},
     false,
     "Nombre"},
    {"a customer's name of 10,000 characters",
     [](EncabezadoDocumento &e) { e.nombre = QString(10000, QLatin1Char('N')); },
     {},
     false,
     "Nombre"},
    {"the Liverpool addendum without its settlement type", {}, {}, true, "settlementType"},
};

} // namespace

// Each refusal must happen without a trace: no row in the document tables, no XML file, no staged
// row lost. The clean receipt after the loop then shows that the six refusals left folio 1 free.
TEST_P(GeneraReciboTest, aReceiptTheSchemaWouldRefuseKeepsNoRowAndNoFolio)
{
    for (const Rechazo &c : kRechazos) {
        // A new capture for each case keeps a bad description or account from reaching the next
        // one.
        linea(c.linea);
        ASSERT_FALSE(HasFatalFailure()) << c.why;
        DocumentoCaptura doc = documento();
        // Header changes go in after documento(), which builds the header afresh on each call.
        if (c.encabezado)
            c.encabezado(doc.encabezado);
        if (c.liverpoolSinLiquidacion) {
            // The other fields are filled in so that the absent settlement type is what the
            // refusal names.
            addenda::DatosLiverpool datos;
            datos.estado = QStringLiteral("ORIGINAL");
            datos.orden = QStringLiteral("OC-77");
            datos.fechaOrden = QDate(2026, 12, 1);
            datos.fechaContraRecibo = QDate(2026, 12, 2);
            datos.tipoReferencia = QStringLiteral("ON  = NUMERO DE PEDIDO COMPRADOR");
            datos.referencia = QStringLiteral("R1");
            datos.contraRecibo = QStringLiteral("CR-9");
            datos.glnComprador = QStringLiteral("7504000107903");
            datos.contactoCompras = QStringLiteral("Compras 4");
            datos.glnVendedor = QStringLiteral("123");
            datos.claveVendedor = QStringLiteral("V-55");
            datos.indicadorCargo = QStringLiteral("ALLOWANCE_GLOBAL");
            datos.tipoDescuento = QStringLiteral("AJ = Ajustes");
            datos.descuentoGlobal = QStringLiteral("ABZ = Rebaja o descuento");
            addenda::DocumentoLiverpool fuente{
                QStringLiteral("Arrendamientos"),
                QStringLiteral("MIL PESOS"),
                d("1000"),
                {{QStringLiteral("RENTA"), QStringLiteral("Renta del local 5"), QStringLiteral("1"),
                  QStringLiteral("SERV"), d("1000"), d("1000")}}};
            // The addendum is staged under the operator and the number of this capture. The
            // temporary folio that comes back is the link through which the document finds those
            // rows.
            auto entrega =
                addenda::GuardaLiverpool(db(), {kSesion.usuario, partidas->captura()}, 0, datos, fuente);
            ASSERT_TRUE(entrega.ok()) << entrega.error().text().toStdString();
            // The header says which addendum the receipt carries, and the temporary folio says
            // which staged data belongs to it; both are set, as for a real capture.
            doc.encabezado.addenda = addenda::kPalabraLiverpool;
            doc.folioTempLiverpool = entrega->folioTemp;
        }
        // Counted after the addendum is staged, so in the Liverpool case its own rows are part of
        // the number that must survive the refusal.
        const qint64 staged = valor(QStringLiteral("SELECT COUNT(*) FROM TEMP_ADDENDA")).toLongLong();

        // The provider here would stamp whatever it received, so a refusal cannot be blamed on it.
        auto e = entorno(responde());
        auto r = capture::GeneraRecibo(e, doc);
        ASSERT_FALSE(r.ok()) << c.why;
        EXPECT_TRUE(r.error().message.contains(QString::fromUtf8(c.campo)))
            << c.why << ": " << r.error().message.left(300).toStdString();
        // The check has to be the program's own. If the name of 10,000 characters got as far as an
        // INSERT and was stopped by the column's width, the error would be of the database kind
        // and this line would fail.
        EXPECT_NE(r.error().kind, platform::ErrorKind::Database) << c.why << ": never the server's words";
        for (const char *t : {"HONORARIOS", "DETHONORARIOS", "IMPUESTOS", "DATOSELECTRONICA", "ADDENDA"})
            EXPECT_EQ(
                valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t))).toLongLong(), 0)
                << c.why << ": " << t;
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TEMP_ADDENDA")).toLongLong(), staged)
            << c.why << ": the capture keeps its staged rows";
        EXPECT_FALSE(QFile::exists(carpeta.filePath(QStringLiteral("A1.xml")))) << c.why;
    }

    linea();
    auto e = entorno(responde());
    auto r = capture::GeneraRecibo(e, documento());
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_EQ(r->folio, 1) << "no refusal used a folio";
    EXPECT_TRUE(r->timbrado) << r->aviso.toStdString();
    const auto check = pruebacfdi::satCheck(r->xml, cadena(1));
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
}

// Each case makes the one listed provider fail in a different way. The receipt is saved every
// time; what varies is the cause given in the notice and the technical text kept apart in
// `detalle`.
TEST_P(GeneraReciboTest, theNoticeOfAnUnstampedReceiptGivesTheCauseInPlainWordsAndTheProvidersText)
{
    ejecuta(QStringLiteral("DELETE FROM PACS"));
    cuentaPac(QStringLiteral("usuario.ateb"), QStringLiteral("clave"));
    ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (1, 'ATEB', ?, '')"),
            {QStringLiteral("https://ateb.example/timbradov2/GeneraTimbre")});
    // The list is dated now with an interval of 24 hours, so it counts as fresh and the directory
    // need not be asked.
    ejecuta(QStringLiteral("INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL, FECHA, HORAACTUALIZACION) "
                           "VALUES (1, 'ATEB', 1, 1, ") +
            db().serverNow() + QStringLiteral(", 24)"));
    config.espacioAteb = QStringLiteral("https://ateb.example/timbradov2");
    // One second to connect and one to answer lie well below the budget of 5000 ms, so the silent
    // case ends on the time-out whose wording is expected, and ends quickly.
    config.soap.connectTimeoutMs = 1000;
    config.soap.timeoutMs = 1000;
    config.presupuestoTimbradoMs = 5000;
    testsupport::DoblesFalla dobles(carpeta.path());
    ASSERT_GT(dobles.seguro->port(), 0);
    const fakes::Canned error{500, "text/plain", "Servicio de timbrado detenido por mantenimiento", 0};
    // `causa` is looked for in the notice and `detalle` in the separate detail. The plain http
    // address has an empty detail because it is turned down before anything is sent.
    const struct {
        testsupport::Falla falla;
        const char *causa;
        const char *detalle; // in the detail; "" when nothing was sent
    } casos[] = {
        {testsupport::Falla::Rechazada, "no se pudo conectar con el proveedor de certificación.",
         "No se pudo conectar con el servicio web"},
        {testsupport::Falla::SinHttps,
         "La dirección del servicio web no usa una conexión segura (https): http://", ""},
        {testsupport::Falla::CertificadoMalo,
         "el certificado de la conexión segura del proveedor de certificación no se pudo verificar.",
         "No se pudo verificar la conexión segura"},
        {testsupport::Falla::TiempoAgotado, "el proveedor de certificación no respondió a tiempo.",
         "Se agotó el tiempo de espera"},
        {testsupport::Falla::ErrorProveedor,
         "el proveedor de certificación respondió con un error (HTTP 500).",
         "Error Codigo de Estado Web Service Status: 500: Internal Server Error"},
    };
    // Unstamped receipts use folios too, so the five cases leave A1 to A5, and the expected notice
    // has to follow the number.
    int folio = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(testsupport::kFallas[int(c.falla)].nombre);
        // Set for each case: the address without https must meet the prohibition, while other
        // doubles may need plain http to be reached at all.
        config.permiteHttp = testsupport::DoblesFalla::permiteHttp(c.falla);
        ejecuta(QStringLiteral("UPDATE PACS SET URLPOST = ?"),
                {dobles.direccion(c.falla, "/timbradov2/ws.asmx", error)});
        // No client double is given, so the request goes through the real network code, where
        // these failures arise.
        auto e = entorno(std::nullopt);
        auto r = capture::GeneraRecibo(e, documento());
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        EXPECT_EQ(r->folio, ++folio);
        EXPECT_FALSE(r->timbrado);
        const QString inicio =
            QStringLiteral("El recibo A%1 quedó guardado y sellado, pero no se timbró: ").arg(folio);
        EXPECT_TRUE(r->aviso.startsWith(inicio)) << r->aviso.toStdString();
        EXPECT_TRUE(r->aviso.contains(QString::fromUtf8(c.causa))) << r->aviso.toStdString();
        // An unstamped receipt gets no PDF: the operator is told where to stamp it later.
        EXPECT_TRUE(
            r->aviso.endsWith(u" Puede solicitar el timbre más tarde. No se genera su PDF hasta que se "
                              u"timbre (sin timbre no tiene valor fiscal): en Documentos Electrónicos, "
                              u"selecciónelo y pulse Visualizar PDF."))
            << r->aviso.toStdString();
        if (*c.detalle)
            EXPECT_TRUE(r->detalle.contains(QString::fromUtf8(c.detalle))) << r->detalle.toStdString();
        else
            EXPECT_TRUE(r->detalle.isEmpty()) << r->detalle.toStdString();
    }
}

TEST_P(GeneraReciboTest, withEveryProviderUnreachableGenerarEndsWithinItsBudgetShowingTheWait)
{
    // The directory is silent, two providers refuse the connection and one never answers.
    fakes::LoopbackServer silencioso;
    silencioso.answerOthers({200, "text/xml", "<x/>", testsupport::DoblesFalla::kSilencioMs});
    // The server lives only inside the block. Once it is gone its port has no listener, so
    // connecting to the number kept here is refused at once instead of waiting.
    int cerrado = 0;
    {
        fakes::LoopbackServer nadie;
        cerrado = nadie.port();
    }
    const QString rechaza = QStringLiteral("http://127.0.0.1:%1/servicio").arg(cerrado);
    ejecuta(QStringLiteral("DELETE FROM PACS"));
    cuentaPac(QStringLiteral("usuario.ateb"), QStringLiteral("clave"));
    ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (1, 'ATEB', 'urn:a', ?), "
                           "(2, 'DFACTURE', 'urn:d', ?), (3, 'PRODIGIA', 'urn:p', ?)"),
            {rechaza, silencioso.url(QStringLiteral("/dfacture")), rechaza});
    // Refreshed two days ago, every 24 hours: the list is stale and the directory is asked first.
    for (const auto &[id, nombre] :
         {std::pair{1, "ATEB"}, std::pair{2, "DFACTURE"}, std::pair{3, "PRODIGIA"}})
        ejecuta(
            QStringLiteral("INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL, FECHA, HORAACTUALIZACION) "
                           "VALUES (?, ?, 1, ?, ?, 24)"),
            {id, QString::fromLatin1(nombre), id, QDateTime::currentDateTime().addDays(-2)});
    // The local servers speak plain http. Without this the addresses would be rejected before any
    // connection, as in the case without https above, and nothing would be waited for.
    config.permiteHttp = true;
    config.directorio = silencioso.url(QString());
    config.espacioAteb = QStringLiteral("https://ateb.example/timbradov2");
    config.direccionDfacture = silencioso.url(QStringLiteral("/dfacture"));
    config.presupuestoTimbradoMs = 4000; // the connection and answer time-outs stay at their defaults
    EsperaAnotada espera;
    // The context holds a plain pointer to this local object, while the session belongs to the
    // fixture and lives longer. That is why the pointer goes back to null at the end.
    sesion->ctx->espera = &espera;

    auto e = entorno(std::nullopt);
    QElapsedTimer reloj;
    reloj.start();
    auto r = capture::GeneraRecibo(e, documento());
    const qint64 ms = reloj.elapsed();
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_FALSE(r->timbrado);
    // The clock covers the whole command, with saving and sealing as well as the network. A budget
    // of 4000 ms plus 5000 of slack means that 9000 ms or more fails.
    EXPECT_LT(ms, config.presupuestoTimbradoMs + 5000) << "the whole command stays inside its budget";
    EXPECT_GT(silencioso.count(), 0) << "the silent provider was asked";
    ASSERT_FALSE(espera.abiertas.isEmpty()) << "every wait shows the wait window";
    // A start without its finish would leave the wait window open after the command has ended.
    EXPECT_EQ(espera.cerradas, espera.abiertas.size());
    for (const QString &que : espera.abiertas)
        EXPECT_FALSE(que.trimmed().isEmpty()) << "the window says what is waited for";
    // The stale list sends the program to the directory before the providers, so the first caption
    // must speak of it.
    EXPECT_TRUE(espera.abiertas.first().contains(u"directorio")) << espera.abiertas.join(u'|').toStdString();
    EXPECT_TRUE(r->aviso.contains(u"no se timbró: ")) << r->aviso.toStdString();
    sesion->ctx->espera = nullptr;
}

TEST_P(GeneraReciboTest, everyPageOfAPreviewSaysItIsNoReceiptAndCarriesNoSeal)
{
    // Enough lines for several pages.
    constexpr int kLineas = 40;
    // Starts at 1 because SetUp already staged the first line: 39 more make 40.
    for (int i = 1; i < kLineas; ++i)
        agregaRenta();
    DocumentoCaptura doc = documento();
    // The header is not added up from the lines: 40 × 1000 = 40000, 16 % of that is 6400, and
    // together they are 46400.
    doc.encabezado.subtotal = d("40000");
    doc.encabezado.trasladados = d("6400");
    doc.encabezado.total = d("46400");
    auto e = entorno(responde());
    // Windows left by other code may still exist, so those present now are remembered and only new
    // ones are searched and closed.
    QSet<QWidget *> antes;
    for (QWidget *w : QApplication::topLevelWidgets())
        antes.insert(w);
    const auto s = capture::VistaPreviaRecibo(e, doc);
    ASSERT_TRUE(s.ok()) << s.error().text().toStdString();
    platform::ui::ReportViewer *visor = nullptr;
    // findChild looks at descendants and not at the window itself, so the cast covers a viewer
    // that is its own top-level window.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!antes.contains(w))
            if (auto *v = w->findChild<platform::ui::ReportViewer *>();
                v || qobject_cast<platform::ui::ReportViewer *>(w))
                visor = v ? v : qobject_cast<platform::ui::ReportViewer *>(w);
    ASSERT_NE(visor, nullptr) << "the preview is shown";
    ASSERT_TRUE(visor->document());
    // Taken while the viewer is alive; the windows are closed before this number is compared with
    // the pages of extracted text.
    const int paginas = int(visor->document()->pages.size());
    ASSERT_GE(paginas, 2);
    const QString pdf = carpeta.filePath(QStringLiteral("vista.pdf"));
    ASSERT_TRUE(platform::report::writePdf(*visor->document(), pdf).ok());
    // Closed here, ahead of the text extraction, because the skip below leaves the test and would
    // otherwise leave the preview open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!antes.contains(w))
            w->close();

    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!texto.waitForStarted(10000))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_TRUE(texto.waitForFinished(60000));
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page; skipping empty parts makes the count equal the pages.
    const QStringList hojas =
        QString::fromUtf8(texto.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(hojas.size(), paginas);
    for (int i = 0; i < hojas.size(); ++i) {
        SCOPED_TRACE(i + 1);
        // Checked page by page, because a single sheet can be separated from the rest and still
        // has to say what it is.
        EXPECT_TRUE(hojas[i].contains(u"VISTA PREVIA — SIN VALIDEZ FISCAL")) << hojas[i].toStdString();
        EXPECT_FALSE(hojas[i].contains(u"REPRESENTACION IMPRESA DE UN CFDI"));
        EXPECT_FALSE(hojas[i].contains(u"30001000000500003416")) << "no certificate number";
    }
    // The issuer's seal would be a run of Base64 over several lines; none is printed.
    static const QRegularExpression base64(QStringLiteral("[A-Za-z0-9+/]{60,}"));
    EXPECT_FALSE(base64.match(hojas.join(QString())).hasMatch());
}
