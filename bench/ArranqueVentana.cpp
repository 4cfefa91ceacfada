// The program started as a person starts it, on a virtual display, in turn with a minimal Qt Widgets
// window (bench_VentanaMinima): ours is the time from the start to the sign-in on screen plus the time
// from Enter on the sign-in typed (ADMIN and the administrator's own password) to the main window on
// screen, the typing left out, with Enter 300 ms after the last letter as a person presses it; the reference
// is the time from its start to its maximised window on screen. `razon` is the median of the rounds' ratios;
// `firma_ms` and `principal_ms` the medians of ours' two parts, and `razon_firma` the median ratio of the
// first part to the reference. Each round also signs in with Enter typed in the same burst as the password
// (`principal_inmediato_ms`, `razon_inmediata`), and starts the minimal window holding a label and a
// line edit (`minima_texto_ms`, `razon_texto`), which pays what any program's first text costs.
// Without a display it runs itself under xvfb-run.

#include "Compartido.h"
#include "Estacion.h"
#include "Referencia.h"
#include "support/BusSesion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const QString kTituloFirma = QStringLiteral("TELORINA");
const QString kTituloPrincipal = QStringLiteral("TELORIN - ARRENDAMIENTO");
const QString kTituloMinima = QStringLiteral("VENTANA MINIMA");
constexpr int kEsperaMs = 30000;
// The administrator's own password, as the first sign-in made them choose one.
constexpr const char *kPassword = "bancopruebas";

// The display, watched for top-level windows being mapped, and a keyboard that types into a window.
class Pantalla {
public:
    Pantalla()
    {
        int n = 0;
        m_c = xcb_connect(nullptr, &n);
        if (xcb_connection_has_error(m_c))
            return;
        auto it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (; n > 0 && it.rem; --n)
            xcb_screen_next(&it);
        m_root = it.data->root;
        const uint32_t mascara = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mascara);
        const xcb_setup_t *s = xcb_get_setup(m_c);
        m_min = s->min_keycode;
        auto *mapa = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, s->min_keycode, uint8_t(s->max_keycode - s->min_keycode + 1)),
            nullptr);
        if (mapa) {
            const xcb_keysym_t *k = xcb_get_keyboard_mapping_keysyms(mapa);
            const int por = mapa->keysyms_per_keycode;
            m_simbolos.assign(k, k + xcb_get_keyboard_mapping_keysyms_length(mapa));
            m_porTecla = por;
            free(mapa);
        }
        xcb_flush(m_c);
        m_ok = m_porTecla > 0;
    }
    ~Pantalla()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }
    Pantalla(const Pantalla &) = delete;
    Pantalla &operator=(const Pantalla &) = delete;
    bool ok() const { return m_ok; }

    // Waits for a top-level window titled `titulo` to be mapped: its id, 0 after `ms`.
    xcb_window_t espera(const QString &titulo, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
                xcb_window_t w = 0;
                if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                    const auto *m = reinterpret_cast<xcb_map_notify_event_t *>(e);
                    if (!m->override_redirect)
                        w = m->window;
                }
                free(e);
                if (!w)
                    continue;
                if (const xcb_window_t hallada = titulada(w, titulo, 3))
                    return hallada;
                vistos << this->titulo(w);
            }
            if (xcb_connection_has_error(m_c))
                return 0;
            pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
            poll(&p, 1, 5);
        }
        return 0;
    }

    // Types the text (lower-case letters, '\t', '\r') into the window.
    bool escribe(xcb_window_t w, const char *texto)
    {
        for (const char *p = texto; *p; ++p) {
            const xcb_keysym_t buscado = *p == '\t' ? 0xff09 : *p == '\r' ? 0xff0d : xcb_keysym_t(*p);
            int codigo = -1;
            for (size_t i = 0; m_porTecla && i < m_simbolos.size(); i += size_t(m_porTecla))
                if (m_simbolos[i] == buscado) {
                    codigo = int(m_min + i / size_t(m_porTecla));
                    break;
                }
            if (codigo < 0)
                return false;
            for (const uint8_t tipo : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
                xcb_key_press_event_t e;
                std::memset(&e, 0, sizeof e);
                e.response_type = tipo;
                e.detail = xcb_keycode_t(codigo);
                e.time = XCB_CURRENT_TIME;
                e.root = m_root;
                e.event = w;
                e.child = XCB_NONE;
                e.same_screen = 1;
                xcb_send_event(m_c, 0, w,
                               tipo == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                               reinterpret_cast<const char *>(&e));
            }
        }
        xcb_flush(m_c);
        return true;
    }

private:
    // `w` or the window inside it titled `titulo`: a window manager maps a frame of its own, with
    // the program's window inside, where a bare display maps the program's window itself.
    xcb_window_t titulada(xcb_window_t w, const QString &buscado, int niveles)
    {
        if (titulo(w) == buscado)
            return w;
        if (niveles == 0)
            return 0;
        auto *arbol = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr);
        if (!arbol)
            return 0;
        const xcb_window_t *hijos = xcb_query_tree_children(arbol);
        xcb_window_t hallada = 0;
        for (int i = 0; !hallada && i < xcb_query_tree_children_length(arbol); ++i)
            hallada = titulada(hijos[i], buscado, niveles - 1);
        free(arbol);
        return hallada;
    }

    QString titulo(xcb_window_t w)
    {
        auto *r = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        if (!r)
            return {};
        const QString t = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(r)),
                                            xcb_get_property_value_length(r));
        free(r);
        return t;
    }

public:
    QStringList vistos; // titles of the other windows mapped while waiting

private:
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    std::vector<xcb_keysym_t> m_simbolos;
    int m_porTecla = 0;
    int m_min = 0;
    bool m_ok = false;
};

// A home of its own for the program: its settings and keys where it looks for them.
struct Casa {
    QTemporaryDir dir;
    std::optional<benchcomun::Estacion> estacion;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    std::optional<testsupport::BusSesion> bus;

    Casa()
    {
        estacion.emplace(dir.filePath(QStringLiteral("config/ZEV/ZEV.conf")),
                         dir.filePath(QStringLiteral("data/ZEV/ZEV")),
                         QString::fromLatin1(kPassword).toUpper());
        estacion->settings.reset(); // written out before the program reads it
        entorno.insert(QStringLiteral("HOME"), dir.path());
        entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        entorno.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        entorno.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (!entorno.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
            entorno.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busDeSesion());
    }

    // A desktop has a session bus, which Qt's accessibility joins at the first widget with text.
    // Without one, the library tries to launch one for each program (a fork and exec), a cost no
    // operator pays: the bench gives both programs a bus of its own, or none when it cannot.
    QString busDeSesion()
    {
        bus.emplace();
        if (!bus->direccion.isEmpty())
            return bus->direccion;
        std::fputs("no dbus-daemon: both programs run without a session bus\n", stderr);
        return QStringLiteral("disabled:");
    }
};

// Starts `programa`; the process is ended by its destructor.
struct Proceso {
    QProcess p;
    Proceso(const QString &programa, const QProcessEnvironment &e, const QStringList &argumentos = {})
    {
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(programa, argumentos);
    }
    ~Proceso()
    {
        p.kill();
        p.waitForFinished(5000);
    }
};

void BM_ArranqueProcesoVsVentanaMinima(benchmark::State &state)
{
    const QString carpeta = QCoreApplication::applicationDirPath();
    const QString programa = QDir(carpeta).absoluteFilePath(QStringLiteral("../bin/telorina"));
    const QString minima = QDir(carpeta).absoluteFilePath(QStringLiteral("bench_VentanaMinima"));
    Pantalla pantalla;
    if (!pantalla.ok()) {
        benchcomun::falta(state, "no display");
        return;
    }
    Casa casa;
    if (!casa.estacion->lista) {
        state.SkipWithError("cannot set the workstation up");
        return;
    }
    std::vector<double> firmas, principales, inmediatos, conTexto, razonesTexto, razonesFirma;
    // One start and sign-in: the time to the sign-in on screen plus the time from the first key
    // timed to the main window on screen; 0 after a failure, told through `state`.
    const auto entra = [&](bool pausa) -> double {
        QElapsedTimer t;
        t.start();
        Proceso p(programa, casa.entorno);
        const xcb_window_t firma = pantalla.espera(kTituloFirma, kEsperaMs);
        const double hastaFirma = double(t.nsecsElapsed()) / 1e6;
        // Pauses as a person's, left out of the time: before typing, as keys that come before the
        // window has its focus go to no field, and after the login, which is looked up as the
        // operator leaves it.
        QThread::msleep(700);
        if (!firma || !pantalla.escribe(firma, "admin\t")) {
            state.SkipWithError("the sign-in did not show");
            return 0;
        }
        QThread::msleep(300);
        if (pausa) {
            pantalla.escribe(firma, kPassword);
            QThread::msleep(300);
        }
        t.start();
        const QByteArray conEnter = QByteArray(kPassword) + '\r';
        pantalla.escribe(firma, pausa ? "\r" : conEnter.constData());
        if (!pantalla.espera(kTituloPrincipal, kEsperaMs)) {
            const QByteArray motivo = "the main window did not show after the sign-in; shown: " +
                                      pantalla.vistos.join(QStringLiteral(", ")).toUtf8();
            state.SkipWithError(motivo.constData());
            return 0;
        }
        const double hastaPrincipal = double(t.nsecsElapsed()) / 1e6;
        (pausa ? principales : inmediatos).push_back(hastaPrincipal);
        if (pausa)
            firmas.push_back(hastaFirma);
        return hastaFirma + hastaPrincipal;
    };
    referencia::Alternancia a;
    std::vector<double> razonesInmediatas;
    for (auto _ : state) {
        QElapsedTimer t;
        const double nuestro = entra(true);
        const double inmediato = nuestro > 0 ? entra(false) : 0;
        if (inmediato == 0)
            return;
        double ref = 0;
        for (const bool texto : {false, true}) {
            t.start();
            Proceso p(minima, casa.entorno, texto ? QStringList{QStringLiteral("--texto")} : QStringList{});
            if (!pantalla.espera(kTituloMinima, kEsperaMs)) {
                state.SkipWithError("the minimal window did not show");
                return;
            }
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (texto) {
                conTexto.push_back(ms);
                razonesTexto.push_back(nuestro / ms);
            } else {
                ref = ms;
                razonesInmediatas.push_back(inmediato / ms);
                razonesFirma.push_back(firmas.back() / ms);
            }
        }
        a.nuestro.push_back(nuestro);
        a.ref.push_back(ref);
    }
    a.reporta(state, "minima_ms");
    state.counters["minima_texto_ms"] = referencia::mediana(conTexto);
    state.counters["razon_texto"] = referencia::mediana(razonesTexto);
    state.counters["firma_ms"] = referencia::mediana(firmas);
    state.counters["razon_firma"] = referencia::mediana(razonesFirma);
    state.counters["principal_ms"] = referencia::mediana(principales);
    state.counters["principal_inmediato_ms"] = referencia::mediana(inmediatos);
    state.counters["razon_inmediata"] = referencia::mediana(razonesInmediatas);
}
BENCHMARK(BM_ArranqueProcesoVsVentanaMinima)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchcomun::vueltas(9));

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::vector<char *> args{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"),
                                 const_cast<char *>("-s"), const_cast<char *>("-screen 0 1366x768x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 2;
    }
    return benchcomun::corre<QCoreApplication>(argc, argv);
}
