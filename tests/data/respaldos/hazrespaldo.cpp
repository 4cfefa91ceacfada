// The maker of the backups beside it, kept to make one more when the layout changes. It is built
// against an earlier checkout of the program (a separate worktree at the commit named in the
// backup's file name), linked with that checkout's schema, shell and platform libraries (and its
// company key's where it has them apart), and writes a small database with that version's own
// functions (schema creation and upgrade, the secret store's seal, the administrator's first
// sign-in where the version had a company key, the backup):
//   hazrespaldo OUT.bak DATA_FOLDER          a SQLite backup
//   hazrespaldo OUT.bak DATA_FOLDER pg       a PostgreSQL archive of schema "prueba" (TELORINA_PG)
// DATA_FOLDER holds the workstation's key file (secret.key here) that sealed the secrets.
// To build it against commit C checked out at OLD (git worktree add --detach OLD C), put this
// CMakeLists.txt in an empty folder DIR:
//   cmake_minimum_required(VERSION 3.25)
//   project(hazrespaldo LANGUAGES C CXX)
//   set(CMAKE_CXX_STANDARD 20)
//   add_subdirectory(${ANTERIOR} anterior EXCLUDE_FROM_ALL)
//   add_executable(hazrespaldo ${HAZRESPALDO})
//   if(TARGET companykey)
//       target_link_libraries(hazrespaldo PRIVATE companykey)
//   endif()
//   target_link_libraries(hazrespaldo PRIVATE schema shell platform)
// and build only what it needs (the checkout's tests and benchmarks off):
//   cmake -S DIR -B OLD/build -G Ninja -DANTERIOR=OLD -DHAZRESPALDO=<this file>
//         -DTELORINA_TESTS=OFF -DTELORINA_BENCH=OFF -DTELORINA_UNITY=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build OLD/build --target hazrespaldo
// then run it twice with one DATA_FOLDER holding a copy of secret.key (mode 600), the second time
// with TELORINA_PG set (scripts/pg-scratch start):
//   OLD/build/hazrespaldo sqlite-C.bak DATA_FOLDER; OLD/build/hazrespaldo postgres-C.bak DATA_FOLDER pg
// The rows are the ones the test fixtures of those versions wrote: catalogs, the issuer with its
// provider and mail passwords, series A with the published test certificate and key by file name,
// and receipt A1 with its stamp.
#include "platform/MessageSink.h"
#include "platform/db/Backup.h"
#include "platform/db/Db.h"
#include "platform/settings/SecretStore.h"
#include "schema/AdministradorInicial.h"
#include "schema/Esquema.h"

#if __has_include("companykey/LlaveEmpresa.h")
#include "companykey/LlaveEmpresa.h"
#define LLAVE companykey::AbreLlaveEmpresa
#elif __has_include("shell/LlaveEmpresa.h")
#include "shell/LlaveEmpresa.h"
#define LLAVE shell::AbreLlaveEmpresa
#endif

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QUuid>
#include <cstdio>

namespace db = platform::db;
namespace settings = platform::settings;
using platform::RecordingSink;

static db::Db *g;
static void ejecuta(const QString &sql, const QVariantList &p = {})
{
    auto r = g->exec(sql, p);
    if (!r) {
        fprintf(stderr, "FALLA %s\n%s\n", qPrintable(r.error().text()), qPrintable(sql));
        exit(2);
    }
}
static void inserta(const QString &tabla, const QVariantMap &v)
{
    QStringList c, m;
    QVariantList p;
    for (auto it = v.begin(); it != v.end(); ++it) {
        c << it.key();
        m << QStringLiteral("?");
        p << it.value();
    }
    ejecuta(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, c.join(','), m.join(',')), p);
}
static QVariant s(const char *t)
{
    return QString::fromUtf8(t);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString datos = QString::fromLocal8Bit(argv[2]);
    const bool pg = argc > 3;
    db::ConnSettings cs;
    if (pg) {
        const auto partes = qEnvironmentVariable("TELORINA_PG").split(' ');
        cs.engine = db::Engine::PostgreSQL;
        for (const auto &x : partes) {
            const auto k = x.section('=', 0, 0), v = x.section('=', 1);
            if (k == "host")
                cs.host = v;
            if (k == "port")
                cs.port = v.toInt();
            if (k == "user")
                cs.user = v;
            if (k == "password")
                cs.password = v;
            if (k == "dbname")
                cs.database = v;
        }
        auto adm = db::Db::open(cs);
        if (!adm) {
            fprintf(stderr, "%s\n", qPrintable(adm.error().text()));
            return 2;
        }
        const QString base = QStringLiteral("hazrespaldo_%1").arg(QCoreApplication::applicationPid());
        (void)(*adm)->exec(QStringLiteral("CREATE DATABASE ") + base);
        cs.database = base;
        auto nueva = db::Db::open(cs);
        if (!nueva) {
            fprintf(stderr, "%s\n", qPrintable(nueva.error().text()));
            return 2;
        }
        // The schema the tests' databases work in: an archive restores into a schema of its own name.
        (void)(*nueva)->exec(QStringLiteral("CREATE SCHEMA prueba"));
        cs.schema = QStringLiteral("prueba");
    } else {
        cs.path = out + QStringLiteral(".db");
        QFile::remove(cs.path);
    }
    auto abierta = db::Db::open(cs);
    if (!abierta) {
        fprintf(stderr, "%s\n", qPrintable(abierta.error().text()));
        return 2;
    }
    db::Db &d = **abierta;
    g = &d;
    const QString hash = schema::hashPasswordAdministrador(QStringLiteral("ADMIN")).valueOr({});
    auto creada = schema::CreaBaseDatos(d, hash);
    if (!creada) {
        fprintf(stderr, "%s\n", qPrintable(creada.error().text()));
        return 2;
    }
    RecordingSink sink;
    schema::Entorno e{d, sink, [hash] { return hash; }};
    schema::actualizaEsquema(e);
    for (const auto &m : sink.messages)
        fprintf(stderr, "paso: %s\n", qPrintable(m.text));

    auto secretos = settings::SecretStore::open(datos);
    if (!secretos) {
        fprintf(stderr, "%s\n", qPrintable(secretos.error().text()));
        return 2;
    }
    const auto sella = [&](const QString &t) { return secretos->encrypt(t).valueOr({}); };

    const auto filas = [](const char *tabla, const char *columnas,
                          std::initializer_list<QVariantList> valores) {
        const QString cols = QString::fromLatin1(columnas);
        const QString marcas = QStringList(cols.count(',') + 1, QStringLiteral("?")).join(',');
        for (const auto &v : valores)
            ejecuta(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(QString::fromLatin1(tabla), cols, marcas),
                    v);
    };
    filas("CAT_FORMAPAGO", "C_FORMAPAGO", {{s("01")}, {s("03")}, {s("99")}});
    filas("CAT_MONEDA", "C_MONEDA,DECIMALES", {{s("MXN"), 2}, {s("USD"), 2}, {s("XXX"), 0}});
    filas("CAT_TIPODECOMPROBANTE", "C_TIPODECOMPROBANTE", {{s("I")}, {s("E")}, {s("T")}, {s("P")}});
    filas("CAT_METODOPAGO", "C_METODOPAGO", {{s("PUE")}, {s("PPD")}});
    filas("CAT_REGIMENFISCAL", "C_REGIMENFISCAL", {{s("601")}, {s("612")}, {s("616")}, {s("621")}});
    filas("CAT_EXPORTACION", "C_EXPORTACION", {{s("01")}, {s("02")}});
    filas("CAT_CLAVEPRODSERV", "C_CLAVEPRODSERV", {{s("80131500")}, {s("01010101")}, {s("86121500")}});
    filas("CAT_CLAVEUNIDAD", "C_CLAVEUNIDAD", {{s("E48")}, {s("H87")}, {s("ACT")}});
    filas("CAT_OBJETOIMP", "C_OBJETOIMP", {{s("01")}, {s("02")}, {s("03")}});
    filas("CAT_IMPUESTO", "C_IMPUESTO,DESCRIPCION",
          {{s("001"), s("ISR")}, {s("002"), s("IVA")}, {s("003"), s("IEPS")}});
    filas("CAT_PAIS", "C_PAIS,DESCRIPCION", {{s("MEX"), s("México")}, {s("USA"), s("Estados Unidos (los)")}});
    filas("CAT_ESTADOS", "C_ESTADO,C_PAIS,C_DESCRIPCION", {{s("CMX"), s("MEX"), s("Ciudad de México")}});
    filas("CAT_COLONIA", "CLAVECOLONIA,CLAVECP,DESCOLONIA", {{s("0001"), s("06600"), s("Juárez")}});
    filas("CAT_CODIGOPOSTAL", "C_CODIGOPOSTAL,C_ESTADO,C_MUNICIPIO,C_LOCALIDAD",
          {{s("06600"), s("CMX"), s("015"), s("01")}});
    filas("CAT_MUNICIPIO", "C_MUNICIPIO,C_ESTADO,C_DESCRIPCION", {{s("015"), s("CMX"), s("Cuauhtémoc")}});

    // The issuer with its provider account and mail password, sealed as this version sealed them.
    ejecuta(QStringLiteral("INSERT INTO VARSIS (RFC, Denominacion, CONTRIBUYENTE, USUARIOPAC, PASSWORDPAC, "
                           "PASSWORDCORREO) VALUES (?, ?, ?, ?, ?, ?)"),
            {s("eku9003173c9"), s("Escuela Kemper Urgate"), s("ESCUELA KEMPER URGATE SA DE CV"),
             s("usuario.ateb"), sella(QStringLiteral("clave-pac")), sella(QStringLiteral("clave-correo"))});
    ejecuta(QStringLiteral(
        "INSERT INTO SUCURSALES (SUCURSAL, DESCRIPCION, CP) VALUES ('MATRIZ', 'Matriz', '06600')"));
    // Series A with the published test certificate and key by their bare names, as this version kept them.
    ejecuta(QStringLiteral(
                "INSERT INTO CLAFIEL (serie, TIPO_DOCUMENTO, SUCURSAL, CERTIFICADO, archivo, archivocer, "
                "clave, ruta) VALUES ('A', 'Arrendamientos', 'MATRIZ', '30001000000500003416 ', ?, ?, ?, ?)"),
            {s("EKU9003173C9.key"), s("EKU9003173C9.cer"), sella(QStringLiteral("12345678a")),
             s("/respaldo/serie-a/")});
    ejecuta(QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC) VALUES ('UNIVERSIDAD ROBOTICA "
                           "ESPAÑOLA', 'URE180429TM6')"));

    // Receipt A1, stamped.
    inserta(QStringLiteral("HONORARIOS"), {{"SUCURSAL", s("MATRIZ")},
                                           {"SERIE", s("A")},
                                           {"FOLIO", 1},
                                           {"FECHA", QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))},
                                           {"MONEDA", s("MXN")},
                                           {"TIPOCAMBIO", 1},
                                           {"SUBTOTAL", s("1000")},
                                           {"DESCUENTO", 0},
                                           {"TOTAL", s("1160")},
                                           {"RFC", s("URE180429TM6")},
                                           {"NOMBRE", s("UNIVERSIDAD ROBOTICA ESPAÑOLA")},
                                           {"CP", s("86991")},
                                           {"METODOPAGO", s("PUE")},
                                           {"LUGAREXPEDICION", s("06600")},
                                           {"REGIMEN", s("601")},
                                           {"FORMAPAGO", s("03")},
                                           {"TIPODECOMPROBANTE", s("I")},
                                           {"COMP_RELACIONADOS", 0},
                                           {"USOCFDI", s("G03")},
                                           {"RegimenFiscalReceptor", s("601")},
                                           {"Exportacion", s("01")},
                                           {"VersionCFDI", s("4.0")},
                                           {"TOTALIMPUESTOSTRASLADADOS", s("160")},
                                           {"TOTALIMPUESTOSRETENIDOS", 0}});
    inserta(QStringLiteral("DETHONORARIOS"), {{"SERIE", s("A")},
                                              {"FOLIO", 1},
                                              {"PARTIDA", 1},
                                              {"CONTROL", 1},
                                              {"ARTICULO", s("RENTA-01")},
                                              {"DESCRIPCION", s("Renta del local 5")},
                                              {"CANTIDAD", 1},
                                              {"UNIDAD", s("Servicio")},
                                              {"PRECIO", s("1000")},
                                              {"IMPORTE", s("1000")},
                                              {"DESCUENTOART", 0},
                                              {"CLAVEPRODSERV", s("80131500")},
                                              {"CLAVEUNIDAD", s("E48")},
                                              {"OBJETOIMP", s("02")}});
    inserta(QStringLiteral("IMPUESTOS"), {{"SERIE", s("A")},
                                          {"FOLIO", 1},
                                          {"CONTROL", 1},
                                          {"PARTIDA", 1},
                                          {"RETENCIONOTRASLADO", s("Traslado")},
                                          {"IMPUESTO", s("002")},
                                          {"TIPOFACTOR", s("Tasa")},
                                          {"BASE", s("1000")},
                                          {"TASAOCUOTA", s("0.16")},
                                          {"IMPORTE", s("160")}});
    inserta(QStringLiteral("DATOSELECTRONICA"), {{"SERIE", s("A")},
                                                 {"FOLIO", 1},
                                                 {"CADENAORIG", s("||4.0|A|1|2024-03-05T10:20:30||")},
                                                 {"SELLO", s("c2VsbG8gZGVsIHJlY2libyBBMQ==")},
                                                 {"SERIECERTIFICADO", s("30001000000500003416")},
                                                 {"UUID", s("6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D")}});

#ifdef LLAVE
    // The administrator signs in once, as the program's sign-in does: the company key is made and
    // every secret sealed under it.
    auto llave = LLAVE(d, *secretos, QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
    if (!llave || !llave->abierta) {
        fprintf(stderr, "llave: %s\n", llave ? qPrintable(llave->aviso) : qPrintable(llave.error().text()));
        return 2;
    }
    printf("llave de la empresa abierta\n");
#endif
    const auto st = db::backup(d, out);
    if (!st) {
        fprintf(stderr, "%s\n", qPrintable(st.error().text()));
        return 2;
    }
    d.close();
    if (!pg)
        QFile::remove(cs.path);
    printf("ok %s\n", qPrintable(out));
    return 0;
}
