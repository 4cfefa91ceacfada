#pragma once

#include <QString>

namespace platform::db {
class Db;
}

namespace cfdi {

// The RfcProvCertif attribute of the stamp (tfd:TimbreFiscalDigital, prefix as written) stored in
// the document's DATOSELECTRONICA.TIMBRADO. Never fails: no row, no stamp, a stamp that does not
// parse or lacks the element or attribute give an empty text.
QString RfcProvCertifTimbre(platform::db::Db &db, const QString &serie, int folio);

// The same attribute read from a stamp's text.
QString RfcProvCertifDeTimbre(const QString &timbrado);

} // namespace cfdi
