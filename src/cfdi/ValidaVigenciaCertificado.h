#pragma once

#include "platform/MessageSink.h"
#include "platform/Result.h"
#include "platform/pki/Keys.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace platform::db {
class Db;
}

namespace cfdi {

struct OpcionesVigencia {
    QString carpeta; // where certificate names are looked up; the program's folder when empty
    QDateTime ahora; // the moment to judge; the current time when invalid
    // Judge only the series' own CLAFIEL certificate, the one its documents are sealed with.
    bool certificadoDeSello = false;
};

// The last check before a document is saved: true when the document must not be generated.
// The series' certificate is the active one of APROBACION or, when there is none, the series'
// own, kept in the database (see shell/ArchivosCsd.h; one registered earlier is moved there from
// `carpeta`). It is refused when it is missing or unreadable, when it has expired
// (judged to the second) or is not yet valid, or when it cannot be looked up; during the
// warning window of VARSIS.LIMITEDIAARCHIVO days before its expiry date a warning is shown and
// the document goes on. A series with neither row has no certificate to judge and passes.
bool ValidaVigenciaCertificado(platform::db::Db &db, platform::MessageSink &sink, const QString &serie,
                               const OpcionesVigencia &opciones = {});

// The expiry (UTC) of a certificate file, DER or PEM.
platform::Result<QDateTime> FechaVencimientoCertificado(const QString &ruta);
// The date written in the first ten characters of the trimmed text (yyyy-mm-dd); an invalid date
// when they hold none.
QDate ConvierteFechaCertificado(const QString &texto);

// A series' encrypted key file opened with its password, and a certificate's public key; the
// password's bytes are wiped after use.
platform::Result<platform::pki::PrivateKey> RsaLeeLlavePrivada(const QString &archivo,
                                                               const QString &contrasena);
platform::Result<platform::pki::PublicKey> RsaLlavePublicaCertificado(const QString &archivo);

} // namespace cfdi
