#include "capture/Documento.h"
#include "cfdi/XmlComprobante40.h"
#include "cfdi/XmlTimbrado40.h"
#include "pac/Timbrado.h"
#include "pac/TimbreFiscal.h"
#include "platform/MessageSink.h"
#include "platform/db/Db.h"
#include "printing/ui/EntornoImpresion.h"
#include "printing/ui/ImprimeFactura.h"
#include "schema/Esquema.h"
#include "shell/Base64.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

using namespace platform::db;
using platform::Decimal;

namespace {

// The tax authority's test files beside the project (or where TELORINA_SHARED says).
QString satDir()
{
    const QString shared = qEnvironmentVariable("TELORINA_SHARED");
    return (shared.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../../../shared")
                             : shared) +
           QStringLiteral("/sat");
}

bool ejecuta(Db &db, const QString &sql, const QVariantList &p = {})
{
    return db.exec(sql, p).ok();
}

bool prepara(Db &db, const QString &carpeta)
{
    platform::RecordingSink sink;
    schema::Entorno e{db, sink, [] { return QStringLiteral("$scrypt$bench"); }};
    if (auto creada = schema::CreaBaseDatos(db, QStringLiteral("$scrypt$bench")); !creada || !*creada)
        return false;
    schema::actualizaEsquema(e);
    const QList<QPair<QString, QStringList>> catalogos = {
        {QStringLiteral("INSERT INTO CAT_FORMAPAGO (C_FORMAPAGO) VALUES (?)"), {QStringLiteral("03")}},
        {QStringLiteral("INSERT INTO CAT_MONEDA (C_MONEDA, DECIMALES) VALUES (?, 2)"),
         {QStringLiteral("MXN")}},
        {QStringLiteral("INSERT INTO CAT_TIPODECOMPROBANTE (C_TIPODECOMPROBANTE) VALUES (?)"),
         {QStringLiteral("I")}},
        {QStringLiteral("INSERT INTO CAT_METODOPAGO (C_METODOPAGO) VALUES (?)"), {QStringLiteral("PUE")}},
        {QStringLiteral("INSERT INTO CAT_REGIMENFISCAL (C_REGIMENFISCAL) VALUES (?)"),
         {QStringLiteral("601")}},
        {QStringLiteral("INSERT INTO CAT_EXPORTACION (C_EXPORTACION) VALUES (?)"), {QStringLiteral("01")}},
        {QStringLiteral("INSERT INTO CAT_CLAVEPRODSERV (C_CLAVEPRODSERV) VALUES (?)"),
         {QStringLiteral("80131500")}},
        {QStringLiteral("INSERT INTO CAT_CLAVEUNIDAD (C_CLAVEUNIDAD) VALUES (?)"), {QStringLiteral("E48")}},
        {QStringLiteral("INSERT INTO CAT_OBJETOIMP (C_OBJETOIMP) VALUES (?)"), {QStringLiteral("02")}},
        {QStringLiteral("INSERT INTO CAT_USOCFDI (C_USOCFDI) VALUES (?)"), {QStringLiteral("G03")}},
        {QStringLiteral("INSERT INTO CAT_PAIS (C_PAIS, DESCRIPCION) VALUES (?, 'México')"),
         {QStringLiteral("MEX")}},
    };
    for (const auto &[sql, valores] : catalogos)
        for (const QString &v : valores)
            if (!ejecuta(db, sql, QVariantList{v}))
                return false;
    return ejecuta(db,
                   QStringLiteral("INSERT INTO CAT_IMPUESTO (C_IMPUESTO, DESCRIPCION) VALUES ('001', 'ISR'), "
                                  "('002', 'IVA')")) &&
           ejecuta(db, QStringLiteral(
                           "INSERT INTO VARSIS (RFC, Denominacion, CONTRIBUYENTE, LOGOTIPO) VALUES "
                           "('EKU9003173C9', 'Escuela Kemper Urgate', 'ESCUELA KEMPER URGATE SA DE CV', "
                           "'logo.png')")) &&
           ejecuta(db,
                   QStringLiteral("INSERT INTO SUCURSALES (SUCURSAL, DESCRIPCION, CP, IVA, REGIMEN) VALUES "
                                  "('MATRIZ', 'Matriz', '06600', 16, '601')")) &&
           ejecuta(
               db,
               QStringLiteral("INSERT INTO CLAFIEL (SERIE, TIPO_DOCUMENTO, SUCURSAL, CERTIFICADO, ARCHIVO, "
                              "ARCHIVOCER, CLAVE, RUTA) VALUES ('A', 'Arrendamientos', 'MATRIZ', "
                              "'30001000000500003416 ', ?, ?, ?, ?)"),
               QVariantList{QString(satDir() + QStringLiteral("/certs/EKU9003173C9.key")),
                            QString(satDir() + QStringLiteral("/certs/EKU9003173C9.cer")),
                            QVariant(shell::CodificaBase64(QStringLiteral("12345678a"))),
                            QString(carpeta + QLatin1Char('/'))}) &&
           ejecuta(db, QStringLiteral(
                           "INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL, FECHA, HORAACTUALIZACION) "
                           "VALUES (1, 'DFACTURE', 1, 1, ") +
                           db.serverNow() + QStringLiteral(", 24)")) &&
           ejecuta(db, QStringLiteral(
                           "INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (1, 'DFACTURE', 'urn:d', "
                           "'https://d.example/post')"));
}

capture::EdicionPartida linea(const char *precio)
{
    capture::EdicionPartida e;
    e.linea.articulo = QStringLiteral("RENTA");
    e.linea.descripcion = QStringLiteral("Renta del local");
    e.linea.unidad = QStringLiteral("SERV");
    e.linea.cantidad = Decimal(1);
    e.linea.precio = *Decimal::parse(QString::fromLatin1(precio));
    e.linea.porcentajeIva = Decimal(16);
    e.linea.claveProdServ = QStringLiteral("80131500");
    e.linea.claveUnidad = QStringLiteral("E48");
    e.linea.objetoImp = QStringLiteral("02");
    const auto impuesto = [](const char *tipo, const char *nombre, const char *tasa) {
        capture::ImpuestoPartida i;
        i.articulo = QStringLiteral("RENTA");
        i.tipo = QString::fromLatin1(tipo);
        i.impuesto = QString::fromLatin1(nombre);
        i.factor = QStringLiteral("Tasa");
        i.tasa = *Decimal::parse(QString::fromLatin1(tasa));
        return i;
    };
    e.impuestos = {impuesto("Traslado", "IVA", "0.16"), impuesto("Retencion", "ISR", "0.10")};
    capture::CalcularValores(e.linea, e.impuestos);
    return e;
}

} // namespace

// "Generar Documento" of a 3-line receipt on SQLite against an in-process provider that stores its
// stamp at once: save with original string and seal, pre-stamp XML, stamp, final XML and PDF.
// Each stage's mean time per receipt is reported as a counter (ms).
static void BM_GenerarRecibo(benchmark::State &state)
{
    QTemporaryDir dir;
    ConnSettings s;
    s.path = dir.filePath(QStringLiteral("bench.sqlite"));
    auto abierta = Db::open(s);
    if (!abierta || !prepara(**abierta, dir.path())) {
        state.SkipWithError("cannot prepare the database");
        return;
    }
    Db &db = **abierta;
    QDir(dir.path()).mkpath(QStringLiteral("imagenes"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    logo.save(dir.filePath(QStringLiteral("imagenes/logo.png")));

    platform::RecordingSink sink;
    capture::PartidasCaptura partidas(db, QStringLiteral("BENCH"));
    for (const char *p : {"1000", "2500", "800"})
        if (!partidas.acepta(linea(p), {})) {
            state.SkipWithError("a line was refused");
            return;
        }
    capture::EncabezadoDocumento e;
    e.sucursal = QStringLiteral("MATRIZ");
    e.serie = QStringLiteral("A");
    e.moneda = QStringLiteral("MXN");
    e.tipoCambio = Decimal(1);
    e.subtotal = Decimal(4300);
    e.trasladados = Decimal(688);
    e.retenidos = Decimal(430);
    e.total = Decimal(4558);
    e.nombre = QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA");
    e.rfc = QStringLiteral("URE180429TM6");
    e.cp = QStringLiteral("86991");
    e.metodoPago = QStringLiteral("PUE");
    e.formaPago = QStringLiteral("03");
    e.tipoComprobante = QStringLiteral("I");
    e.usoCfdi = QStringLiteral("G03");
    e.regimenFiscalReceptor = QStringLiteral("601");
    e.exportacion = QStringLiteral("01");
    e.lugarExpedicion = QStringLiteral("06600");
    e.regimen = QStringLiteral("601");
    const capture::DocumentoCaptura doc{e, &partidas, false, {}};
    const cfdi::Sesion sesion{QStringLiteral("BENCH"), QStringLiteral("EQUIPO")};

    pac::ConfiguracionPac config;
    pac::EstadoPac estado;
    pac::EntornoPac entorno{db,      sink,    config, estado, QStringLiteral("EKU9003173C9"),
                            nullptr, nullptr, nullptr};
    const pac::ClienteTimbrado proveedor = [&db](pac::EntornoPac &en, const pac::SolicitudTimbrado &sol) {
        auto sello =
            db.scalar(QStringLiteral("SELECT SELLO FROM DATOSELECTRONICA WHERE SERIE = ? AND FOLIO = ?"),
                      {sol.serie, sol.folio});
        pac::ValoresTimbre v;
        v.UUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        v.FechaTimbrado = QStringLiteral("2024-03-05T10:25:00");
        v.RfcProvCertif = QStringLiteral("SPR190613I52");
        v.SelloCFD = sello ? sello->toString() : QString();
        v.NoCertificadoSAT = QStringLiteral("30001000000500003456");
        v.SelloSAT = QString::fromLatin1(QByteArray(256, '\x5a').toBase64());
        const QString timbre = pac::ArmaTimbre(v);
        return pac::GuardaTimbre(en, sol.serie, sol.folio, sol.ruta, timbre, v, false);
    };
    const pac::ClientesTimbrado clientes{proveedor, proveedor, proveedor};
    printing::ui::EntornoImpresion impresion(db, sink);
    impresion.carpetaPrograma = dir.path();

    double etapas[5] = {};
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        auto folio = capture::GuardarDocumento(db, sink, doc, sesion);
        etapas[0] += double(t.nsecsElapsed());
        t.start();
        auto xml = folio && *folio ? cfdi::GeneraXML40(db, e.serie, *folio)
                                   : platform::Result<std::optional<QString>>(std::optional<QString>());
        etapas[1] += double(t.nsecsElapsed());
        if (!xml || !*xml) {
            state.SkipWithError("save or pre-stamp XML failed");
            return;
        }
        t.start();
        const bool timbrado = pac::TimbraDocumento(entorno, **xml, e.serie, *folio, clientes);
        etapas[2] += double(t.nsecsElapsed());
        t.start();
        auto final = cfdi::GeneraXMLTimbrado40(db, e.serie, *folio);
        etapas[3] += double(t.nsecsElapsed());
        t.start();
        const auto pdf = printing::ui::ImprimeFactura(impresion, {}, QStringLiteral("4.0"), e.serie, *folio,
                                                      1, 0, 1, 0, false, false);
        etapas[4] += double(t.nsecsElapsed());
        if (!timbrado || !final || !pdf) {
            state.SkipWithError("stamp, final XML or PDF failed");
            return;
        }
    }
    const double n = double(state.iterations()) * 1e6;
    const char *nombres[] = {"guardar_ms", "xml_previo_ms", "timbrar_ms", "xml_final_ms", "pdf_ms"};
    for (int i = 0; i < 5; ++i)
        state.counters[nombres[i]] = etapas[i] / n;
}
BENCHMARK(BM_GenerarRecibo)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
