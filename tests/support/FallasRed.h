#pragma once

// The ways a web service fails, each with a loopback address that fails that way, for the tables
// that check what the operator is told. Header-only.

#include "fakes/LoopbackServer.h"

#include <QDir>
#include <QProcess>
#include <QString>

#include <memory>

namespace testsupport {

enum class Falla { Rechazada, SinHttps, CertificadoMalo, TiempoAgotado, ErrorProveedor };

struct CasoFalla {
    const char *nombre;
    Falla falla;
};

inline const CasoFalla kFallas[] = {
    {"nobody listens", Falla::Rechazada},
    {"plain http address", Falla::SinHttps},
    {"certificate nobody trusts", Falla::CertificadoMalo},
    {"no answer in time", Falla::TiempoAgotado},
    {"the provider's error", Falla::ErrorProveedor},
};

// How the PAC clients' stored text of each failure begins (their transport numbering and the
// transport's reason, the refused address, or the error status with what came with it).
inline QString textoPac(Falla f)
{
    switch (f) {
    case Falla::Rechazada: return QStringLiteral("Error: 12029: No se pudo conectar con el servicio web");
    case Falla::SinHttps:
        return QStringLiteral("La dirección del servicio web no usa una conexión segura (https): http://");
    case Falla::CertificadoMalo:
        return QStringLiteral("Error: 12175: No se pudo verificar la conexión segura");
    case Falla::TiempoAgotado: return QStringLiteral("Error: 12002: Se agotó el tiempo de espera");
    case Falla::ErrorProveedor:
        return QStringLiteral("Error Codigo de Estado Web Service Status: 500: Internal Server Error ");
    }
    return {};
}

// A plain server, an HTTPS server whose self-signed certificate the client does not trust, and a
// port where nobody listens. The client's time-out must stay under `kSilencioMs`.
class DoblesFalla {
public:
    static constexpr int kSilencioMs = 20000;

    explicit DoblesFalla(const QString &carpeta)
    {
        const QString cer = QDir(carpeta).filePath(QStringLiteral("ajeno.crt"));
        const QString key = QDir(carpeta).filePath(QStringLiteral("ajeno.key"));
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                 QStringLiteral("-out"), cer, QStringLiteral("-days"), QStringLiteral("2"),
                 QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=IP:127.0.0.1")});
        p.waitForFinished(60000);
        seguro = std::make_unique<fakes::LoopbackServer>(cer, key);
        fakes::LoopbackServer nadie;
        m_cerrado = nadie.port();
    }

    // The address of `ruta` that fails as `f` says; `error` is the provider's answer of
    // ErrorProveedor. Every other kind answers `error` too, so that a request that got through
    // would show.
    QString direccion(Falla f, const QByteArray &ruta, const fakes::Canned &error)
    {
        switch (f) {
        case Falla::Rechazada:
            return QStringLiteral("http://127.0.0.1:%1").arg(m_cerrado) + QString::fromLatin1(ruta);
        case Falla::SinHttps:
        case Falla::ErrorProveedor: plano.answer(ruta, error); return plano.url(QString::fromLatin1(ruta));
        case Falla::CertificadoMalo:
            seguro->answer(ruta, error);
            return seguro->url(QString::fromLatin1(ruta));
        case Falla::TiempoAgotado: {
            fakes::Canned lento = error;
            lento.delayMs = kSilencioMs;
            plano.answer("/lento" + ruta, lento);
            return plano.url(QStringLiteral("/lento") + QString::fromLatin1(ruta));
        }
        }
        return {};
    }
    // Plain HTTP is allowed for every kind but the one that checks its refusal.
    static bool permiteHttp(Falla f) { return f != Falla::SinHttps; }
    // Requests that reached a double.
    int recibidas() const { return plano.count() + seguro->count(); }

    fakes::LoopbackServer plano;
    std::unique_ptr<fakes::LoopbackServer> seguro;

private:
    int m_cerrado = 0;
};

} // namespace testsupport
