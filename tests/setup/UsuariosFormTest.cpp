/*
 * Drives the operators' list and its editor with clicks and key presses, then checks the grid, the
 * recorded messages and the rows of USUARIOS. The fixture saves two operators and opens the list;
 * the tests reach the editor through the list's buttons and ask the list for it, which gives null
 * once the editor has closed. Some tests pick a row by number, so they depend on the order ADMIN,
 * ZETA, BETA.
 */
#include "setup/ui/FrmUsuarios.h"
#include "setup/ui/brwusuarios.h"

#include "ContextoSetup.h"
#include "companykey/Password.h"
#include "shell/Sesion.h"
#include "support/TextoCortado.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using setup::ui::brwusuarios;
using setup::ui::FrmUsuarios;

namespace {

class UsuariosFormTest : public pruebasetup::FormSetup {
protected:
    void SetUp() override
    {
        FormSetup::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so without
        // this check the code below would go on to use a database and a context that may not be
        // ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // These values show which column was searched: ANA is only in ZETA's name, while ET is in
        // both logins and in neither name.
        for (const auto &[login, nombre] : {std::pair{"ZETA", "ANA LOPEZ"}, {"BETA", "CARLOS RUIZ"}}) {
            setup::Operador o;
            o.login = QString::fromLatin1(login);
            o.nombre = QString::fromLatin1(nombre);
            o.password = QStringLiteral("x");
            o.activado = true;
            auto r = guardaOperador(db(), sink, admin, setup::AccionUsuario::Agregar, o);
            // A save can come back without an error and still hold false, so both are checked.
            ASSERT_TRUE(r.ok() && *r);
        }
        lista = std::make_unique<brwusuarios>(*ctx);
        lista->show();
        activa(lista.get());
    }
    void TearDown() override
    {
        // The list was built on *ctx, so it is destroyed before the base class tears its own state
        // down.
        lista.reset();
        FormSetup::TearDown();
    }

    QStringList filas()
    {
        // Column 0 holds the login; the loop counts on an item there in each row.
        QStringList out;
        for (int i = 0; i < lista->DGRIDCLIENTE->rowCount(); ++i)
            out << lista->DGRIDCLIENTE->item(i, 0)->text();
        return out;
    }
    FrmUsuarios *editor()
    {
        // ASSERT_NE cannot be used in a function that returns a value, so a missing editor is only
        // recorded here and null is still returned. Callers assert again before using the pointer.
        auto *e = lista->editor();
        EXPECT_NE(e, nullptr);
        return e;
    }

    setup::SesionUsuario admin{QStringLiteral("ADMIN"), {}, pruebasetup::permisos({shell::Permiso::p_todo})};
    std::unique_ptr<brwusuarios> lista;
};

TEST_P(UsuariosFormTest, theListSearchesAsTheOperatorTypesAndEveryActivationSearchesByName)
{
    EXPECT_EQ(filas(),
              (QStringList{QStringLiteral("ADMIN"), QStringLiteral("ZETA"), QStringLiteral("BETA")}));
    EXPECT_EQ(lista->Combo1->currentText(), QStringLiteral("Nombre"));

    QTest::keyClicks(lista->Text1, QStringLiteral("ana"));
    EXPECT_EQ(lista->Text1->text(), QStringLiteral("ANA")) << "typed in capitals";
    EXPECT_EQ(filas(), QStringList{QStringLiteral("ZETA")});

    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand.
    lista->Combo1->setCurrentIndex(0);
    emit lista->Combo1->activated(0);
    // ET comes after the first letter in both ZETA and BETA, so the match is not tied to the start
    // of the login.
    lista->Text1->setText(QStringLiteral("ET"));
    EXPECT_EQ(filas(), (QStringList{QStringLiteral("ZETA"), QStringLiteral("BETA")}));

    // Activation puts the combo back to Nombre but leaves ET in the box. Neither ANA LOPEZ nor
    // CARLOS RUIZ contains it, so the grid empties.
    activa(lista.get());
    EXPECT_EQ(lista->Combo1->currentText(), QStringLiteral("Nombre"));
    EXPECT_EQ(filas(), QStringList()) << "the same text, now searched in the names";
}

TEST_P(UsuariosFormTest, modifyAndDeleteOnAnEmptyGridOpenNothing)
{
    // The text matches no operator, which leaves both commands without a row to work on.
    lista->Text1->setText(QStringLiteral("NADIE"));
    ASSERT_EQ(lista->DGRIDCLIENTE->rowCount(), 0);
    click(lista->Command2);
    click(lista->Command3);
    EXPECT_EQ(lista->editor(), nullptr);
}

TEST_P(UsuariosFormTest, addingThroughTheEditorStoresTheOperatorAndClosesIt)
{
    click(lista->Command1);
    FrmUsuarios *e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Agregando Usuario"));
    QTest::keyClicks(e->TxtLogin, QStringLiteral("NUEVO"));
    QTest::keyClicks(e->TxtContra, QStringLiteral("Secreta"));
    // The apostrophe has to reach the table as typed; it would end a string literal if the name
    // were pasted into the SQL.
    QTest::keyClicks(e->TxtNombre, QStringLiteral("MARIA O'NEIL"));
    EXPECT_EQ(e->TxtContra->echoMode(), QLineEdit::Password);
    click(e->chkPactivado);
    click(hijo<QCheckBox>(e, "check_visualiza_series"));
    click(hijo<QCheckBox>(e, "chkPReportes"));
    click(e->cmdAceptar);

    ASSERT_EQ(sink.messages.size(), 1) << pruebasetup::mensajes(sink);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral(" Se han realizado los cambios en la base de datos"));
    EXPECT_EQ(sink.messages[0].title, QStringLiteral("TELORIN"));
    EXPECT_EQ(lista->editor(), nullptr) << "closed after the save";

    EXPECT_EQ(valor(QStringLiteral("SELECT nombre FROM USUARIOS WHERE login = 'NUEVO'")).toString(),
              QStringLiteral("MARIA O'NEIL"));
    // The three boxes clicked above give 1 + 1 + 1, and p_todo, never ticked, adds 0. A total of 3
    // therefore also shows that all permissions were not granted by accident.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT p_visualizar_series + p_reportes + activado + p_todo FROM USUARIOS "
                             "WHERE login = 'NUEVO'"))
            .toInt(),
        3);
    // The new operator signs in with the password in any letter case.
    auto entra = shell::ValidaUsuario(db(), QStringLiteral("nuevo"));
    // The login is looked up as nuevo although it was stored as NUEVO. The value is an optional
    // inside a result, so ok() is tested before looking into it.
    ASSERT_TRUE(entra.ok() && entra->has_value());
    EXPECT_TRUE(companykey::PasswordValido(QStringLiteral("SECRETA"), (*entra)->password));

    // The open grid is read again on activation; the search box is still empty, so the new login
    // is not filtered out.
    activa(lista.get());
    EXPECT_TRUE(filas().contains(QStringLiteral("NUEVO")));
}

// The editor as the list's buttons open it, to add and to change an operator.
TEST_P(UsuariosFormTest, theEditorOpensWithItsTextUncut)
{
    // Command2 needs a current row, otherwise it would open nothing and the second case would
    // fail.
    lista->DGRIDCLIENTE->setCurrentCell(0, 0);
    const struct {
        QPushButton *boton;
        const char *captura;
    } casos[] = {{lista->Command1, "FrmUsuarios-agregar"}, {lista->Command2, "FrmUsuarios-modificar"}};
    // The editor stays open between the two cases, so the second click sets up the same window
    // again for a change.
    for (const auto &c : casos) {
        click(c.boton);
        ASSERT_NE(editor(), nullptr) << c.captura;
        EXPECT_TRUE(testsupport::muestraSinCortes(editor(), QString::fromLatin1(c.captura)));
    }
}

TEST_P(UsuariosFormTest, modifyShowsTheRowWithoutItsPasswordAndKeepsTheLogin)
{
    lista->DGRIDCLIENTE->setCurrentCell(2, 0); // BETA
    click(lista->Command2);
    FrmUsuarios *e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Modificando Usuario"));
    EXPECT_EQ(e->TxtLogin->text(), QStringLiteral("BETA"));
    EXPECT_FALSE(e->TxtLogin->isEnabled());
    EXPECT_EQ(e->TxtContra->text(), QString());
    EXPECT_EQ(e->TxtNombre->text(), QStringLiteral("CARLOS RUIZ"));
    EXPECT_TRUE(e->chkPactivado->isChecked());
    const QString antes =
        valor(QStringLiteral("SELECT password FROM USUARIOS WHERE login = 'BETA'")).toString();

    // Only a permission is changed and the password box stays empty. An empty box must mean "keep
    // the password", so the stored value is compared with the one read before the save.
    click(hijo<QCheckBox>(e, "check_agrega_clientes"));
    click(e->cmdAceptar);
    EXPECT_EQ(lista->editor(), nullptr);
    EXPECT_EQ(valor(QStringLiteral("SELECT p_agregar_clientes FROM USUARIOS WHERE login = 'BETA'")).toInt(),
              1);
    EXPECT_EQ(valor(QStringLiteral("SELECT password FROM USUARIOS WHERE login = 'BETA'")).toString(), antes);

    // Delete mode, opened again on the same row.
    lista->DGRIDCLIENTE->setCurrentCell(2, 0);
    click(lista->Command3);
    ASSERT_NE(editor(), nullptr);
    EXPECT_EQ(editor()->windowTitle(), QStringLiteral("Eliminando Usuario"));
    // In this mode Aceptar deletes the row at once; the test answers no further question.
    click(editor()->cmdAceptar);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE login = 'BETA'")).toInt(), 0);
}

TEST_P(UsuariosFormTest, anOperatorWithoutTheFlagIsRefusedAndTheEditorStaysOpen)
{
    entraSinPermisos(QStringLiteral("PEPE"));
    flags(QStringLiteral("PEPE"), {"p_visualizar_usuarios"});
    click(lista->Command1);
    FrmUsuarios *e = editor();
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e->TxtLogin, QStringLiteral("INTRUSO"));
    QTest::keyClicks(e->TxtContra, QStringLiteral("CLAVE1"));
    // With this box ticked the editor asks for more than PEPE holds, but the first press is
    // refused for the missing right to add operators, which is the message expected below.
    click(e->chkPTodos);
    click(e->cmdAceptar);
    ASSERT_EQ(sink.messages.size(), 1) << pruebasetup::mensajes(sink);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("PEPE no tiene el permiso de Agregar Usuarios"));
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE login = 'INTRUSO'")).toInt(), 0);

    // The flag granted meanwhile counts at the next press; all permissions still cannot be handed out.
    flags(QStringLiteral("PEPE"), {"p_agregar_usuarios"});
    sink.messages.clear();
    // The right to add is now there, so this second refusal comes from chkPTodos alone.
    click(e->cmdAceptar);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE login = 'INTRUSO'")).toInt(), 0);
    click(e->chkPTodos);
    // Nor a flag PEPE lacks, named as its box is.
    auto *cancelar = e->findChild<QCheckBox *>(QStringLiteral("checkCancelar"));
    ASSERT_NE(cancelar, nullptr);
    click(cancelar);
    sink.messages.clear();
    click(e->cmdAceptar);
    ASSERT_EQ(sink.messages.size(), 1) << pruebasetup::mensajes(sink);
    EXPECT_EQ(
        sink.messages[0].text,
        QStringLiteral("No puede dar a un usuario un permiso que usted no tiene (Cancelar Documentos)."));
    // With both boxes cleared the same open editor finally saves: the count for INTRUSO goes from
    // 0 to 1, so the earlier refusals left it usable.
    click(cancelar);
    click(e->cmdAceptar);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIOS WHERE login = 'INTRUSO'")).toInt(), 1);
}

TEST_P(UsuariosFormTest, salirWritesNothingAndASecondCommandSetsTheOpenEditorUpAgain)
{
    click(lista->Command1);
    FrmUsuarios *e = editor();
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e->TxtLogin, QStringLiteral("A MEDIAS"));
    lista->DGRIDCLIENTE->setCurrentCell(1, 0); // ZETA
    click(lista->Command2);
    // The half-typed new operator is dropped: the second command reuses the window, and its title
    // and login now belong to ZETA.
    ASSERT_EQ(editor(), e) << "one editor window";
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Modificando Usuario"));
    EXPECT_EQ(e->TxtLogin->text(), QStringLiteral("ZETA"));

    // Counted before leaving, so that a row written by cmdSalir would show as a difference.
    const qint64 antes = cuenta(QStringLiteral("USUARIOS"));
    click(e->cmdSalir);
    EXPECT_EQ(lista->editor(), nullptr);
    EXPECT_EQ(cuenta(QStringLiteral("USUARIOS")), antes);
    EXPECT_TRUE(sink.messages.isEmpty()) << pruebasetup::mensajes(sink);
}

TELORINA_DB_TEST_SUITE(UsuariosFormTest);

} // namespace
