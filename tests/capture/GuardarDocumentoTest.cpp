// The save of a lease receipt: one transaction from the folio to the seal.

#include "capture/BaseRecibo.h"
#include "capture/Documento.h"
#include "platform/db/Db.h"
#include "support/Literales.h"
#include "support/SesionGeneracion.h"

#include <QThread>

#include <set>

using capture::PartidasCaptura;
using capture::PasoGuardado;
using platform::RecordingSink;

namespace {

using testsupport::d;

capture::ImpuestoPartida tasa(const char *tipo, const char *nombre, const char *tasa)
{
    return testsupport::impuestoRenta(tipo, nombre, tasa);
}

// Builds a line ready to be accepted. The taxes are assigned before CalcularValores, which takes
// both the line and its taxes, so a change to either has to come before that call.
capture::EdicionPartida renglon(const char *precio, const char *descripcion,
                                QList<capture::ImpuestoPartida> impuestos)
{
    capture::EdicionPartida e;
    e.linea.articulo = QStringLiteral("RENTA");
    e.linea.descripcion = QString::fromUtf8(descripcion);
    e.linea.unidad = QStringLiteral("SERV");
    e.linea.cantidad = d("1");
    e.linea.precio = d(precio);
    e.linea.porcentajeIva = d("16");
    e.linea.claveProdServ = QStringLiteral("80131500");
    e.linea.claveUnidad = QStringLiteral("E48");
    e.linea.objetoImp = QStringLiteral("02");
    e.impuestos = std::move(impuestos);
    CalcularValores(e.linea, e.impuestos);
    return e;
}

// The totals belong to the two lines of captura(): 1000 + 2000 = 3000, IVA at 16 % is 480, ISR at
// 10 % is 300, and 3000 + 480 − 300 = 3180. Change them together with the lines.
capture::EncabezadoDocumento cabecera()
{
    capture::EncabezadoDocumento e = testsupport::encabezadoRecibo();
    e.subtotal = d("3000");
    e.descuento = d("0");
    e.trasladados = d("480");
    e.retenidos = d("300");
    e.total = d("3180");
    // Lower case and repeated spaces are deliberate input: the stored address is expected in
    // capitals with single spaces, accent included.
    e.direccion = QString::fromUtf8("av.  reforma   número 5");
    e.textoTipoComprobante = QStringLiteral("I - Ingreso");
    e.porcentajeIva = d("16");
    return e;
}

// The same operator signs in, owns the staged lines and saves; the stored NOMVENDEDOR is compared
// with this name.
const cfdi::Sesion kSesionCaja{QStringLiteral("CAJA1"), QStringLiteral("EQUIPO1")};

// Two lines, each with IVA 16 % transferred and ISR 10 % withheld, staged by the capture; saved
// in the session the capture form saves in: an administrator has signed in, making the company
// key, and the series' key password is sealed under it by the series editor's save.
class GuardarDocumentoTest : public pruebarecibo::BaseRecibo {
protected:
    void SetUp() override
    {
        BaseRecibo::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sesion = std::make_unique<testsupport::SesionGeneracion>(sink, scratch(), kSesionCaja.usuario);
        ASSERT_TRUE(sesion->abreYRegistraSeries());
        // Opening the session may leave messages of its own. They are dropped so that a test
        // counting messages sees those of the save alone.
        sink.messages.clear();
    }

    // Stages two lines with two taxes and one customs entry each, hence the four staged taxes and
    // two customs rows expected later. It returns void because ASSERT needs that, so callers check
    // HasFatalFailure() afterwards.
    void captura(PartidasCaptura &c)
    {
        for (const auto &[precio, texto] :
             {std::pair{"1000", "renta  del local 5"}, std::pair{"2000", "mantenimiento"}}) {
            capture::EdicionPartida e =
                renglon(precio, texto, {tasa("Traslado", "IVA", "0.16"), tasa("Retencion", "ISR", "0.10")});
            e.aduanas = {capture::AduanaPartida{QStringLiteral("RENTA"), QDate(2026, 3, 2),
                                                QStringLiteral("AEROPUERTO"), QStringLiteral("3429"),
                                                QStringLiteral("1234567"), std::nullopt}};
            auto r = c.acepta(e, capture::ParametrosTotales{});
            ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        }
    }

    // Saves the capture with a related document and a free addendum, so those tables get rows as
    // well. `falla` is consulted at the steps of the save and can make one fail; left empty,
    // nothing is interrupted.
    platform::Result<int> guarda(PartidasCaptura &c, const capture::FallaGuardado &falla = {})
    {
        capture::DocumentoCaptura doc{
            cabecera(),
            &c,
            true,
            {{QStringLiteral("04 - Sustitución"), QStringLiteral("5FB2822E-396D-4725-8521-CDC4BDD20CCF")}},
            {{QStringLiteral("Clave"), QStringLiteral("O'Brien 123")}}};
        return GuardarDocumento(db(), sink, doc, kSesionCaja, opciones(), falla);
    }

    // As the capture form hands them to the save: the session's store.
    cfdi::OpcionesSello opciones() { return {{}, sesion->ctx->secretos}; }

    // The table's name is pasted into the statement because a placeholder cannot stand for an
    // identifier; pass literals only.
    qint64 cuenta(const char *tabla)
    {
        return valor(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(tabla))).toLongLong();
    }

    // Declared before the session, which is built on it: members are destroyed in reverse order,
    // so the sink outlives its user.
    RecordingSink sink;
    std::unique_ptr<testsupport::SesionGeneracion> sesion;
};
TELORINA_DB_TEST_SUITE(GuardarDocumentoTest);

// The tables checked for leftovers after a failed save. A table that the save starts to fill has
// to be added here, or its rollback goes unchecked.
const char *const kTablasDocumento[] = {
    "HONORARIOS",     "DETHONORARIOS",    "IMPUESTOS", "COMP_RELACIONADOS",
    "DATOSADUANALES", "DATOSELECTRONICA", "ADDENDA"};

} // namespace

TEST_P(GuardarDocumentoTest, storesTheWholeReceiptWithItsStringAndSeal)
{
    PartidasCaptura c(db(), kSesionCaja.usuario);
    captura(c);
    ASSERT_FALSE(HasFatalFailure());
    auto folio = guarda(c);
    ASSERT_TRUE(folio.ok()) << folio.error().text().toStdString();
    EXPECT_EQ(*folio, 1);
    EXPECT_TRUE(sink.messages.isEmpty());

    EXPECT_EQ(
        valor(QStringLiteral("SELECT DIRECCION FROM HONORARIOS WHERE SERIE = 'A' AND FOLIO = 1")).toString(),
        QString::fromUtf8("AV. REFORMA NÚMERO 5"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NOMVENDEDOR FROM HONORARIOS WHERE FOLIO = 1")).toString(),
              kSesionCaja.usuario);
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM DETHONORARIOS WHERE FOLIO = 1 AND PARTIDA = 1"))
                  .toString(),
              QStringLiteral("RENTA DEL LOCAL 5"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM DETHONORARIOS WHERE FOLIO = 1")).toInt(), 2);
    // The capture stages the taxes by name and the save stores their codes: IVA becomes 002 and
    // ISR 001, one row of each for each of the two lines.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS WHERE SERIE = 'A' AND FOLIO = 1 AND "
                                   "IMPUESTO = '002' AND RETENCIONOTRASLADO = 'Traslado'"))
                  .toInt(),
              2);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS WHERE FOLIO = 1 AND IMPUESTO = '001'")).toInt(),
        2);
    // Only the code before the dash of "04 - Sustitución" is stored.
    EXPECT_EQ(valor(QStringLiteral("SELECT TIPORELACION FROM COMP_RELACIONADOS WHERE FOLIO = 1")).toString(),
              QStringLiteral("04"));
    EXPECT_EQ(valor(QStringLiteral("SELECT VALORCAMPO FROM ADDENDA WHERE SERIE = 'A' AND FOLIO = 1 AND "
                                   "PARTIDA = 1 AND NOMCAMPO = 'Clave'"))
                  .toString(),
              QStringLiteral("O'Brien 123"))
        << "the free addendum is stored with the document, its quote as typed";
    const QString cadena =
        valor(QStringLiteral("SELECT CADENAORIG FROM DATOSELECTRONICA WHERE SERIE = 'A' AND FOLIO = 1"))
            .toString();
    // The string opens with the version, the series and the folio, so the folio must be settled
    // before the string is built and sealed.
    EXPECT_TRUE(cadena.startsWith(QStringLiteral("||4.0|A|1|"))) << cadena.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE FOLIO = 1")).toString().size(),
              344);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM DATOSADUANALES WHERE SERIE = 'A' AND FOLIO = 1 AND "
                                   "NOPEDIMENTO = '1234567'"))
                  .toInt(),
              2);
    // Two lines with two taxes each make four. Because they stay staged, the same capture can be
    // saved again below and receives the next folio.
    EXPECT_EQ(cuenta("TEMP_IMPUESTOS"), 4) << "the staged rows are copied, not moved";

    auto segundo = guarda(c);
    ASSERT_TRUE(segundo.ok());
    EXPECT_EQ(*segundo, 2);
}

// Runs the save once for each step with a failure injected there, then looks for rows in the
// document tables. The save after the loop shows that the eleven failures left folio 1 free.
TEST_P(GuardarDocumentoTest, aFailureAtAnyStepLeavesNoRowAndConsumesNoFolio)
{
    PartidasCaptura c(db(), kSesionCaja.usuario);
    captura(c);
    ASSERT_FALSE(HasFatalFailure());
    const PasoGuardado kPasos[] = {
        PasoGuardado::Folio,        PasoGuardado::Encabezado, PasoGuardado::Partida,
        PasoGuardado::Impuestos,    PasoGuardado::Aduanas,    PasoGuardado::Complementos,
        PasoGuardado::Relacionados, PasoGuardado::Liverpool,  PasoGuardado::Addenda,
        PasoGuardado::Cadena,       PasoGuardado::Sello};
    for (PasoGuardado p : kPasos) {
        // Counts visits to the line step, and only in the round that tests it: the conditions
        // short-circuit, so in the other rounds the failure comes at the first visit.
        int vistas = 0;
        auto r = guarda(c, [p, &vistas](PasoGuardado actual) -> platform::Status {
            // The second line fails when the step is a line: one line is written by then.
            if (actual == p && (p != PasoGuardado::Partida || ++vistas == 2))
                return platform::Error{platform::ErrorKind::Database,
                                       QStringLiteral("x"),
                                       QStringLiteral("falla de prueba"),
                                       {}};
            // An empty status lets the save go on to its next step.
            return {};
        });
        EXPECT_FALSE(r.ok()) << int(p);
        for (const char *t : kTablasDocumento)
            EXPECT_EQ(cuenta(t), 0) << t << " after a failure at step " << int(p);
    }
    auto r = guarda(c);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, 1) << "no folio was consumed by the failures";
}

// The seal comes at the end of the save, when the receipt's rows are already written, so a key
// that cannot be read must undo them all.
TEST_P(GuardarDocumentoTest, aSealThatCannotBeMadeKeepsNothing)
{
    // The file name and the stored key data are both changed, so the key cannot be obtained from
    // either.
    ejecuta(QStringLiteral("UPDATE CLAFIEL SET ARCHIVO = 'no-existe.key', DATOSLLAVE = NULL"));
    PartidasCaptura c(db(), kSesionCaja.usuario);
    captura(c);
    ASSERT_FALSE(HasFatalFailure());
    auto r = guarda(c);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.contains(QStringLiteral("\"no-existe.key\"")))
        << "the operator is told which file is missing: " << r.error().text().toStdString();
    for (const char *t : kTablasDocumento)
        EXPECT_EQ(cuenta(t), 0) << t;
}

TEST_P(GuardarDocumentoTest, folioRules)
{
    PartidasCaptura c(db(), kSesionCaja.usuario);
    captura(c);
    ASSERT_FALSE(HasFatalFailure());

    // A series of another branch or kind is no series for this one: message, nothing written.
    ejecuta(QStringLiteral("UPDATE CLAFIEL SET TIPO_DOCUMENTO = 'Facturas'"));
    // An unusable series is not reported as an error: the result is ok with folio 0, and the
    // explanation goes to the sink. A caller has to test for zero as well as for failure.
    auto r = guarda(c);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, 0);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages.first().title, QStringLiteral("TELORINRH (validando folios)"));
    EXPECT_EQ(sink.messages.first().text,
              QStringLiteral("No existe la Serie:\" A\" para  , Ingrese la Serie en Foliacion por favor."));
    EXPECT_EQ(cuenta("HONORARIOS"), 0);

    // One above the highest folio of the series and branch, also when lower ones are free; other
    // branches' folios do not count.
    ejecuta(QStringLiteral("UPDATE CLAFIEL SET TIPO_DOCUMENTO = 'Arrendamientos'"));
    // Folio 5 exists in this branch and folio 9 in NORTE. The next one is 6: not 1, although 1 to
    // 4 are free, and not 10, because the other branch has its own count.
    documentoSencillo(5);
    encabezado(9, {{QStringLiteral("SUCURSAL"), QStringLiteral("NORTE")}});
    r = guarda(c);
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_EQ(*r, 6);
}

// Two threads save in the same series at once. If both read the same highest folio, one save would
// fail or a number would repeat; the recorded errors and the set of folios would show either.
TEST_P(GuardarDocumentoTest, concurrentSavesInOneSeriesGetDistinctFolios)
{
    const bool pg = GetParam() == testsupport::Engine::PostgreSQL;
    const int porHilo = pg ? 200 : 40;
    const auto ajustes = scratch().settings();
    // Copied before the threads start, so that they need not call into the fixture.
    const cfdi::OpcionesSello sello = opciones();

    struct Resultado {
        QList<int> folios;
        QStringList errores;
    };
    // Each thread writes to its own element, and the main thread reads them after both have ended,
    // so no lock is needed.
    Resultado resultados[2];
    // Each workstation's capture is staged first; the saves then run side by side, each on its
    // own connection.
    std::vector<std::unique_ptr<PartidasCaptura>> capturas;
    for (int h = 0; h < 2; ++h) {
        capturas.push_back(std::make_unique<PartidasCaptura>(db(), QStringLiteral("CAJA%1").arg(h)));
        auto r = capturas.back()->acepta(renglon("1000", "renta", {tasa("Traslado", "IVA", "0.16")}),
                                         capture::ParametrosTotales{});
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    }
    QList<QThread *> hilos;
    for (int h = 0; h < 2; ++h) {
        // `h` is captured by value because the loop changes it. The rest is captured by reference,
        // so both threads must finish before this function returns.
        hilos << QThread::create([&, h] {
            auto abierta = platform::db::Db::open(ajustes);
            if (!abierta) {
                // Failures are noted as text and asserted later on the main thread, since an
                // ASSERT here would leave only the lambda.
                resultados[h].errores << abierta.error().text();
                return;
            }
            platform::db::Db &mia = **abierta;
            // A sink for each thread keeps the two from appending to one list at the same time.
            RecordingSink avisos;
            capture::DocumentoCaptura doc{cabecera(), capturas[size_t(h)].get(), false, {}};
            for (int i = 0; i < porHilo; ++i) {
                auto f = GuardarDocumento(mia, avisos, doc, kSesionCaja, sello);
                if (f)
                    resultados[h].folios << *f;
                else
                    resultados[h].errores << f.error().text();
            }
        });
    }
    for (QThread *t : hilos)
        t->start();
    for (QThread *t : hilos) {
        // Waiting comes before deleting, because destroying a QThread that is still running aborts
        // the program.
        t->wait();
        delete t;
    }
    std::set<int> todos;
    for (const auto &r : resultados) {
        EXPECT_TRUE(r.errores.isEmpty()) << r.errores.value(0).toStdString();
        todos.insert(r.folios.begin(), r.folios.end());
    }
    // The set drops repeated numbers, so its full size proves that no folio was given twice. With
    // 40 saves in each thread there are 80 distinct values, and a lowest of 1 and a highest of 80
    // leave no room for a gap. A folio 0 from a refused series would show as the lowest.
    EXPECT_EQ(todos.size(), size_t(2 * porHilo));
    EXPECT_EQ(*todos.begin(), 1);
    EXPECT_EQ(*todos.rbegin(), 2 * porHilo) << "no gap";
    // The numbers returned are matched against the rows stored, so a folio handed out without its
    // receipt would be noticed.
    EXPECT_EQ(cuenta("HONORARIOS"), 2 * porHilo);
}
