#pragma once
// A SQLite database ready for lease receipts, and their lines, shared by the benchmarks that
// save, read or stamp one.

#include "Compartido.h"
#include "capture/Documento.h"
#include "companykey/LlaveEmpresa.h"
#include "platform/settings/SecretStore.h"
#include "setup/Serie.h"
#include "support/LogoPrueba.h"
#include "support/ReciboPrueba.h"

#include <QCoreApplication>

#include <optional>

namespace recibobench {

using platform::Decimal;
using platform::db::Db;
using platform::settings::SecretStore;

inline const QString kAdministrador = QStringLiteral("ADMIN");
inline const QString kPasswordAdministrador = QStringLiteral("Bench-2024");

inline QString satDir()
{
    return benchcomun::satDir();
}

inline bool ejecuta(Db &db, const QString &sql, const QVariantList &p = {})
{
    return db.exec(sql, p).ok();
}

// The workstation's store of secrets, its key file in `carpeta`, as the program opens it at start.
inline std::optional<SecretStore> abreSecretos(const QString &carpeta)
{
    auto s = SecretStore::open(carpeta);
    if (!s)
        return std::nullopt;
    return std::optional<SecretStore>(std::move(*s));
}

// A series of `tipo` at `sucursal` with the tax authority's test CSD, its key password typed,
// writing into the folder `ruta`, as the series editor hands it to its save.
inline setup::EntradaSerie entradaSerie(const QString &sucursal, const QString &tipo, const QString &serie,
                                        const QString &ruta)
{
    setup::EntradaSerie e;
    e.sucursal = sucursal;
    e.tipoDocumento = tipo;
    e.serie = serie;
    e.ruta = ruta + QLatin1Char('/');
    e.rutaLlave = satDir() + QStringLiteral("/certs/EKU9003173C9.key");
    e.rutaCertificado = satDir() + QStringLiteral("/certs/EKU9003173C9.cer");
    e.archivoLlave = QFileInfo(e.rutaLlave).fileName();
    e.archivoCertificado = QFileInfo(e.rutaCertificado).fileName();
    e.contrasena = QStringLiteral("12345678a");
    return e;
}

// Series A of the lease receipts with the tax authority's test CSD, output into `carpeta`,
// registered by the series editor's save: the certificate and the key in the database, the key's
// password sealed under the company key that `secretos` holds.
inline bool registraSerie(Db &db, const SecretStore &secretos, const QString &carpeta)
{
    platform::RecordingSink sink;
    shell::Permisos todo;
    todo.asigna(shell::Permiso::p_todo, 1);
    setup::OpcionesSerie opciones;
    opciones.secretos = &secretos;
    const auto r = setup::guardaSerie(
        db, sink, {kAdministrador, QStringLiteral("EQUIPO"), todo, &secretos}, setup::AccionSerie::Agregar,
        entradaSerie(QStringLiteral("MATRIZ"), setup::kArrendamientos, QStringLiteral("A"), carpeta),
        opciones);
    return r && *r;
}

// A row of a catalog: its table, its columns (the key first) and their values.
struct FilaCatalogo {
    const char *tabla;
    const char *columnas;
    QVariantList valores;
};

// The catalog rows a lease receipt uses.
inline const QList<FilaCatalogo> &catalogosRecibo()
{
    static const QList<FilaCatalogo> filas = {
        {"CAT_FORMAPAGO", "C_FORMAPAGO", {QStringLiteral("03")}},
        {"CAT_MONEDA", "C_MONEDA, DECIMALES", {QStringLiteral("MXN"), 2}},
        {"CAT_TIPODECOMPROBANTE", "C_TIPODECOMPROBANTE", {QStringLiteral("I")}},
        {"CAT_METODOPAGO", "C_METODOPAGO", {QStringLiteral("PUE")}},
        {"CAT_REGIMENFISCAL", "C_REGIMENFISCAL", {QStringLiteral("601")}},
        {"CAT_EXPORTACION", "C_EXPORTACION", {QStringLiteral("01")}},
        {"CAT_CLAVEPRODSERV", "C_CLAVEPRODSERV", {QStringLiteral("80131500")}},
        {"CAT_CLAVEUNIDAD", "C_CLAVEUNIDAD", {QStringLiteral("E48")}},
        {"CAT_OBJETOIMP", "C_OBJETOIMP", {QStringLiteral("02")}},
        {"CAT_USOCFDI", "C_USOCFDI", {QStringLiteral("G03")}},
        {"CAT_PAIS", "C_PAIS, DESCRIPCION", {QStringLiteral("MEX"), QStringLiteral("México")}},
        {"CAT_IMPUESTO", "C_IMPUESTO, DESCRIPCION", {QStringLiteral("001"), QStringLiteral("ISR")}},
        {"CAT_IMPUESTO", "C_IMPUESTO, DESCRIPCION", {QStringLiteral("002"), QStringLiteral("IVA")}},
    };
    return filas;
}

// Each row added unless its key is there already; the tables and columns are fixed names.
inline bool anadeCatalogos(Db &db, const QList<FilaCatalogo> &filas = catalogosRecibo())
{
    for (const auto &f : filas) {
        const QString tabla = QString::fromLatin1(f.tabla);
        const QString columnas = QString::fromLatin1(f.columnas);
        const QString clave = columnas.section(QLatin1Char(','), 0, 0).trimmed();
        const auto hay = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(tabla, clave),
                                   {f.valores.first()});
        if (!hay)
            return false;
        if (hay->toInt() > 0)
            continue;
        QStringList marcas;
        for (qsizetype i = 0; i < f.valores.size(); ++i)
            marcas << QStringLiteral("?");
        if (!ejecuta(
                db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, columnas, marcas.join(u',')),
                f.valores))
            return false;
    }
    return true;
}

// A certification provider on file, as the download of their list leaves it.
inline bool anadeProveedor(Db &db)
{
    return ejecuta(db, QStringLiteral(
                           "INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL, FECHA, HORAACTUALIZACION) "
                           "VALUES (1, 'DFACTURE', 1, 1, ") +
                           db.serverNow() + QStringLiteral(", 24)")) &&
           ejecuta(db, QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (1, 'DFACTURE', "
                                      "'urn:d', 'https://d.example/post')"));
}

// The schema, the catalog rows a lease receipt uses, the issuer, its branch, a provider, and
// series A as an administrator sets them up: their first sign-in makes the company key (kept in
// `secretos`), then the series editor registers the series.
inline bool prepara(Db &db, const QString &carpeta, const SecretStore &secretos)
{
    platform::RecordingSink sink;
    if (!benchcomun::creaEsquema(db, sink) || !anadeCatalogos(db))
        return false;
    if (!ejecuta(db,
                 QStringLiteral("INSERT INTO VARSIS (RFC, Denominacion, CONTRIBUYENTE, LOGOTIPO) VALUES "
                                "('EKU9003173C9', 'Escuela Kemper Urgate', 'ESCUELA KEMPER URGATE SA DE CV', "
                                "'logo.png')")) ||
        !ejecuta(db, QStringLiteral("INSERT INTO SUCURSALES (SUCURSAL, DESCRIPCION, CP, IVA, REGIMEN) VALUES "
                                    "('MATRIZ', 'Matriz', '06600', 16, '601')")) ||
        !anadeProveedor(db))
        return false;
    const auto llave = companykey::AbreLlaveEmpresa(db, secretos, kAdministrador, kPasswordAdministrador);
    return llave && llave->abierta && registraSerie(db, secretos, carpeta);
}

inline capture::ImpuestoPartida impuesto(const char *tipo, const char *nombre, const char *tasa)
{
    return testsupport::impuestoRenta(tipo, nombre, tasa);
}

inline capture::EdicionPartida linea(const char *precio)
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
    e.impuestos = {impuesto("Traslado", "IVA", "0.16"), impuesto("Retencion", "ISR", "0.10")};
    capture::CalcularValores(e.linea, e.impuestos);
    return e;
}

// The header of a receipt of one line per price, as linea() makes them: IVA 16 % transferred,
// ISR 10 % retained.
inline capture::EncabezadoDocumento encabezado(const QList<Decimal> &precios)
{
    Decimal subtotal;
    for (const Decimal &p : precios)
        subtotal = subtotal + p;
    capture::EncabezadoDocumento e = testsupport::encabezadoRecibo();
    e.subtotal = subtotal;
    e.trasladados = (subtotal * *Decimal::parse(QStringLiteral("0.16"))).round(2);
    e.retenidos = (subtotal * *Decimal::parse(QStringLiteral("0.10"))).round(2);
    e.total = e.subtotal + e.trasladados - e.retenidos;
    return e;
}

// A temporary folder with a database ready for receipts (prepara), the workstation's store of
// secrets, the issuer's logo in its pictures folder and the messages of the steps; `db` is null
// when the database cannot be prepared.
struct BaseRecibos {
    QTemporaryDir dir;
    std::optional<SecretStore> secretos = abreSecretos(dir.filePath(QStringLiteral("datos")));
    std::unique_ptr<Db> db;
    platform::RecordingSink sink;

    BaseRecibos()
    {
        db = benchcomun::abreSqlite(dir);
        if (db && (!secretos || !prepara(*db, dir.path(), *secretos)))
            db.reset();
        testsupport::guardaLogoPrueba(dir.path());
    }

    // How the capture seals with the session's store.
    cfdi::OpcionesSello sello() const { return {{}, secretos ? &*secretos : nullptr}; }
};

// A receipt of three lines (1000, 2500 and 800) captured and ready to save; `aceptada` is false
// when a line was refused.
struct CapturaTresLineas {
    capture::PartidasCaptura partidas;
    capture::EncabezadoDocumento e = encabezado({Decimal(1000), Decimal(2500), Decimal(800)});
    capture::DocumentoCaptura doc{e, &partidas, false, {}};
    cfdi::Sesion sesion{QStringLiteral("BENCH"), QStringLiteral("EQUIPO")};
    bool aceptada = true;

    explicit CapturaTresLineas(Db &db) : partidas(db, QStringLiteral("BENCH"))
    {
        for (const char *p : {"1000", "2500", "800"})
            aceptada = aceptada && partidas.acepta(linea(p), {}).ok();
    }
};

// A database ready for receipts with a three-line receipt captured in it.
struct ReciboCapturado : BaseRecibos {
    std::optional<CapturaTresLineas> captura;

    // False, the benchmark skipped with the failing step, when the database or a line is refused.
    bool listo(benchmark::State &state)
    {
        if (!db) {
            state.SkipWithError("cannot prepare the database");
            return false;
        }
        captura.emplace(*db);
        if (!captura->aceptada) {
            state.SkipWithError("a line was refused");
            return false;
        }
        return true;
    }
};

} // namespace recibobench
