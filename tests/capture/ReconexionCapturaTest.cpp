// The server ends the workstation's session (a restart, an administrator's cut) under an open capture
// form: "Generar Documento" opens the connection again and stamps what the form shows, or says in
// plain words that the connection was lost and what to do; the typing stays either way and no
// statement's text reaches the operator.

#include "FormaCaptura.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

using pruebacaptura::frmFacturarTest;

namespace {

class ReconexionCapturaTest : public frmFacturarTest {
protected:
    // The workstation's connection, as a login of its own (so that the server can refuse it
    // without refusing the others), cut by the server as a restart does.
    void SetUp() override
    {
        frmFacturarTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (GetParam() != testsupport::Engine::PostgreSQL)
            GTEST_SKIP() << "a SQLite file has no server session to lose";
        m_rol = QStringLiteral("estacion_%1").arg(QCoreApplication::applicationPid());
        const QString usuario = scratch().settings().user;
        ejecuta(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'estacion' IN ROLE %2").arg(m_rol, usuario));
        auto s = scratch().settings();
        s.user = m_rol;
        s.password = QStringLiteral("estacion");
        auto estacion = platform::db::Db::open(s);
        ASSERT_TRUE(estacion) << estacion.error().text().toStdString();
        forma.reset();
        ctx->cnSistema = std::move(estacion).value();
        reabre();
    }
    void TearDown() override
    {
        if (!m_rol.isEmpty()) {
            forma.reset();
            ctx->cnSistema.reset();
            (void)scratch().db().exec(QStringLiteral("DROP OWNED BY %1").arg(m_rol));
            (void)scratch().db().exec(QStringLiteral("DROP ROLE %1").arg(m_rol));
        }
        frmFacturarTest::TearDown();
    }
    void corta()
    {
        const auto pid = ctx->db().scalar(QStringLiteral("SELECT pg_backend_pid()"));
        ASSERT_TRUE(pid);
        ASSERT_TRUE(valor(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid->toLongLong())).toBool());
        for (int i = 0;
             i < 200 && valor(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1")
                                  .arg(pid->toLongLong()))
                                .toInt() > 0;
             ++i)
            QThread::msleep(10);
    }
    void admite(bool si)
    {
        ejecuta(QStringLiteral("ALTER ROLE %1 %2")
                    .arg(m_rol, si ? QStringLiteral("LOGIN") : QStringLiteral("NOLOGIN")));
    }
    // What the operator read names no statement and no server message.
    void sinSql()
    {
        static const QRegularExpression crudo(
            QStringLiteral("\\b(SELECT|UPDATE|INSERT|BEGIN|COMMIT|FATAL|terminating|server)\\b|pg_|\\["));
        for (const auto &m : sink.messages)
            EXPECT_FALSE(crudo.match(m.text).hasMatch()) << m.text.toStdString();
    }
    void tecleadoIntacto()
    {
        EXPECT_EQ(forma->txtRFC->currentText(), QStringLiteral("URE180429TM6"));
        EXPECT_EQ(forma->txtNombreCliente->currentText(), QStringLiteral("UNIVERSIDAD ROBOTICA ESPAÑOLA"));
        EXPECT_EQ(forma->detalle->partidas().Partida(), 2);
    }
    void generaYTimbra()
    {
        forma->fijaClientesTimbrado({responde(), responde(), responde()});
        ASSERT_TRUE(forma->GenerarDocumento())
            << (sink.messages.isEmpty() ? "" : sink.messages.last().text.toStdString());
        EXPECT_TRUE(forma->TimbradoExitoso());
        EXPECT_EQ(forma->FolioDocumento(), 1);
        // What the form showed: both lines with their taxes and totals.
        EXPECT_EQ(valor(QStringLiteral("SELECT TOTAL FROM HONORARIOS WHERE FOLIO = 1")).toString().toDouble(),
                  3710.0);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM IMPUESTOS WHERE FOLIO = 1")).toInt(), 4);
    }

    QString m_rol;
};

TELORINA_DB_TEST_SUITE(ReconexionCapturaTest);

TEST_P(ReconexionCapturaTest, afterARestartTheNextGenerarConnectsAgainAndStampsWhatWasTyped)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    corta();
    generaYTimbra();
    sinSql();
}

TEST_P(ReconexionCapturaTest, aServerThatRefusesTheConnectionIsToldAndTheTypingStaysForTheNextTry)
{
    llena();
    lineas();
    ASSERT_FALSE(HasFatalFailure());
    admite(false);
    corta();
    forma->fijaClientesTimbrado({responde(), responde(), responde()});
    (void)forma->GenerarDocumento();
    ASSERT_FALSE(sink.messages.isEmpty());
    const QString dicho = sink.messages.last().text;
    EXPECT_TRUE(dicho.contains(QStringLiteral("Se perdió la conexión con el servidor de la base de datos")))
        << dicho.toStdString();
    EXPECT_TRUE(dicho.contains(QStringLiteral("Revise que el servidor esté encendido")))
        << dicho.toStdString();
    EXPECT_FALSE(forma->TimbradoExitoso());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM HONORARIOS")).toInt(), 0);
    tecleadoIntacto();
    sinSql();
    // The server admits the workstation again: the same form, as it was, generates.
    admite(true);
    sink.messages.clear();
    generaYTimbra();
    sinSql();
}

} // namespace
