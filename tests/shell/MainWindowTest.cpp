/*
 * Drives the main window through its button numbers and menu item names, with empty widgets
 * standing in for the forms and a sink that records messages and supplies the answers. The
 * permission tests write operators to the database, switch the current user in the context and see
 * which form factory ran. The helper abre() resets the window between commands, while tests about
 * windows already open call the window directly. The remaining tests need no database and look at
 * disabled commands, the drawn background and the icon.
 */
#include "shell/ui/MIDZEV.h"
#include "shell/ui/MuestraAlFrente.h"

#include "OperadoresPrueba.h"
#include "platform/settings/Settings.h"
#include "support/ContextoForma.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using platform::Answer;
using platform::RecordingSink;
using shell::Permiso;
using shell::ui::MIDZEV;

namespace {

// Every form the commands open, as an empty widget carrying its name.
shell::ui::Formularios todas(QStringList *abiertas)
{
    shell::ui::Formularios f;
    for (const auto &c : shell::ui::comandos()) {
        if (c.formulario.isEmpty())
            continue;
        const QString nombre = c.formulario;
        // The name is copied into the factory because it must outlive the loop. The list is held
        // by pointer, so it has to exist for as long as the window may run a factory.
        f.insert(nombre, [nombre, abiertas] {
            abiertas->append(nombre);
            auto *w = new QWidget;
            // The object name is how a test later tells which form is in the active subwindow.
            w->setObjectName(nombre);
            return w;
        });
    }
    return f;
}

// Builds one window for each test on a fresh operators table. The settings and ctx pointers are
// borrowed from estacion, which owns both, and abiertas gathers the names of the forms in the
// order they were created.
class MainWindowTest : public testsupport::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp does not leave this function by itself, and nothing below can
        // work without a database.
        if (IsSkipped())
            return;
        pruebas::creaUsuarios(db());
        estacion = std::make_unique<testsupport::ContextoForma>(sink, scratch(), QString());
        settings = estacion->settings.get();
        ctx = estacion->ctx.get();
        ASSERT_TRUE(ctx->cnSistema);
        ventana = std::make_unique<MIDZEV>(*ctx, todas(&abiertas));
    }
    void TearDown() override
    {
        // The window goes before the base class tears the database down, because it was built on a
        // context that holds a connection. It also goes before abiertas is destroyed, which its
        // factories point to.
        ventana.reset();
        DbTest::TearDown();
    }

    // Runs the command and tells whether it opened its form (and nothing was said).
    bool abre(const shell::ui::Comando &c)
    {
        abiertas.clear();
        sink.messages.clear();
        // A form that is already open is brought forward and not created again, so a leftover
        // subwindow would make the next run of the same command look like a refusal. The list is
        // returned by value, so deleting its windows does not disturb the loop.
        for (auto *m : ventana->area()->subWindowList())
            delete m;
        // A command with an item name is a menu entry; one without is the toolbar button itself,
        // reached by its number.
        if (c.elemento.isEmpty())
            ventana->posiciones(c.boton);
        else
            ventana->elemento(c.elemento);
        // True only when exactly one form was created and it is the expected one. The messages are
        // not compared here; they stay in the sink for the caller to check.
        return abiertas == QStringList{c.formulario};
    }

    QTemporaryDir dir;
    RecordingSink sink;
    std::unique_ptr<testsupport::ContextoForma> estacion;
    platform::settings::Settings *settings = nullptr;
    shell::Contexto *ctx = nullptr;
    std::unique_ptr<MIDZEV> ventana;
    QStringList abiertas;
};

// Who may open each form, stated here rather than read from the table under test.
struct Guardia {
    const char *formulario;
    // Flag admits the form's own permission or p_todo, SoloTodo admits p_todo alone, and Libre
    // admits everyone. The permission beside it is set only for Flag.
    shell::ui::Regla regla;
    std::optional<Permiso> permiso;
    const char *titulo; // of the denial
};
using shell::ui::Regla;
// A new form needs a row here, and a row that no command reaches also fails the matrix. The denial
// title is kept by row because the two invoicing forms use a different one from the rest.
const Guardia kGuardias[] = {
    {"frmEmpresasuc", Regla::Flag, Permiso::p_visualizar_contribuyente, "TELORINA"},
    {"frmfoliacion", Regla::Flag, Permiso::p_visualizar_series, "TELORINA"},
    {"frmGridUsuariosPac", Regla::SoloTodo, std::nullopt, "TELORINA"},
    {"frmImportacionDatos", Regla::Flag, Permiso::p_visualizar_documentos, "TELORINA"},
    {"frmImportaCatalogos40", Regla::SoloTodo, std::nullopt, "TELORINA"},
    {"frmFacturar", Regla::Flag, Permiso::p_generar_documentos, "TELORINF"},
    {"frmFacturar_Pagos", Regla::Flag, Permiso::p_generar_documentos, "TELORINF"},
    {"frmDocumentos", Regla::Flag, Permiso::p_visualizar_documentos, "TELORINA"},
    {"frmCancelacionV20", Regla::Flag, Permiso::p_cancelar_documentos, "TELORINA"},
    {"FRMREPORTES", Regla::Flag, Permiso::p_reportes, "TELORINA"},
    {"brwusuarios", Regla::Flag, Permiso::p_visualizar_usuarios, "TELORINA"},
    {"FrmRespaldoZEV", Regla::Flag, Permiso::p_respaldo_info, "TELORINA"},
    {"frmGridClientes", Regla::Flag, Permiso::p_visualizar_clientes, "TELORINA"},
    {"frmGridArticulos", Regla::Flag, Permiso::p_visualizar_articulos, "TELORINA"},
    {"frmAbout", Regla::Libre, std::nullopt, "TELORINA"},
    {"frmDescargas", Regla::Libre, std::nullopt, "TELORINA"},
    {"frmGridPacs", Regla::SoloTodo, std::nullopt, "TELORINA"},
    {"frmConsultaCancelacion", Regla::Flag, Permiso::p_cancelar_documentos, "TELORINA"},
};

// Returns null for a form that has no row, which the matrix turns into a failure so that a new
// command cannot go by without a stated rule.
const Guardia *guardiaDe(const QString &formulario)
{
    for (const auto &g : kGuardias)
        if (formulario == QLatin1String(g.formulario))
            return &g;
    return nullptr;
}

TEST_P(MainWindowTest, permissionMatrix)
{
    // One operator per flag with that flag alone, one with p_todo alone, one with nothing, one
    // with every flag but p_todo.
    QMap<Permiso, QVariant> todas;
    // Every permission but p_todo is set to 1. This map serves the operator CASI and is also the
    // base from which single flags are taken away below.
    for (int i = 0; i < shell::kNumPermisos; ++i)
        if (Permiso(i) != Permiso::p_todo)
            todas.insert(Permiso(i), 1);
    pruebas::agregaOperador(db(), QStringLiteral("TODO"), QStringLiteral("x"), {{Permiso::p_todo, 1}});
    pruebas::agregaOperador(db(), QStringLiteral("NADA"), QStringLiteral("x"));
    pruebas::agregaOperador(db(), QStringLiteral("CASI"), QStringLiteral("x"), todas);

    QStringList vistos;
    for (const auto &c : shell::ui::comandos()) {
        // Commands without a form have nothing to open and are covered by a test of their own.
        if (c.formulario.isEmpty())
            continue;
        const std::string que =
            (c.elemento.isEmpty() ? QStringLiteral("botón %1").arg(c.boton) : c.elemento).toStdString();
        const Guardia *g = guardiaDe(c.formulario);
        ASSERT_NE(g, nullptr) << que << ": a form nobody said who may open";
        vistos << c.formulario;
        // Changing the name is enough to switch operators, since the flags are read again at each
        // command.
        ctx->UsuarioActual = QStringLiteral("TODO");
        EXPECT_TRUE(abre(c)) << que << ": p_todo opens everything";

        ctx->UsuarioActual = QStringLiteral("NADA");
        // For a free form the operator without flags is the strictest case, so the remaining
        // checks would add nothing.
        if (g->regla == Regla::Libre) {
            EXPECT_TRUE(abre(c)) << que << ": open to anyone";
            continue;
        }
        EXPECT_FALSE(abre(c)) << que;
        // The sink was emptied inside abre(), so this one message belongs to the refusal just
        // made.
        ASSERT_EQ(sink.messages.size(), 1) << que;
        EXPECT_EQ(sink.messages[0].text, u"NADA no tiene permisos para este modulo") << que;
        EXPECT_EQ(sink.messages[0].title, QLatin1String(g->titulo)) << que;
        EXPECT_EQ(sink.messages[0].icon, platform::Icon::Information) << que;

        ctx->UsuarioActual = QStringLiteral("CASI");
        // CASI separates the two guarded rules: FRMREPORTES opens, since its own flag is among
        // those granted, while frmGridPacs is refused because p_todo is missing.
        EXPECT_EQ(abre(c), g->regla == Regla::Flag) << que << ": p_todo alone opens it";

        if (g->permiso) {
            const auto permiso = *g->permiso;
            // The number of the permission goes into the login, so each permission has its own
            // three operators. Two forms that share a permission, such as frmFacturar and
            // frmFacturar_Pagos, ask for the same logins again with the same flags.
            const QString login = QStringLiteral("SOLO%1").arg(int(permiso));
            pruebas::agregaOperador(db(), login, QStringLiteral("x"), {{permiso, 1}});
            const QString negativo = QStringLiteral("NEG%1").arg(int(permiso));
            // A check for "not zero" would let this operator in, so -1 tells apart a flag that is
            // granted from one that is merely set.
            pruebas::agregaOperador(db(), negativo, QStringLiteral("x"), {{permiso, -1}});
            QMap<Permiso, QVariant> otras = todas;
            // The opposite of the single-flag operator: if another permission opened the form by
            // mistake, this login would get in.
            otras.remove(permiso);
            const QString sinEsa = QStringLiteral("SIN%1").arg(int(permiso));
            pruebas::agregaOperador(db(), sinEsa, QStringLiteral("x"), otras);
            ctx->UsuarioActual = login;
            EXPECT_TRUE(abre(c)) << que << ": its own flag";
            ctx->UsuarioActual = negativo;
            EXPECT_FALSE(abre(c)) << que << ": a flag of -1 refuses";
            ctx->UsuarioActual = sinEsa;
            EXPECT_FALSE(abre(c)) << que << ": every flag but its own refuses";
        }
    }
    // The other direction of the check: the loop above finds commands without a row, and this
    // finds rows without a command.
    for (const auto &g : kGuardias)
        EXPECT_TRUE(vistos.contains(QLatin1String(g.formulario))) << g.formulario << ": no command opens it";
    // Counts all commands, with and without a form, so adding or removing one means changing this
    // number too.
    EXPECT_EQ(shell::ui::comandos().size(), 23);
}

TEST_P(MainWindowTest, flagsAreReloadedAtEveryCommand)
{
    // An empty QVariant stores NULL in the column, which is a different case from a flag saved as
    // 0.
    pruebas::agregaOperador(db(), QStringLiteral("OPER"), QStringLiteral("x"),
                            {{Permiso::p_reportes, QVariant()}});
    ctx->UsuarioActual = QStringLiteral("OPER");
    // This is the index in the command table, counted from 0, and not a button number. The form is
    // asserted next, so a reordered table fails here and not in a confusing way later.
    const auto reportes = shell::ui::comandos().at(12);
    ASSERT_EQ(reportes.formulario, u"FRMREPORTES");
    EXPECT_FALSE(abre(reportes)) << "NULL reads 0";
    // Only the database row changes; the user in the context stays the same. Flags remembered from
    // the first attempt would still refuse.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE USUARIOS SET p_reportes = 1 WHERE login = 'OPER'")));
    EXPECT_TRUE(abre(reportes)) << "granted without signing in again";
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM USUARIOS")));
    EXPECT_FALSE(abre(reportes)) << "an operator's row that is gone grants nothing";
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text, u"OPER no tiene permisos para este modulo");
}

TEST_P(MainWindowTest, formsOpenOnceAndComeForward)
{
    pruebas::agregaOperador(db(), QStringLiteral("TODO"), QStringLiteral("x"), {{Permiso::p_todo, 1}});
    ctx->UsuarioActual = QStringLiteral("TODO");
    // Uses posiciones() directly because abre() closes the open windows first. Button 7 opens the
    // documents and 9 the reports; the second 7 creates nothing and only activates the first
    // window, so two names are recorded for three calls.
    ventana->posiciones(7);
    ventana->posiciones(9);
    ventana->posiciones(7);
    EXPECT_EQ(abiertas, (QStringList{QStringLiteral("frmDocumentos"), QStringLiteral("FRMREPORTES")}));
    EXPECT_EQ(ventana->area()->subWindowList().size(), 2);
    EXPECT_EQ(ventana->area()->activeSubWindow()->widget()->objectName(), u"frmDocumentos");
}

TEST_P(MainWindowTest, theButtonsWithoutAFormOfTheirOwn)
{
    pruebas::agregaOperador(db(), QStringLiteral("TODO"), QStringLiteral("x"), {{Permiso::p_todo, 1}});
    pruebas::agregaOperador(db(), QStringLiteral("NADA"), QStringLiteral("x"));
    ctx->UsuarioActual = QStringLiteral("TODO");
    // Even with every right this button opens nothing; it only tells the user to use the arrow
    // beside it.
    ventana->posiciones(4);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text,
              u"Debe dar click a un lado en la Flechita del Menú Formulario para Seleccionar un "
              u"Tipo de Generación de CFDI. ");
    EXPECT_TRUE(abiertas.isEmpty());
    ctx->UsuarioActual = QStringLiteral("NADA");
    sink.messages.clear();
    ventana->posiciones(4);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].title, u"TELORINA");

    sink.messages.clear();
    // These buttons do nothing when pressed themselves. The operator without flags is still
    // current, so this also shows that they do not even give a refusal.
    for (int b : {5, 6, 12})
        ventana->posiciones(b);
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_TRUE(abiertas.isEmpty());

    // The window announces the close with a signal, which lets the test count closes without
    // ending the test program.
    QSignalSpy cierre(ventana.get(), &MIDZEV::cierraAplicacion);
    sink.answers = {Answer::No};
    ventana->posiciones(13);
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].text, u"En estos momentos se cerrará la aplicación");
    EXPECT_EQ(sink.messages[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(cierre.count(), 0);
    sink.answers = {Answer::Yes};
    ventana->posiciones(13);
    EXPECT_EQ(cierre.count(), 1);
    // The sink was not cleared between the two presses: one question was answered No and one Yes,
    // which makes two. A third would mean that confirming had asked again.
    EXPECT_EQ(sink.messages.size(), 2) << "asked once for the confirmed close";
}

// The title bar's close button asks what "Cerrar" asks, and only a yes ends the program.
TEST_P(MainWindowTest, theTitleBarsCloseAsksAsCerrarDoes)
{
    ventana->show();
    QSignalSpy cierre(ventana.get(), &MIDZEV::cierraAplicacion);
    // The order matters, as both rows use the same window and the spy's count adds up. The No must
    // come first and leave the window open, so that there is still something to close with the
    // Yes.
    const struct {
        Answer respuesta;
        int cierres;
        bool visible;
    } casos[] = {{Answer::No, 0, true}, {Answer::Yes, 1, false}};
    for (const auto &c : casos) {
        sink.messages.clear();
        sink.answers = {c.respuesta};
        ventana->close();
        ASSERT_EQ(sink.messages.size(), 1);
        EXPECT_EQ(sink.messages[0].text, u"En estos momentos se cerrará la aplicación");
        EXPECT_EQ(cierre.count(), c.cierres);
        EXPECT_EQ(ventana->isVisible(), c.visible);
    }
}

TEST(MainWindow, commandsWithoutTheirFormAreDisabledAndSaySo)
{
    QTemporaryDir dir;
    RecordingSink sink;
    platform::settings::Settings settings(dir.filePath(QStringLiteral("s.ini")));
    shell::Contexto ctx(sink, settings);
    // Only two forms are supplied, so what is enabled below depends on whether a factory exists.
    // There is no connection and no operator here.
    shell::ui::Formularios f;
    f.insert(QStringLiteral("frmAbout"), [] { return new QWidget; });
    f.insert(QStringLiteral("frmGridClientes"), [] { return new QWidget; });
    MIDZEV ventana(ctx, f);

    EXPECT_EQ(ventana.windowTitle(), u"TELORIN - ARRENDAMIENTO");
    // Checked for all the buttons first, because the lines below use them without looking for
    // null.
    for (int b = 1; b <= 14; ++b)
        ASSERT_NE(ventana.boton(b), nullptr) << b;
    EXPECT_EQ(ventana.boton(1)->text(), u"Contribuyente");
    EXPECT_EQ(ventana.boton(8)->text(), u"Cancelación\nDocumentos V2.0") << "long captions take two lines";
    EXPECT_FALSE(ventana.boton(1)->isEnabled());
    EXPECT_TRUE(ventana.boton(1)->toolTip().contains(u"aún no está disponible"));
    EXPECT_FALSE(ventana.boton(7)->isEnabled());
    EXPECT_TRUE(ventana.boton(14)->isEnabled());
    // Closing the program needs no form, so this button stays enabled whatever is supplied.
    EXPECT_TRUE(ventana.boton(13)->isEnabled());
    // A button with a menu is enabled when at least one item can open. Here Clientes has a factory
    // and Articulos has none, so the button works while that one item stays disabled.
    EXPECT_TRUE(ventana.boton(12)->isEnabled()) << "one of its items is there";
    EXPECT_TRUE(ventana.accionElemento(QStringLiteral("Clientes"))->isEnabled());
    EXPECT_FALSE(ventana.accionElemento(QStringLiteral("Articulos"))->isEnabled());
    EXPECT_TRUE(
        ventana.accionElemento(QStringLiteral("Articulos"))->toolTip().contains(u"aún no está disponible"));
    EXPECT_FALSE(ventana.boton(2)->isEnabled()) << "neither the series nor the PAC accounts are there";
    EXPECT_EQ(ventana.panel(1)->toolTip(), u"Fecha Actual");
    EXPECT_EQ(ventana.panel(4)->toolTip(), u"Hora Actual");
    EXPECT_FALSE(ventana.panel(1)->text().isEmpty());
    EXPECT_TRUE(ventana.panel(2)->text().isEmpty());
}

TEST(MainWindow, theBackgroundDrawnBeforeShowingFitsTheWorkAreaAndIsNotDrawnAgain)
{
    QTemporaryDir dir;
    RecordingSink sink;
    platform::settings::Settings settings(dir.filePath(QStringLiteral("s.ini")));
    shell::Contexto ctx(sink, settings);
    MIDZEV ventana(ctx, {});
    ventana.setGeometry(0, 0, 1000, 700);
    // A window not yet shown has no settled layout. Polishing it and activating the layout give
    // the work area its real size, and only then can the background be drawn to fit.
    ventana.ensurePolished();
    ventana.layout()->activate();
    ventana.preparaFondo();
    const QPixmap antes = ventana.area()->background().texture();
    ASSERT_FALSE(antes.isNull());

    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    const QPixmap despues = ventana.area()->background().texture();
    EXPECT_EQ(despues.size(), ventana.area()->viewport()->size()) << "it covers the work area";
    // The cache key identifies a pixmap's contents, so an equal key means the same drawing is
    // still in use. Equal sizes alone would also hold after a second drawing.
    EXPECT_EQ(despues.cacheKey(), antes.cacheKey()) << "showing found it drawn at its size";

    ventana.resize(800, 600);
    // Delivers what the resize left pending, so that the background and the work area are compared
    // once both have settled.
    QCoreApplication::processEvents();
    EXPECT_EQ(ventana.area()->background().texture().size(), ventana.area()->viewport()->size())
        << "a new size draws it again";
}

TEST(MainWindow, theProgramsIconIsDrawnAtTheSizeAskedForAndOnce)
{
    const QIcon icono = shell::ui::iconoPrograma();
    ASSERT_FALSE(icono.isNull());
    EXPECT_FALSE(icono.availableSizes().isEmpty()) << "the display is sent the sizes offered";
    for (const int lado : {16, 22, 48, 200, 256}) {
        const QImage dibujo = icono.pixmap(QSize(lado, lado)).toImage();
        ASSERT_EQ(dibujo.size(), QSize(lado, lado)) << lado;
        // Asks only for a mostly transparent corner, which leaves room for smoothed edges at the
        // small sizes.
        EXPECT_LT(qAlpha(dibujo.pixel(0, 0)), 64) << lado << ": the corners are rounded off";
        // The sample points scale with the side. At 48 pixels they are (4, 24) at the left edge,
        // (24, 28) on the stem and (16, 36) to its left, below the bar of the T.
        EXPECT_EQ(dibujo.pixelColor(lado / 12, lado / 2), QColor(0, 0, 128)) << lado;
        EXPECT_EQ(dibujo.pixelColor(lado / 2, lado * 6 / 10), QColor(Qt::white)) << lado << ": the T's stem";
        EXPECT_EQ(dibujo.pixelColor(lado / 3, lado * 3 / 4), QColor(0, 0, 128))
            << lado << ": beside the stem";
        // Two requests at one size must return the same pixmap, which shows that the drawing is
        // kept and reused.
        EXPECT_EQ(icono.pixmap(QSize(lado, lado)).cacheKey(), icono.pixmap(QSize(lado, lado)).cacheKey())
            << lado << ": drawn once";
    }
    const QImage oblongo = icono.pixmap(QSize(64, 32)).toImage();
    EXPECT_EQ(oblongo.width(), oblongo.height()) << "square whatever the box";
}

// A window of its own opened from the main window itself (a printout's viewer, whose browser
// asked from the work area) comes in front over the area of forms, below the toolbar, centred on
// it: one that fits keeps its size, a larger one is made to fit.
TEST_P(MainWindowTest, aWindowOfItsOwnOpensOverTheWorkAreaBelowTheToolbar)
{
    // The main window fills the screen's free area, and its layout must settle before the work
    // area is measured.
    ventana->setGeometry(QApplication::primaryScreen()->availableGeometry());
    ventana->show();
    QCoreApplication::processEvents();
    const QWidget *area = ventana->area()->viewport();
    // Converted to screen coordinates because the viewer is a window of its own, and its geometry
    // is given in those too.
    const QRect trabajo(area->mapToGlobal(QPoint(0, 0)), area->size());
    // With a work area of 1000 by 600, the first request is 500 by 300 and keeps its size, while
    // the second is 1100 by 700 and has to shrink to be contained.
    for (const QSize pedido : {trabajo.size() / 2, trabajo.size() + QSize(100, 100)}) {
        QWidget visor;
        visor.resize(pedido);
        shell::ui::muestraAlFrente(&visor, ventana.get());
        QCoreApplication::processEvents();
        const QRect r = visor.geometry();
        const std::string que = std::to_string(pedido.width()) + "x" + std::to_string(pedido.height()) +
                                " at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                                std::to_string(r.width()) + "x" + std::to_string(r.height()) +
                                ", work area from y " + std::to_string(trabajo.y());
        EXPECT_TRUE(trabajo.contains(r)) << que;
        // Compares the left and right margins. A viewer 500 wide at x 250 in an area from 0 to 999
        // ends at 749, leaving 250 on both sides. The tolerance of 2 absorbs rounding when the
        // spare width is odd.
        EXPECT_LE(std::abs((r.left() - trabajo.left()) - (trabajo.right() - r.right())), 2) << que;
        // The larger request is only required to fit inside and be centred, so its exact size is
        // left open.
        if (pedido.width() < trabajo.width()) {
            EXPECT_EQ(r.size(), pedido) << que;
        }
        EXPECT_TRUE(visor.isVisible()) << que;
    }
}

TELORINA_DB_TEST_SUITE(MainWindowTest);

} // namespace
