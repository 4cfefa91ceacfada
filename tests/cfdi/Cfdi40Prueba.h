#pragma once

// Shared by the CFDI 4.0 tests: the independent check of a written file with the tax authority's
// schema and transformation (sat-check), the test CSD, and golden files.

#include "cfdi/CadenaOriginal40.h"
#include "cfdi/Comprobante.h"
#include "cfdi/Sello.h"
#include "platform/pki/Certificate.h"
#include "support/SatCheck.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pruebacfdi {

struct ResultadoSatCheck {
    bool ok = false;
    QString salida;
};

// Runs sat-check on the file with our original string as the expected one: the file must pass
// the schema, the published transformation must give exactly `cadena`, and a sealed file's seal
// must verify.
inline ResultadoSatCheck satCheck(const QString &archivoXml, const QString &cadena)
{
    QTemporaryDir dir;
    const QString esperado = dir.filePath(QStringLiteral("cadena.txt"));
    QFile f(esperado);
    if (!f.open(QIODevice::WriteOnly))
        return {false, QStringLiteral("no se pudo escribir ") + esperado};
    f.write(cadena.toUtf8());
    f.close();
    const auto r = testsupport::ejecutaSatCheck({archivoXml, QStringLiteral("--cadena"), esperado});
    return {r.codigo == 0, r.salida};
}

inline ResultadoSatCheck satCheckBytes(const QByteArray &xml, const QString &cadena)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("documento.xml"));
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly))
        return {false, QStringLiteral("no se pudo escribir ") + ruta};
    f.write(xml);
    f.close();
    return satCheck(ruta, cadena);
}

inline QString certificadoPrueba()
{
    return testsupport::satDir() + QStringLiteral("/certs/EKU9003173C9.cer");
}
// A test file's bytes, as a series registered by the program keeps them in the database.
inline QByteArray contenidoPrueba(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QString llavePrueba()
{
    return testsupport::satDir() + QStringLiteral("/certs/EKU9003173C9.key");
}
inline const QString kContrasenaPrueba = QStringLiteral("12345678a");

// Puts the test CSD's number and certificate into the document and seals its original string.
inline void sella(cfdi::Comprobante &c)
{
    auto cert = platform::pki::Certificate::fromFile(certificadoPrueba());
    ASSERT_TRUE(cert.ok()) << cert.error().text().toStdString();
    c.noCertificado = cert->number();
    c.certificado = QString::fromLatin1(cert->der().toBase64());
    platform::RecordingSink sink;
    c.sello = cfdi::FirmaCadenaArchivo(sink, cfdi::GeneraCadena40(c), kContrasenaPrueba, llavePrueba());
    ASSERT_FALSE(c.sello.isEmpty());
}

// Compares with tests/data/cfdi/<nombre>; TELORINA_ACTUALIZA_GOLDEN=1 rewrites the file instead
// (to be reviewed and checked with sat-check before it is committed).
inline void comparaGolden(const QString &nombre, const QByteArray &real)
{
    const QString ruta = testsupport::dataDir() + QStringLiteral("/cfdi/") + nombre;
    if (qEnvironmentVariableIntValue("TELORINA_ACTUALIZA_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
        f.write(real);
        return;
    }
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "falta el archivo de referencia " << ruta.toStdString();
    const QByteArray esperado = f.readAll();
    EXPECT_EQ(QString::fromUtf8(esperado).toStdString(), QString::fromUtf8(real).toStdString())
        << nombre.toStdString();
}

} // namespace pruebacfdi
