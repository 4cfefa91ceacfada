/*
 * Runs a small HTTP or HTTPS server inside the test process and lets the test decide what it
 * replies. The constructor binds the port, then starts a thread that accepts requests; each POST
 * or GET lands in Impl::serve, which records it, picks an answer and writes it back. The test
 * thread registers answers and reads the records while requests are being handled on other
 * threads, so both sides meet in Impl under one mutex. Destruction wakes delayed answers, stops
 * the loop and joins the thread, in that order. Two functions at the end make or reuse the
 * certificate that the HTTPS mode needs.
 */
#include "fakes/LoopbackServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace fakes {

struct LoopbackServer::Impl {
    Impl(std::unique_ptr<httplib::Server> s, bool seguro) : owned(std::move(s)), server(*owned), tls(seguro)
    {
    }

    // Must stay declared before `server`: members are initialised in declaration order, and the
    // reference is bound to *owned.
    std::unique_ptr<httplib::Server> owned;
    httplib::Server &server;
    bool tls = false;
    std::thread thread;
    int port = -1;

    // Guards closing, handlers, others, last and count. The port is set before the thread starts
    // and does not change afterwards, so it is read without the lock.
    mutable std::mutex mutex;
    std::condition_variable stopping;
    bool closing = false;
    QMap<QByteArray, std::function<Canned(const Recorded &)>> handlers;
    std::optional<Canned> others;
    Recorded last;
    int count = 0;

    // Runs on the library's threads, possibly several at once, so request data is built in locals
    // and shared state is touched only inside the locked blocks.
    void serve(const httplib::Request &req, httplib::Response &res)
    {
        Recorded rec;
        rec.method = QByteArray::fromStdString(req.method);
        rec.path = QByteArray::fromStdString(req.path);
        rec.target = QByteArray::fromStdString(req.target);
        rec.body = QByteArray::fromStdString(req.body);
        // Lower-case keys make lookups independent of how the client spelled the header. A header
        // sent twice keeps just the value inserted last.
        for (const auto &[name, value] : req.headers)
            rec.headers.insert(QByteArray::fromStdString(name).toLower(), QByteArray::fromStdString(value));

        // The answer is copied out under the lock and the function is called after releasing it,
        // so a handler may call last() or count() without deadlocking, and a slow one does not
        // hold up other requests.
        std::function<Canned(const Recorded &)> handler;
        std::optional<Canned> fallback;
        {
            std::lock_guard lock(mutex);
            // Recorded before the answer is produced or delayed, so a request whose client gives
            // up waiting is still counted.
            last = rec;
            ++count;
            // value() yields an empty std::function for an unregistered path, which tests false
            // below and leads to the fallback, then to the 404.
            handler = handlers.value(rec.path);
            fallback = others;
        }
        Canned canned;
        if (handler)
            canned = handler(rec);
        else if (fallback)
            canned = *fallback;
        else
            canned = Canned{404, "text/plain", "Not Found", 0};

        if (canned.delayMs > 0) {
            // Woken early when the server shuts down, so a test never waits for the delay.
            std::unique_lock lock(mutex);
            // The wait releases the mutex while sleeping, so other requests and the destructor can
            // take it. The predicate also covers a shutdown that began before the wait, which
            // returns at once.
            stopping.wait_for(lock, std::chrono::milliseconds(canned.delayMs), [this] { return closing; });
        }
        res.status = canned.status;
        res.set_content(canned.body.toStdString(), canned.contentType.toStdString());
    }
};

LoopbackServer::LoopbackServer() : LoopbackServer(QString(), QString()) {}

LoopbackServer::LoopbackServer(const QString &certFile, const QString &keyFile)
    : LoopbackServer(certFile, keyFile, 0)
{
}

LoopbackServer::LoopbackServer(const QString &certFile, const QString &keyFile, int port)
{
    std::unique_ptr<httplib::Server> server;
    // An empty certificate path selects plain HTTP, and then the key path is ignored.
    if (certFile.isEmpty())
        server = std::make_unique<httplib::Server>();
    else
        server = std::make_unique<httplib::SSLServer>(certFile.toLocal8Bit().constData(),
                                                      keyFile.toLocal8Bit().constData());
    d = std::make_unique<Impl>(std::move(server), !certFile.isEmpty());
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { d->serve(req, res); };
    // One catch-all pattern per method sends the choice by path to serve(), so answers can be
    // added or replaced while the server is running.
    d->server.Post(".*", handler);
    d->server.Get(".*", handler);
    // One request per connection, so no idle keep-alive connection occupies a worker when the
    // server stops.
    d->server.set_keep_alive_max_count(1);
    if (port > 0)
        d->port = d->server.bind_to_port("127.0.0.1", port) ? port : -1;
    else
        d->port = d->server.bind_to_any_port("127.0.0.1");
    // The port is bound before the thread starts, so port() and url() are valid once the
    // constructor returns. After a failed bind no thread exists, and the destructor checks for
    // that with joinable().
    if (d->port > 0) {
        d->thread = std::thread([this] { d->server.listen_after_bind(); });
        // stop() before the loop runs would be lost and leave the loop running for ever.
        while (!d->server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackServer::~LoopbackServer()
{
    {
        // Set under the mutex so that a delayed answer cannot miss the notification between
        // testing `closing` and going to sleep.
        std::lock_guard lock(d->mutex);
        d->closing = true;
    }
    d->stopping.notify_all();
    d->server.stop();
    // The loop and its handlers use `d`, so the thread has to end before `d` is destroyed.
    if (d->thread.joinable())
        d->thread.join();
}

int LoopbackServer::port() const
{
    return d->port;
}

QString LoopbackServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(d->tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(d->port)
        .arg(path);
}

void LoopbackServer::answer(const QByteArray &path, Canned canned)
{
    answerWith(path, [canned](const Recorded &) { return canned; });
}

// The file is read now, not per request, so later changes to it are not served. An unreadable file
// replaces the wanted status with a 500 whose body names the file, which makes the cause visible
// in the client's answer.
void LoopbackServer::answerFile(const QByteArray &path, const QString &file, int status)
{
    QFile f(file);
    Canned canned;
    canned.status = status;
    if (f.open(QIODevice::ReadOnly))
        canned.body = f.readAll();
    else
        canned = Canned{500, "text/plain", "canned file missing: " + file.toUtf8(), 0};
    answer(path, canned);
}

// The key is compared exactly with the path without its query, so "/a" also answers "/a?x=1".
// Registering a path again replaces its earlier answer. The function runs on a server thread and
// must protect whatever it shares with the test.
void LoopbackServer::answerWith(const QByteArray &path, std::function<Canned(const Recorded &)> handler)
{
    std::lock_guard lock(d->mutex);
    d->handlers.insert(path, std::move(handler));
}

void LoopbackServer::answerOthers(Canned canned)
{
    std::lock_guard lock(d->mutex);
    d->others = std::move(canned);
}

Recorded LoopbackServer::last() const
{
    std::lock_guard lock(d->mutex);
    return d->last;
}

int LoopbackServer::count() const
{
    std::lock_guard lock(d->mutex);
    return d->count;
}

// -nodes leaves the key without a passphrase, so the server can load it unattended. The address
// goes in subjectAltName because TLS clients match an IP address against that extension.
QString CreaCertificadoLocal(const QString &carpeta, int dias)
{
    const QString cer = QDir(carpeta).filePath(QStringLiteral("local.crt"));
    const QString key = QDir(carpeta).filePath(QStringLiteral("local.key"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
             QStringLiteral("-out"), cer, QStringLiteral("-days"), QString::number(dias),
             QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!p.waitForStarted(10000))
        return {};
    // Closing its input gives openssl an end of file instead of a prompt it could wait on.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? cer : QString();
}

QString CertificadoLocalDuradero(const QString &carpeta, int dias)
{
    const QString cer = QDir(carpeta).filePath(QStringLiteral("local.crt"));
    const QString key = QDir(carpeta).filePath(QStringLiteral("local.key"));
    if (QFileInfo::exists(cer) && QFileInfo::exists(key)) {
        // Valid for another day, and the key beside it is the certificate's own.
        const auto corre = [](const QStringList &args) {
            QProcess p;
            // Only standard output is returned, so a warning on the error channel cannot upset the
            // comparison of the two public keys.
            p.setProcessChannelMode(QProcess::SeparateChannels);
            p.start(QStringLiteral("openssl"), args);
            if (!p.waitForStarted(10000))
                return QByteArray();
            p.closeWriteChannel();
            p.waitForFinished(60000);
            // The "ok" suffix makes a successful run non-empty even when the command prints
            // nothing; an empty result therefore means failure.
            return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
                       ? p.readAllStandardOutput() + QByteArray("ok")
                       : QByteArray();
        };
        const QByteArray vigente =
            corre({QStringLiteral("x509"), QStringLiteral("-checkend"), QStringLiteral("86400"),
                   QStringLiteral("-noout"), QStringLiteral("-in"), cer});
        const QByteArray deCer = corre({QStringLiteral("x509"), QStringLiteral("-noout"),
                                        QStringLiteral("-pubkey"), QStringLiteral("-in"), cer});
        const QByteArray deKey =
            corre({QStringLiteral("pkey"), QStringLiteral("-pubout"), QStringLiteral("-in"), key});
        // Both commands print the public key in the same PEM form, so equal bytes mean the pair
        // belongs together. If any check fails, both files are made anew under the same names.
        if (!vigente.isEmpty() && !deCer.isEmpty() && deCer == deKey)
            return cer;
    }
    return CreaCertificadoLocal(carpeta, dias);
}

} // namespace fakes
