#include "masterdata/CatalogosInicio.h"
#include "platform/MessageSink.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"
#include "schema/AdministradorInicial.h"
#include "setup/CargaPrincipal.h"
#include "setup/Configuracion.h"
#include "setup/EmisorVarsis.h"
#include "setup/ui/ValidaConexionInicial.h"
#include "shell/Contexto.h"
#include "shell/ui/MIDZEV.h"
#include "shell/ui/frmSplash.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// A workstation that has been set up: an existing SQLite database brought to the current schema
// with the issuer, the administrator and the 4.0 catalogs in place, and its saved settings.
struct Estacion {
    QTemporaryDir dir;
    std::optional<platform::settings::Settings> settings;
    std::optional<platform::settings::SecretStore> secretos;
    bool lista = false;

    Estacion()
    {
        settings.emplace(dir.filePath(QStringLiteral("zev.ini")));
        auto s = platform::settings::SecretStore::open(dir.filePath(QStringLiteral("llaves")));
        if (!s)
            return;
        secretos.emplace(std::move(*s));
        platform::db::ConnSettings c;
        c.path = dir.filePath(QStringLiteral("VEDUDADIR.sqlite"));
        setup::DatosEmisor emisor{
            QStringLiteral("ESCUELA KEMPER URGATE"), QStringLiteral("EKU9003173C9"), {}};
        auto &ajustes = *settings;
        if (!setup::PreparaBaseDatos(c, [&ajustes] { return schema::hashAdministradorInicial(ajustes); }))
            return;
        auto conexion = setup::ConectaYGuardaEmisor(c, emisor);
        if (!conexion)
            return;
        platform::RecordingSink sink;
        shell::Contexto ctx(sink, *settings);
        ctx.cnSistema = std::move(conexion->db);
        setup::CargaPrincipal(ctx, {});
        auto &db = ctx.db();
        if (!db.exec(QStringLiteral(
                "INSERT INTO CAT_EXPORTACION (C_EXPORTACION, DESCRIPCION) VALUES ('01', 'No aplica')")) ||
            !db.exec(QStringLiteral("UPDATE VARSIS SET DENOMINACION = 'ESCUELA KEMPER URGATE'")))
            return;
        lista = setup::GuardaDatos(*settings, &*secretos, c, emisor).ok();
    }
};

Estacion &estacion()
{
    static Estacion e;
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
