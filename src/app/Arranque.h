#pragma once

#include "pac/ActualizaPacs.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/Settings.h"
#include "setup/CargaPrincipal.h"
#include "setup/ui/ValidaConexionInicial.h"
#include "shell/Contexto.h"
#include "shell/ui/ClsOnReadyStateHttp.h"
#include "shell/ui/MIDZEV.h"
#include "shell/ui/RecuperaLlave.h"
#include "shell/ui/frmAyuda.h"
#include "shell/ui/frmSplash.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace app {

// Where a workstation keeps what is its own: the data folder (its key files) and the settings
// file. Empty, the operator's own ones.
struct LugarEstacion {
    QString carpetaDatos;
    QString archivoAjustes;
};

// The program's start, one method per phase, in the order main() calls them; a test calls the
// same ones with a workstation of its own. Messages go to `sink`.
class Arranque {
public:
    explicit Arranque(platform::MessageSink &sink, LugarEstacion lugar = {});
    ~Arranque();
    Arranque(const Arranque &) = delete;
    Arranque &operator=(const Arranque &) = delete;

    // The workstation's secret store opened and the saved connection read, on a thread of their
    // own while the sign-in is built; a store that does not open is told and the start goes on
    // without secrets.
    void abreEstacion();
    // The database connection, opened on this thread, which uses it: the saved one, or the
    // first-run dialog that prepares the database (`muestra` shows it: by default its exec()).
    // False when the program must end.
    bool conecta(const std::function<int(setup::ui::frmAltaAteb &)> &muestra = {});
    // The check for a newer version; false when its dialog ends the program.
    bool revisaActualizacion();
    // The sign-in with the company key (built by abreEstacion()); accepting it runs entra().
    shell::ui::frmSplash &inicioSesion() { return *m_splash; }
    // The main window with the program's forms, built once (while the operator types, or at the
    // sign-in when the operator was quicker).
    shell::ui::MIDZEV *construyeVentana();
    // Once signed in: the PAC settings read, the start-up checks given their forms, what a killed
    // restore left removed (and the operator told), the main window shown; its load follows its
    // first paint.
    void entra();
    // The main window's load (schema steps, the PAC lists, the start-up checks); runs once.
    void carga();

    shell::Contexto &contexto() { return *m_ctx; }
    platform::settings::Settings &ajustes() { return *m_settings; }
    shell::ui::MIDZEV *ventana() { return m_ventana.get(); }
    bool cargada() const { return m_cargada; }

private:
    pac::EntornoPac entornoPac();
    void quitaRestosDeRestauracion();
    QString carpetaRespaldos() const;

    platform::MessageSink &m_sink;
    // The session's messages: a workstation left with a renewed-away key is offered an
    // administrator's sign-in in place.
    shell::ui::RecuperaLlave m_recupera;
    LugarEstacion m_lugar;
    std::unique_ptr<platform::settings::Settings> m_settings;
    std::optional<platform::settings::SecretStore> m_secretos;
    std::unique_ptr<shell::Contexto> m_ctx;
    shell::ui::VentanaEspera m_espera;
    std::optional<platform::Result<setup::DatosGuardados>> m_guardados;
    std::unique_ptr<shell::ui::frmSplash> m_splash;
    shell::ui::ModAyuda m_ayuda;
    shell::ui::MIDZEV *m_principal = nullptr;
    std::unique_ptr<shell::ui::MIDZEV> m_ventana;
    std::optional<pac::ConfiguracionPac> m_configPac;
    setup::PasosCarga m_pasos;
    bool m_cargada = false;
};

} // namespace app
