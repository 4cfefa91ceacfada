#include "Estacion.h"
#include "setup/ui/ValidaConexionInicial.h"
#include "shell/ui/MIDZEV.h"
#include "shell/ui/frmSplash.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

benchcomun::Estacion &estacion()
{
    static benchcomun::Estacion e;
    return e;
}

// One start: the saved connection, the sign-in of the administrator, the main window's load
// (schema sequence, start-up checks) and the window on screen.
bool arranca(bool conFirma)
{
    auto &e = estacion();
    platform::RecordingSink sink;
    shell::Contexto ctx(sink, *e.settings);
    ctx.secretos = &*e.secretos;
    bool dialogo = false;
    if (!setup::ui::ValidaConexionInicial(ctx,
                                          [&dialogo](auto &) {
                                              dialogo = true;
                                              return 0;
                                          }) ||
        dialogo)
        return false;
    if (conFirma) {
        shell::ui::frmSplash splash(ctx);
        splash.txtUserName->setText(QStringLiteral("ADMIN"));
        splash.txtPassword->setText(QStringLiteral("ADMIN"));
        splash.cmdAccept_Click();
        if (splash.result() != QDialog::Accepted)
            return false;
    } else {
        ctx.UsuarioActual = QStringLiteral("ADMIN");
    }
    ctx.NombreEquipo = shell::LeeNombreEquipo();
    shell::ui::MIDZEV ventana(ctx, {});
    setup::PasosCarga pasos;
    pasos.ValidaCatalogos40 = [&ctx] { (void)masterdata::ValidaCatalogos40(ctx.db(), ctx.sink); };
    pasos.ValidaDenominacion = [&ctx] { (void)masterdata::ValidaDenominacion(ctx.db(), ctx.sink); };
    ventana.carga([&] { setup::CargaPrincipal(ctx, pasos); });
    ventana.show();
    QCoreApplication::processEvents();
    return sink.messages.isEmpty();
}

} // namespace

// From the start to the main window on an existing SQLite database, the administrator's
// sign-in (one slow password hash) included. Budget: 0.5 s.
static void BM_ArranqueHastaVentanaPrincipal(benchmark::State &state)
{
    if (!estacion().lista) {
        state.SkipWithError("cannot set the workstation up");
        return;
    }
    for (auto _ : state) {
        if (!arranca(true)) {
            state.SkipWithError("the start did not reach the main window quietly");
            return;
        }
    }
}
BENCHMARK(BM_ArranqueHastaVentanaPrincipal)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same without the password hash: what the program itself costs.
static void BM_ArranqueSinFirma(benchmark::State &state)
{
    if (!estacion().lista) {
        state.SkipWithError("cannot set the workstation up");
        return;
    }
    for (auto _ : state) {
        if (!arranca(false)) {
            state.SkipWithError("the start did not reach the main window quietly");
            return;
        }
    }
}
BENCHMARK(BM_ArranqueSinFirma)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
