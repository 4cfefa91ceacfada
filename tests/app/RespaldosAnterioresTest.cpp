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
#include "shell/Archivos.h"
#include "shell/ArchivosCsd.h"
#include "support/CertificadosPrueba.h"
#include "support/EstacionPrueba.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

namespace {

using platform::settings::SecretStore;

const QString kAdminAnterior = QStringLiteral("ADMIN");
const QString kPasswordAdminAnterior = QString::fromLatin1(schema::kPasswordAdministradorInicial);

// What every fixture's maker wrote (the values it was given, not read back from it).
const QString kUuidAnterior = QStringLiteral("6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
const QString kPasswordPac = QStringLiteral("clave-pac");
const QString kPasswordCorreo = QStringLiteral("clave-correo");
const QString kUuidNuevo = QStringLiteral("0D1E2F30-4152-4637-8899-AABBCCDDEEFF");

// The series' certificate and key by name in the program's folder, where the earlier version kept
// them, while this lives. The other engine's run of this test starts from the same folder: it
// waits for its turn rather than share files that either would take away under the other.
class CsdEnPrograma {
public:
    CsdEnPrograma() : m_turno(shell::RutaArchivoPrograma(QStringLiteral("RespaldosAnteriores.lock")))
    {
        m_turno.setStaleLockTime(0);
        if (!m_turno.tryLock(240000))
            return;
        for (const QString &f : {pruebapki::cerEku(), pruebapki::keyEku()}) {
            const QString destino = shell::RutaArchivoPrograma(QFileInfo(f).fileName());
            QFile::remove(destino);
            if (!QFile::copy(f, destino))
                return;
            m_puestos << destino;
        }
    }
    ~CsdEnPrograma()
    {
        for (const QString &f : m_puestos)
            QFile::remove(f);
    }
    CsdEnPrograma(const CsdEnPrograma &) = delete;
    CsdEnPrograma &operator=(const CsdEnPrograma &) = delete;
    bool puestos() const { return m_puestos.size() == 2; }

private:
    QLockFile m_turno;
    QStringList m_puestos;
};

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

    QString hashAdministrador() const override
    {
        static const QString hash = schema::hashPasswordAdministrador(kPasswordAdminAnterior).valueOr({});
        return hash;
    }

    QString abre(const SecretStore &secretos, const char *sql, const platform::settings::SecretPlace &lugar)
    {
        const auto r = companykey::AbreSecretoEmpresa(db(), &secretos,
                                                      valor(QString::fromLatin1(sql)).toString(), lugar);
        EXPECT_TRUE(r.ok()) << sql << ": " << (r ? "" : r.error().text().toStdString());
        return r.valueOr({});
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
        testsupport::Estacion propia(sink, scratch(), kAdminAnterior);
        {
            // The fixture's series was saved before any key: the administrator confirms the first.
            propia.forma.ctx->UsuarioActual = kAdminAnterior;
            const auto llave =
                companykey::AbreLlaveEmpresa(db(), propia.secretos(), kAdminAnterior, kPasswordAdminAnterior,
                                             [](const QString &) { return true; });
            ASSERT_TRUE(llave.ok()) << llave.error().text().toStdString();
            ASSERT_TRUE(llave->abierta) << llave->aviso.toStdString();
        }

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
        testsupport::Estacion anterior(sink, scratch(), kAdminAnterior, datos + QStringLiteral("secret.key"));
        // Values sealed before there was a company key are confirmed by the administrator first.
        anterior.forma.ctx->UsuarioActual = kAdminAnterior;
        const auto llave =
            companykey::AbreLlaveEmpresa(db(), anterior.secretos(), kAdminAnterior, kPasswordAdminAnterior,
                                         [](const QString &) { return true; });
        ASSERT_TRUE(llave.ok()) << llave.error().text().toStdString();
        ASSERT_TRUE(llave->abierta) << llave->aviso.toStdString();
        EXPECT_EQ(abre(anterior.secretos(), "SELECT PASSWORDPAC FROM VARSIS",
                       companykey::LugarEmisor(QStringLiteral("PASSWORDPAC"))),
                  kPasswordPac);
        EXPECT_EQ(abre(anterior.secretos(), "SELECT PASSWORDCORREO FROM VARSIS",
                       companykey::LugarEmisor(QStringLiteral("PASSWORDCORREO"))),
                  kPasswordCorreo);
        EXPECT_EQ(abre(anterior.secretos(), "SELECT CLAVE FROM CLAFIEL WHERE SERIE = 'A'",
                       companykey::LugarClaveSerie(QStringLiteral("A"))),
                  QString::fromLatin1(pruebapki::kPasswordEku));

        // The series' certificate and key, by name in the program's folder where that version kept
        // them, or already in the database.
        const CsdEnPrograma programa;
        ASSERT_TRUE(programa.puestos()) << "the CSD files could not be put in the program's folder";
        const auto leido = shell::LeeArchivoCsd(db(), QStringLiteral("A"), shell::ArchivoCsd::Certificado);
        ASSERT_TRUE(leido.ok()) << leido.error().text().toStdString();
        EXPECT_EQ(*leido, certificado);

        // A new receipt is sealed with them and stamped after the old one, into the series' folder
        // of this workstation.
        ejecuta(QStringLiteral("UPDATE CLAFIEL SET RUTA = ? WHERE SERIE = 'A'"),
                {QString(carpeta.path() + QLatin1Char('/'))});
        sink.messages.clear();
        const auto nuevo = generaRenta(anterior.ctx(), kUuidNuevo);
        ASSERT_TRUE(nuevo.ok()) << nuevo.error().text().toStdString() << testsupport::mensajes(sink);
        EXPECT_EQ(nuevo->folio, 2);
        EXPECT_TRUE(nuevo->timbrado) << nuevo->aviso.toStdString() << " / " << nuevo->detalle.toStdString()
                                     << testsupport::mensajes(sink);
        const auto check = pruebacfdi::satCheck(nuevo->xml, cadena(2));
        EXPECT_TRUE(check.ok) << check.salida.toStdString();
    }
}
