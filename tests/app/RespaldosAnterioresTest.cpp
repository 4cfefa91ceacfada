// Backups written by earlier versions of the program, each by that version's own backup function
// over a database made by its own schema functions (tests/data/respaldos: a SQLite file and a
// PostgreSQL archive per layout, and the key file of the workstation that made them, which sealed
// their secrets). Each is restored into a database in use, by the restore the form runs; afterwards
// its stamped receipt is there, its secrets open once an administrator signs in, its series'
// certificate is read, and a new receipt is sealed and stamped after the old one.

#include "capture/BaseRecibo.h"
#include "companykey/LlaveEmpresa.h"
#include "maintenance/Respaldo.h"
#include "platform/settings/SecretStore.h"
#include "schema/AdministradorInicial.h"
#include "shell/ArchivosCsd.h"
#include "support/CertificadosPrueba.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using platform::settings::SecretStore;
using pruebarecibo::kSesion;

const QString kAdminAnterior = QStringLiteral("ADMIN");
const QString kPasswordAdminAnterior = QString::fromLatin1(schema::kPasswordAdministradorInicial);

// What every fixture's maker wrote (the values it was given, not read back from it).
const QString kUuidAnterior = QStringLiteral("6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
const QString kPasswordPac = QStringLiteral("clave-pac");
const QString kPasswordCorreo = QStringLiteral("clave-correo");
const QString kUuidNuevo = QStringLiteral("0D1E2F30-4152-4637-8899-AABBCCDDEEFF");

struct Anterior {
    const char *archivo; // in tests/data/respaldos, "<engine>-" prefixed
    const char *porque;
};
// One row per layout a version of the program left; the commit that made each file is its name.
const Anterior kAnteriores[] = {
    {"759b332.bak", "no layout marks, no company key table, the series' CSD by file name"},
    {"bb4785d.bak", "layout 2, the first marked (SQLite files only, as through layout 5), no company key: "
                    "the secrets sealed under the workstation's key"},
    {"b17a417.bak", "layout 3: the series' CSD columns, the providers' service columns, the issuer's logo, "
                    "wider foreign-trade amounts; the company key made at the administrator's first sign-in"},
    {"9191744.bak", "layout 4: layout 3 with the receipt's addendum PDF choice (HONORARIOS.ADDENDAPDF)"},
    {"0e59a0b.bak", "layout 5 with the company key made at the administrator's first sign-in"},
};

class RespaldosAnterioresTest : public pruebarecibo::BaseGeneracion {
protected:
    // Each workstation signs in and keeps its own store here, not the fixture's session.
    bool abreSesion() const override { return false; }
    pac::EstadoPac estado;

    QString hashAdministrador() const override
    {
        static const QString hash = schema::hashPasswordAdministrador(kPasswordAdminAnterior).valueOr({});
        return hash;
    }

    // A workstation's data folder holding `llave` as its key file (none: a key of its own).
    static std::unique_ptr<SecretStore> estacion(const QTemporaryDir &datos, const QString &llave = {})
    {
        if (!llave.isEmpty()) {
            const QString destino =
                QDir(datos.path()).filePath(QString::fromLatin1(SecretStore::kKeyFileName));
            EXPECT_TRUE(QFile::copy(llave, destino));
            QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        auto s = SecretStore::open(datos.path());
        EXPECT_TRUE(s.ok()) << (s ? "" : s.error().text().toStdString());
        return s ? std::make_unique<SecretStore>(std::move(*s)) : nullptr;
    }

    QString abre(const SecretStore &secretos, const char *sql, const platform::settings::SecretPlace &lugar)
    {
        const auto r = companykey::AbreSecretoEmpresa(db(), &secretos,
                                                      valor(QString::fromLatin1(sql)).toString(), lugar);
        EXPECT_TRUE(r.ok()) << sql << ": " << (r ? "" : r.error().text().toStdString());
        return r.valueOr({});
    }

    capture::DocumentoCaptura documento()
    {
        partidas = std::make_unique<capture::PartidasCaptura>(db(), kSesion.usuario);
        capture::EdicionPartida e;
        e.linea.articulo = QStringLiteral("RENTA");
        e.linea.descripcion = QStringLiteral("Renta del local 5");
        e.linea.unidad = QStringLiteral("SERV");
        e.linea.cantidad = platform::Decimal(1);
        e.linea.precio = platform::Decimal(1000);
        e.linea.porcentajeIva = platform::Decimal(16);
        e.linea.claveProdServ = QStringLiteral("80131500");
        e.linea.claveUnidad = QStringLiteral("E48");
        e.linea.objetoImp = QStringLiteral("02");
        e.impuestos = {testsupport::impuestoRenta("Traslado", "IVA", "0.16")};
        capture::CalcularValores(e.linea, e.impuestos);
        const auto r = partidas->acepta(e, capture::ParametrosTotales{});
        EXPECT_TRUE(r.ok()) << r.error().text().toStdString();
        capture::EncabezadoDocumento h = testsupport::encabezadoRecibo();
        h.subtotal = platform::Decimal(1000);
        h.trasladados = platform::Decimal(160);
        h.total = platform::Decimal(1160);
        h.porcentajeIva = platform::Decimal(16);
        return capture::DocumentoCaptura{h, partidas.get(), false, {}};
    }

    // A receipt generated at the workstation whose store is `secretos`, stamped by a provider that
    // answers with kUuidNuevo.
    platform::Result<capture::ResultadoGeneracion> genera(const SecretStore &secretos,
                                                          const QString &programa)
    {
        pac::EntornoPac entorno{db(),      sink,    config, estado, QStringLiteral("EKU9003173C9"),
                                &secretos, nullptr, nullptr};
        const auto cliente = responde(kUuidNuevo);
        capture::EntornoGeneracion g{entorno,    *impresion,
                                     kSesion,    {programa, &secretos},
                                     {programa}, pac::ClientesTimbrado{cliente, cliente, cliente}};
        return capture::GeneraRecibo(g, documento());
    }
};
TELORINA_DB_TEST_SUITE(RespaldosAnterioresTest);

} // namespace

TEST_P(RespaldosAnterioresTest, everyEarlierLayoutsBackupRestoresWithItsDocumentsSecretsAndCertificate)
{
    const bool pg = GetParam() == testsupport::Engine::PostgreSQL;
    const QString datos = testsupport::dataDir() + QStringLiteral("/respaldos/");
    QFile cer(pruebapki::cerEku());
    ASSERT_TRUE(cer.open(QIODevice::ReadOnly));
    const QByteArray certificado = cer.readAll();
    for (const auto &v : kAnteriores) {
        SCOPED_TRACE(v.porque);
        const QString archivo = datos + (pg ? QStringLiteral("postgres-") : QStringLiteral("sqlite-")) +
                                QString::fromLatin1(v.archivo);
        ASSERT_TRUE(QFileInfo::exists(archivo)) << archivo.toStdString();

        // The database in use has had an administrator's sign-in: it holds a company key.
        QTemporaryDir aqui;
        const auto propia = estacion(aqui);
        ASSERT_TRUE(propia);
        ASSERT_TRUE(companykey::AbreLlaveEmpresa(db(), *propia, kAdminAnterior, kPasswordAdminAnterior)
                        .valueOr({})
                        .abierta);

        QTemporaryDir respaldos;
        sink.messages.clear();
        const auto r = maintenance::RestauraBaseDatos(db(), archivo, respaldos.path());
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();

        // Its stamped receipt, as the earlier version kept it.
        const auto timbrados = maintenance::LeeTimbrados(db());
        ASSERT_TRUE(timbrados.ok());
        EXPECT_EQ(*timbrados,
                  (QList<QStringList>{{QStringLiteral("A"), QStringLiteral("1"), kUuidAnterior}}));

        // The workstation that made it: an administrator's sign-in there gives the restored
        // database its company key, and what that workstation sealed opens under it.
        QTemporaryDir suya;
        const auto anterior = estacion(suya, datos + QStringLiteral("secret.key"));
        ASSERT_TRUE(anterior);
        const auto llave =
            companykey::AbreLlaveEmpresa(db(), *anterior, kAdminAnterior, kPasswordAdminAnterior);
        ASSERT_TRUE(llave.ok()) << llave.error().text().toStdString();
        ASSERT_TRUE(llave->abierta) << llave->aviso.toStdString();
        EXPECT_EQ(abre(*anterior, "SELECT PASSWORDPAC FROM VARSIS",
                       companykey::LugarEmisor(QStringLiteral("PASSWORDPAC"))),
                  kPasswordPac);
        EXPECT_EQ(abre(*anterior, "SELECT PASSWORDCORREO FROM VARSIS",
                       companykey::LugarEmisor(QStringLiteral("PASSWORDCORREO"))),
                  kPasswordCorreo);
        EXPECT_EQ(abre(*anterior, "SELECT CLAVE FROM CLAFIEL WHERE SERIE = 'A'",
                       companykey::LugarClaveSerie(QStringLiteral("A"))),
                  QString::fromLatin1(pruebapki::kPasswordEku));

        // The series' certificate and key, by name in the program's folder where that version kept
        // them, or already in the database.
        QTemporaryDir programa;
        for (const QString &f : {pruebapki::cerEku(), pruebapki::keyEku()})
            ASSERT_TRUE(QFile::copy(f, programa.filePath(QFileInfo(f).fileName())));
        const auto leido =
            shell::LeeArchivoCsd(db(), QStringLiteral("A"), shell::ArchivoCsd::Certificado, programa.path());
        ASSERT_TRUE(leido.ok()) << leido.error().text().toStdString();
        EXPECT_EQ(*leido, certificado);

        // A new receipt is sealed with them and stamped after the old one, into the series' folder
        // of this workstation.
        ejecuta(QStringLiteral("UPDATE CLAFIEL SET RUTA = ? WHERE SERIE = 'A'"),
                {QString(carpeta.path() + QLatin1Char('/'))});
        sink.messages.clear();
        const auto nuevo = genera(*anterior, programa.path());
        ASSERT_TRUE(nuevo.ok()) << nuevo.error().text().toStdString() << testsupport::mensajes(sink);
        EXPECT_EQ(nuevo->folio, 2);
        EXPECT_TRUE(nuevo->timbrado) << nuevo->aviso.toStdString() << " / " << nuevo->detalle.toStdString()
                                     << testsupport::mensajes(sink);
        const auto check = pruebacfdi::satCheck(nuevo->xml, cadena(2));
        EXPECT_TRUE(check.ok) << check.salida.toStdString();
    }
}
