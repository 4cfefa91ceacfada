#pragma once

// The fixture of the PAC cancellation clients: the lease receipt of PacPrueba.h stamped, its
// series' certificate and key (the tax authority's test files) in the program's folder, the
// operator's cancellation request, and a loopback double that speaks HTTPS, trusted by the client.

#include "PacPrueba.h"
#include "cfdi/Sello.h"
#include "fakes/PacCancelacion.h"
#include "support/CertificadosPrueba.h"

namespace pruebapac {

inline const QString kRutaServicio = QStringLiteral("/WSTimbradoSOAP.svc");
inline const QString kEspacio = QStringLiteral("http://tempuri.org/");

// A certificate for 127.0.0.1 and its key under `carpeta`; the certificate's path, or "" when
// openssl failed.
inline QString CreaCertificadoLocal(const QString &carpeta)
{
    return pruebapki::certificadoLocal(carpeta);
}

// xmlsec1's verdict on a signed file with the public key of the test certificate only.
inline bool VerificaFirma(const QString &archivo)
{
    QProcess p;
    p.start(QStringLiteral("xmlsec1"),
            {QStringLiteral("--verify"), QStringLiteral("--enabled-key-data"), QStringLiteral("key-name"),
             QStringLiteral("--pubkey-cert-der"), pruebapki::cerEku(), archivo});
    if (!p.waitForFinished(30000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// xmlsec1's verdict reading the signature's own X509Data (certificate, issuer and serial), the
// certificate taken as it comes: the signature must verify with that key information processed.
inline bool VerificaFirmaConX509(const QString &archivo)
{
    QProcess p;
    p.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--insecure"), archivo});
    if (!p.waitForFinished(30000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline QByteArray LeeArchivo(const QString &archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class BaseCancelacion : public BasePac {
protected:
    void SetUp() override
    {
        BasePac::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString cer = CreaCertificadoLocal(carpeta.path());
        ASSERT_FALSE(cer.isEmpty());
        seguro = std::make_unique<fakes::LoopbackServer>(cer, carpeta.filePath(QStringLiteral("local.key")));
        ASSERT_GT(seguro->port(), 0);
        config.soap.caFile = cer;
        config.direccionDfacture = seguro->url(kRutaServicio);
        config.espacioDfacture = kEspacio;

        ASSERT_TRUE(QFile::copy(pruebapki::cerEku(), carpeta.filePath(QStringLiteral("EKU9003173C9.cer"))));
        ASSERT_TRUE(QFile::copy(pruebapki::keyEku(), carpeta.filePath(QStringLiteral("EKU9003173C9.key"))));
        opciones.carpeta = carpeta.path();
        ejecuta(QStringLiteral(
                    "INSERT INTO CLAFIEL (SERIE, ARCHIVO, ARCHIVOCER, CLAVE, RUTA) VALUES (?, ?, ?, ?, ?)"),
                {kSerie, QStringLiteral("EKU9003173C9.key"), QStringLiteral("EKU9003173C9.cer"),
                 QString::fromLatin1(QByteArray(pruebapki::kPasswordEku).toBase64()),
                 QString(carpeta.path() + u'/')});
        ejecuta(QStringLiteral("UPDATE DATOSELECTRONICA SET UUID = ? WHERE SERIE = ? AND FOLIO = ?"),
                {kUUID, kSerie, kFolio});
        ejecuta(QStringLiteral(
                    "INSERT INTO CANCELACION (SUCURSAL, SERIE, FOLIO, PARTIDA, UUID, RFCRECEPTOR, MOTIVO, "
                    "UUIDSUSTITUYE, TOTAL) VALUES ('1', ?, ?, 1, ?, ?, ?, ?, ?)"),
                {kSerie, kFolio, kUUID, QStringLiteral("XAXX010101000"), QStringLiteral("02"), QString(),
                 QStringLiteral("1160.5")});
        solicitudFirmada = carpeta.filePath(QStringLiteral("CancelXMLA12.xml"));
        escribeSolicitud();
    }

    void escribeSolicitud()
    {
        QFile f(solicitudFirmada);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Cancelacion/>");
    }
    // The document's stored cancellation code and acknowledgement.
    QString codigo() { return columna("DATOSELECTRONICA", "CODIGOCANCELACION"); }
    QString acuse() { return columna("DATOSELECTRONICA", "ACUSECANCELACION"); }
    QString archivoAcuse() const { return carpeta.filePath(QStringLiteral("CancelXMLAcuseA12.xml")); }
    void guardaPrevio(const QString &codigoPrevio, const QString &acusePrevio)
    {
        ejecuta(QStringLiteral(
                    "UPDATE DATOSELECTRONICA SET CODIGOCANCELACION = ?, ACUSECANCELACION = ? WHERE SERIE = ? "
                    "AND FOLIO = ?"),
                {codigoPrevio, acusePrevio, kSerie, kFolio});
        ejecuta(QStringLiteral(
                    "UPDATE CANCELACION SET CODIGOCANCELACION = ?, ACUSECANCELACION = ? WHERE SERIE = ? AND "
                    "FOLIO = ?"),
                {codigoPrevio, acusePrevio, kSerie, kFolio});
    }

    std::unique_ptr<fakes::LoopbackServer> seguro;
    cfdi::OpcionesSello opciones;
    QString solicitudFirmada;
};

} // namespace pruebapac
