#pragma once

#include "platform/MessageSink.h"
#include "platform/Result.h"

#include <QString>

namespace platform::db {
class Db;
}
namespace platform::settings {
class SecretStore;
}

namespace cfdi {

// Where the key and certificate files named the old way are found: names stored without a folder
// are looked up in `carpeta`, the program's folder when it is empty. A key password stored encrypted
// (CLAFIEL.CLAVE written by the secret store) is opened with `secretos`, the operator's own store
// when none is given; one stored the old way, in Base64, is decoded.
struct OpcionesSello {
    QString carpeta;
    const platform::settings::SecretStore *secretos = nullptr;
};

// The key password kept in CLAFIEL.CLAVE of the series `serie` (as its row stores it), in clear:
// opened with the secret store when sealed for that row, decoded when stored in Base64 (see
// companykey::AbreSecretoEmpresa). With no series, an approval's APROBACION.CONTRAS: Base64 only.
// Fails when a sealed password does not open there.
platform::Result<QString> AbreClaveSerie(platform::db::Db &db, const QString &clave, const QString &serie,
                                         const OpcionesSello &opciones = {});

// The seal of a text: RSA PKCS#1 v1.5 over the SHA-256 digest of the text's UTF-8 bytes (the
// bytes the XML file carries), in Base64. Deterministic.
//
// The file twins take the key's password in clear and a key file name; the series forms read the
// key file and the password of the series' CLAFIEL row. A key that does not open with the password
// (wrong password, missing or damaged file) shows "La contraseña no corresponde al archivo key"
// and gives an empty seal; the password and the key are wiped from memory before returning.
QString FirmaCadenaArchivo(platform::MessageSink &sink, const QString &texto, const QString &contrasena,
                           const QString &archivoLlave, const OpcionesSello &opciones = {});
// The same over the key's bytes.
QString FirmaCadenaDatos(platform::MessageSink &sink, const QString &texto, const QString &contrasena,
                         const QByteArray &llave);
// The series forms read the key and certificate the series keeps in the database (see
// shell/ArchivosCsd.h: a series registered earlier is moved there from `carpeta` on first use).
// Fails only when the series cannot be read (database error, no CLAFIEL row, a stored password
// the secret store cannot open, a key or certificate found neither in the database nor in its file).
platform::Result<QString> FirmaCadena(platform::db::Db &db, platform::MessageSink &sink, const QString &texto,
                                      const QString &serie, const OpcionesSello &opciones = {});

// Checks a seal against the text it should cover with a certificate: the hexadecimal SHA-256
// digest the seal carries when the certificate's key verifies it over exactly these bytes, else
// an empty text after one message: an empty seal, an unreadable certificate, a seal of another
// length than the key, a seal that does not verify.
QString VerificaFirmaArchivo(platform::MessageSink &sink, const QString &sello, const QString &texto,
                             const QString &archivoCertificado, const OpcionesSello &opciones = {});
QString VerificaFirmaDatos(platform::MessageSink &sink, const QString &sello, const QString &texto,
                           const QByteArray &certificado);
platform::Result<QString> VerificaFirma(platform::db::Db &db, platform::MessageSink &sink,
                                        const QString &sello, const QString &texto, const QString &serie,
                                        const OpcionesSello &opciones = {});

// Seals the stored original string of a document with its series' key and stores the seal
// (SELLO) and the digest it carries (CERTIFICADO) in its DATOSELECTRONICA row, only when the seal
// verifies against the series' certificate. Messages explain every other outcome; the error is
// for the database (or a series without a CLAFIEL row).
platform::Status GeneraSelloDocumento(platform::db::Db &db, platform::MessageSink &sink, const QString &serie,
                                      int folio, const OpcionesSello &opciones = {});

} // namespace cfdi
