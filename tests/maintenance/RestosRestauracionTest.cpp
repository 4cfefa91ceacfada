// A restore killed in the middle (kill -9, a power cut) leaves full copies of a database behind: its
// working copy of the backup in the backups folder and, on PostgreSQL, a database of its own on the
// server. The next restore removes them and says so, as the next start does; what a restore still
// running uses is left alone.

#include "maintenance/Respaldo.h"
#include "maintenance/ui/FrmRespaldoZEV.h"
#include "platform/db/Backup.h"
#include "schema/Esquema.h"
#include "setup/ContextoSetup.h"
#include "shell/Restauracion.h"
#include "shell/Sesion.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using pruebasetup::FormSetup;

const QString kAdminRestos = QStringLiteral("ADMIN");
const QString kCopiasRestos = QStringLiteral("restaurando-*");

// A backup of an earlier layout (its file names the commit that wrote it): its restore works on a
// copy of it and, on PostgreSQL, in a database of its own.
QString respaldoAnterior(bool pg)
{
    return testsupport::dataDir() + (pg ? QStringLiteral("/respaldos/postgres-759b332.bak")
                                        : QStringLiteral("/respaldos/sqlite-759b332.bak"));
}

// Dies at once, as kill -9 would kill the program, when the restore reaches `etapa` or, `dentro`,
// at the first step of that stage's work.
class MuereEn : public platform::Progress {
public:
    explicit MuereEn(QString etapa, bool dentro = false) : m_etapa(std::move(etapa)), m_dentro(dentro) {}
    bool advance(qint64, qint64, const QString &what) override
    {
        if (m_llego || (what == m_etapa && !m_dentro))
            std::raise(SIGKILL);
        m_llego = what == m_etapa;
        return true;
    }

private:
    QString m_etapa;
    bool m_dentro;
    bool m_llego = false;
};

class RestosRestauracionTest : public FormSetup {
protected:
    void SetUp() override
    {
        FormSetup::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The administrator's own password: the built-in one authorises nothing until it is changed.
        ASSERT_TRUE(shell::GuardaPassword(db(), nullptr, kAdminRestos, QStringLiteral("CLAVE-ADMIN"), true));
        respaldos = carpeta.filePath(QStringLiteral("Respaldos"));
        forma = std::make_unique<maintenance::ui::FrmRespaldoZEV>(*ctx, respaldos);
        forma->dialogos.pideAdministrador = [](QWidget *) {
            return std::optional<std::pair<QString, QString>>(
                std::pair{kAdminRestos, QStringLiteral("CLAVE-ADMIN")});
        };
        forma->dialogos.eligeRespaldo = [this](QWidget *) { return aRestaurar; };
        forma->termina = [] {};
    }
    void TearDown() override
    {
        forma.reset();
        FormSetup::TearDown();
    }

    // A restore of `archivo` into this database, in a process of its own killed at `etapa`.
    void restauracionMatada(const QString &archivo, const char *etapa, bool dentro = false)
    {
        const bool pg = db().engine() == platform::db::Engine::PostgreSQL;
        const QString conexiones =
            QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()");
        const int antes = pg ? db().scalar(conexiones).valueOr({}).toInt() : 0;
        std::fflush(nullptr);
        const pid_t hijo = fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            // Its own connection, as another run of the program has.
            auto propia = platform::db::Db::open(db().settings());
            if (!propia)
                _exit(3);
            MuereEn muere(QString::fromUtf8(etapa), dentro);
            (void)maintenance::RestauraBaseDatos(**propia, archivo, respaldos, {}, &muere);
            _exit(4);
        }
        int estado = 0;
        ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
        ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL)
            << "the restore did not reach " << etapa << " (exit " << WEXITSTATUS(estado) << ")";
        // The server ends the dead process's session (and its locks) once it sees the connection gone.
        for (int i = 0; pg && i < 100 && db().scalar(conexiones).valueOr({}).toInt() > antes; ++i)
            QThread::msleep(50);
    }

    QStringList copias() const { return QDir(respaldos).entryList({kCopiasRestos}, QDir::Files); }
    // Safety backups not finished: each is written under a name of its own and renamed when done.
    QStringList seguridadAMedias() const
    {
        return QDir(respaldos).entryList({QStringLiteral("*-antes-de-restaurar-*.tmp")}, QDir::Files);
    }
    // What a restore that never reached the replacement must have left as it was.
    QString estado()
    {
        QStringList partes;
        auto tablas = db().tables();
        EXPECT_TRUE(tablas.ok());
        partes << tablas.valueOr({}).join(u',');
        auto usuarios = db().query(QStringLiteral("SELECT LOGIN, PASSWORD FROM USUARIOS ORDER BY LOGIN"));
        EXPECT_TRUE(usuarios.ok());
        for (const auto &u : usuarios.valueOr({}))
            partes << u.text(QStringLiteral("LOGIN")) + u'=' + u.text(QStringLiteral("PASSWORD"));
        if (db().engine() == platform::db::Engine::SQLite)
            partes << db().scalar(QStringLiteral("PRAGMA integrity_check")).valueOr({}).toString();
        return partes.join(u'\n');
    }
    // The server's databases of restores of this database.
    QStringList basesDeTrabajo()
    {
        QStringList out;
        if (db().engine() != platform::db::Engine::PostgreSQL)
            return out;
        // Only this database's: tests running at once on the server restore databases of their own,
        // whose scratch names carry another database's tag.
        const QString etiqueta = QString::fromLatin1(
            QCryptographicHash::hash(db().settings().database.toUtf8(), QCryptographicHash::Sha256)
                .toHex()
                .left(8));
        auto filas = db().query(
            QStringLiteral("SELECT datname AS nombre FROM pg_database WHERE datname LIKE ? "
                           "ORDER BY datname"),
            {QString(QStringLiteral("telorina\\_restaura\\_") + etiqueta + QStringLiteral("\\_%"))});
        EXPECT_TRUE(filas.ok());
        if (filas)
            for (const auto &f : *filas)
                out << f.text(QStringLiteral("nombre"));
        return out;
    }

    QString respaldos;
    QString aRestaurar;
    std::unique_ptr<maintenance::ui::FrmRespaldoZEV> forma;
};
TELORINA_DB_TEST_SUITE(RestosRestauracionTest);

} // namespace

TEST_P(RestosRestauracionTest, theNextRestoreRemovesWhatAKilledOneLeftAndSaysSo)
{
    const bool pg = GetParam() == testsupport::Engine::PostgreSQL;
    struct Caso {
        const char *por;
        const char *etapa;
        bool dentro;     // killed in the stage's work rather than as it begins
        bool seguridad;  // a half-written safety backup left
        bool baseDejada; // on PostgreSQL, its database on the server left too
    };
    const Caso casos[] = {
        {"killed bringing the backup up to date", "Poniendo al día el respaldo", false, false, true},
        {"killed writing its safety backup", "Respaldo de seguridad", true, true, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.por);
        // The administrator's password as the form's question answers it, whatever the last
        // restore brought.
        ASSERT_TRUE(shell::GuardaPassword(db(), nullptr, kAdminRestos, QStringLiteral("CLAVE-ADMIN"), true));
        const QStringList antes = basesDeTrabajo();
        const QString como = estado();
        restauracionMatada(respaldoAnterior(pg), c.etapa, c.dentro);
        const QStringList dejadas = copias();
        ASSERT_FALSE(dejadas.isEmpty()) << "the killed restore left its working copy";
        const QStringList aMedias = seguridadAMedias();
        EXPECT_EQ(aMedias.size(), c.seguridad ? 1 : 0) << aMedias.join(u' ').toStdString();
        QStringList nuevas = basesDeTrabajo();
        for (const QString &b : antes)
            nuevas.removeAll(b);
        if (pg && c.baseDejada) {
            ASSERT_EQ(nuevas.size(), 1) << "and its database on the server";
        }
        EXPECT_EQ(estado(), como) << "the database as it was before the killed restore";

        // The next restore, through the form.
        sink.messages.clear();
        aRestaurar = respaldoAnterior(pg);
        forma->OptRestaurar->click();
        forma->ChkAcepto->setChecked(true);
        forma->CmdRestaurar->click();
        EXPECT_TRUE(copias().isEmpty()) << copias().join(u' ').toStdString();
        EXPECT_TRUE(seguridadAMedias().isEmpty()) << seguridadAMedias().join(u' ').toStdString();
        for (const QString &b : nuevas)
            EXPECT_FALSE(basesDeTrabajo().contains(b)) << b.toStdString();
        QString dicho;
        for (const auto &m : sink.messages)
            if (m.text.contains(QStringLiteral("se interrumpió")))
                dicho = m.text;
        ASSERT_FALSE(dicho.isEmpty()) << pruebasetup::mensajes(sink);
        for (const QString &f : dejadas + aMedias)
            EXPECT_TRUE(dicho.contains(f)) << f.toStdString() << " named in: " << dicho.toStdString();
        for (const QString &b : nuevas)
            EXPECT_TRUE(dicho.contains(b)) << b.toStdString() << " named in: " << dicho.toStdString();
        EXPECT_FALSE(pruebasetup::mensajes(sink).find("Ocurrio un Error") != std::string::npos)
            << "and the restore itself went on: " << pruebasetup::mensajes(sink);
    }
}

// What the start runs: the same removal; a restore still running (its folder's turn held, its
// database's lock held by its connection) keeps what it uses.
TEST_P(RestosRestauracionTest, theStartRemovesWhatAKilledRestoreLeftButNotWhatARunningOneUses)
{
    const bool pg = GetParam() == testsupport::Engine::PostgreSQL;
    const QStringList antes = basesDeTrabajo();
    restauracionMatada(respaldoAnterior(pg), "Poniendo al día el respaldo");
    ASSERT_FALSE(copias().isEmpty());
    QStringList dejadas = basesDeTrabajo();
    for (const QString &b : antes)
        dejadas.removeAll(b);

    {
        // Another restore runs meanwhile at this workstation: it holds the folder's turn.
        const auto enCurso =
            shell::TurnoArchivo::toma(QDir(respaldos).filePath(QStringLiteral("restaurando.lock")), 0);
        ASSERT_TRUE(enCurso.ok()) << enCurso.error().text().toStdString();
        auto quitados = maintenance::LimpiaRestauracionesInterrumpidas(db(), respaldos);
        ASSERT_TRUE(quitados.ok()) << quitados.error().text().toStdString();
        EXPECT_FALSE(copias().isEmpty()) << "a running restore's copy stays";
    }

    // And on PostgreSQL another workstation's restore has its database open on the server.
    std::unique_ptr<platform::db::Db> otra;
    std::unique_ptr<platform::db::ScratchDatabase> suya;
    if (pg) {
        auto abierta = platform::db::Db::open(db().settings());
        ASSERT_TRUE(abierta.ok());
        otra = std::move(*abierta);
        auto creada = platform::db::ScratchDatabase::create(*otra, respaldoAnterior(pg));
        ASSERT_TRUE(creada.ok()) << creada.error().text().toStdString();
        suya = std::move(*creada);
    }
    auto quitados = maintenance::LimpiaRestauracionesInterrumpidas(db(), respaldos);
    ASSERT_TRUE(quitados.ok()) << quitados.error().text().toStdString();
    EXPECT_TRUE(copias().isEmpty()) << copias().join(u' ').toStdString();
    EXPECT_FALSE(quitados->isEmpty());
    const QString aviso = maintenance::AvisoRestosRestauracion(*quitados);
    EXPECT_TRUE(aviso.contains(QStringLiteral("se interrumpió"))) << aviso.toStdString();
    if (pg) {
        EXPECT_TRUE(basesDeTrabajo().contains(suya->settings().database)) << "the running one's stays";
        ASSERT_EQ(dejadas.size(), 1);
        EXPECT_FALSE(basesDeTrabajo().contains(dejadas.first())) << "the killed one's goes";
        const QString nombre = suya->settings().database;
        suya.reset();
        EXPECT_FALSE(basesDeTrabajo().contains(nombre)) << "dropped by its own restore when done";
    }
    // Nothing left: nothing said.
    auto otraVez = maintenance::LimpiaRestauracionesInterrumpidas(db(), respaldos);
    ASSERT_TRUE(otraVez.ok());
    EXPECT_TRUE(otraVez->isEmpty()) << otraVez->join(u' ').toStdString();
}
