#pragma once

#include "pac/EntornoPac.h"
#include "platform/Result.h"

#include <QString>

#include <optional>

namespace pac {

// The values of a stamp (tfd:TimbreFiscalDigital) that the program keeps.
struct ValoresTimbre {
    QString UUID;
    QString FechaTimbrado;
    QString RfcProvCertif;
    QString SelloCFD;
    QString NoCertificadoSAT;
    QString SelloSAT;
    QString Leyenda;
};

// The attributes of the first tfd:TimbreFiscalDigital element of the text (prefix as written).
// Nothing when the text is not well-formed XML, declares a DTD or holds no such element.
std::optional<ValoresTimbre> LeeTimbre(const QString &texto);

// True for the 8-4-4-4-12 hexadecimal form of a UUID (either letter case).
bool EsUUID(const QString &texto);

// True when the text is a stamp element rather than a PAC's message: a seal may hold the
// letters "Error" by chance.
bool EsTextoTimbre(const QString &texto);

// The stamp element rebuilt from its six values: xmlns:tfd, xmlns:xsi, xsi:schemaLocation,
// Version "1.1", UUID, FechaTimbrado, RfcProvCertif, SelloCFD, NoCertificadoSAT, SelloSAT, each
// value escaped for an attribute, ending in two blanks and "/>".
QString ArmaTimbre(const ValoresTimbre &v);

// Stores a stamp the PAC issued: the whole stamp text in DATOSELECTRONICA.TIMBRADO and its
// values in SELLOSAT, CERTIFICADOSAT (the certificate number), FECHATIMBRADO and UUID; then the
// verification QR image; then, when `avisaPrueba`, the warning on a test stamp. The stamp is
// only stored when its values were read, its UUID is a UUID and it belongs to the document (see
// TimbreAjeno); `TimbradoExitoso` says whether it was. False with "Error al obtener los datos
// del timbre" when it was not read, with "El timbre recibido no es de este documento: " + the
// reason + an excerpt of the PAC's answer when it is another's, or with the QR failure text and
// its reason when the image could not be made (the stamp stays stored).
// `documento` is the file that was stamped; the QR takes its RFCs and total from it.
// `devuelto` is the stamped document when the PAC returns one.
bool GuardaTimbre(EntornoPac &e, const QString &serie, int folio, const QString &documento,
                  const QString &timbrado, const std::optional<ValoresTimbre> &valores, bool avisaPrueba,
                  const std::optional<QString> &devuelto = std::nullopt);

// Why a stamp does not belong to the document, or nothing when it does: the stamp text is a
// tfd:TimbreFiscalDigital the tax authority's schema takes, its SelloCFD is the seal stored with
// the document, and a returned document carries the issuer's RFC, series, folio and seal of the
// file that was sent (`documento`).
std::optional<QString> TimbreAjeno(platform::db::Db &db, const QString &serie, int folio,
                                   const QString &documento, const QString &timbrado, const ValoresTimbre &v,
                                   const std::optional<QString> &devuelto);

// Warns the operator (title "Alerta De Timbrado") when the stamp's Leyenda is "Timbre de
// prueba"; a text that is not a stamp says nothing.
void AlertaLeyendaPrueba(platform::MessageSink &sink, const QString &timbrado);

// The text that replaces the client's message when the stamp was stored but its QR image was not,
// with the reason (GeneraQRDocumento).
QString TextoFallaQR(const QString &razon);

// The seal stored with the document (DATOSELECTRONICA.SELLO); "" when it has none.
platform::Result<QString> LeeSelloDocumento(platform::db::Db &db, const QString &serie, int folio);

// UPDATE of the stamp columns of the document's DATOSELECTRONICA row; the rows it changed. A
// document that holds another UUID keeps its stamp (none changed): it never gets two UUIDs.
platform::Result<int> GuardaDatosTimbre(platform::db::Db &db, const QString &serie, int folio,
                                        const QString &timbrado, const ValoresTimbre &v);

} // namespace pac
