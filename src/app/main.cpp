#include "app/Formularios.h"
#include "pac/ActualizaPacs.h"
#include "platform/settings/PasswordHash.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"
#include "platform/sys/LocalZone.h"
#include "platform/sys/Trampolines.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DesktopWarmup.h"
#include "platform/ui/MessageBoxSink.h"
#include "platform/ui/SpanishLocale.h"
#include "platform/ui/TrasPintar.h"
#include "setup/CargaPrincipal.h"
#include "setup/ui/ValidaConexionInicial.h"
#include "shell/Contexto.h"
#include "shell/ui/ClsOnReadyStateHttp.h"
#include "shell/ui/MIDZEV.h"
#include "shell/ui/frmAyuda.h"
#include "shell/ui/frmSplash.h"
#include "updater/ui/FrmActualizacion.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QThread>

#include <future>
#include <memory>
#include <optional>

namespace {

// What the start reads, and tries, on a thread of its own while the sign-in is built.
struct Anticipo {
    platform::Result<platform::settings::SecretStore> secretos;
    setup::ui::IntentoGuardado intento;
};

} // namespace

int main(int argc, char **argv)
{
    platform::sys::pinLocalTimeZone();
    platform::ui::DesktopWarmup escritorio;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(platform::settings::Settings::kOrganisation));
    QCoreApplication::setApplicationName(QString::fromLatin1(platform::settings::Settings::kApplication));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0.6"));
    // No display name: Qt would add it to every title, message boxes' too.
    QApplication::setWindowIcon(shell::ui::iconoPrograma());
    platform::ui::installControlBehavior(&app);
    escritorio.finish();
    const platform::ui::SpanishLocale espanol;
    if (!espanol.translated())
        qWarning("Qt's Spanish translations are missing (Debian qt6-translations-l10n)");

    // The key file and the saved connection are read, and the connection tried, on a thread while
    // the sign-in is built: the thread reads a settings object of its own and hands the connection
    // to this thread. What they have to tell the operator waits for this thread.
    auto anticipo = std::async(std::launch::async, [hilo = QThread::currentThread()] {
        const platform::settings::Settings propios;
        auto s = platform::settings::SecretStore::open();
        auto intento = setup::ui::IntentaConexionGuardada(propios, s ? &*s : nullptr, hilo);
        return Anticipo{std::move(s), std::move(intento)};
    });
    platform::MessageBoxSink sink;
    platform::settings::Settings settings;
    shell::Contexto ctx(sink, settings);
    ctx.IdProducto = QStringLiteral("TELORINA");
    shell::ui::VentanaEspera espera;
    ctx.espera = &espera;
    shell::ui::frmSplash splash(ctx);
    Anticipo leido = anticipo.get();

    std::optional<platform::settings::SecretStore> secretos;
    if (leido.secretos)
        secretos.emplace(std::move(*leido.secretos));
    else
        sink.warning(QStringLiteral("TELORINA"), leido.secretos.error().text());
    ctx.secretos = secretos ? &*secretos : nullptr;

    // The start-up form's load: the connection (with the set-up dialog when needed), then the
    // check for a newer version, whose dialog may end the program.
    if (!setup::ui::ValidaConexionInicial(ctx, {}, std::move(leido.intento)))
        return 1;
    if (!updater::ui::VerificaActualizacionAlIniciar(ctx))
        return 0;
    // The main window and its forms' list depend on nobody's sign-in: they are built while the
    // operator types, once the sign-in is on screen, or after it when the operator was quicker;
    // the crypto library is readied then too (the password's hash, and the cipher that opens the
    // company key), and the sign-in's thread that checks the password as it is typed is started.
    shell::ui::ModAyuda ayuda;
    shell::ui::MIDZEV *principal = nullptr;
    std::unique_ptr<shell::ui::MIDZEV> ventana;
    bool sinCripto = false;
    const auto construye = [&] {
        if (ventana || sinCripto)
            return;
        // The crypto library is opened at its first use: a broken installation is told here, with
        // the loader's reason, rather than stopping the program at the hash.
        if (const platform::Status s = platform::sys::openCryptoLibrary(); !s) {
            sinCripto = true;
            sink.warning(QStringLiteral("TELORINA"), s.error().text());
            splash.done(QDialog::Rejected);
            return;
        }
        ventana = std::make_unique<shell::ui::MIDZEV>(ctx, app::formularios(ctx, principal, ayuda));
        principal = ventana.get();
        // Laid out over the screen and given its window on the display now: showing it only maps it.
        if (const QScreen *pantalla = QGuiApplication::primaryScreen())
            ventana->setGeometry(pantalla->availableGeometry());
        ventana->ensurePolished();
        if (QLayout *l = ventana->layout())
            l->activate();
        ventana->winId();
        ventana->preparaFondo();
        platform::settings::PasswordHash::prepare();
        platform::settings::SecretStore::prepare();
        splash.preparaHilo();
    };
    platform::ui::trasPrimerPintado(&splash, construye);

    std::optional<pac::ConfiguracionPac> configPac;
    auto entornoPac = [&] {
        return pac::EntornoPac{ctx.db(),     ctx.sink,  *configPac, ctx.estadoPac, ctx.RFCContribuyente,
                               ctx.secretos, &settings, ctx.espera};
    };
    const auto registra = [](const char *paso, const platform::Status &s) {
        if (!s)
            qWarning("%s: %s", paso, qUtf8Printable(s.error().text()));
    };
    setup::PasosCarga pasos;
    pasos.ActualizaListaPacs = [&] {
        auto e = entornoPac();
        registra("ActualizaListaPacs", pac::ActualizaListaPacs(e));
    };
    pasos.ActualizaUrlsPacs = [&] {
        auto e = entornoPac();
        registra("ActualizaUrlsPacs", pac::ActualizaUrlsPacs(e));
    };
    pasos.ActualizaUsuariosPacs = [&] {
        auto e = entornoPac();
        registra("ActualizaUsuariosPacs", pac::ActualizaUsuariosPacs(e));
    };
    // Once the sign-in is accepted, and before it closes, the main window is shown.
    splash.alEntrar = [&] {
        ctx.NombreEquipo = shell::LeeNombreEquipo();
        construye();
        if (!ventana)
            return;
        QObject::connect(ventana.get(), &shell::ui::MIDZEV::cierraAplicacion, &app, &QCoreApplication::quit);
        configPac = pac::LeeConfiguracionPac(settings, ctx.secretos);
        app::revisionesInicio(pasos, ctx, *ventana);
        ventana->showMaximized();
        // The load waits for the window to be drawn, and runs before any command the operator
        // gives.
        platform::ui::trasPrimerPintado(ventana.get(),
                                        [&] { ventana->carga([&] { setup::CargaPrincipal(ctx, pasos); }); });
    };
    if (splash.exec() != QDialog::Accepted)
        return sinCripto ? 1 : 0;
    if (!ventana)
        return 1;
    // Shown while the sign-in still held the keyboard: it takes it now.
    ventana->activateWindow();
    const int codigo = app.exec();
    ctx.cnSistema.reset();
    return codigo;
}
