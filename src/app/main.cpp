#include "app/Formularios.h"
#include "pac/ActualizaPacs.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"
#include "platform/sys/LocalZone.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBoxSink.h"
#include "platform/ui/SpanishLocale.h"
#include "setup/CargaPrincipal.h"
#include "setup/ui/ValidaConexionInicial.h"
#include "shell/Contexto.h"
#include "shell/ui/ClsOnReadyStateHttp.h"
#include "shell/ui/MIDZEV.h"
#include "shell/ui/frmAyuda.h"
#include "shell/ui/frmSplash.h"
#include "updater/ui/FrmActualizacion.h"

#include <QApplication>
#include <QScreen>

#include <optional>

int main(int argc, char **argv)
{
    platform::sys::pinLocalTimeZone();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(platform::settings::Settings::kOrganisation));
    QCoreApplication::setApplicationName(QString::fromLatin1(platform::settings::Settings::kApplication));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0.6"));
    // No display name: Qt would add it to every title, message boxes' too.
    QApplication::setWindowIcon(shell::ui::iconoPrograma());
    platform::ui::installControlBehavior(&app);
    const platform::ui::SpanishLocale espanol;
    if (!espanol.translated())
        qWarning("Qt's Spanish translations are missing (Debian qt6-translations-l10n)");

    platform::MessageBoxSink sink;
    platform::settings::Settings settings;
    shell::Contexto ctx(sink, settings);
    ctx.IdProducto = QStringLiteral("TELORINA");

    std::optional<platform::settings::SecretStore> secretos;
    if (auto s = platform::settings::SecretStore::open())
        secretos.emplace(std::move(*s));
    else
        sink.warning(QStringLiteral("TELORINA"), s.error().text());
    ctx.secretos = secretos ? &*secretos : nullptr;

    shell::ui::VentanaEspera espera;
    ctx.espera = &espera;

    // The start-up form's load: the connection (with the set-up dialog when needed), then the
    // check for a newer version, whose dialog may end the program.
    if (!setup::ui::ValidaConexionInicial(ctx))
        return 1;
    if (!updater::ui::VerificaActualizacionAlIniciar(ctx))
        return 0;

    shell::ui::frmSplash splash(ctx);
    if (splash.exec() != QDialog::Accepted)
        return 0;
    ctx.NombreEquipo = shell::LeeNombreEquipo();

    shell::ui::ModAyuda ayuda;
    shell::ui::MIDZEV *principal = nullptr;
    shell::ui::MIDZEV ventana(ctx, app::formularios(ctx, principal, ayuda));
    principal = &ventana;
    QObject::connect(&ventana, &shell::ui::MIDZEV::cierraAplicacion, &app, &QCoreApplication::quit);

    const pac::ConfiguracionPac configPac = pac::LeeConfiguracionPac(settings, ctx.secretos);
    auto entornoPac = [&] {
        return pac::EntornoPac{ctx.db(),     ctx.sink,  configPac, ctx.estadoPac, ctx.RFCContribuyente,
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
    app::revisionesInicio(pasos, ctx, ventana);
    ventana.carga([&] { setup::CargaPrincipal(ctx, pasos); });
    if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        ventana.setGeometry(pantalla->availableGeometry());
    ventana.showMaximized();
    const int codigo = app.exec();
    ctx.cnSistema.reset();
    return codigo;
}
