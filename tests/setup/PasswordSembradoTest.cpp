// A first password seeded in one workstation's settings is known to whoever set that workstation
// up: every workstation of the database asks for a new one before anything else, and nothing of
// the company key is wrapped under it, also where the settings do not hold it.
#include "setup/ui/FrmUsuarios.h"

#include "companykey/LlaveEmpresa.h"
#include "platform/MessageSink.h"
#include "schema/AdministradorInicial.h"
#include "schema/Esquema.h"
#include "setup/EmisorVarsis.h"
#include "shell/EsperaRespuesta.h"
#include "shell/ui/frmSplash.h"
#include "support/BaseEsquema.h"
#include "support/ContextoForma.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace sembrado {

const QString kAdmin = QStringLiteral("ADMIN");
const QString kSemilla = QStringLiteral("SEMILLA-1");

// What one sign-in did.
struct Entrada {
    bool pideCambio = false;
    bool aceptada = false;
};

class PasswordSembradoTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // Two workstations of one database: the first was set up with a seeded password.
        siembra = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QString());
        siembra->settings->setValue(QString::fromLatin1(schema::kClavePasswordAdministrador), kSemilla);
        otra = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QString());
    }
    void TearDown() override
    {
        siembra.reset();
        otra.reset();
        DbTest::TearDown();
    }

    // Signs in by typing into the form; when it asks for a new password, `nuevo` (if any) is typed
    // twice.
    Entrada entra(testsupport::ContextoForma &estacion, const QString &login, const QString &password,
                  const QString &nuevo = {})
    {
        sink.messages.clear();
        shell::ui::frmSplash splash(*estacion.ctx);
        splash.show();
        QTest::keyClicks(splash.txtUserName, login);
        QTest::keyClicks(splash.txtPassword, password);
        splash.cmdAccept_Click();
        pruebas::esperaRespuesta(splash);
        Entrada e;
        e.pideCambio = splash.cambiandoPassword();
        if (e.pideCambio && !nuevo.isEmpty()) {
            QTest::keyClicks(splash.txtPasswordNuevo, nuevo);
            QTest::keyClicks(splash.txtPasswordConfirma, nuevo);
            splash.cmdAccept_Click();
        }
        e.aceptada = splash.result() == QDialog::Accepted;
        return e;
    }
    // The rows that wrap the company key for a login.
    qint64 envolturas(const QString &login)
    {
        if (!db().tableExists(QStringLiteral("LLAVEEMPRESA")).valueOr(false))
            return 0;
        return db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM LLAVEEMPRESA WHERE TIPO = 1 AND USUARIO = ?"),
                    {login})
            .valueOr(QVariant())
            .toLongLong();
    }
    // Whether `password` opens the company key for `login` at a workstation that holds no copy.
    bool abre(const QString &login, const QString &password)
    {
        testsupport::ContextoForma nueva(sink);
        const auto r = companykey::AbreLlaveEmpresa(db(), *nueva.secretos, login, password);
        return r && r->abierta;
    }

    platform::RecordingSink sink;
    std::unique_ptr<testsupport::ContextoForma> siembra;
    std::unique_ptr<testsupport::ContextoForma> otra;
};

TEST_P(PasswordSembradoTest, everyWorkstationAsksToChangeASeededPasswordAndWrapsNothingUnderIt)
{
    // The first-run dialog's road makes the database with the seeding workstation's password.
    ASSERT_TRUE(setup::PreparaBaseDatos(
        scratch().settings(), [this] { return schema::hashAdministradorInicial(*siembra->settings); }));

    // Before the schema is brought up to date (the first sign-in comes before the main window's
    // load) and after it, which rebuilds the operators table.
    for (const bool alDia : {false, true}) {
        SCOPED_TRACE(alDia ? "schema up to date" : "new database");
        if (alDia) {
            schema::Entorno e{db(), sink, [this] {
                                  return schema::hashAdministradorInicial(*siembra->settings).valueOr({});
                              }};
            schema::actualizaEsquema(e);
        }
        const auto e = entra(*otra, kAdmin, kSemilla);
        EXPECT_TRUE(e.pideCambio) << testsupport::mensajes(sink);
        EXPECT_FALSE(e.aceptada);
        EXPECT_EQ(envolturas(kAdmin), 0);
        EXPECT_FALSE(companykey::HayLlaveEmpresa(db()).valueOr(true)) << "no key made under the seed";
    }
    const QString nueva = QStringLiteral("NUEVA-ADMIN");
    const auto cambio = entra(*otra, kAdmin, kSemilla, nueva);
    ASSERT_TRUE(cambio.aceptada) << testsupport::mensajes(sink);
    EXPECT_FALSE(abre(kAdmin, kSemilla));
    EXPECT_TRUE(abre(kAdmin, nueva));
    const auto luego = entra(*siembra, kAdmin, nueva);
    EXPECT_TRUE(luego.aceptada && !luego.pideCambio) << "changed once, for every workstation";

    // The seeding workstation's editor stores the seed for a new administrator: the same holds.
    siembra->ctx->UsuarioActual = kAdmin;
    {
        setup::ui::FrmUsuarios editor(*siembra->ctx);
        editor.configura(1, {});
        editor.show();
        QTest::keyClicks(editor.TxtLogin, QStringLiteral("JEFA"));
        QTest::keyClicks(editor.TxtContra, kSemilla.toLower());
        QTest::keyClicks(editor.TxtNombre, QStringLiteral("Jefa"));
        QTest::keyClick(editor.chkPactivado, Qt::Key_Space);
        QTest::keyClick(editor.chkPTodos, Qt::Key_Space);
        sink.messages.clear();
        QTest::keyClick(editor.cmdAceptar, Qt::Key_Space);
        ASSERT_FALSE(sink.messages.isEmpty());
        ASSERT_EQ(sink.messages.last().text,
                  QStringLiteral(" Se han realizado los cambios en la base de datos"))
            << testsupport::mensajes(sink);
    }
    EXPECT_EQ(envolturas(QStringLiteral("JEFA")), 0) << "nothing wrapped under the seed";
    const auto jefa = entra(*otra, QStringLiteral("JEFA"), kSemilla);
    EXPECT_TRUE(jefa.pideCambio) << testsupport::mensajes(sink);
    EXPECT_FALSE(jefa.aceptada);
    EXPECT_FALSE(abre(QStringLiteral("JEFA"), kSemilla));
}

TELORINA_DB_TEST_SUITE(PasswordSembradoTest);

} // namespace sembrado
