/*
 * Runs a small SMTP server on one background thread, which accepts connections and serves them one
 * after another, following the account settings given at construction. The session notes the
 * commands and stores sender, recipients and message under a mutex; the getters copy them out
 * under the same mutex. The settings, socket and port are fixed before the thread starts, so they
 * are read without a lock.
 */
#include "fakes/SmtpDouble.h"

#include <QMutex>
#include <QMutexLocker>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace fakes {

struct SmtpDouble::Impl {
    SmtpCuenta cuenta;
    int escucha = -1;
    int puerto = 0;
    // Atomic because the destructor sets it while the server thread reads it.
    std::atomic<bool> fin{false};
    std::thread hilo;
    mutable QMutex mutex;
    QStringList dialogo;
    QByteArray mensaje;
    QString remitente;
    QStringList destinatarios;
    int mensajes = 0;

    // One session: reads lines from the client and answers each.
    struct Sesion {
        int fd;
        // Bytes that arrived after the last line handed out; they stay for the next read, so
        // commands sent together are not lost.
        QByteArray buffer;
        bool leeLinea(QByteArray &linea)
        {
            // With "A\r\nB" in the buffer it returns "A" and keeps "B" until its own line end
            // arrives. Gives false after five seconds without data, on an error or when the client
            // closes.
            for (;;) {
                const qsizetype fin = buffer.indexOf("\r\n");
                if (fin >= 0) {
                    linea = buffer.left(fin);
                    buffer.remove(0, fin + 2);
                    return true;
                }
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 5000) <= 0)
                    return false;
                char trozo[4096];
                const ssize_t n = ::recv(fd, trozo, sizeof trozo, 0);
                if (n <= 0)
                    return false;
                buffer.append(trozo, n);
            }
        }
        void responde(const QByteArray &texto) const
        {
            const QByteArray t = texto + "\r\n";
            qsizetype enviado = 0;
            // A send may take only part of the text, so the loop goes on from there. MSG_NOSIGNAL
            // turns a vanished client into an error instead of a signal that would end the test
            // process.
            while (enviado < t.size()) {
                const ssize_t n =
                    ::send(fd, t.constData() + enviado, size_t(t.size() - enviado), MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                enviado += n;
            }
        }
    };

    // Takes the mutex itself, and the mutex is not recursive: calling this with the lock held
    // would deadlock.
    void anota(const QByteArray &linea)
    {
        QMutexLocker l(&mutex);
        dialogo << QString::fromUtf8(linea);
    }

    bool credenciales(const QByteArray &usuario, const QByteArray &password) const
    {
        return QString::fromUtf8(usuario) == cuenta.usuario && QString::fromUtf8(password) == cuenta.password;
    }

    void atiende(int fd)
    {
        Sesion s{fd, {}};
        s.responde("220 doble.telorina ESMTP");
        bool autenticado = false;
        QByteArray linea;
        while (s.leeLinea(linea)) {
            anota(linea);
            const QByteArray comando =
                linea.left(linea.indexOf(' ') < 0 ? linea.size() : linea.indexOf(' ')).toUpper();
            if (comando == "EHLO") {
                // In a reply of several lines a hyphen after the code means more follow, and a
                // space marks the last.
                s.responde(cuenta.ofreceAutenticacion
                               ? "250-doble.telorina\r\n250-AUTH PLAIN LOGIN\r\n250 SIZE 20000000"
                               : "250-doble.telorina\r\n250 SIZE 20000000");
            } else if (comando == "AUTH" && !cuenta.ofreceAutenticacion) {
                // This test comes before the other AUTH branch, so no credentials are read when
                // authentication is not offered.
                s.responde("502 5.5.1 Command not implemented");
            } else if (comando == "HELO" || comando == "RSET" || comando == "NOOP") {
                s.responde("250 OK");
            } else if (comando == "AUTH") {
                // value() gives an empty item for a missing part, so a bare AUTH needs no length
                // check and ends in the 535 reply.
                const QList<QByteArray> partes = linea.split(' ');
                const QByteArray mecanismo = partes.value(1).toUpper();
                bool valido = false;
                if (mecanismo == "PLAIN") {
                    QByteArray datos = partes.value(2);
                    // The client may send its data with the command or wait for the 334 prompt. If
                    // it leaves at the prompt, the break ends the whole session.
                    if (datos.isEmpty()) {
                        s.responde("334 ");
                        if (!s.leeLinea(datos))
                            break;
                        anota(datos);
                    }
                    // PLAIN packs three fields parted by zero bytes: an identity, ignored here,
                    // then user and password.
                    const QList<QByteArray> campos = QByteArray::fromBase64(datos).split('\0');
                    valido = campos.size() == 3 && credenciales(campos.at(1), campos.at(2));
                } else if (mecanismo == "LOGIN") {
                    // The user name may come with the command; the password is always asked for on
                    // a line of its own.
                    QByteArray usuario = QByteArray::fromBase64(partes.value(2));
                    QByteArray dato;
                    if (usuario.isEmpty()) {
                        s.responde("334 VXNlcm5hbWU6");
                        if (!s.leeLinea(dato))
                            break;
                        anota(dato);
                        usuario = QByteArray::fromBase64(dato);
                    }
                    s.responde("334 UGFzc3dvcmQ6");
                    if (!s.leeLinea(dato))
                        break;
                    anota(dato);
                    valido = credenciales(usuario, QByteArray::fromBase64(dato));
                }
                if (valido) {
                    autenticado = true;
                    s.responde("235 2.7.0 Authentication successful");
                } else {
                    s.responde("535 5.7.8 Authentication credentials invalid");
                }
            } else if (comando == "MAIL") {
                if (cuenta.exigeAutenticacion && !autenticado) {
                    s.responde("530 5.7.0 Authentication required");
                    continue;
                }
                QMutexLocker l(&mutex);
                remitente = QString::fromUtf8(
                    linea.mid(linea.indexOf('<') + 1, linea.indexOf('>') - linea.indexOf('<') - 1));
                destinatarios.clear();
                // Unlocks before answering, so a slow client does not hold up the getters, and the
                // data is already stored when the client sees the reply.
                l.unlock();
                s.responde("250 2.1.0 Ok");
            } else if (comando == "RCPT") {
                const QString d = QString::fromUtf8(
                    linea.mid(linea.indexOf('<') + 1, linea.indexOf('>') - linea.indexOf('<') - 1));
                if (cuenta.destinatariosRechazados.contains(d, Qt::CaseInsensitive)) {
                    s.responde(cuenta.rechazo);
                    continue;
                }
                QMutexLocker l(&mutex);
                destinatarios << d;
                l.unlock();
                s.responde("250 2.1.5 Ok");
            } else if (comando == "DATA") {
                s.responde("354 End data with <CR><LF>.<CR><LF>");
                QByteArray cuerpo;
                bool completo = false;
                // Content lines are read without anota, so they do not show up in dialogo.
                while (s.leeLinea(linea)) {
                    if (linea == ".") {
                        completo = true;
                        break;
                    }
                    // Done after the end test: a line ".." is content and becomes ".", while a
                    // lone "." ends the message.
                    if (linea.startsWith(".."))
                        linea.remove(0, 1);
                    cuerpo += linea + "\r\n";
                }
                // A connection lost halfway stores nothing, and the previous message stays.
                if (!completo)
                    break;
                if (cuenta.rechazaMensaje) {
                    s.responde("554 5.7.1 Message rejected");
                    continue;
                }
                QMutexLocker l(&mutex);
                mensaje = cuerpo;
                ++mensajes;
                l.unlock();
                s.responde("250 2.0.0 Ok: queued");
            } else if (comando == "QUIT") {
                s.responde("221 2.0.0 Bye");
                break;
            } else {
                s.responde("502 5.5.2 Command not implemented");
            }
        }
        ::close(fd);
    }

    void corre()
    {
        // Waits at most 100 ms at a time so that an idle server soon sees fin. It is not checked
        // during a session, so the destructor may have to wait until that client leaves or falls
        // silent.
        while (!fin) {
            pollfd p{escucha, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int fd = ::accept(escucha, nullptr, nullptr);
            if (fd >= 0)
                atiende(fd);
        }
    }
};

SmtpDouble::SmtpDouble(SmtpCuenta cuenta) : d(std::make_unique<Impl>())
{
    d->cuenta = std::move(cuenta);
    d->escucha = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname then tells which.
    a.sin_port = 0;
    ::bind(d->escucha, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(d->escucha, 4);
    socklen_t largo = sizeof a;
    ::getsockname(d->escucha, reinterpret_cast<sockaddr *>(&a), &largo);
    d->puerto = ntohs(a.sin_port);
    // Started last, once the socket is listening, because the thread uses it at once.
    d->hilo = std::thread([this] { d->corre(); });
}

SmtpDouble::~SmtpDouble()
{
    // The order matters: the flag lets the loop end, join waits for it, and only then can the
    // socket be closed without the thread still polling it.
    d->fin = true;
    d->hilo.join();
    ::close(d->escucha);
}

int SmtpDouble::port() const
{
    return d->puerto;
}

QStringList SmtpDouble::dialogo() const
{
    QMutexLocker l(&d->mutex);
    return d->dialogo;
}

QByteArray SmtpDouble::mensaje() const
{
    QMutexLocker l(&d->mutex);
    return d->mensaje;
}

QString SmtpDouble::remitente() const
{
    QMutexLocker l(&d->mutex);
    return d->remitente;
}

QStringList SmtpDouble::destinatarios() const
{
    QMutexLocker l(&d->mutex);
    return d->destinatarios;
}

int SmtpDouble::mensajes() const
{
    QMutexLocker l(&d->mutex);
    return d->mensajes;
}

} // namespace fakes
