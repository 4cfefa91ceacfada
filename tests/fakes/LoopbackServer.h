#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace fakes {

// What a double received: the last request is kept so a test can check what was sent.
struct Recorded {
    QByteArray method;
    QByteArray path;                      // without the query
    QByteArray target;                    // path and query as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct Canned {
    int status = 200;
    QByteArray contentType = "text/xml; charset=utf-8";
    QByteArray body;
    int delayMs = 0; // wait before answering, to make a client's time-out fire
};

// An HTTP server on 127.0.0.1 and a free port, in a thread of its own, that answers every path
// from canned answers or from a function. Unknown paths get 404. Never listens beyond loopback.
class LoopbackServer {
public:
    LoopbackServer();
    // Speaks HTTPS with the given PEM certificate and key (a test makes them and trusts the
    // certificate in its client).
    LoopbackServer(const QString &certFile, const QString &keyFile);
    // On the given port of 127.0.0.1 (0: a free one), HTTPS when a certificate is given; port()
    // is -1 when the port could not be taken.
    LoopbackServer(const QString &certFile, const QString &keyFile, int port);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    int port() const;
    // "http://127.0.0.1:<port>" (https for a TLS server) followed by the path (which should begin with "/").
    QString url(const QString &path) const;

    void answer(const QByteArray &path, Canned canned);
    void answerFile(const QByteArray &path, const QString &file, int status = 200);
    void answerWith(const QByteArray &path, std::function<Canned(const Recorded &)> handler);
    // Every path not given its own answer.
    void answerOthers(Canned canned);

    Recorded last() const;
    int count() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A self-signed TLS certificate for 127.0.0.1 ("local.crt", key "local.key") made in `carpeta`
// with the openssl command; the certificate's path, or "" when openssl failed.
QString CreaCertificadoLocal(const QString &carpeta, int dias = 2);

// The certificate of a provider double that runs across restarts: the one kept in `carpeta`
// ("local.crt" and "local.key") while it stays valid for another day, so that the CA the operator
// chose in the provider form keeps working; else a new one valid for `dias` days.
QString CertificadoLocalDuradero(const QString &carpeta, int dias = 365);

} // namespace fakes
