#include "Compartido.h"
#include "Estacion.h"
#include "setup/ui/ValidaConexionInicial.h"
#include "shell/EsperaRespuesta.h"
#include "shell/ui/MIDZEV.h"
#include "shell/ui/frmSplash.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

// The administrator's own password, as the first sign-in made them choose one.
const QString kPassword = QStringLiteral("BANCO-DE-PRUEBAS");

benchcomun::Estacion &estacion()
{
    static benchcomun::Estacion e({}, {}, kPassword);
    return e;
}

// Milliseconds of the last start: to the main window on screen, then its load.
double gVentanaMs = 0;
double gCargaMs = 0;

// One start, in the program's order: the saved connection, the sign-in of the administrator, the
// main window on screen, then its load (schema sequence, start-up checks).
bool arranca(bool conFirma)
{
    QElapsedTimer reloj;
    reloj.start();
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
        splash.txtPassword->setText(kPassword);
        splash.cmdAccept_Click();
        pruebas::esperaRespuesta(splash);
        if (splash.result() != QDialog::Accepted)
            return false;
    } else {
        ctx.UsuarioActual = QStringLiteral("ADMIN");
    }
    ctx.NombreEquipo = shell::LeeNombreEquipo();
    shell::ui::MIDZEV ventana(ctx, {});
    ventana.preparaFondo();
    ventana.show();
    QCoreApplication::processEvents();
    gVentanaMs = double(reloj.nsecsElapsed()) / 1e6;
    reloj.start();
    setup::PasosCarga pasos;
    pasos.ValidaCatalogos40 = [&ctx] { (void)masterdata::ValidaCatalogos40(ctx.db(), ctx.sink); };
    pasos.ValidaDenominacion = [&ctx] { (void)masterdata::ValidaDenominacion(ctx.db(), ctx.sink); };
    ventana.carga([&] { setup::CargaPrincipal(ctx, pasos); });
    QCoreApplication::processEvents();
    gCargaMs = double(reloj.nsecsElapsed()) / 1e6;
    return sink.messages.isEmpty();
}

} // namespace

// Runs starts; `ventana_ms` and `carga_ms` are the means of their two parts.
static void corre(benchmark::State &state, bool conFirma)
{
    if (!estacion().lista) {
        state.SkipWithError("cannot set the workstation up");
        return;
    }
    double ventana = 0, carga = 0;
    for (auto _ : state) {
        if (!arranca(conFirma)) {
            state.SkipWithError("the start did not reach the main window quietly");
            return;
        }
        ventana += gVentanaMs;
        carga += gCargaMs;
    }
    const double n = double(qMax<benchmark::IterationCount>(1, state.iterations()));
    state.counters["ventana_ms"] = ventana / n;
    state.counters["carga_ms"] = carga / n;
}

// From the start to the main window on an existing SQLite database, the administrator's
// sign-in (one slow password hash) included, and the load that follows. Budget: 0.5 s.
static void BM_ArranqueHastaVentanaPrincipal(benchmark::State &state)
{
    corre(state, true);
}
BENCHMARK(BM_ArranqueHastaVentanaPrincipal)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(benchcomun::segundosMinimos(2.0));

// The same without the password hash: what the program itself costs.
static void BM_ArranqueSinFirma(benchmark::State &state)
{
    corre(state, false);
}
BENCHMARK(BM_ArranqueSinFirma)->Unit(benchmark::kMillisecond)->MinTime(benchcomun::segundosMinimos(2.0));

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return benchcomun::corrida(argc, argv);
}
