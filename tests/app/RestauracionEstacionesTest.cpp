// A restore at one workstation while others keep working: it has the database to itself from its
// question to its end, so what leaves is what its operator accepted and nothing stamped is lost,
// and the others are told plainly what happened. A backup from before an administrator's removal
// names him before anything is replaced, and leaves the company key renewed.

#include "companykey/LlaveEmpresa.h"
#include "companykey/PaseLlave.h"
#include "maintenance/Respaldo.h"
#include "platform/db/Backup.h"
#include "platform/settings/SecretStore.h"
#include "setup/Serie.h"
#include "shell/NombrePermiso.h"
#include "shell/Restauracion.h"
#include "shell/Sesion.h"
#include "support/AvisosRestauracion.h"
#include "support/BaseEstaciones.h"
#include "support/SinkQueCambia.h"
#include "support/TimbradosPrueba.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace restauracion {

using testsupport::Estacion;
using testsupport::kAdmin;
using testsupport::kClaveAdmin;

const QString kClaveJefa = QStringLiteral("CLAVE-JEFA");
const QString &kRestaurando = testsupport::kDiceRestaurando;
const QString &kRestaurada = testsupport::kDiceRestaurada;
// The messages of a workstation, with something done while one is on screen.
using SinkConPausa = testsupport::SinkQueMira;

// The UUIDs a text names ("A14 (UUID ...)"), upper case.
QSet<QString> uuidsEn(const QString &texto)
{
    static const QRegularExpression patron(QStringLiteral("UUID ([0-9A-Fa-f-]{36})"));
    QSet<QString> out;
    for (auto it = patron.globalMatch(texto); it.hasNext();)
        out.insert(it.next().captured(1).toUpper());
    return out;
}

class RestauracionEstacionesTest : public testsupport::BaseEstaciones {
protected:
    QSet<QString> timbrados() { return testsupport::uuidsTimbrados(db()); }
    QSet<QString> timbradosDe(const QString &archivo) { return testsupport::uuidsTimbradosDe(db(), archivo); }

    QString seguridad() const
    {
        const auto hechos =
            QDir(respaldos).entryList({QStringLiteral("*-antes-de-restaurar-*.bak")}, QDir::Files);
        EXPECT_EQ(hechos.size(), 1);
        return hechos.isEmpty() ? QString() : QDir(respaldos).filePath(hechos.first());
    }
};
TELORINA_DB_TEST_SUITE(RestauracionEstacionesTest);

// A second workstation of its own thread and connection, opened as the program opens it, that
// saves and then stamps documents in a loop, each in a writer's turn (as the generate road takes
// it), until it is told that the database was restored elsewhere.
struct Escritor {
    std::atomic<int> timbrados{0};
    std::atomic<bool> alto{false};
    QStringList hechos;    // UUIDs saved and stamped
    QStringList negativas; // what it was told
    QString falla;

    void trabaja(const platform::db::ConnSettings &ajustes)
    {
        auto abierta = platform::db::Db::open(ajustes);
        if (!abierta) {
            falla = abierta.error().text();
            return;
        }
        platform::db::Db &db = **abierta;
        if (auto s = shell::VigilaRestauraciones(db); !s) {
            falla = s.error().text();
            return;
        }
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(150);
        for (int folio = 5000; !alto && std::chrono::steady_clock::now() < limite; ++folio) {
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            const shell::TurnoEscritura turno(db);
            if (!turno.tomado()) {
                negativas << turno.tomado().error().message;
                if (negativas.last().contains(kRestaurada))
                    return;
                QThread::msleep(20);
                continue;
            }
            const auto paso = [&](const QString &sql, const QVariantList &valores) -> bool {
                platform::db::Transaction tx(db);
                if (!tx.begun()) {
                    negativas << tx.begun().error().message;
                    return false;
                }
                if (auto r = db.exec(sql, valores); !r) {
                    falla = r.error().text();
                    return false;
                }
                if (auto s = tx.commit(); !s) {
                    falla = s.error().text();
                    return false;
                }
                return true;
            };
            // Saved, then stamped by a provider a moment later, as the road does.
            if (!paso(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO) VALUES ('Z', ?)"),
                      {folio})) {
                if (!falla.isEmpty() || negativas.last().contains(kRestaurada))
                    return;
                QThread::msleep(20);
                continue;
            }
            QThread::msleep(15);
            if (!paso(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = ? WHERE SERIE = 'Z' AND FOLIO = ?"),
                      {uuid, folio})) {
                if (falla.isEmpty())
                    falla = QStringLiteral("stamped, and its stamp refused: ") + negativas.last();
                return;
            }
            hechos << uuid;
            ++timbrados;
        }
    }
};

TEST_P(RestauracionEstacionesTest, aRestoreWhileAnotherWorkstationGeneratesLosesNothingAndTellsIt)
{
    SinkConPausa suyo;
    auto uno = estacion(suyo);
    ASSERT_TRUE(uno->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    auto alta = guardaSerie(*uno, setup::AccionSerie::Agregar);
    ASSERT_TRUE(alta && *alta) << testsupport::mensajes(sink);
    platform::RecordingSink deDos;
    auto dos = estacion(deDos);
    ASSERT_TRUE(dos->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);

    QString antes;
    ASSERT_TRUE(genera(*uno, &antes).valueOr({}).timbrado) << testsupport::mensajes(sink);
    const QString archivo = carpeta.filePath(QStringLiteral("antes.bak"));
    ASSERT_TRUE(platform::db::backup(uno->db(), archivo).ok());
    QString despues;
    ASSERT_TRUE(genera(*uno, &despues).valueOr({}).timbrado) << testsupport::mensajes(sink);

    Escritor escritor;
    const auto ajustes = scratch().settings();
    auto hilo = std::async(std::launch::async, [&escritor, ajustes] { escritor.trabaja(ajustes); });
    for (int i = 0; i < 500 && escritor.timbrados < 3 && escritor.falla.isEmpty(); ++i)
        QThread::msleep(20);
    ASSERT_GE(escritor.timbrados.load(), 3) << escritor.falla.toStdString();

    // While the question is on screen the database is the restore's: the second workstation's
    // "Generar Documento" of a receipt captured before is refused plainly and writes nothing.
    const auto recibo = reciboRenta(dos->db(), dos->ctx().UsuarioActual);
    const auto generaDos = [&] {
        auto g = entorno(dos->ctx(), responde(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()));
        return capture::GeneraRecibo(g, recibo);
    };
    const auto documentos = [this] {
        return valor(QStringLiteral("SELECT COUNT(*) FROM DATOSELECTRONICA")).toInt();
    };
    QString pregunta;
    std::optional<platform::Result<capture::ResultadoGeneracion>> duranteDos;
    int alPreguntar = -1;
    int trasDos = -1;
    suyo.alMostrar = [&](const platform::Message &m) {
        if (m.buttons != platform::Buttons::YesNo || !pregunta.isEmpty())
            return;
        pregunta = m.text;
        alPreguntar = documentos();
        duranteDos = generaDos();
        QThread::msleep(300); // the writer keeps trying meanwhile
        trasDos = documentos();
    };
    suyo.messages.clear();
    const auto r = restaura(*uno, archivo);
    ASSERT_TRUE(r.has_value()) << testsupport::mensajes(suyo);
    ASSERT_TRUE(r->ok()) << r->error().text().toStdString();
    ASSERT_FALSE(pregunta.isEmpty());
    ASSERT_TRUE(duranteDos.has_value());
    ASSERT_FALSE(duranteDos->ok()) << "generated while the database was being restored";
    EXPECT_TRUE(duranteDos->error().message.contains(kRestaurando))
        << duranteDos->error().text().toStdString();
    EXPECT_EQ(trasDos, alPreguntar) << "written while the question was on screen";

    for (int i = 0; i < 500 && hilo.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; ++i)
        QThread::msleep(20);
    escritor.alto = true;
    hilo.get();
    EXPECT_TRUE(escritor.falla.isEmpty()) << escritor.falla.toStdString();

    // What left is exactly what was confirmed, and all of it is in the safety backup.
    QSet<QString> todos = {antes, despues};
    for (const QString &u : std::as_const(escritor.hechos))
        todos.insert(u);
    const QSet<QString> salieron = todos - timbrados();
    EXPECT_EQ(salieron, uuidsEn(pregunta)) << pregunta.toStdString();
    EXPECT_TRUE(salieron.contains(despues));
    EXPECT_FALSE(salieron.contains(antes));
    const QSet<QString> guardados = timbradosDe(seguridad());
    EXPECT_TRUE((todos - guardados).isEmpty()) << "stamped and in no backup";

    // Afterwards the other workstations are told it was restored, not that the key was renewed.
    ASSERT_FALSE(escritor.negativas.isEmpty());
    EXPECT_TRUE(escritor.negativas.last().contains(kRestaurada)) << escritor.negativas.last().toStdString();
    for (const QString &n : std::as_const(escritor.negativas))
        EXPECT_TRUE(n.contains(kRestaurando) || n.contains(kRestaurada)) << n.toStdString();
    const auto luegoDos = generaDos();
    ASSERT_FALSE(luegoDos.ok());
    EXPECT_TRUE(luegoDos.error().message.contains(kRestaurada)) << luegoDos.error().text().toStdString();
    EXPECT_FALSE(luegoDos.error().message.contains(QStringLiteral("se renovó en otra estación")));
    EXPECT_TRUE(luegoDos.error().message.contains(
        QStringLiteral("un administrador debe iniciar sesión en esta estación")));
}

TEST_P(RestauracionEstacionesTest, aBackupFromBeforeAnAdministratorsRemovalNamesHimAndLeavesTheKeyRenewed)
{
    SinkConPausa suyo;
    auto uno = estacion(suyo);
    ASSERT_TRUE(uno->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    auto alta = guardaSerie(*uno, setup::AccionSerie::Agregar);
    ASSERT_TRUE(alta && *alta) << testsupport::mensajes(sink);
    agregaAdministrador(*uno, QStringLiteral("JEFA"), kClaveJefa);
    platform::RecordingSink deTres;
    auto tres = estacion(deTres, QStringLiteral("JEFA"));
    ASSERT_TRUE(tres->entra(QStringLiteral("JEFA"), kClaveJefa).valueOr({}).abierta);
    const QString llaveDelRespaldo = companykey::IdentificadorLlaveEmpresa(db()).valueOr({});
    ASSERT_FALSE(llaveDelRespaldo.isEmpty());
    const QString archivo = carpeta.filePath(QStringLiteral("con-jefa.bak"));
    ASSERT_TRUE(platform::db::backup(uno->db(), archivo).ok());

    // JEFA removed at the first workstation, through the operators' editor.
    quitaAdministrador(*uno, QStringLiteral("JEFA"));
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE login = 'JEFA'")).toInt(), 0);

    suyo.messages.clear();
    const auto r = restaura(*uno, archivo);
    ASSERT_TRUE(r.has_value()) << testsupport::mensajes(suyo);
    ASSERT_TRUE(r->ok()) << r->error().text().toStdString();
    ASSERT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE login = 'JEFA'")).toInt(), 1);

    // The question named her as let in again and as an administrator, and told of the key.
    QString pregunta;
    for (const auto &m : std::as_const(suyo.messages))
        if (m.buttons == platform::Buttons::YesNo)
            pregunta = m.text;
    ASSERT_FALSE(pregunta.isEmpty()) << testsupport::mensajes(suyo);
    const auto seccion = [&pregunta](const char *inicio) {
        const qsizetype i = pregunta.indexOf(QString::fromUtf8(inicio));
        return i < 0 ? QString() : pregunta.mid(i).section(QStringLiteral("\n\n"), 1, 1);
    };
    EXPECT_TRUE(seccion("volverán a poder iniciar sesión").split(u'\n').contains(QStringLiteral("JEFA")))
        << pregunta.toStdString();
    EXPECT_TRUE(seccion("volverán a ser administradores").split(u'\n').contains(QStringLiteral("JEFA")))
        << pregunta.toStdString();
    EXPECT_FALSE(seccion("volverán a poder iniciar sesión").split(u'\n').contains(kAdmin));
    EXPECT_TRUE(
        pregunta.contains(QStringLiteral("La llave de datos de la empresa volverá a ser la del respaldo")))
        << pregunta.toStdString();

    // The key is renewed: neither the backup's nor the one before the restore.
    const QString ahora = companykey::IdentificadorLlaveEmpresa(db()).valueOr({});
    EXPECT_FALSE(ahora.isEmpty());
    EXPECT_NE(ahora, llaveDelRespaldo);

    // What is sealed afterwards, at a workstation where an administrator signs in, opens with the
    // new key only: JEFA's old workstation, which still holds the backup's key, opens nothing.
    platform::RecordingSink deCuatro;
    auto cuatro = estacion(deCuatro);
    const auto abierta = cuatro->entra(kAdmin, kClaveAdmin);
    ASSERT_TRUE(abierta && abierta->abierta)
        << (abierta ? abierta->aviso : abierta.error().text()).toStdString();
    auto nueva = guardaSerie(*cuatro, setup::AccionSerie::Modificar);
    ASSERT_TRUE(nueva && *nueva) << testsupport::mensajes(sink);
    const QString clave = valor(QStringLiteral("SELECT CLAVE FROM CLAFIEL WHERE SERIE = 'A'")).toString();
    ASSERT_FALSE(clave.isEmpty());
    EXPECT_TRUE(
        cuatro->secretos()
            .decryptShared(companykey::PaseLlave(), clave, companykey::LugarClaveSerie(QStringLiteral("A")))
            .ok());
    ASSERT_TRUE(tres->secretos().hasCompanyKey());
    EXPECT_FALSE(
        tres->secretos()
            .decryptShared(companykey::PaseLlave(), clave, companykey::LugarClaveSerie(QStringLiteral("A")))
            .ok())
        << "the backup's key opens what was sealed after the restore";
    // Nor does her sign-in there bring her a key: her wrapped row went with the renewal.
    const auto jefa = tres->entra(QStringLiteral("JEFA"), kClaveJefa);
    EXPECT_FALSE(jefa && jefa->abierta);
}

} // namespace restauracion

namespace restauracion {

// An administrator who changed his password after the backup: the backup's company key opens only
// with the one he had then. It is asked for before the question and before anything is replaced,
// and without it nothing is restored; the question names each operator whose password or rights go
// back to the backup's (a cashier's leaked password working again, his cancelling right back).
TEST_P(RestauracionEstacionesTest, aPasswordChangedSinceTheBackupIsAskedForBeforeAnythingIsReplaced)
{
    const QString kClaveNueva = QStringLiteral("CLAVE-NUEVA");
    const QString kCajero = QStringLiteral("CAJERO");
    SinkConPausa suyo;
    auto uno = estacion(suyo);
    ASSERT_TRUE(uno->entra(kAdmin, kClaveAdmin).valueOr({}).abierta);
    auto alta = guardaSerie(*uno, setup::AccionSerie::Agregar);
    ASSERT_TRUE(alta && *alta) << testsupport::mensajes(sink);
    // The cashier as the operators' editor saves him, first with his cancelling right.
    const setup::SesionUsuario admin{kAdmin, QStringLiteral("UNO"), testsupport::permisosTodo(),
                                     &uno->secretos()};
    int cancelar = -1;
    for (int i = 0; i < setup::kNumPermisosUsuario; ++i)
        if (QLatin1String(setup::permisosUsuario()[i].columna) == QLatin1String("p_cancelar_documentos"))
            cancelar = i;
    ASSERT_GE(cancelar, 0);
    setup::Operador cajero;
    cajero.login = kCajero;
    cajero.password = QStringLiteral("CLAVE-FILTRADA");
    cajero.nombre = kCajero;
    cajero.activado = true;
    cajero.permisos[std::size_t(cancelar)] = true;
    auto guardado = setup::guardaOperador(uno->db(), sink, admin, setup::AccionUsuario::Agregar, cajero);
    ASSERT_TRUE(guardado && *guardado) << testsupport::mensajes(sink);
    const QString llaveDelRespaldo = companykey::IdentificadorLlaveEmpresa(db()).valueOr({});
    ASSERT_FALSE(llaveDelRespaldo.isEmpty());
    const QString archivo = carpeta.filePath(QStringLiteral("antes-del-cambio.bak"));
    ASSERT_TRUE(platform::db::backup(uno->db(), archivo).ok());

    // After the backup: the cashier's leaked password replaced and his right taken away, the
    // administrator's password changed, a document stamped.
    cajero.password = QStringLiteral("CLAVE-SEGURA");
    cajero.permisos[std::size_t(cancelar)] = false;
    guardado = setup::guardaOperador(uno->db(), sink, admin, setup::AccionUsuario::Modificar, cajero);
    ASSERT_TRUE(guardado && *guardado) << testsupport::mensajes(sink);
    ASSERT_TRUE(shell::GuardaPassword(uno->db(), &uno->secretos(), kAdmin, kClaveNueva, true));
    QString despues;
    ASSERT_TRUE(genera(*uno, &despues).valueOr({}).timbrado) << testsupport::mensajes(sink);
    const QString llaveDeHoy = companykey::IdentificadorLlaveEmpresa(db()).valueOr({});

    struct Caso {
        const char *por;
        std::optional<QString> enRespaldo; // what the administrator types when asked
        bool restaura;
    };
    const Caso casos[] = {
        {"nothing given", std::nullopt, false},
        {"today's password again", kClaveNueva, false},
        {"the password he had in the backup", kClaveAdmin, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        suyo.messages.clear();
        QStringList pedidas;
        maintenance::ui::DialogosRestauracion d;
        d.pideAdministrador = [&](QWidget *) { return std::optional(std::pair{kAdmin, kClaveNueva}); };
        d.eligeRespaldo = [&](QWidget *) { return archivo; };
        d.pideClaveRespaldo = [&](QWidget *, const QString &login) {
            pedidas << login;
            return c.enRespaldo;
        };
        const auto r = maintenance::ui::RestauraConAutorizacion(uno->ctx(), d, nullptr, respaldos);
        EXPECT_EQ(pedidas, QStringList{kAdmin});
        QString pregunta;
        for (const auto &m : std::as_const(suyo.messages))
            if (m.buttons == platform::Buttons::YesNo)
                pregunta = m.text;
        if (!c.restaura) {
            ASSERT_TRUE(r.has_value());
            ASSERT_FALSE(r->ok());
            EXPECT_TRUE(r->error().message.contains(QStringLiteral("No se restauró nada")))
                << r->error().text().toStdString();
            EXPECT_TRUE(pregunta.isEmpty())
                << "asked although the key could not be opened: " << pregunta.toStdString();
            EXPECT_TRUE(timbrados().contains(despues)) << "the database was replaced";
            EXPECT_EQ(companykey::IdentificadorLlaveEmpresa(db()).valueOr({}), llaveDeHoy);
            continue;
        }
        ASSERT_TRUE(r.has_value()) << testsupport::mensajes(suyo);
        ASSERT_TRUE(r->ok()) << r->error().text().toStdString();
        EXPECT_FALSE(testsupport::mensajes(suyo).find("no se pudo renovar") != std::string::npos)
            << testsupport::mensajes(suyo);
        EXPECT_FALSE(timbrados().contains(despues));
        // The question named whose password and rights go back.
        const auto seccion = [&pregunta](const char *inicio) {
            const qsizetype i = pregunta.indexOf(QString::fromUtf8(inicio));
            return i < 0 ? QStringList() : pregunta.mid(i).section(QStringLiteral("\n\n"), 1, 1).split(u'\n');
        };
        const QStringList contrasenas = seccion("volverá a ser la que tenían en él");
        EXPECT_TRUE(contrasenas.contains(kCajero)) << pregunta.toStdString();
        EXPECT_TRUE(contrasenas.contains(kAdmin)) << pregunta.toStdString();
        const QStringList permisos =
            seccion("Los permisos de estos usuarios volverán a ser los del respaldo");
        EXPECT_TRUE(permisos.contains(kCajero + QStringLiteral(": vuelve a tener ") +
                                      shell::nombrePermiso(shell::Permiso::p_cancelar_documentos)))
            << pregunta.toStdString();
        EXPECT_FALSE(permisos.join(u' ').contains(kAdmin)) << pregunta.toStdString();
        // The key was renewed: neither the backup's nor today's, and the administrator opens it
        // with the password the backup brought back.
        const QString ahora = companykey::IdentificadorLlaveEmpresa(db()).valueOr({});
        EXPECT_FALSE(ahora.isEmpty());
        EXPECT_NE(ahora, llaveDelRespaldo);
        EXPECT_NE(ahora, llaveDeHoy);
        platform::RecordingSink deDos;
        auto dos = estacion(deDos);
        const auto abierta = dos->entra(kAdmin, kClaveAdmin);
        EXPECT_TRUE(abierta && abierta->abierta)
            << (abierta ? abierta->aviso : abierta.error().text()).toStdString();
    }
}

} // namespace restauracion
