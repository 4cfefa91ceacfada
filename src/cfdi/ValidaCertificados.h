#pragma once

#include "cfdi/Sello.h"
#include "platform/MessageSink.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace cfdi {

// The RFC whose certificates pass without a tax-authority issuer: the tax authority's own test
// issuer, whose test certificates carry a test issuer name.
inline const QString kRfcExcepcionEmisor = QStringLiteral("EKU9003173C9");

struct OpcionesCertificado {
    QDateTime ahora; // the moment to judge; the current time when invalid
    QString rfcExcepcion = kRfcExcepcionEmisor;
};

// Whether a certificate file may seal this taxpayer's documents: valid now (to the second, neither
// expired nor not yet valid), meant for seals (digital signature and non-repudiation, not the
// four usages of an advanced-signature certificate), issued to the taxpayer (name in the
// subject) and issued by the tax authority. Each failed test shows its box, under the program's
// title, in a fixed order; an empty path or a file that is not a certificate is refused silently.
bool ValidaCertificado(platform::MessageSink &sink, const QString &ruta, const QString &nombre,
                       const QString &rfc, const OpcionesCertificado &opciones = {});

// Who a certificate was issued to: its common name and the first RFC of its unique identifier
// (which may also carry a representative's RFC after a "/"). Nothing for an unreadable file.
struct TitularCertificado {
    QString nombre;
    QString rfc;
};
std::optional<TitularCertificado> LeeTitularCertificado(const QString &ruta);

// Whether the certificate's subject names the taxpayer, by the rule ValidaCertificado applies.
bool PerteneceAlContribuyente(const QString &ruta, const QString &nombre);

// Whether a key file opens with its password and belongs to the certificate: a fixed test text is
// sealed with the key and checked with the certificate, and the two public keys must be the same.
// The boxes are the seal's and the check's.
bool ValidaLlaveCertificado(platform::MessageSink &sink, const QString &archivoCertificado,
                            const QString &archivoLlave, const QString &contrasena,
                            const OpcionesSello &opciones = {});
// The same over the files' bytes.
bool ValidaLlaveCertificadoDatos(platform::MessageSink &sink, const QByteArray &certificado,
                                 const QByteArray &llave, const QString &contrasena);

// The value of a text of hexadecimal digits (either case); 0 when any character is not one, or for
// an empty text.
qint64 HexANumero(const QString &texto);
// One character per pair of characters, the pair read as a hexadecimal number up to its first
// character that is not a digit (a pair starting with such a character gives code 0); an odd last
// character stands alone.
QString HexATexto(const QString &texto);

} // namespace cfdi
