// A connection whose server session ended under it (a server restart, an administrator's cut) and a
// database busy with another's long write: the next action works or the operator reads plain words,
// never a statement's text; what was in flight is never sent again.
#include "platform/db/Db.h"
#include "platform/db/SessionHold.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

using platform::Error;
using platform::db::Db;
using platform::db::Transaction;
using testsupport::Engine;
using testsupport::ScratchDb;

namespace {

// What the operator would read names no statement, no server message and no bracketed SQL.
void esLlano(const Error &e, const char *debeDecir)
{
    const QString texto = e.text();
    static const QRegularExpression crudo(
        QStringLiteral("\\b(SELECT|UPDATE|INSERT|BEGIN|COMMIT|FATAL|terminating|server|locked)\\b|\\["));
    EXPECT_FALSE(crudo.match(texto).hasMatch()) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QString::fromUtf8(debeDecir))) << texto.toStdString();
}

int valor(Db &db)
{
    auto v = db.scalar(QStringLiteral("SELECT V FROM CORTE"));
    EXPECT_TRUE(v.ok()) << (v ? std::string() : v.error().text().toStdString());
    return v ? v->toInt() : -1;
}

// The server ends the workstation's session as a restart or an administrator would.
void corta(Db &admin, qint64 pid)
{
    auto r = admin.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
    ASSERT_TRUE(r && r->toBool()) << (r ? "not ended" : r.error().text().toStdString());
    // The server has let the session go once it is no longer listed.
    for (int i = 0; i < 200; ++i) {
        auto n = admin.scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {pid});
        if (n && n->toInt() == 0)
            return;
        QThread::msleep(10);
    }
}

constexpr const char *kPerdida = "Se perdió la conexión con el servidor de la base de datos";
constexpr const char *kNoSeGuardo = "no se guardó nada";
constexpr const char *kQuizas = "no se sabe si se guardó";

struct CasoCorte {
    const char *nombre;
    // Runs with the workstation's connection, the administrator's, and the cut; returns the value
    // CORTE must hold after it (read by the administrator).
    std::function<int(Db &estacion, Db &admin, const std::function<void()> &cortar)> corre;
};

const CasoCorte kCasos[] = {
    {"a read after the cut opens the connection again, in its schema",
     [](Db &a, Db &, const auto &cortar) {
         cortar();
         EXPECT_EQ(valor(a), 0);
         return 0;
     }},
    {"a transaction after the cut writes",
     [](Db &a, Db &, const auto &cortar) {
         cortar();
         Transaction tx(a);
         EXPECT_TRUE(tx.begun().ok()) << tx.begun().error().text().toStdString();
         EXPECT_TRUE(a.exec(QStringLiteral("UPDATE CORTE SET V = 1")).ok());
         EXPECT_TRUE(tx.commit().ok());
         return 1;
     }},
    {"a write without a transaction after the cut writes",
     [](Db &a, Db &, const auto &cortar) {
         cortar();
         auto r = a.exec(QStringLiteral("UPDATE CORTE SET V = ?"), {2});
         EXPECT_TRUE(r.ok()) << r.error().text().toStdString();
         return 2;
     }},
    {"a cut inside a transaction: nothing saved, said so, the next action works",
     [](Db &a, Db &, const auto &cortar) {
         {
             Transaction tx(a);
             EXPECT_TRUE(a.exec(QStringLiteral("UPDATE CORTE SET V = 3")).ok());
             cortar();
             auto r = a.exec(QStringLiteral("UPDATE CORTE SET V = 4"));
             EXPECT_FALSE(r.ok());
             if (!r)
                 esLlano(r.error(), kNoSeGuardo);
             EXPECT_FALSE(tx.commit().ok());
         }
         EXPECT_EQ(valor(a), 0);
         return 0;
     }},
    {"a write in flight without a transaction: said so and never sent again",
     [](Db &a, Db &, const auto &) {
         // The session is ended while the statement runs: the server takes it back.
         auto r =
             a.exec(QStringLiteral("UPDATE CORTE SET V = 5 WHERE pg_terminate_backend(pg_backend_pid())"));
         EXPECT_FALSE(r.ok());
         if (!r) {
             esLlano(r.error(), kPerdida);
             esLlano(r.error(), kQuizas);
         }
         EXPECT_EQ(valor(a), 0);
         return 0;
     }},
    {"a session lock held: refused until it is let go, then the next action works",
     [](Db &a, Db &, const auto &cortar) {
         {
             platform::db::SessionLock turno(a, QStringLiteral("prueba.corte"));
             EXPECT_TRUE(turno.taken().ok());
             cortar();
             auto r = a.scalar(QStringLiteral("SELECT V FROM CORTE"));
             EXPECT_FALSE(r.ok()) << "opened again behind the lock's holder";
             if (!r)
                 esLlano(r.error(), kNoSeGuardo);
             Transaction tx(a);
             EXPECT_FALSE(tx.begun().ok()) << "opened again behind the lock's holder";
         }
         EXPECT_EQ(valor(a), 0);
         return 0;
     }},
};

class DbReconexion : public ::testing::TestWithParam<CasoCorte> {};

TEST_P(DbReconexion, theNextActionWorksOrIsRefusedInPlainWords)
{
    ScratchDb scratch(Engine::PostgreSQL);
    if (!scratch.available())
        GTEST_SKIP() << scratch.reason().toStdString();
    Db &a = scratch.db();
    ASSERT_TRUE(a.exec(QStringLiteral("CREATE TABLE CORTE (V integer)")));
    ASSERT_TRUE(a.exec(QStringLiteral("INSERT INTO CORTE VALUES (0)")));
    auto admin = scratch.reopen();
    ASSERT_TRUE(admin);
    const auto pid = a.scalar(QStringLiteral("SELECT pg_backend_pid()"));
    ASSERT_TRUE(pid);
    const int esperado = GetParam().corre(a, *admin, [&] { corta(*admin, pid->toLongLong()); });
    auto v = admin->scalar(QStringLiteral("SELECT V FROM CORTE"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->toInt(), esperado);
    // And the one after works too.
    EXPECT_TRUE(a.exec(QStringLiteral("UPDATE CORTE SET V = V")).ok());
}

INSTANTIATE_TEST_SUITE_P(Casos, DbReconexion, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<CasoCorte> &i) {
                             return std::to_string(i.index);
                         });

// A server that refuses the connection opened again: the operator is told it was lost and what
// to do, and the next action after the server admits it again works.
TEST(DbReconexionRefusada, saysTheConnectionWasLostAndWhatToDo)
{
    ScratchDb scratch(Engine::PostgreSQL);
    if (!scratch.available())
        GTEST_SKIP() << scratch.reason().toStdString();
    Db &admin = scratch.db();
    ASSERT_TRUE(admin.exec(QStringLiteral("CREATE TABLE CORTE (V integer)")));
    ASSERT_TRUE(admin.exec(QStringLiteral("INSERT INTO CORTE VALUES (7)")));
    auto s = scratch.settings();
    const QString rol = QStringLiteral("corte_%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'corte'").arg(rol)));
    const auto quita = qScopeGuard([&] {
        (void)admin.exec(QStringLiteral("DROP OWNED BY %1").arg(rol));
        (void)admin.exec(QStringLiteral("DROP ROLE %1").arg(rol));
    });
    ASSERT_TRUE(admin.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(s.schema, rol)));
    ASSERT_TRUE(admin.exec(QStringLiteral("GRANT SELECT ON CORTE TO %1").arg(rol)));
    s.user = rol;
    s.password = QStringLiteral("corte");
    auto estacion = Db::open(s);
    ASSERT_TRUE(estacion) << estacion.error().text().toStdString();
    Db &a = **estacion;
    ASSERT_EQ(valor(a), 7);
    const auto pid = a.scalar(QStringLiteral("SELECT pg_backend_pid()"));
    ASSERT_TRUE(pid);
    ASSERT_TRUE(admin.exec(QStringLiteral("ALTER ROLE %1 NOLOGIN").arg(rol)));
    corta(admin, pid->toLongLong());
    auto r = a.scalar(QStringLiteral("SELECT V FROM CORTE"));
    ASSERT_FALSE(r.ok());
    esLlano(r.error(), "no se pudo volver a conectar");
    esLlano(r.error(), "Revise que el servidor esté encendido");
    ASSERT_TRUE(admin.exec(QStringLiteral("ALTER ROLE %1 LOGIN").arg(rol)));
    EXPECT_EQ(valor(a), 7);
}

// Another process holds SQLite's write lock past the wait: refused in plain words, and the write
// after it ends goes through.
TEST(DbOcupada, aLongWriteElsewhereIsToldInPlainWords)
{
    ScratchDb scratch(Engine::SQLite);
    ASSERT_TRUE(scratch.available());
    Db &a = scratch.db();
    ASSERT_TRUE(a.exec(QStringLiteral("CREATE TABLE CORTE (V integer)")));
    ASSERT_TRUE(a.exec(QStringLiteral("INSERT INTO CORTE VALUES (0)")));
    QProcess otro;
    otro.start(QStringLiteral("sqlite3"), {scratch.settings().path});
    ASSERT_TRUE(otro.waitForStarted());
    otro.write("BEGIN IMMEDIATE; UPDATE CORTE SET V = 9; SELECT 'tomada';\n");
    ASSERT_TRUE(otro.waitForReadyRead(10000));
    ASSERT_TRUE(otro.readAllStandardOutput().contains("tomada"));
    {
        Transaction tx(a);
        ASSERT_FALSE(tx.begun().ok());
        esLlano(tx.begun().error(), "La base de datos está ocupada");
    }
    otro.write("ROLLBACK;\n.quit\n");
    otro.closeWriteChannel();
    ASSERT_TRUE(otro.waitForFinished(10000));
    Transaction tx(a);
    ASSERT_TRUE(tx.begun().ok()) << tx.begun().error().text().toStdString();
    EXPECT_TRUE(a.exec(QStringLiteral("UPDATE CORTE SET V = 1")).ok());
    EXPECT_TRUE(tx.commit().ok());
}

} // namespace
