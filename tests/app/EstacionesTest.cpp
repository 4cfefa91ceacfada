// Several workstations on one database: the series, its certificate and its key registered at the
// first; a receipt sealed, stamped over https and printed at the second, which has its own data
// folder and key file and no CSD file anywhere; a workstation whose key is not this database's is
// refused and changes nothing.

#include "capture/BaseRecibo.h"
#include "companykey/LlaveEmpresa.h"
#include "companykey/PaseLlave.h"
#include "fakes/PacDobles.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"
#include "schema/AdministradorInicial.h"
#include "setup/Operador.h"
#include "setup/Serie.h"
#include "support/CertificadosPrueba.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

using platform::settings::SecretStore;
using pruebarecibo::kSesion;

const QString kAdmin = QStringLiteral("ADMIN");
const QString kPasswordAdmin = QString::fromLatin1(schema::kPasswordAdministradorInicial);
const QString kUuidEstaciones = QStringLiteral("7B2C3D4E-5F60-4A7B-8C9D-0E1F2A3B4C5D");
const QByteArray kRuta = "/timbradov2/ws.asmx";

// A workstation: its data folder with its key file, and its program folder.
struct Estacion {
    Estacion()
    {
        auto s = SecretStore::open(datos.path());
        EXPECT_TRUE(s.ok());
        secretos = std::make_unique<SecretStore>(std::move(*s));
    }
    QTemporaryDir datos;
    QTemporaryDir programa;
    std::unique_ptr<SecretStore> secretos;
};

// Every .cer and .key file under `carpeta` but the workstation's own key files.
QStringList archivosCsd(const QString &carpeta)
{
    QStringList out;
    QDirIterator it(carpeta, {QStringLiteral("*.cer"), QStringLiteral("*.key")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        const QString nombre = QFileInfo(ruta).fileName();
        if (nombre != QLatin1String(SecretStore::kKeyFileName) &&
            nombre != QLatin1String(companykey::kArchivoLlaves))
            out << ruta;
    }
    return out;
}

class EstacionesTest : public pruebarecibo::BaseGeneracion {
protected:
    bool imprime() const override { return true; }

    void SetUp() override
    {
        BaseGeneracion::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The series is registered at the first workstation, not by the fixture.
        ejecuta(QStringLiteral("DELETE FROM CLAFIEL"));
        setup::Operador cajero;
        cajero.login = QStringLiteral("CAJA");
        cajero.password = QStringLiteral("CAJA1");
        cajero.nombre = QStringLiteral("Cajero");
        cajero.activado = true;
        const setup::SesionUsuario admin{kAdmin, QString(), todo()};
        const auto alta = setup::guardaOperador(db(), sink, admin, setup::AccionUsuario::Agregar, cajero);
        ASSERT_TRUE(alta && *alta) << testsupport::mensajes(sink);

        // The provider over https, with its own certificate authority; its account's password is
        // a company secret.
        ejecuta(QStringLiteral("DELETE FROM PACS"));
        ejecuta(QStringLiteral("UPDATE VARSIS SET USUARIOPAC = 'usuario.ateb', PASSWORDPAC = 'clave'"));
        const QString ca = pruebapki::certificadoLocal(carpetaDobles.path());
        ASSERT_FALSE(ca.isEmpty());
        proveedor =
            std::make_unique<fakes::LoopbackServer>(ca, carpetaDobles.filePath(QStringLiteral("local.key")));
        proveedor->answerWith(kRuta, [](const fakes::Recorded &r) {
            // Stamps whatever document arrives, over its own seal, as a provider does.
            const QByteArray xml = QByteArray::fromBase64(
                fakes::ValorEnSolicitud(r.body, QStringLiteral("cfdiBytes")).toLatin1());
            const auto sello =
                QRegularExpression(QStringLiteral(" Sello=\"([^\"]+)\"")).match(QString::fromUtf8(xml));
            return fakes::Canned{
                200, "text/xml; charset=utf-8",
                fakes::RespuestaAteb(QStringLiteral("GeneraTimbre"),
                                     pruebacfdi::timbreFiscal(kUuidEstaciones, sello.captured(1)), true),
                0};
        });
        ejecuta(QStringLiteral("INSERT INTO PACS (ID, PAC, URLSOAP, URLPOST) VALUES (1, 'ATEB', ?, ?)"),
                {QStringLiteral("https://ateb.example/timbradov2/GeneraTimbre"),
                 proveedor->url(QString::fromLatin1(kRuta))});
        ejecuta(
            QStringLiteral("INSERT INTO ZEV_MULTIPAC (ID, PAC, ACTIVO, PRINCIPAL, FECHA, HORAACTUALIZACION) "
                           "VALUES (1, 'ATEB', 1, 1, ") +
            db().serverNow() + QStringLiteral(", 24)"));
        config.espacioAteb = QStringLiteral("https://ateb.example/timbradov2");
        config.soap.caFile = ca;
        config.soap.connectTimeoutMs = 5000;
        config.soap.timeoutMs = 10000;
    }
    QString hashAdministrador() const override
    {
        static const QString hash = schema::hashPasswordAdministrador(kPasswordAdmin).valueOr({});
        return hash;
    }
    static shell::Permisos todo()
    {
        shell::Permisos p;
        p.asigna(shell::Permiso::p_todo, 1);
        return p;
    }

    // Series A of the lease receipts, with the published test certificate and key chosen from
    // where they are kept, registered at `e` by its administrator.
    void registraSerie(const Estacion &e)
    {
        const auto r = setup::guardaSerie(db(), sink, {kAdmin, QStringLiteral("UNO"), todo()},
                                          setup::AccionSerie::Agregar,
                                          testsupport::serieRecibos(carpeta.path() + QLatin1Char('/')),
                                          {e.programa.path(), e.secretos.get()});
        ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
        ASSERT_TRUE(*r) << testsupport::mensajes(sink);
    }

    bool abreSesion() const override { return false; }

    // The receipt generated at `e` as its capture form does: the session's store of that
    // workstation, its own connection to the database, the program's stamping clients; sealed with
    // what the database keeps, stamped by the provider.
    platform::Result<capture::ResultadoGeneracion> genera(const Estacion &e)
    {
        platform::settings::Settings ajustes(e.datos.filePath(QStringLiteral("zev.ini")));
        shell::Contexto ctx(sink, ajustes);
        ctx.secretos = e.secretos.get();
        ctx.cnSistema = scratch().reopen();
        ctx.UsuarioActual = kSesion.usuario;
        ctx.NombreEquipo = kSesion.equipo;
        ctx.RFCContribuyente = QStringLiteral("EKU9003173C9");
        return capture::conEntornoGeneracion(
            ctx, config, *impresion, std::nullopt, [this](capture::EntornoGeneracion &g) {
                return capture::GeneraRecibo(g, reciboRenta(db(), kSesion.usuario));
            });
    }

    // What the database keeps of the series and the company key, to tell that nothing changed.
    QString guardado()
    {
        return leido({"SELECT SERIE, ARCHIVO, ARCHIVOCER, CLAVE, DATOSLLAVE, DATOSCER FROM CLAFIEL",
                      "SELECT PASSWORDPAC FROM VARSIS",
                      "SELECT TIPO, USUARIO, LLAVE FROM LLAVEEMPRESA ORDER BY TIPO, USUARIO",
                      "SELECT COUNT(*) FROM HONORARIOS"});
    }

    QTemporaryDir carpetaDobles;
    std::unique_ptr<fakes::LoopbackServer> proveedor;
};
// The administrator's yes at the first sign-in: the fixture's issuer row keeps its PAC password in
// the clear, as an earlier edition left it, to be sealed under the key made now.
const companykey::ConfirmaLlaveNueva kSi = [](const QString &) { return true; };

TELORINA_DB_TEST_SUITE(EstacionesTest);

} // namespace

TEST_P(EstacionesTest, aSecondWorkstationSealsStampsAndPrintsWithWhatTheFirstRegistered)
{
    Estacion uno;
    Estacion dos;

    const auto primera = companykey::AbreLlaveEmpresa(db(), *uno.secretos, kAdmin, kPasswordAdmin, kSi);
    ASSERT_TRUE(primera) << primera.error().text().toStdString();
    ASSERT_TRUE(primera->abierta);
    registraSerie(uno);
    EXPECT_TRUE(SecretStore::isShared(valor(QStringLiteral("SELECT CLAVE FROM CLAFIEL")).toString()));

    // The second workstation before any administrator signed in there: told what to do, and the
    // receipt is refused with the same words before anything is kept.
    const auto cajero =
        companykey::AbreLlaveEmpresa(db(), *dos.secretos, QStringLiteral("CAJA"), QStringLiteral("CAJA1"));
    ASSERT_TRUE(cajero) << cajero.error().text().toStdString();
    EXPECT_FALSE(cajero->abierta);
    const QString queHacer = QStringLiteral("Un administrador debe iniciar sesión una vez en esta estación");
    EXPECT_TRUE(cajero->aviso.contains(queHacer)) << cajero->aviso.toStdString();
    const auto sinLlave = genera(dos);
    ASSERT_FALSE(sinLlave.ok());
    EXPECT_TRUE(sinLlave.error().message.contains(queHacer)) << sinLlave.error().text().toStdString();
    EXPECT_EQ(cuenta(QStringLiteral("HONORARIOS")), 0);
    EXPECT_EQ(proveedor->count(), 0);

    // Once an administrator has signed in there, any operator of that workstation issues.
    ASSERT_TRUE(
        companykey::AbreLlaveEmpresa(db(), *dos.secretos, kAdmin, kPasswordAdmin).valueOr({}).abierta);
    sink.messages.clear();
    const auto r = genera(dos);
    ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
    EXPECT_EQ(r->folio, 1);
    EXPECT_TRUE(r->timbrado) << r->aviso.toStdString() << " / " << r->detalle.toStdString();
    EXPECT_EQ(proveedor->count(), 1) << "stamped over https by the provider's double";
    EXPECT_EQ(valor(QStringLiteral("SELECT UUID FROM DATOSELECTRONICA WHERE FOLIO = 1")).toString(),
              kUuidEstaciones);
    const auto check = pruebacfdi::satCheck(r->xml, cadena(1));
    EXPECT_TRUE(check.ok) << check.salida.toStdString();
    EXPECT_TRUE(QFile::exists(carpeta.filePath(QStringLiteral("A1.PDF"))));

    // No CSD file was copied anywhere: not into either program folder, data folder or the output.
    for (const QString &d :
         {uno.programa.path(), dos.programa.path(), uno.datos.path(), dos.datos.path(), carpeta.path()})
        EXPECT_TRUE(archivosCsd(d).isEmpty())
            << d.toStdString() << ": " << archivosCsd(d).join(u' ').toStdString();
}

TEST_P(EstacionesTest, aWorkstationWithAnotherKeyIsRefusedAndChangesNothing)
{
    Estacion uno;
    ASSERT_TRUE(
        companykey::AbreLlaveEmpresa(db(), *uno.secretos, kAdmin, kPasswordAdmin, kSi).valueOr({}).abierta);
    registraSerie(uno);
    const QString identidad =
        valor(QStringLiteral("SELECT LLAVE FROM LLAVEEMPRESA WHERE TIPO = 0")).toString().section(u' ', 0, 0);

    // A third workstation holding another key under this database's name.
    Estacion tres;
    ASSERT_TRUE(tres.secretos->newCompanyKey(companykey::PaseLlave()));
    QFile f(tres.datos.filePath(QString::fromLatin1(companykey::kArchivoLlaves)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(identidad.toLatin1() + ' ' +
            tres.secretos->sealedCompanyKey(companykey::PaseLlave())->toLatin1() + '\n');
    f.close();
    ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    auto reabierto = SecretStore::open(tres.datos.path());
    ASSERT_TRUE(reabierto.ok());
    tres.secretos = std::make_unique<SecretStore>(std::move(*reabierto));

    // An operator there is refused (an administrator's sign-in would replace the copy).
    const QString antes = guardado();
    const auto r =
        companykey::AbreLlaveEmpresa(db(), *tres.secretos, QStringLiteral("CAJA"), QStringLiteral("CAJA1"));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message.contains(u"no corresponde a esta base de datos"))
        << r.error().text().toStdString();
    EXPECT_FALSE(genera(tres).ok()) << "nothing can be sealed with a key that is not this database's";
    EXPECT_EQ(guardado(), antes);
    EXPECT_EQ(proveedor->count(), 0);
}
