#pragma once

// Certificates and keys made for a test with the openssl command (never with the code under
// test), in a temporary folder, plus the tax authority's published test files.

#include "fakes/LoopbackServer.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace pruebapki {

struct Salida {
    int codigo = -1;
    QByteArray texto; // stdout and stderr together
};

// Runs openssl with an argument list (no shell).
inline Salida openssl(const QStringList &args, const QString &carpeta = {})
{
    QProcess p;
    if (!carpeta.isEmpty())
        p.setWorkingDirectory(carpeta);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted(10000))
        return {};
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

inline QString certs()
{
    return testsupport::satDir() + QStringLiteral("/certs");
}
inline QString cerEku()
{
    return certs() + QStringLiteral("/EKU9003173C9.cer");
}
inline QString keyEku()
{
    return certs() + QStringLiteral("/EKU9003173C9.key");
}
inline QString cerVencido()
{
    return certs() + QStringLiteral("/CSD09_AAA010101AAA.cer");
}
inline const char *kPasswordEku = "12345678a";

// A self-signed TLS certificate for 127.0.0.1 ("local.crt", key "local.key") in `carpeta`, for a
// loopback double that speaks https; "" when openssl failed.
inline QString certificadoLocal(const QString &carpeta)
{
    return fakes::CreaCertificadoLocal(carpeta);
}

struct OpcionesCsd {
    // Subject and issuer alike (the certificate signs itself), as openssl's -subj, UTF-8.
    QString sujeto = QStringLiteral("/CN=EMPRESA DE PRUEBA SA DE CV/O=Servicio de Administración Tributaria"
                                    "/x500UniqueIdentifier=EPR010101AB1/OU=Sucursal 1");
    int dias = 365;
    QString usoLlave = QStringLiteral("critical,digitalSignature,nonRepudiation");
    // The serial as the tax authority writes it: ASCII digits.
    QByteArray numero = "30001000000500009999";
    QByteArray password = "clave123";
    QString cifrado = QStringLiteral("des3"); // the tax authority's key files use 3DES
};

struct Csd {
    QString cer;    // DER certificate
    QString key;    // encrypted PKCS#8 DER
    QString keyPem; // the same key, encrypted PKCS#8 PEM
    QByteArray password;
    QString llaveClara; // unencrypted PEM, for openssl-side checks
};

// Makes a self-signed certificate and its encrypted key under carpeta/nombre.*; nothing on
// failure (the test should then fail on the returned value).
inline std::optional<Csd> creaCsd(const QString &carpeta, const QString &nombre, const OpcionesCsd &o = {})
{
    const QString base = QDir(carpeta).filePath(nombre);
    QFile cnf(base + QStringLiteral(".cnf"));
    if (!cnf.open(QIODevice::WriteOnly))
        return std::nullopt;
    cnf.write(
        "[req]\ndistinguished_name = dn\nx509_extensions = ext\nprompt = no\nutf8 = yes\n[dn]\n[ext]\n");
    if (!o.usoLlave.isEmpty())
        cnf.write("keyUsage = " + o.usoLlave.toUtf8() + "\n");
    else
        cnf.write("basicConstraints = CA:FALSE\n");
    cnf.close();
    Csd c{base + QStringLiteral(".cer"), base + QStringLiteral(".key"), base + QStringLiteral(".key.pem"),
          o.password, base + QStringLiteral(".pem")};
    const QString pass = QStringLiteral("pass:") + QString::fromUtf8(o.password);
    const QStringList pasos[] = {
        {QStringLiteral("req"),
         QStringLiteral("-x509"),
         QStringLiteral("-config"),
         cnf.fileName(),
         QStringLiteral("-newkey"),
         QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"),
         QStringLiteral("-keyout"),
         c.llaveClara,
         QStringLiteral("-out"),
         c.cer,
         QStringLiteral("-outform"),
         QStringLiteral("DER"),
         QStringLiteral("-days"),
         QString::number(o.dias),
         QStringLiteral("-utf8"),
         QStringLiteral("-subj"),
         o.sujeto,
         QStringLiteral("-set_serial"),
         QStringLiteral("0x") + QString::fromLatin1(o.numero.toHex())},
        {QStringLiteral("pkcs8"), QStringLiteral("-topk8"), QStringLiteral("-in"), c.llaveClara,
         QStringLiteral("-outform"), QStringLiteral("DER"), QStringLiteral("-out"), c.key,
         QStringLiteral("-v2"), o.cifrado, QStringLiteral("-passout"), pass},
        {QStringLiteral("pkcs8"), QStringLiteral("-topk8"), QStringLiteral("-in"), c.llaveClara,
         QStringLiteral("-outform"), QStringLiteral("PEM"), QStringLiteral("-out"), c.keyPem,
         QStringLiteral("-v2"), QStringLiteral("aes-256-cbc"), QStringLiteral("-passout"), pass},
    };
    for (const auto &args : pasos)
        if (openssl(args).codigo != 0)
            return std::nullopt;
    return c;
}

} // namespace pruebapki
