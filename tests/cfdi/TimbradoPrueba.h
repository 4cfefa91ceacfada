#pragma once

// Shared by the tests of the stamped files: a stamp as a PAC returns it, and reading back what
// the writers wrote.

#include "Cfdi40Prueba.h"
#include "cfdi/ParcheArchivoXML.h"
#include "platform/xml/XmlWriter.h"
#include "support/ArchivosPrueba.h"

#include <QRegularExpression>

namespace pruebacfdi {

// The test stamping certificate's number: test stamps carry it.
inline const QString kNoCertificadoSAT = QStringLiteral("30001000000500003456");

// A stamp over `selloCFD`. The PAC's seal cannot be made without its key and is not what
// sat-check verifies (it checks the document's own seal), so any Base64 serves for SelloSAT.
// Like the stamps PACs return, it uses the xsi prefix of the document that holds it.
inline QString timbreFiscal(const QString &uuid, const QString &selloCFD, const QString &extra = QString())
{
    return QStringLiteral("<tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" "
                          "xsi:schemaLocation=\"http://www.sat.gob.mx/TimbreFiscalDigital "
                          "http://www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/"
                          "TimbreFiscalDigitalv11.xsd\" Version=\"1.1\" UUID=\"%1\" "
                          "FechaTimbrado=\"2024-03-05T10:25:00\" RfcProvCertif=\"SPR190613I52\"%4 "
                          "SelloCFD=\"%2\" NoCertificadoSAT=\"%3\" SelloSAT=\"%5\"/>")
        .arg(uuid, selloCFD, kNoCertificadoSAT, extra,
             QString::fromLatin1(QByteArray(256, '\x5a').toBase64()));
}

using testsupport::leeArchivo;

inline platform::xml::Element raizDe(const QByteArray &xml)
{
    auto r = platform::xml::parseDocument(xml);
    EXPECT_TRUE(r.ok()) << (r ? "" : r.error().text().toStdString());
    return r ? *r : platform::xml::Element();
}

inline const platform::xml::Element *hijo(const platform::xml::Element &e, const char *nombre)
{
    const auto v = e.childrenNamed(QString::fromLatin1(nombre));
    return v.empty() ? nullptr : v.front();
}

// The original string the published transformation derives from a file (sat-check prints it).
inline QString cadenaPublicada(const QString &archivoXml)
{
    const QString salida = testsupport::ejecutaSatCheck({archivoXml}).salida;
    static const QRegularExpression linea(QStringLiteral("^cadena: (.*)$"),
                                          QRegularExpression::MultilineOption);
    const auto m = linea.match(salida);
    EXPECT_TRUE(m.hasMatch()) << salida.toStdString();
    return m.captured(1);
}

// The seal of `cadena` with the test key, made by the openssl tool rather than by the program: a
// document sealed by an earlier writer is made without the writer in force.
inline QString firmaConOpenssl(const QString &cadena)
{
    QTemporaryDir dir;
    const QString pem = dir.filePath(QStringLiteral("llave.pem"));
    const QString texto = dir.filePath(QStringLiteral("cadena.txt"));
    const QString firma = dir.filePath(QStringLiteral("firma.bin"));
    QFile f(texto);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(cadena.toUtf8());
    f.close();
    const auto corre = [](const QStringList &argumentos) {
        QProcess p;
        p.start(QStringLiteral("openssl"), argumentos);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    const auto l = [](const char *s) { return QString::fromLatin1(s); };
    if (!corre({l("pkcs8"), l("-inform"), l("DER"), l("-in"), llavePrueba(), l("-passin"),
                l("pass:") + kContrasenaPrueba, l("-out"), pem}) ||
        !corre({l("dgst"), l("-sha256"), l("-sign"), pem, l("-out"), firma, texto}))
        return {};
    return QString::fromLatin1(leeArchivo(firma).toBase64());
}

// A file that carries customer addenda cannot pass the schema: cfdi:Addenda admits only elements
// some known schema declares. The same file without them must pass every check.
inline ResultadoSatCheck satCheckSinAddenda(const QByteArray &xml, const QString &cadena)
{
    platform::xml::Element raiz = raizDe(xml);
    std::erase_if(raiz.children, [](const auto &e) { return e.name == QLatin1String("cfdi:Addenda"); });
    auto bytes = cfdi::IndentaNodoXML(raiz);
    EXPECT_TRUE(bytes.ok());
    return satCheckBytes(bytes ? *bytes : QByteArray(), cadena);
}

} // namespace pruebacfdi
