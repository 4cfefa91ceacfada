// Who holds the database during a restore, and a hold that nobody holds any more. The restoring
// workstation runs in a process of its own: a turn is read from another process's file (SQLite) or
// another server session (PostgreSQL), never from this process's memory. Each refusal names the
// holder; a turn whose holder is gone is taken away and said; another computer's, or another
// program's session, is released only by an administrator who said yes to it; the restore's question
// does not hold the others out for ever.

#include "maintenance/Respaldo.h"
#include "maintenance/ui/FrmRespaldoZEV.h"
#include "platform/db/Backup.h"
#include "setup/ContextoSetup.h"
#include "shell/Restauracion.h"
#include "shell/Sesion.h"
#include "support/AvisosRestauracion.h"
#include "support/ProcesoPropio.h"
#include "support/SinkQueCambia.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using pruebasetup::FormSetup;
using testsupport::mensajes;

const QString kAdminTurnos = QStringLiteral("ADMIN");
const QString kClaveTurnos = QStringLiteral("CLAVE-ADMIN");
const QString &kRestaurandoTurnos = testsupport::kDiceRestaurando;

// A process id nobody has: a child that ended at once.
qint64 procesoTerminado()
{
    std::fflush(nullptr);
    const pid_t hijo = fork();
    if (hijo == 0)
        _exit(0);
    int estado = 0;
    waitpid(hijo, &estado, 0);
    return hijo;
}

bool leeByte(int fd, int esperaMs)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, esperaMs) != 1)
        return false;
    char c = 0;
    return read(fd, &c, 1) == 1;
}

class TurnosRestauracionTest : public FormSetup {
protected:
    void SetUp() override
    {
        FormSetup::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(shell::GuardaPassword(db(), nullptr, kAdminTurnos, kClaveTurnos, true));
        respaldos = carpeta.filePath(QStringLiteral("Respaldos"));
        // This workstation's connection, watched as the program's start watches it.
        ASSERT_TRUE(shell::VigilaRestauraciones(ctx->db()).ok());
        // A backup, and a stamped document after it: a restore of it has a question to ask.
        archivo = carpeta.filePath(QStringLiteral("antes.bak"));
        ASSERT_TRUE(platform::db::backup(db(), archivo).ok());
        ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID) VALUES ('Z', 1, ?)"),
                {kUuid});
    }
    bool pg() const { return GetParam() == testsupport::Engine::PostgreSQL; }

    // What a save at this workstation is told now; empty when it could begin.
    QString alGuardar()
    {
        platform::db::Transaction tx(ctx->db());
        if (!tx.begun())
            return tx.begun().error().message;
        EXPECT_TRUE(tx.commit().ok());
        return {};
    }
    qint64 documentos() { return cuenta(QStringLiteral("DATOSELECTRONICA")); }

    // The restore as the form runs it at `c` (here by default), ADMIN authorising it.
    std::optional<platform::Status> restaura(shell::Contexto *c = nullptr,
                                             int plazoPreguntaMs = 10 * 60 * 1000)
    {
        maintenance::ui::DialogosRestauracion d;
        d.pideAdministrador = [](QWidget *) { return std::optional(std::pair{kAdminTurnos, kClaveTurnos}); };
        d.eligeRespaldo = [this](QWidget *) { return archivo; };
        d.plazoPreguntaMs = plazoPreguntaMs;
        return maintenance::ui::RestauraConAutorizacion(c ? *c : *ctx, d, nullptr, respaldos);
    }

    // The SQLite turn files beside the database.
    QString turnoRestauracion() { return db().settings().path + QStringLiteral(".restaurando.lock"); }
    QString turnoEscritor(const QString &nombre)
    {
        return db().settings().path + QStringLiteral(".escribiendo-") + nombre + QStringLiteral(".lock");
    }
    static void escribe(const QString &ruta, const QByteArray &datos)
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(datos), datos.size());
    }
    static QByteArray titular(const QString &equipo, qint64 proceso, const QString &operador)
    {
        return QStringLiteral("turno=prueba\nequipo=%1\narranque=%2\nproceso=%3\nprograma=%4\noperador=%5\n"
                              "desde=%6\n")
            .arg(equipo, QString::fromLatin1(QSysInfo::bootUniqueId()), QString::number(proceso),
                 QCoreApplication::applicationFilePath(), operador,
                 QDateTime::currentDateTime().toString(Qt::ISODate))
            .toUtf8();
    }

    const QString kUuid = QStringLiteral("11111111-2222-3333-4444-555555555555");
    QString respaldos;
    QString archivo;
};
TELORINA_DB_TEST_SUITE(TurnosRestauracionTest);

} // namespace

// Another workstation restores, in its own process, and its question is on screen: this one's saves
// and writers' turns are refused, naming who restores, and nothing is written; once it answered, this
// one saves again.
TEST_P(TurnosRestauracionTest, aRestoreInAnotherProcessRefusesSavesDuringItsQuestionNamingItsHolder)
{
    int pregunta[2];
    int respuesta[2];
    ASSERT_EQ(pipe(pregunta), 0);
    ASSERT_EQ(pipe(respuesta), 0);
    std::fflush(nullptr);
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        // Its own connection, opened and named as another run of the program does.
        auto propia = platform::db::Db::open(db().settings());
        if (!propia || !shell::VigilaRestauraciones(**propia))
            _exit(3);
        shell::NombraOperador(**propia, QStringLiteral("OPERADORA"));
        const auto confirma = [&](const maintenance::CambiosRestauracion &) {
            (void)!write(pregunta[1], "p", 1);
            leeByte(respuesta[0], 60000);
            return false;
        };
        const auto r = maintenance::RestauraBaseDatos(**propia, archivo, respaldos, confirma);
        _exit(!r && r.error().code == QLatin1String(maintenance::kRestauracionCancelada) ? 0 : 4);
    }
    const bool preguntando = leeByte(pregunta[0], 60000);
    QString durante;
    QString turno;
    QString otraRestauracion;
    qint64 antes = 0;
    qint64 despues = 0;
    if (preguntando) {
        antes = documentos();
        durante = alGuardar();
        const shell::TurnoEscritura escritor(ctx->db());
        turno = escritor.tomado() ? QString() : escritor.tomado().error().message;
        // A restore here, with the same backups folder, whose turn the other's process holds.
        const auto r = maintenance::RestauraBaseDatos(ctx->db(), archivo, respaldos);
        otraRestauracion = r ? QString() : r.error().message;
        despues = documentos();
    }
    (void)!write(respuesta[1], "r", 1);
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    for (int fd : {pregunta[0], pregunta[1], respuesta[0], respuesta[1]})
        close(fd);
    ASSERT_TRUE(preguntando) << "the other workstation's restore never asked";
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "exit " << WEXITSTATUS(estado);

    for (const QString &negativa : {durante, turno}) {
        EXPECT_TRUE(negativa.contains(kRestaurandoTurnos)) << negativa.toStdString();
        // Named as measured: the operator and the process of the other workstation.
        EXPECT_TRUE(negativa.contains(QStringLiteral("OPERADORA"))) << negativa.toStdString();
        EXPECT_TRUE(negativa.contains(QStringLiteral("proceso %1").arg(hijo))) << negativa.toStdString();
    }
    EXPECT_TRUE(otraRestauracion.contains(QStringLiteral("Otra restauración está en curso")))
        << otraRestauracion.toStdString();
    EXPECT_TRUE(otraRestauracion.contains(QStringLiteral("OPERADORA, proceso %1").arg(hijo)))
        << otraRestauracion.toStdString();
    EXPECT_EQ(despues, antes) << "written while the other workstation's question was on screen";
    EXPECT_EQ(alGuardar(), QString()) << "refused after the question was answered";
    if (!pg()) {
        EXPECT_FALSE(QFileInfo::exists(turnoRestauracion())) << "its turn file left behind";
    }
}

// Turn files nobody holds any more (a killed program's, an empty one, one that is not a turn at all)
// hold nothing: a save goes on, a restore does not wait for them, and each is taken away and said.
// The database's turn files are SQLite's; the backups folder's is every engine's.
TEST_P(TurnosRestauracionTest, turnFilesWhoseHolderIsGoneAreTakenAwayAndSaid)
{
    const qint64 muerto = procesoTerminado();
    const QString equipo = QSysInfo::machineHostName();
    struct Caso {
        const char *por;
        QByteArray datos;
    };
    const Caso casos[] = {
        {"empty, as a program killed while writing it left it", QByteArray()},
        {"of a process that ended", titular(equipo, muerto, QStringLiteral("CAJERO"))},
        {"of an earlier version, of a process that ended",
         QString::number(muerto).toUtf8() + "\ntelorina\n" + equipo.toUtf8() + "\n"},
        {"not a turn at all", QByteArray("\x01\x02 basura sin sentido")},
    };
    enum class De { Restauracion, Escritor, Carpeta };
    ASSERT_TRUE(QDir().mkpath(respaldos));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        for (const De de : {De::Restauracion, De::Escritor, De::Carpeta}) {
            if (pg() && de != De::Carpeta)
                continue;
            SCOPED_TRACE(de == De::Restauracion ? "a restore's turn"
                         : de == De::Escritor   ? "a writer's turn"
                                                : "the backups folder's turn");
            const bool deRestauracion = de == De::Restauracion;
            const QString ruta = de == De::Restauracion ? turnoRestauracion()
                                 : de == De::Escritor
                                     ? turnoEscritor(QStringLiteral("7-x"))
                                     : QDir(respaldos).filePath(QStringLiteral("restaurando.lock"));
            escribe(ruta, c.datos);
            // The restore goes on (its question answered "No") and says what it took away.
            sink.messages.clear();
            sink.answers = {platform::Answer::Ok, platform::Answer::No}; // the notice, the question
            const auto r = restaura();
            EXPECT_FALSE(r.has_value()) << (r && !r->ok() ? r->error().text() : QString()).toStdString();
            EXPECT_FALSE(QFileInfo::exists(ruta));
            QString dicho;
            bool pregunto = false;
            for (const auto &m : std::as_const(sink.messages)) {
                if (m.text.contains(QStringLiteral("Se quitó el turno")))
                    dicho = m.text;
                pregunto = pregunto || m.buttons == platform::Buttons::YesNo;
            }
            EXPECT_TRUE(pregunto) << mensajes(sink);
            EXPECT_TRUE(dicho.contains(ruta)) << mensajes(sink);
            if (de == De::Carpeta)
                continue; // a save does not look at the backups folder
            // And a save at this workstation takes it away itself.
            escribe(ruta, c.datos);
            EXPECT_EQ(alGuardar(), QString());
            if (deRestauracion) {
                EXPECT_FALSE(QFileInfo::exists(ruta));
            }
            QFile::remove(ruta);
        }
    }
    EXPECT_EQ(documentos(), 1) << "nothing restored: every question was answered No";
}

// A hold that cannot be told gone: another computer's turn file (SQLite), another program's session
// holding the turn (PostgreSQL). A save is refused naming it; the restore names it and its
// administrator may release it after a worded question; "No" keeps it.
TEST_P(TurnosRestauracionTest, aHoldOfAnotherComputerOrProgramIsNamedAndReleasedOnlyByAnAdministratorsYes)
{
    std::unique_ptr<platform::db::Db> ajena;
    QString nombre;
    if (pg()) {
        // A session of another program, as anyone with the connection's settings can open.
        auto abierta = platform::db::Db::open(db().settings());
        ASSERT_TRUE(abierta.ok());
        ajena = std::move(*abierta);
        ASSERT_TRUE(
            ajena->scalar(QStringLiteral("SELECT set_config('application_name', 'consola-a-mano', false)"))
                .ok());
        ASSERT_TRUE(ajena
                        ->scalar(QStringLiteral("SELECT pg_advisory_lock(hashtext('telorina.restauracion'), "
                                                "hashtext(coalesce(current_schema(), '')))"))
                        .ok());
        nombre = QStringLiteral("consola-a-mano");
    } else {
        escribe(turnoRestauracion(), titular(QStringLiteral("OTRA-PC"), 4242, QStringLiteral("CAJERO")));
        nombre = QStringLiteral("OTRA-PC");
    }
    const QString negativa = alGuardar();
    EXPECT_TRUE(negativa.contains(nombre)) << negativa.toStdString();
    if (!pg()) {
        EXPECT_TRUE(negativa.contains(QStringLiteral("CAJERO"))) << negativa.toStdString();
    }

    for (const auto libera : {platform::Answer::No, platform::Answer::Yes}) {
        SCOPED_TRACE(libera == platform::Answer::Yes ? "released" : "kept");
        sink.messages.clear();
        sink.answers = {libera};
        const auto r = restaura();
        EXPECT_FALSE(r.has_value()) << (r && !r->ok() ? r->error().text() : QString()).toStdString();
        ASSERT_FALSE(sink.messages.isEmpty());
        const auto &pregunta = sink.messages.first();
        EXPECT_EQ(pregunta.buttons, platform::Buttons::YesNo);
        EXPECT_TRUE(pregunta.text.contains(nombre)) << pregunta.text.toStdString();
        EXPECT_TRUE(pregunta.text.contains(QStringLiteral("¿Desea liberar la base de datos?")))
            << pregunta.text.toStdString();
        EXPECT_EQ(documentos(), 1) << "restored while held";
        if (libera == platform::Answer::No) {
            EXPECT_EQ(sink.messages.size(), 1) << mensajes(sink);
            EXPECT_TRUE(alGuardar().contains(nombre)) << "still held";
            continue;
        }
        ASSERT_EQ(sink.messages.size(), 2) << mensajes(sink);
        EXPECT_TRUE(sink.messages.last().text.contains(QStringLiteral("Se liberó la base de datos")))
            << sink.messages.last().text.toStdString();
        EXPECT_TRUE(sink.messages.last().text.contains(nombre)) << sink.messages.last().text.toStdString();
    }
    // The server ends the released session a moment later.
    QString despues = alGuardar();
    for (int i = 0; i < 100 && !despues.isEmpty(); ++i) {
        QThread::msleep(50);
        despues = alGuardar();
    }
    EXPECT_EQ(despues, QString());
    if (!pg()) {
        EXPECT_FALSE(QFileInfo::exists(turnoRestauracion()));
    }
}

// The restore's question holds every other workstation out: unanswered past its limit it is a "No",
// nothing is restored and the operator is told why.
TEST_P(TurnosRestauracionTest, aQuestionLeftUnansweredPastItsLimitRestoresNothing)
{
    struct Caso {
        const char *por;
        unsigned long tardaMs;
        bool restaura;
    };
    const Caso casos[] = {
        {"answered Yes past the limit", 1500, false},
        {"answered Yes in time", 0, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        // A workstation whose operator answers only after a while.
        testsupport::SinkQueMira tarda;
        tarda.alMostrar = [espera = c.tardaMs](const platform::Message &m) mutable {
            if (m.buttons == platform::Buttons::YesNo && espera > 0)
                QThread::msleep(std::exchange(espera, 0));
        };
        testsupport::ContextoForma lenta(tarda, scratch(), kAdminTurnos);
        lenta.ctx->secretos = secretos.get();
        ASSERT_TRUE(shell::VigilaRestauraciones(lenta.ctx->db()).ok());
        const auto r = restaura(lenta.ctx.get(), 500);
        bool pregunto = false;
        QString dicho;
        for (const auto &m : std::as_const(tarda.messages)) {
            pregunto = pregunto || m.buttons == platform::Buttons::YesNo;
            if (m.text.contains(QStringLiteral("se respondió «No» sola")))
                dicho = m.text;
        }
        EXPECT_TRUE(pregunto) << mensajes(tarda);
        if (c.restaura) {
            ASSERT_TRUE(r.has_value() && r->ok()) << mensajes(tarda);
            EXPECT_EQ(documentos(), 0) << "the backup's documents";
            EXPECT_TRUE(dicho.isEmpty());
        } else {
            EXPECT_FALSE(r.has_value()) << (r && !r->ok() ? r->error().text() : QString()).toStdString();
            EXPECT_EQ(documentos(), 1) << "restored although the question's time had run out";
            EXPECT_FALSE(dicho.isEmpty()) << mensajes(tarda);
        }
    }
}

// A save or a stamp that runs at another workstation, in its own process, when a restore begins:
// the restore waits for it as long as it is told to; a writer that ends within the wait lets it go
// on, one that does not refuses it in plain words naming who holds the database, nothing changed.
TEST_P(TurnosRestauracionTest, aRestoreWaitsForAWriterElsewhereAndIsRefusedNamingItWhenItDoesNotEnd)
{
    struct Caso {
        const char *por;
        int sostieneMs; // how long the other workstation's writer holds its turn
        int esperaMs;   // how long the restore waits for it
        bool restaura;
    };
    const Caso casos[] = {
        {"the writer holds past the wait", 5000, 1000, false},
        {"the writer ends within the wait", 300, 20000, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        int tomado[2];
        ASSERT_EQ(pipe(tomado), 0);
        const pid_t hijo = testsupport::enProcesoPropio(db().settings(), [&](platform::db::Db &suya) {
            shell::NombraOperador(suya, QStringLiteral("CAJERA"));
            const shell::TurnoEscritura turno(suya);
            if (!turno.tomado())
                return 4;
            (void)!write(tomado[1], "t", 1);
            QThread::msleep(c.sostieneMs);
            return 0;
        });
        ASSERT_GT(hijo, 0);
        const bool escribe = leeByte(tomado[0], 30000);
        close(tomado[0]);
        close(tomado[1]);
        ASSERT_TRUE(escribe) << "the other workstation never held its writer's turn";

        QElapsedTimer reloj;
        reloj.start();
        const auto r = maintenance::RestauraBaseDatos(
            ctx->db(), archivo, respaldos, [](const maintenance::CambiosRestauracion &) { return true; },
            nullptr, {}, {}, {}, nullptr, c.esperaMs);
        const qint64 tardo = reloj.elapsed();
        const int estado = testsupport::finDeProceso(hijo);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "exit " << WEXITSTATUS(estado);
        if (c.restaura) {
            ASSERT_TRUE(r.ok()) << r.error().text().toStdString();
            EXPECT_EQ(documentos(), 0) << "the backup's documents";
            continue;
        }
        ASSERT_FALSE(r.ok());
        EXPECT_GE(tardo, c.esperaMs) << "refused without waiting";
        const QString texto = r.error().text();
        EXPECT_TRUE(texto.contains(QStringLiteral("está guardando o timbrando documentos")))
            << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("CAJERA"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("proceso %1").arg(hijo))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("locked")) ||
                     texto.contains(QStringLiteral("lock_timeout")))
            << texto.toStdString();
        EXPECT_EQ(documentos(), 1) << "restored although a writer held the database";
    }
}
