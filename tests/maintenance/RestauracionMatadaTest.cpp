// A restoring program killed (kill -9) or cut off from the server at any point of its replacement,
// while another workstation stamps documents in a process of its own: the database is the one
// before, or the backup's with its restore mark written in the same commit; nothing stamped is
// lost; the other workstation is told. A restore killed after its replacement but before its end
// is told at the next start, naming its safety backup, with its two roads: end it, or restore the
// safety backup.

#include "companykey/LlaveEmpresa.h"
#include "maintenance/Respaldo.h"
#include "maintenance/ui/FrmRespaldoZEV.h"
#include "platform/db/Backup.h"
#include "setup/ContextoSetup.h"
#include "shell/Restauracion.h"
#include "shell/Sesion.h"
#include "support/AvisosRestauracion.h"
#include "support/ProcesoPropio.h"
#include "support/TimbradosPrueba.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using pruebasetup::FormSetup;

const QString kAdminM = QStringLiteral("ADMIN");
const QString kClaveM = QStringLiteral("CLAVE-ADMIN");
const QString &kRestaurando = testsupport::kDiceRestaurando;
const QString &kRestaurada = testsupport::kDiceRestaurada;
const QString &kInterrumpida = testsupport::kDiceInterrumpida;

// Dies at once, as kill -9 would kill the program, when the restore announces `etapa`.
class MuereAlAnunciar : public platform::Progress {
public:
    explicit MuereAlAnunciar(QString etapa) : m_etapa(std::move(etapa)) {}
    bool advance(qint64, qint64, const QString &what) override
    {
        if (what == m_etapa)
            std::raise(SIGKILL);
        return true;
    }

private:
    QString m_etapa;
};

// Where the restore is stopped dead.
enum class Momento {
    AlEmpezarReemplazo, // killed as the replacement is announced, the safety backup made
    DuranteReemplazo,   // in the middle of the replacement, part of it done (PostgreSQL)
    TrasReemplazo,      // the replacement committed, the company key not yet renewed
};

class RestauracionMatadaTest : public FormSetup {
protected:
    void SetUp() override
    {
        FormSetup::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        respaldos = carpeta.filePath(QStringLiteral("Respaldos"));
        // The administrator's own password and the company key, as his first sign-in makes them.
        ASSERT_TRUE(shell::GuardaPassword(db(), nullptr, kAdminM, kClaveM, true));
        auto llave = companykey::AbreLlaveEmpresa(db(), *secretos, kAdminM, kClaveM);
        ASSERT_TRUE(llave.ok() && llave->abierta)
            << (llave ? llave->aviso : llave.error().text()).toStdString();
        ASSERT_FALSE(marca().isNull()) << "a database with a company key keeps its restore record";
    }

    bool pg() { return db().engine() == platform::db::Engine::PostgreSQL; }

    // The restore mark the other workstations compare with what they saw.
    QString marca()
    {
        auto hay = db().tableExists(QStringLiteral("REGISTROESQUEMA"));
        if (!hay || !*hay)
            return QString();
        return valor(QStringLiteral("SELECT VALOR FROM REGISTROESQUEMA WHERE CLAVE = 'RESTAURACION'"))
            .toString()
            .append(QStringLiteral("#"));
    }
    QSet<QString> timbrados() { return testsupport::uuidsTimbrados(db()); }
    QSet<QString> timbradosDe(const QString &archivo) { return testsupport::uuidsTimbradosDe(db(), archivo); }
    // A document stamped here, as the generate road leaves it.
    QString timbra()
    {
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        ejecuta(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO, UUID) VALUES ('P', ?, ?)"),
                {++folio, uuid});
        return uuid;
    }
    QStringList seguridades() const
    {
        return QDir(respaldos).entryList({QStringLiteral("*-antes-de-restaurar-*.bak")}, QDir::Files,
                                         QDir::Name);
    }
    // The sessions of this database's server other than this connection's.
    int sesiones(const QString &donde = QString())
    {
        return valor(
                   QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                  "AND pid <> pg_backend_pid()") +
                   donde)
            .toInt();
    }

    // Another workstation in a process of its own: opened as the program opens it, it saves and
    // stamps documents in a loop, each in a writer's turn as the generate road takes it, writing
    // each stamped UUID ("T ...") and each refusal ("N ...") to `bitacora`, until it is told that
    // the database was restored elsewhere or `alto` appears.
    pid_t escritor(const QString &bitacora, const QString &alto, int desde)
    {
        return testsupport::enProcesoPropio(
            db().settings(), [&](platform::db::Db &suya) { return escribe(suya, bitacora, alto, desde); });
    }
    static int escribe(platform::db::Db &suya, const QString &bitacora, const QString &alto, int desde)
    {
        QFile f(bitacora);
        if (!f.open(QIODevice::Append))
            return 3;
        const auto anota = [&f](char tipo, const QString &texto) {
            f.write(QByteArray(1, tipo) + ' ' + texto.simplified().toUtf8() + '\n');
            f.flush();
        };
        const QDeadlineTimer limite(120000);
        for (int n = desde; !QFile::exists(alto) && !limite.hasExpired(); ++n) {
            const shell::TurnoEscritura turno(suya);
            if (!turno.tomado()) {
                anota('N', turno.tomado().error().message);
                if (turno.tomado().error().message.contains(kRestaurada) ||
                    turno.tomado().error().message.contains(kInterrumpida))
                    break;
                QThread::msleep(10);
                continue;
            }
            const auto paso = [&](const QString &sql, const QVariantList &valores) {
                platform::db::Transaction tx(suya);
                if (!tx.begun()) {
                    anota('N', tx.begun().error().message);
                    return false;
                }
                if (auto r = suya.exec(sql, valores); !r) {
                    anota('E', r.error().text());
                    return false;
                }
                return tx.commit().ok();
            };
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            if (!paso(QStringLiteral("INSERT INTO DATOSELECTRONICA (SERIE, FOLIO) VALUES ('Z', ?)"), {n}))
                continue;
            QThread::msleep(5); // the provider's answer
            if (paso(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = ? WHERE SERIE = 'Z' AND FOLIO = ?"),
                     {uuid, n}))
                anota('T', uuid);
        }
        return 0;
    }

    // A restore of `archivo` by a program of its own (its own connection, watched as the program's
    // is), stopped dead at `momento` unless the parent does it (DuranteReemplazo). The company key's
    // renewal after the replacement is the program's last step.
    pid_t restaurador(const QString &archivo, Momento momento)
    {
        return testsupport::enProcesoPropio(db().settings(), [&](platform::db::Db &suya) {
            MuereAlAnunciar muere(QStringLiteral("Restaurando la base de datos"));
            const auto tras = [&]() -> platform::Status {
                if (momento == Momento::TrasReemplazo)
                    std::raise(SIGKILL);
                return maintenance::RenuevaLlaveTrasRestaurar(suya, *secretos, kAdminM, kClaveM);
            };
            const auto r = maintenance::RestauraBaseDatos(
                suya, archivo, respaldos, {}, momento == Momento::AlEmpezarReemplazo ? &muere : nullptr, {},
                tras);
            if (!r)
                std::fprintf(stderr, "restore: %s\n", qUtf8Printable(r.error().text()));
            return r ? 0 : 5;
        });
    }
    static int finDe(pid_t hijo) { return testsupport::finDeProceso(hijo); }

    // Lines of a workstation's log of one kind, in order.
    static QStringList lineas(const QString &bitacora, char tipo)
    {
        QFile f(bitacora);
        QStringList out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &l : f.readAll().split('\n'))
            if (l.size() > 1 && l.at(0) == tipo && l.at(1) == ' ')
                out << QString::fromUtf8(l.mid(2));
        return out;
    }

    QString respaldos;
    int folio = 100;
};
TELORINA_DB_TEST_SUITE(RestauracionMatadaTest);

} // namespace

TEST_P(RestauracionMatadaTest, aRestoreKilledOrCutAtAnyPointLeavesTheDatabaseBeforeOrRestoredWithItsMark)
{
    const QString antes = timbra();
    const QString archivo = carpeta.filePath(QStringLiteral("antes.bak"));
    ASSERT_TRUE(platform::db::backup(db(), archivo).ok());
    ASSERT_TRUE(db().tableExists(QStringLiteral("ADDENDA")).valueOr(false));

    struct Caso {
        const char *como;
        Momento momento;
        bool corta; // the restoring program's server session ended rather than the program killed
        bool reemplazada;
    };
    const Caso casos[] = {
        {"killed as the replacement begins", Momento::AlEmpezarReemplazo, false, false},
        {"killed in the middle of the replacement", Momento::DuranteReemplazo, false, false},
        {"its session ended in the middle of the replacement", Momento::DuranteReemplazo, true, false},
        {"killed after the replacement, before its end", Momento::TrasReemplazo, false, true},
    };
    int caso = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.como);
        ++caso;
        if (c.momento == Momento::DuranteReemplazo && !pg())
            continue; // SQLite copies the pages in one step of its own
        const QString despues = timbra();
        const QString marcaAntes = marca();
        const QStringList seguridadAntes = seguridades();
        const QSet<QString> antesDe = timbrados();
        const QString bitacora = carpeta.filePath(QStringLiteral("escritor-%1.txt").arg(caso));
        const QString alto = carpeta.filePath(QStringLiteral("alto-%1").arg(caso));
        const pid_t otro = escritor(bitacora, alto, 10000 * caso);
        ASSERT_GT(otro, 0);
        for (int i = 0; i < 500 && lineas(bitacora, 'T').size() < 3; ++i)
            QThread::msleep(20);
        ASSERT_GE(lineas(bitacora, 'T').size(), 3) << "the other workstation stamps";

        // In the middle: a reader of this workstation holds a table the replacement drops late, so
        // the replacement waits there with part of its work done.
        std::unique_ptr<platform::db::Db> lector;
        std::optional<platform::db::Transaction> lectura;
        if (c.momento == Momento::DuranteReemplazo) {
            auto abierta = platform::db::Db::open(db().settings());
            ASSERT_TRUE(abierta.ok());
            lector = std::move(*abierta);
            lectura.emplace(*lector);
            ASSERT_TRUE(lectura->begun().ok());
            ASSERT_TRUE(lector->scalar(QStringLiteral("SELECT COUNT(*) FROM ADDENDA")).ok());
        }
        const pid_t restaura = restaurador(archivo, c.momento);
        ASSERT_GT(restaura, 0);
        if (c.momento == Momento::DuranteReemplazo) {
            const QString esperando =
                QStringLiteral(" AND pid IN (SELECT pid FROM pg_locks WHERE NOT granted AND "
                               "locktype = 'relation')");
            for (int i = 0; i < 1500 && sesiones(esperando) == 0; ++i)
                QThread::msleep(20);
            ASSERT_EQ(sesiones(esperando), 1) << "the replacement reached the table held";
            QThread::msleep(300); // the other workstation keeps trying meanwhile
            if (c.corta) {
                // The restoring program's own session: the one waiting for the table, which holds the
                // restore's turn in this database (the server's locks are those of every database on
                // it: other programs' sessions are left alone).
                const QString suya =
                    esperando + QStringLiteral(" AND pid IN (SELECT pid FROM pg_locks WHERE locktype = "
                                               "'advisory' AND mode = 'ExclusiveLock' AND granted AND "
                                               "database = (SELECT oid FROM pg_database WHERE datname = "
                                               "current_database()))");
                ASSERT_EQ(sesiones(suya), 1) << "the replacement runs on the session holding the turn";
                const auto cortada = db().scalar(
                    QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                                   "current_database() AND pid <> pg_backend_pid()") +
                    suya);
                ASSERT_TRUE(cortada.ok() && cortada->toBool());
            } else {
                ASSERT_EQ(::kill(restaura, SIGKILL), 0);
            }
        }
        if (pg()) {
            // Nothing of the dead program goes on working on the server, even while the table is held.
            const QString suyas = QStringLiteral(" AND application_name = 'pg_restore'");
            for (int i = 0; i < 100 && sesiones(suyas) > 0; ++i)
                QThread::msleep(20);
            EXPECT_EQ(sesiones(suyas), 0) << "a restore tool outlived the program";
        }
        lectura.reset();
        lector.reset();
        const int estado = finDe(restaura);
        if (c.corta) {
            EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 5) << "the restore failed plainly";
        } else {
            ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL)
                << "the restore was not killed where asked (exit " << WEXITSTATUS(estado) << ")";
        }
        {
            QFile f(bitacora);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write("K -\n");
        }
        // Whatever a survivor could still do, it has had the time to.
        QThread::msleep(pg() ? 2500 : 300);

        QFile(alto).open(QIODevice::WriteOnly);
        const int fin = finDe(otro);
        EXPECT_TRUE(WIFEXITED(fin) && WEXITSTATUS(fin) == 0);
        const QStringList hechos = lineas(bitacora, 'T');
        const QStringList negativas = lineas(bitacora, 'N');
        EXPECT_TRUE(lineas(bitacora, 'E').isEmpty()) << lineas(bitacora, 'E').join(u'\n').toStdString();
        QSet<QString> suyos(hechos.cbegin(), hechos.cend());

        const QStringList seguridad = seguridades();
        ASSERT_EQ(seguridad.size(), seguridadAntes.size() + 1) << "the safety backup was made";
        const QSet<QString> enSeguridad = timbradosDe(QDir(respaldos).filePath(seguridad.last()));
        const QSet<QString> ahora = timbrados();
        EXPECT_TRUE((suyos - (ahora | enSeguridad)).isEmpty()) << "stamped and lost";
        if (!c.reemplazada) {
            EXPECT_EQ(marca(), marcaAntes) << "marked restored";
            EXPECT_EQ(ahora, antesDe | suyos) << "the database is not the one before";
            EXPECT_TRUE(ahora.contains(despues));
            // The office goes on: the other workstation stamped after the restore died.
            const QStringList todo = [&] {
                QFile f(bitacora);
                f.open(QIODevice::ReadOnly);
                return QString::fromUtf8(f.readAll()).split(u'\n');
            }();
            const auto k = todo.indexOf(QStringLiteral("K -"));
            ASSERT_GE(k, 0);
            EXPECT_TRUE(std::any_of(todo.cbegin() + k, todo.cend(), [](const QString &l) {
                return l.startsWith(QStringLiteral("T "));
            })) << "the other workstation did not go on after the restore died";
            for (const QString &n : negativas)
                EXPECT_TRUE(n.contains(kRestaurando)) << n.toStdString();
            if (c.momento == Momento::DuranteReemplazo) {
                EXPECT_FALSE(negativas.isEmpty()) << "the other workstation was not told of the restore";
            }
        } else {
            EXPECT_NE(marca(), marcaAntes) << "replaced without its mark";
            EXPECT_FALSE(marca().isEmpty());
            EXPECT_TRUE(ahora.contains(antes));
            EXPECT_FALSE(ahora.contains(despues)) << "not the backup's";
            EXPECT_TRUE((suyos - enSeguridad).isEmpty()) << "stamped after the safety backup";
            ASSERT_FALSE(negativas.isEmpty());
            // Told of the restore that did not end, with its safety backup: no renewal that never
            // happened, nobody blamed.
            EXPECT_TRUE(negativas.last().contains(kInterrumpida)) << negativas.last().toStdString();
            EXPECT_TRUE(negativas.last().contains(seguridad.last())) << negativas.last().toStdString();
            EXPECT_FALSE(negativas.last().contains(QStringLiteral("se renovó")))
                << negativas.last().toStdString();
            // And its unfinished end is recorded with the replacement.
            const auto pendiente = maintenance::RestauracionPendiente(db());
            ASSERT_TRUE(pendiente.ok());
            ASSERT_TRUE(pendiente->has_value());
            EXPECT_EQ(QFileInfo(**pendiente).fileName(), seguridad.last());
        }
    }
}

// The next start after a restore killed before its end: it says so, names the safety backup and
// offers both roads; each works, and no message blames anyone.
TEST_P(RestauracionMatadaTest, aRestoreKilledBeforeItsEndIsToldAtTheNextStartWithItsTwoRoads)
{
    const QString antes = timbra();
    const QString archivo = carpeta.filePath(QStringLiteral("antes.bak"));
    ASSERT_TRUE(platform::db::backup(db(), archivo).ok());
    const QString llaveRespaldo = companykey::IdentificadorLlaveEmpresa(db()).valueOr({});
    ASSERT_FALSE(llaveRespaldo.isEmpty());
    // The key renewed since the backup, at this workstation: the backup's is one it saw go.
    {
        const companykey::TurnoRenovacion turno(db());
        ASSERT_TRUE(companykey::RenuevaLlaveEmpresa(turno, db(), *secretos, kAdminM, kClaveM).ok());
    }

    for (const auto camino : {platform::Answer::Yes, platform::Answer::No}) {
        const bool termina = camino == platform::Answer::Yes;
        SCOPED_TRACE(termina ? "ended" : "the safety backup restored");
        const QString despues = timbra();
        const pid_t restaura = restaurador(archivo, Momento::TrasReemplazo);
        const int estado = finDe(restaura);
        ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << "exit " << WEXITSTATUS(estado);
        ASSERT_FALSE(timbrados().contains(despues)) << "the backup's database";
        const QString seguridad = QDir(respaldos).filePath(seguridades().last());

        // The next start, as the program makes it: a connection watched for restores.
        auto abierta = platform::db::Db::open(db().settings());
        ASSERT_TRUE(abierta.ok());
        ASSERT_TRUE(shell::VigilaRestauraciones(**abierta).ok());
        std::unique_ptr<platform::db::Db> anterior = std::move(ctx->cnSistema);
        ctx->cnSistema = std::move(*abierta);
        sink.messages.clear();
        sink.answers = {camino};
        maintenance::ui::DialogosRestauracion dialogos;
        dialogos.pideAdministrador = [](QWidget *) { return std::optional(std::pair{kAdminM, kClaveM}); };
        maintenance::ui::RevisaRestauracionInterrumpida(*ctx, dialogos, nullptr, respaldos);
        ctx->cnSistema = std::move(anterior);

        ASSERT_FALSE(sink.messages.isEmpty());
        const QString aviso = sink.messages.first().text;
        EXPECT_EQ(sink.messages.first().buttons, platform::Buttons::YesNoCancel);
        EXPECT_TRUE(aviso.contains(QStringLiteral("restauración de la base de datos se interrumpió")))
            << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QDir::toNativeSeparators(seguridad))) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("terminar la restauración")) &&
                    aviso.contains(QStringLiteral("restaura el respaldo de seguridad")))
            << aviso.toStdString();
        for (const auto &m : std::as_const(sink.messages))
            EXPECT_FALSE(m.text.contains(QStringLiteral("lguien"))) << m.text.toStdString();
        EXPECT_FALSE(maintenance::RestauracionPendiente(db()).valueOr(std::optional<QString>(seguridad)))
            << "still pending: " << pruebasetup::mensajes(sink);
        if (termina) {
            const QString ahora = companykey::IdentificadorLlaveEmpresa(db()).valueOr({});
            EXPECT_FALSE(ahora.isEmpty());
            EXPECT_NE(ahora, llaveRespaldo) << "the backup's key was not renewed";
            EXPECT_FALSE(timbrados().contains(despues));
        } else {
            EXPECT_TRUE(timbrados().contains(despues)) << "the database is not as before the restore";
        }
        EXPECT_TRUE(timbrados().contains(antes));
        // The office works again: the administrator signs in here with the database's key.
        auto entra = companykey::AbreLlaveEmpresa(db(), *secretos, kAdminM, kClaveM);
        ASSERT_TRUE(entra.ok()) << entra.error().text().toStdString();
        EXPECT_TRUE(entra->abierta) << entra->aviso.toStdString();
    }
}
