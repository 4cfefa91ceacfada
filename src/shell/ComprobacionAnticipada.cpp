#include "shell/ComprobacionAnticipada.h"

#include <system_error>

namespace shell {

ComprobacionAnticipada::ComprobacionAnticipada(Comprueba comprueba) : m_comprueba(std::move(comprueba)) {}

ComprobacionAnticipada::~ComprobacionAnticipada()
{
    olvida();
    // The thread is told to end and joined by its own destructor.
}

void ComprobacionAnticipada::inicia()
{
    if (m_hilo.joinable())
        return;
    try {
        m_hilo = std::jthread([this](std::stop_token fin) { trabaja(std::move(fin)); });
    } catch (const std::system_error &) {
        // No thread to be had: the check runs at Enter, as it would without one.
    }
}

void ComprobacionAnticipada::cambiaPedido(std::optional<Par> par)
{
    const std::lock_guard candado(m_mutex);
    if (m_pedido == par)
        return;
    m_enCurso.request_stop();
    m_pedido = std::move(par);
    m_respuesta.reset();
    m_cambio.notify_all();
}

void ComprobacionAnticipada::pide(const QString &tecleado, const QString &guardado)
{
    cambiaPedido(Par{tecleado, guardado});
}

void ComprobacionAnticipada::olvida()
{
    cambiaPedido(std::nullopt);
}

bool ComprobacionAnticipada::resultado(const QString &tecleado, const QString &guardado)
{
    if (!m_hilo.joinable())
        return m_comprueba(tecleado, guardado, {});
    pide(tecleado, guardado);
    std::unique_lock candado(m_mutex);
    m_cambio.wait(candado, [this] { return m_respuesta.has_value(); });
    return *m_respuesta;
}

void ComprobacionAnticipada::trabaja(std::stop_token fin)
{
    std::unique_lock candado(m_mutex);
    for (;;) {
        if (!m_cambio.wait(candado, fin, [this] { return m_pedido && !m_respuesta; }))
            return;
        const Par par = *m_pedido;
        m_enCurso = std::stop_source();
        const std::stop_token parar = m_enCurso.get_token();
        candado.unlock();
        const bool valido = m_comprueba(par.tecleado, par.guardado, parar);
        candado.lock();
        // Stopped, the pair changed meanwhile and has its own check: this answer is nobody's.
        if (!parar.stop_requested()) {
            m_respuesta = valido;
            m_cambio.notify_all();
        }
    }
}

} // namespace shell
