/*
 * Times cfdi::GeneraXMLTimbrado33 rebuilding one stored receipt, series A folio 1, from a SQLite
 * database filled just for the run. The fixture stores catalog rows, issuer, series with its
 * certificate, receipt header, lines, taxes and stamp data, stopping at the first insert that
 * fails. Filling happens before the timed loop, so the figures cover generation alone. The
 * certificate is read from the SAT test folder, and a failure in setup or generation skips the
 * benchmark with a message.
 */
#include "Compartido.h"
#include "cfdi33/XmlTimbrado33.h"
#include "platform/pki/Certificate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

QString certificado()
{
    return benchcomun::satDir() + QStringLiteral("/certs/EKU9003173C9.cer");
}

bool ejecuta(platform::db::Db &db, const QString &sql, const QVariantList &params = {})
{
    // Reduces the result to success or failure; the database's own error text is dropped here, so
    // a failed insert surfaces only as the general message given to SkipWithError.
    return db.exec(sql, params).ok();
}

// A stamped 3.3 lease receipt of `lineas` lines with IVA, its catalog values stored as
// descriptions, its certificate and stamp stored with it.
bool prepara(platform::db::Db &db, const QString &carpeta, int lineas)
{
    auto cert = platform::pki::Certificate::fromFile(certificado());
    if (!cert)
        return false;
    // 256 filler bytes become 344 base64 characters. The same string goes into the stamp's
    // SelloCFD and the SELLO column, so the two agree.
    const QString sello = QString::fromLatin1(QByteArray(256, 'S').toBase64());
    const QString uuid = QStringLiteral("9A1B2C3D-3651-4370-BC2C-000000000001");
    const QString timbre =
        QStringLiteral(
            "<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" "
            "Version=\"1.1\" UUID=\"%1\" FechaTimbrado=\"2019-07-04T15:10:00\" "
            "RfcProvCertif=\"SPR190613I52\" SelloCFD=\"%2\" NoCertificadoSAT=\"30001000000500003456\" "
            "SelloSAT=\"%2\"/>")
            .arg(uuid, sello);
    // The descriptions must match the text stored in the receipt below: 'Transferencia' in its
    // FORMAPAGO leads back to code 03, and 'Gastos' in its USOCFDI to G03.
    const QStringList sql = {
        QStringLiteral("INSERT INTO CAT_FORMAPAGO (C_FORMAPAGO, DESCRIPCION) VALUES ('03', 'Transferencia')"),
        QStringLiteral("INSERT INTO CAT_MONEDA (C_MONEDA, DESCRIPCION, DECIMALES) VALUES ('MXN', 'Peso', 2)"),
        QStringLiteral(
            "INSERT INTO CAT_TIPODECOMPROBANTE (C_TIPODECOMPROBANTE, DESCRIPCION) VALUES ('I', 'Ingreso')"),
        QStringLiteral(
            "INSERT INTO CAT_METODOPAGO (C_METODOPAGO, DESCRIPCION) VALUES ('PUE', 'Una exhibicion')"),
        QStringLiteral(
            "INSERT INTO CAT_REGIMENFISCAL (C_REGIMENFISCAL, DESCRIPCION) VALUES ('601', 'General')"),
        QStringLiteral("INSERT INTO CAT_USOCFDI (C_USOCFDI, DESCRIPCION) VALUES ('G03', 'Gastos')"),
        QStringLiteral(
            "INSERT INTO CAT_CLAVEPRODSERV (C_CLAVEPRODSERV, DESCRIPCION) VALUES ('80131500', 'Renta')"),
        QStringLiteral("INSERT INTO CAT_CLAVEUNIDAD (C_CLAVEUNIDAD, NOMBRE) VALUES ('E48', 'Servicio')"),
        QStringLiteral("INSERT INTO CAT_IMPUESTO (C_IMPUESTO, DESCRIPCION) VALUES ('002', 'IVA')"),
        QStringLiteral(
            "INSERT INTO VARSIS (RFC, CONTRIBUYENTE) VALUES ('EKU9003173C9', 'ESCUELA KEMPER URGATE')"),
    };
    for (const auto &s : sql)
        if (!ejecuta(db, s))
            return false;
    // The series row carries the same certificate number as the stamp data stored last. The folder
    // is the benchmark's temporary directory, kept with a trailing slash.
    if (!ejecuta(db,
                 QStringLiteral("INSERT INTO CLAFIEL (serie, TIPO_DOCUMENTO, CERTIFICADO, archivocer, ruta) "
                                "VALUES ('A', 'Arrendamientos', ?, ?, ?)"),
                 {cert->number(), certificado(), QString(carpeta + QLatin1Char('/'))}))
        return false;
    // The totals follow from the line count, at 1000 plus 160 of IVA a line: 20 lines give a
    // subtotal of 20000, taxes of 3200 and a total of 23200.
    if (!ejecuta(db,
                 QStringLiteral(
                     "INSERT INTO HONORARIOS (SUCURSAL, SERIE, FOLIO, FECHA, MONEDA, SUBTOTAL, TOTAL, "
                     "RFC, NOMBRE, METODOPAGO, LUGAREXPEDICION, REGIMEN, FORMAPAGO, TIPODECOMPROBANTE, "
                     "USOCFDI, COMP_RELACIONADOS, TOTALIMPUESTOSTRASLADADOS, TOTALIMPUESTOSRETENIDOS) "
                     "VALUES ('MATRIZ', 'A', 1, ?, 'Peso', ?, ?, 'URE180429TM6', 'UNIVERSIDAD', "
                     "'Una exhibicion', '06600', 'General', 'Transferencia', 'Ingreso', 'Gastos', 0, ?, 0)"),
                 {QDateTime(QDate(2019, 7, 4), QTime(15, 3, 9)), 1000 * lineas, 1160 * lineas, 160 * lineas}))
        return false;
    for (int i = 1; i <= lineas; ++i) {
        if (!ejecuta(
                db,
                QStringLiteral("INSERT INTO DETHONORARIOS (SERIE, FOLIO, PARTIDA, CONTROL, ARTICULO, "
                               "DESCRIPCION, CANTIDAD, UNIDAD, PRECIO, IMPORTE, DESCUENTOART, CLAVEPRODSERV, "
                               "CLAVEUNIDAD) VALUES ('A', 1, ?, ?, 'R-01', 'Renta del local', 1, 'Servicio', "
                               "1000, 1000, 0, 'Renta', 'Servicio')"),
                {i, i}))
            return false;
        // CONTROL repeats the number of the line taxed, while PARTIDA stays 1 because each line
        // has a single tax: 1000 at 0.16 gives 160.
        if (!ejecuta(
                db,
                QStringLiteral("INSERT INTO IMPUESTOS (SERIE, FOLIO, CONTROL, PARTIDA, RETENCIONOTRASLADO, "
                               "IMPUESTO, TIPOFACTOR, BASE, TASAOCUOTA, IMPORTE) "
                               "VALUES ('A', 1, ?, 1, 'Traslado', 'IVA', 'Tasa', 1000, 0.16, 160)"),
                {i}))
            return false;
    }
    return ejecuta(
        db,
        QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, CADENAORIG, SELLO, CERTIFICADO, "
                       "NOCERTIFICADO, UUID, TIMBRADO) VALUES ('A', 1, '||', ?, ?, ?, ?, ?)"),
        {sello, QString::fromLatin1(cert->der().toBase64()), cert->number(), uuid, timbre});
}

} // namespace

// The duplicate XML of a stored, stamped 3.3 lease receipt: read back from SQLite, codes looked
// up by description, stamp checked, file written atomically. Argument: the number of lines.
static void BM_DuplicadoXml33(benchmark::State &state)
{
    // Declared before the database so that it is destroyed after it, and the folder is removed
    // only once the database object is gone.
    QTemporaryDir dir;
    platform::RecordingSink sink;
    auto db = benchcomun::baseConEsquema(state, dir, sink);
    if (!db)
        return;
    if (!prepara(*db, dir.path(), int(state.range(0)))) {
        state.SkipWithError("cannot store the document");
        return;
    }
    for (auto _ : state) {
        auto r = cfdi::GeneraXMLTimbrado33(*db, QStringLiteral("A"), 1);
        // Two outcomes end the run: an error, reported with its own text, and a call that succeeds
        // but returns no value, reported as "no file".
        if (!r || !r->has_value()) {
            const QByteArray motivo = r ? QByteArray("no file") : r.error().text().toUtf8();
            state.SkipWithError(motivo.constData());
            return;
        }
    }
    // An item is one document, whatever its number of lines.
    state.SetItemsProcessed(state.iterations());
}
// One line against twenty separates the fixed cost of a document from the cost each line adds.
BENCHMARK(BM_DuplicadoXml33)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
