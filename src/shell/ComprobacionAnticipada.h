#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace shell {

// The sign-in's password check, run ahead on a thread of its own: asked for whenever the typed
// password or the operator's stored hash changes, so that the answer for what was typed is
// usually known by Enter. An answer is given only for exactly the pair asked about, and a check of
// a pair nobody wants any more is stopped. Nothing acts on an answer but the caller at Enter.
class ComprobacionAnticipada {
public:
    using Comprueba = std::function<bool(const QString &tecleado, const QString &guardado, std::stop_token)>;

    explicit ComprobacionAnticipada(Comprueba comprueba);
    ~ComprobacionAnticipada();
    ComprobacionAnticipada(const ComprobacionAnticipada &) = delete;
    ComprobacionAnticipada &operator=(const ComprobacionAnticipada &) = delete;

    // Starts the thread. Until then nothing is checked ahead, and resultado() checks on the
    // caller's thread.
    void inicia();
    // The check of this pair, on the thread; the check of any other pair is stopped.
    void pide(const QString &tecleado, const QString &guardado);
    // The answer for this pair: from the check asked for earlier, or from one asked for now.
    // Waits for it.
    bool resultado(const QString &tecleado, const QString &guardado);
    // Drops the pair and its answer, and stops its check.
    void olvida();

private:
    struct Par {
        QString tecleado;
        QString guardado;
        bool operator==(const Par &) const = default;
    };
    void trabaja(std::stop_token fin);
    void cambiaPedido(std::optional<Par> par);

    Comprueba m_comprueba;
    std::mutex m_mutex;
    std::condition_variable_any m_cambio;
    std::optional<Par> m_pedido;     // the pair wanted
    std::optional<bool> m_respuesta; // its answer, once known
    std::stop_source m_enCurso;      // stops the check under way; asked to whenever m_pedido changes
    std::jthread m_hilo;
};

} // namespace shell
