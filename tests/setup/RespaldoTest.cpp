/*
 * Backs up a test database through the backup form, changes its rows, restores it, and judges the
 * result by the CLIENTES rows, the messages in the sink and whether the program was told to end.
 * Tests start from one client named ORIGINAL, so a restore that worked brings that name back and
 * one that was refused leaves whatever the test wrote over it. The form's dialogs are replaced by
 * callbacks that read the fixture's fields, so destino, aRestaurar and credenciales must be set
 * before the button is clicked. The last test takes the same restore through the about box, with
 * its own callbacks and its own counter.
 */
#include "setup/Respaldo.h"
#include "ContextoSetup.h"
#include "platform/db/Backup.h"
#include "setup/Operador.h"
#include "setup/ui/FrmRespaldoZEV.h"
#include "shell/ui/frmAbout.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>

namespace {

using platform::Answer;
using pruebasetup::FormSetup;

const QString kAdmin = QStringLiteral("ADMIN");

class RespaldoTest : public FormSetup {
protected:
    void SetUp() override
    {
        FormSetup::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before the context and database are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // This row is the mark of the backed-up state: the tests look for ORIGINAL after a restore
        // and overwrite it with CAMBIADO beforehand.
        ejecuta(
            QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE, RFC) VALUES ('ORIGINAL', 'EKU9003173C9')"));
        respaldos = carpeta.filePath(QStringLiteral("Respaldos"));
        forma = std::make_unique<setup::ui::FrmRespaldoZEV>(*ctx, respaldos);
        // The callbacks capture this and read the fields when they run, so a test can change the
        // answer of a dialog after the form has been built.
        forma->eligeDestino = [this](const QString &propuesto) {
            propuestos << propuesto;
            return destino;
        };
        forma->dialogos.pideAdministrador = [this](QWidget *) { return credenciales; };
        forma->dialogos.eligeRespaldo = [this](QWidget *) { return aRestaurar; };
        // Counting in place of ending lets the test process live on and shows how often the form
        // asked to finish.
        forma->termina = [this] { ++terminado; };
    }
    void TearDown() override
    {
        // The form was built on *ctx, so it is destroyed before the base class tears down.
        forma.reset();
        FormSetup::TearDown();
    }

    // Sorted by name, so the lists can be compared without depending on the order of the rows; a
    // failed query records a failure and gives an empty list.
    QStringList clientes()
    {
        QStringList out;
        auto filas = db().query(QStringLiteral("SELECT CONTRIBUYENTE FROM CLIENTES ORDER BY CONTRIBUYENTE"));
        EXPECT_TRUE(filas.ok());
        if (filas)
            for (const auto &f : *filas)
                out << f.text(QStringLiteral("CONTRIBUYENTE"));
        return out;
    }
    QStringList textos() const
    {
        QStringList out;
        for (const auto &m : sink.messages)
            out << m.text;
        return out;
    }
    // Makes a backup as the operator would. The destination is given without an extension, and the
    // tests then look for the same path with .bak added.
    void respalda()
    {
        destino = carpeta.filePath(QStringLiteral("copia/mi-respaldo"));
        QDir().mkpath(carpeta.filePath(QStringLiteral("copia")));
        forma->OptRespaldo->click();
        forma->CmdRespaldar->click();
    }
    // Presses restore with the option chosen and the warning accepted, the two things the command
    // insists on. What happens next depends on credenciales and aRestaurar.
    void restaura()
    {
        forma->OptRestaurar->click();
        // Set rather than clicked, since a click would untick the box when a test calls this a
        // second time.
        forma->ChkAcepto->setChecked(true);
        forma->CmdRestaurar->click();
    }

    QString respaldos;
    QString destino;
    QString aRestaurar;
    QStringList propuestos;
    // The login and password given by the authorisation dialog; an empty optional stands for a
    // dialog that was cancelled.
    std::optional<std::pair<QString, QString>> credenciales =
        std::pair{kAdmin, QString::fromLatin1(schema::kPasswordAdministradorInicial)};
    int terminado = 0;
    std::unique_ptr<setup::ui::FrmRespaldoZEV> forma;
};
TELORINA_DB_TEST_SUITE(RespaldoTest);

} // namespace

TEST_P(RespaldoTest, backupChangeRestoreGivesBackTheBackedUpData)
{
    respalda();
    const QString copia = destino + QStringLiteral(".bak");
    ASSERT_TRUE(QFileInfo::exists(copia)) << pruebasetup::mensajes(sink);
    EXPECT_EQ(textos().last(), QStringLiteral("Se Copio y Almaceno el Respaldo en ") + copia +
                                   QStringLiteral(" Exitosamente"));
    ASSERT_EQ(propuestos.size(), 1);
    EXPECT_TRUE(propuestos.first().endsWith(setup::NombreRespaldo(ctx->db().settings())));
    EXPECT_TRUE(propuestos.first().endsWith(QStringLiteral(".bak")));

    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'"));
    // An update and an insert together tell a replaced table from a merged one: a restore that
    // only put old rows back would leave NUEVO behind.
    ejecuta(QStringLiteral("INSERT INTO CLIENTES (CONTRIBUYENTE) VALUES ('NUEVO')"));
    ASSERT_EQ(clientes(), (QStringList{QStringLiteral("CAMBIADO"), QStringLiteral("NUEVO")}));

    // Cleared so that the last message read below belongs to the restore and not to the backup.
    sink.messages.clear();
    aRestaurar = copia;
    restaura();
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("ORIGINAL")});
    EXPECT_EQ(terminado, 1);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(textos().last(),
              QStringLiteral("Restauracion completa, la aplicación se cerrará, Vuelva a Abrir la "
                             "aplicacion y revise su información"));

    // The safety backup taken first holds the data as it was just before the restore.
    const auto seguridad =
        QDir(respaldos).entryList({QStringLiteral("*-antes-de-restaurar-*.bak")}, QDir::Files);
    ASSERT_EQ(seguridad.size(), 1);
    // The safety copy is restored directly, without the form, which proves that it is a usable
    // backup and that it holds the rows the first restore replaced.
    ASSERT_TRUE(
        platform::db::restore(db(), QDir(respaldos).filePath(seguridad.first()), setup::TablasRespaldo())
            .ok());
    EXPECT_EQ(clientes(), (QStringList{QStringLiteral("CAMBIADO"), QStringLiteral("NUEVO")}));
}

TEST_P(RespaldoTest, aForeignFileIsRefusedAndTheDatabaseStaysAsItWas)
{
    aRestaurar = carpeta.filePath(QStringLiteral("ajeno.bak"));
    QFile f(aRestaurar);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text begins like the header of an SQLite file, but has a blank where the real header has
    // a zero byte, so comparing the visible words alone would not be enough to refuse it.
    f.write("SQLite format 3 no lo es\n");
    f.close();
    restaura();
    EXPECT_EQ(clientes(), QStringList{QStringLiteral("ORIGINAL")});
    EXPECT_EQ(terminado, 0) << "nothing changed, the program goes on";
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_TRUE(textos().last().startsWith(QStringLiteral("Ocurrio un Error al Restaurar la BD, Error: ")))
        << pruebasetup::mensajes(sink);
    EXPECT_TRUE(QDir(respaldos).entryList({QStringLiteral("*.bak")}, QDir::Files).isEmpty())
        << "a refused file is refused before the safety backup";
}

TEST_P(RespaldoTest, restoreNeedsItsOwnRightAndAnAdministratorsPassword)
{
    // The backup is made before the session passes to an operator without rights, so the cases
    // below concern the restore alone.
    respalda();
    aRestaurar = destino + QStringLiteral(".bak");
    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'"));
    // An active operator without all rights, whose password is known.
    entraSinPermisos(QStringLiteral("SUPERVISOR"));
    const auto hash = setup::hashPasswordUsuario(QStringLiteral("SUPERVISOR"));
    ASSERT_TRUE(hash.ok());
    ejecuta(QStringLiteral("UPDATE USUARIOS SET password = ? WHERE login = 'SUPERVISOR'"), {*hash});
    // CAJERO enters last and is therefore the operator at the form; SUPERVISOR serves only as a
    // login that tries to authorise.
    entraSinPermisos(QStringLiteral("CAJERO"));

    struct Caso {
        const char *flags; // the operator's
        const char *login;
        const char *password;
        bool restaura;
        const char *porque;
    };
    // The one case that restores stands last, because it brings ORIGINAL back while the cases
    // before it expect CAMBIADO. It also gives the login in lower case.
    const Caso casos[] = {
        {"p_respaldo_info", "ADMIN", "ADMIN", false, "the backup right does not allow a restore"},
        {"p_restaurar_info", "ADMIN", "OTRA", false, "a wrong administrator password"},
        {"p_restaurar_info", "SUPERVISOR", "SUPERVISOR", false,
         "an operator without all rights is no administrator"},
        {"p_restaurar_info", "NADIE", "ADMIN", false, "an unknown login"},
        {"p_restaurar_info", "admin", "admin", true, "its own right and the administrator's password"},
    };
    for (const auto &c : casos) {
        // Both flags are cleared first, so each case runs with exactly the one it names.
        ejecuta(QStringLiteral(
            "UPDATE USUARIOS SET p_respaldo_info = 0, p_restaurar_info = 0 WHERE login = 'CAJERO'"));
        // A column name cannot be a bound parameter, so it is placed in the statement's text.
        ejecuta(
            QStringLiteral("UPDATE USUARIOS SET %1 = 1 WHERE login = 'CAJERO'").arg(QLatin1String(c.flags)));
        credenciales = std::pair{QString::fromLatin1(c.login), QString::fromLatin1(c.password)};
        sink.messages.clear();
        restaura();
        EXPECT_EQ(clientes().value(0), c.restaura ? QStringLiteral("ORIGINAL") : QStringLiteral("CAMBIADO"))
            << c.porque;
        EXPECT_EQ(terminado, c.restaura ? 1 : 0) << c.porque;
    }

    // The last case restored the data and counted an end, so the changed name and the zero are put
    // back before trying a cancelled authorisation.
    credenciales.reset();
    terminado = 0;
    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'"));
    sink.messages.clear();
    restaura();
    EXPECT_TRUE(sink.messages.isEmpty()) << "cancelling the authorisation shows nothing";
    EXPECT_EQ(clientes().value(0), QStringLiteral("CAMBIADO"));
}

TEST_P(RespaldoTest, eachCommandAsksForItsOptionAndTheAcceptance)
{
    struct Caso {
        bool opcionRestaurar;
        bool acepto;
        bool botonRestaurar;
        const char *mensaje;
    };
    // Each case leaves out one condition: the first has the backup option chosen, the second lacks
    // the acceptance, and the third presses backup while the restore option is chosen.
    const Caso casos[] = {
        {false, true, true, "Seleccione la Opcion Restaurar Base de Datos"},
        {true, false, true, "Seleccione la opcion de < Acepto Restaurar > para restaurar la Base de Datos"},
        {true, true, false, "Seleccione la Opcion Respaldar Base de Datos"},
    };
    // The file need not exist, as each case is stopped before a file is asked for.
    aRestaurar = carpeta.filePath(QStringLiteral("no-importa.bak"));
    for (const auto &c : casos) {
        sink.messages.clear();
        (c.opcionRestaurar ? forma->OptRestaurar : forma->OptRespaldo)->click();
        // Set after the option and directly, because the first case needs the box ticked while the
        // backup option keeps it disabled.
        forma->ChkAcepto->setChecked(c.acepto);
        (c.botonRestaurar ? forma->CmdRestaurar : forma->CmdRespaldar)->click();
        // Exactly one message means that the command stopped at its first objection.
        ASSERT_EQ(sink.messages.size(), 1) << c.mensaje;
        EXPECT_EQ(sink.messages.first().text, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(sink.messages.first().title, QStringLiteral("VARNEL"));
    }
    EXPECT_TRUE(propuestos.isEmpty());
    EXPECT_EQ(terminado, 0);

    // The warning is enabled with the restore option only.
    forma->OptRespaldo->click();
    EXPECT_FALSE(forma->ChkAcepto->isEnabled());
    forma->OptRestaurar->click();
    EXPECT_TRUE(forma->ChkAcepto->isEnabled());
    EXPECT_TRUE(forma->ChkAcepto1->isChecked());
}

TEST_P(RespaldoTest, aboutBoxRestoresAfterThreeConfirmations)
{
    respalda();
    const QString copia = destino + QStringLiteral(".bak");
    ejecuta(QStringLiteral("UPDATE CLIENTES SET CONTRIBUYENTE = 'CAMBIADO'"));
    shell::ui::frmAbout acerca(*ctx, {});
    // The button stays disabled until setRestauracion has supplied what it should run.
    EXPECT_FALSE(acerca.cmdRestaurar->isEnabled());
    int fin = 0;
    setup::ui::DialogosRestauracion d;
    d.pideAdministrador = [this](QWidget *) { return credenciales; };
    d.eligeRespaldo = [&copia](QWidget *) { return copia; };
    // The first callback does the restore with its authorisation and the second is told when the
    // program should end; here it raises fin, not the fixture's counter.
    acerca.setRestauracion(
        [&](QWidget *w) { return setup::ui::RestauraConAutorizacion(*ctx, d, w, respaldos); },
        [&fin] { ++fin; });
    ASSERT_TRUE(acerca.cmdRestaurar->isEnabled());

    struct Caso {
        QList<Answer> respuestas;
        bool restaura;
    };
    // The answers are used up in order. The first case stops at the opening question, the second
    // gets past it and an Ok and stops at the third, and only the last goes through. It must come
    // last, since fin is not reset and the earlier cases expect CAMBIADO.
    const Caso casos[] = {
        {{Answer::No}, false},
        {{Answer::Yes, Answer::Ok, Answer::No}, false},
        {{Answer::Yes, Answer::Ok, Answer::Yes}, true},
    };
    for (const auto &c : casos) {
        sink.messages.clear();
        sink.answers = c.respuestas;
        acerca.cmdRestaurar->click();
        EXPECT_EQ(clientes().value(0), c.restaura ? QStringLiteral("ORIGINAL") : QStringLiteral("CAMBIADO"));
        EXPECT_EQ(fin, c.restaura ? 1 : 0);
    }
    EXPECT_EQ(sink.messages.last().text, QStringLiteral("Restauracion completa, la aplicación se cerrará"));
}
