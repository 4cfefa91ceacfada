// The loopback provider doubles of the tests, served for trying the program's whole road by hand:
// stamping, cancellation and its acknowledgement at Dfacture's service, and the tax authority's
// status query, over http on 127.0.0.1:<puerto> and over https on <puerto>+1 with a certificate
// of its own. Prints what to type in the provider form; runs until interrupted.

#include "fakes/PacLocal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Connected sockets that carry a signal into the event loop: alTerminar writes to [1] and the
// notifier in main watches [0]. Both stay at -1 until main creates the pair, which has to happen
// before the handlers are installed.
int g_aviso[2] = {-1, -1};

// A signal can interrupt the program at any instruction, so the handler keeps to write(), which is
// async-signal-safe; QCoreApplication::quit() is not, and is left to the notifier.
void alTerminar(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_aviso[1], &c, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dobles_pac"));
    QCommandLineParser args;
    args.setApplicationDescription(
        QStringLiteral("Dobles de prueba de un proveedor de certificación en 127.0.0.1"));
    args.addHelpOption();
    const QCommandLineOption puerto(QStringLiteral("puerto"),
                                    QStringLiteral("Puerto http; el de https es el siguiente (8470)."),
                                    QStringLiteral("puerto"), QStringLiteral("8470"));
    const QCommandLineOption carpeta(
        QStringLiteral("carpeta"), QStringLiteral("Carpeta del certificado de prueba (local.crt)."),
        QStringLiteral("carpeta"), QDir::temp().filePath(QStringLiteral("telorina-dobles-pac")));
    args.addOption(puerto);
    args.addOption(carpeta);
    args.process(app);

    QTextStream err(stderr);
    bool ok = false;
    const int http = args.value(puerto).toInt(&ok);
    // 65535 is refused because https takes the next port: 65534 still works and gives 65535 to
    // https. Text that is not a number leaves ok false. A bad port exits with 2, a failed set-up
    // step with 1.
    if (!ok || http <= 0 || http >= 65535) {
        err << "Puerto no válido: " << args.value(puerto) << '\n';
        return 2;
    }
    const QString dir = args.value(carpeta);
    if (!QDir().mkpath(dir)) {
        err << "No se pudo crear la carpeta " << dir << '\n';
        return 1;
    }
    const QString cer = fakes::CertificadoLocalDuradero(dir);
    if (cer.isEmpty()) {
        err << "openssl no pudo crear el certificado de prueba en " << dir << '\n';
        return 1;
    }

    // Empty certificate and key paths make this one serve plain http. A negative port() below
    // means that the port could not be taken.
    fakes::LoopbackServer plano({}, {}, http);
    fakes::LoopbackServer seguro(cer, QDir(dir).filePath(QStringLiteral("local.key")), http + 1);
    if (plano.port() < 0 || seguro.port() < 0) {
        err << "Los puertos " << http << " y " << http + 1 << " de 127.0.0.1 están ocupados\n";
        return 1;
    }
    // Declared after the servers they are built on, so they are destroyed before them.
    fakes::PacLocal rutaPlana(plano);
    fakes::PacLocal rutaSegura(seguro);

    QTextStream out(stdout);
    for (const fakes::LoopbackServer *s : {&plano, &seguro}) {
        out << "Pac DFACTURE en " << s->url({}) << '\n'
            << "  Url Soap:                 http://tempuri.org/IWSTimbradoSOAP/TimbrarCFDI33\n"
            << "  Url Post:                 " << s->url(QString::fromLatin1(fakes::kRutaServicioLocal))
            << '\n'
            << "  Url Soap Cancelación:     http://tempuri.org/IWSTimbradoSOAP/CancelarCFDI\n"
            << "  Url Post Cancelación:     " << s->url(QString::fromLatin1(fakes::kRutaServicioLocal))
            << '\n'
            << "  Url Servicio (acuses):    " << s->url(QString::fromLatin1(fakes::kRutaServicioLocal))
            << '\n'
            << "  Url Consulta Estatus SAT: " << s->url(QString::fromLatin1(fakes::kRutaEstatusLocal))
            << '\n';
    }
    out << "Certificado CA (PEM) para https: " << cer << '\n'
        << "Sobre http, PermiteHttpPac=1 en el archivo de configuración. Ctrl+C termina.\n";
    // app.exec() blocks until the end, so without the flush the text could sit in the stream's
    // buffer for the whole run.
    out.flush();

    // Ctrl+C ends the event loop, so the servers stop and their threads are joined.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_aviso) != 0)
        return 1;
    QSocketNotifier fin(g_aviso[0], QSocketNotifier::Read);
    QObject::connect(&fin, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // Installed last, once the socket pair and the notifier exist; until then a signal ends the
    // process in the default way. One byte is enough, since the first activation already quits the
    // loop.
    std::signal(SIGINT, alTerminar);
    std::signal(SIGTERM, alTerminar);
    return app.exec();
}
