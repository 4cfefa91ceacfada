#include "app/Arranque.h"

#include "app/Formularios.h"
#include "maintenance/Respaldo.h"
#include "maintenance/ui/FrmRespaldoZEV.h"
#include "platform/ui/AfterFirstPaint.h"
#include "updater/ui/FrmActualizacion.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>

#include <future>

namespace app {

namespace {

const QString kTitulo = QStringLiteral("TELORINA");

std::unique_ptr<platform::settings::Settings> ajustesDe(const QString &archivo)
{
    if (archivo.isEmpty())
        return std::make_unique<platform::settings::Settings>();
    return std::make_unique<platform::settings::Settings>(archivo);
}

platform::Result<platform::settings::SecretStore> secretosDe(const QString &carpeta)
{
    if (carpeta.isEmpty())
        return platform::settings::SecretStore::open();
    return platform::settings::SecretStore::open(carpeta);
}

// What the start reads on a thread of its own while the sign-in is built.
struct Anticipo {
    platform::Result<platform::settings::SecretStore> secretos;
    platform::Result<setup::DatosGuardados> guardados;
};

} // namespace

Arranque::Arranque(platform::MessageSink &sink, LugarEstacion lugar)
    : m_sink(sink), m_recupera(sink), m_lugar(std::move(lugar)),
      m_settings(ajustesDe(m_lugar.archivoAjustes)),
      m_ctx(std::make_unique<shell::Contexto>(m_recupera, *m_settings))
{
    m_ctx->IdProducto = kTitulo;
    m_ctx->espera = &m_espera;
}

Arranque::~Arranque()
{
    // The forms go before the connection they use, and the connection before the context.
    m_ventana.reset();
    m_splash.reset();
    if (m_ctx)
        m_ctx->cnSistema.reset();
}

void Arranque::abreEstacion()
{
    // The key file and the saved connection are read on a thread while the sign-in is built: the
    // thread reads a settings object of its own. The connection is opened on this thread, which
    // uses it (conecta()). What they have to tell the operator waits for this thread.
    auto anticipo = std::async(std::launch::async, [lugar = m_lugar] {
        const auto propios = ajustesDe(lugar.archivoAjustes);
        auto s = secretosDe(lugar.carpetaDatos);
        auto guardados = setup::LeeDatosGuardados(*propios, s ? &*s : nullptr);
        return Anticipo{std::move(s), std::move(guardados)};
    });
    m_splash = std::make_unique<shell::ui::frmSplash>(*m_ctx);
    m_splash->alEntrar = [this] { entra(); };
    Anticipo leido = anticipo.get();
    if (leido.secretos)
        m_secretos.emplace(std::move(*leido.secretos));
    else
        m_sink.warning(kTitulo, leido.secretos.error().text());
    m_ctx->secretos = m_secretos ? &*m_secretos : nullptr;
    m_guardados.emplace(std::move(leido.guardados));
}

bool Arranque::conecta(const std::function<int(setup::ui::frmAltaAteb &)> &muestra)
{
    std::optional<platform::Result<setup::DatosGuardados>> guardados;
    guardados.swap(m_guardados);
    if (!setup::ui::ValidaConexionInicial(*m_ctx, muestra, std::move(guardados)))
        return false;
    // Before anyone signs in: a restore that did not end is told, with its two roads.
    if (m_ctx->NombreEquipo.isEmpty())
        m_ctx->NombreEquipo = shell::LeeNombreEquipo();
    maintenance::ui::RevisaRestauracionInterrumpida(*m_ctx, maintenance::ui::dialogosRestauracion(), nullptr,
                                                    carpetaRespaldos());
    return true;
}

QString Arranque::carpetaRespaldos() const
{
    // A workstation of its own (a test's) keeps its backups in its data folder.
    return m_lugar.carpetaDatos.isEmpty() ? maintenance::CarpetaRespaldos()
                                          : QDir(m_lugar.carpetaDatos).filePath(QStringLiteral("Respaldos"));
}

bool Arranque::revisaActualizacion()
{
    return updater::ui::VerificaActualizacionAlIniciar(*m_ctx);
}

shell::ui::MIDZEV *Arranque::construyeVentana()
{
    if (m_ventana)
        return m_ventana.get();
    m_ventana = std::make_unique<shell::ui::MIDZEV>(*m_ctx, formularios(*m_ctx, m_principal, m_ayuda));
    m_principal = m_ventana.get();
    // Laid out over the screen and given its window on the display now: showing it only maps it.
    if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        m_ventana->setGeometry(pantalla->availableGeometry());
    m_ventana->ensurePolished();
    if (QLayout *l = m_ventana->layout())
        l->activate();
    m_ventana->winId();
    m_ventana->preparaFondo();
    return m_ventana.get();
}

pac::EntornoPac Arranque::entornoPac()
{
    return pac::EntornoPac{
        m_ctx->db(),     m_ctx->sink,      *m_configPac, m_ctx->estadoPac, m_ctx->RFCContribuyente,
        m_ctx->secretos, m_settings.get(), m_ctx->espera};
}

void Arranque::entra()
{
    m_ctx->NombreEquipo = shell::LeeNombreEquipo();
    // From here on a refusal for a key renewed away offers an administrator's sign-in.
    m_recupera.conecta(m_ctx.get());
    construyeVentana();
    QObject::connect(m_ventana.get(), &shell::ui::MIDZEV::cierraAplicacion, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    m_configPac = pac::LeeConfiguracionPac(*m_settings, m_ctx->secretos);
    const auto registra = [](const char *paso, const platform::Status &s) {
        if (!s)
            qWarning("%s: %s", paso, qUtf8Printable(s.error().text()));
    };
    m_pasos.ActualizaListaPacs = [this, registra] {
        auto e = entornoPac();
        registra("ActualizaListaPacs", pac::ActualizaListaPacs(e));
    };
    m_pasos.ActualizaUrlsPacs = [this, registra] {
        auto e = entornoPac();
        registra("ActualizaUrlsPacs", pac::ActualizaUrlsPacs(e));
    };
    m_pasos.ActualizaUsuariosPacs = [this, registra] {
        auto e = entornoPac();
        registra("ActualizaUsuariosPacs", pac::ActualizaUsuariosPacs(e));
    };
    revisionesInicio(m_pasos, *m_ctx, *m_ventana);
    quitaRestosDeRestauracion();
    m_ventana->showMaximized();
    // The load waits for the window to be drawn, and runs before any command the operator gives.
    platform::ui::afterFirstPaint(m_ventana.get(), [this] { carga(); });
}

void Arranque::quitaRestosDeRestauracion()
{
    // Full copies of the database that a killed restore left would stay for good otherwise.
    const QString carpeta = carpetaRespaldos();
    auto quitados = maintenance::LimpiaRestauracionesInterrumpidas(m_ctx->db(), carpeta);
    if (!quitados) {
        qWarning("%s", qUtf8Printable(quitados.error().text()));
        return;
    }
    if (!quitados->isEmpty())
        m_sink.show({kTitulo, maintenance::AvisoRestosRestauracion(*quitados), platform::Icon::Information,
                     platform::Buttons::Ok});
}

void Arranque::carga()
{
    if (m_cargada || !m_ventana)
        return;
    m_cargada = true;
    m_ventana->carga([this] { setup::CargaPrincipal(*m_ctx, m_pasos); });
}

} // namespace app
