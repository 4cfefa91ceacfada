#pragma once

#include "pac/EntornoPac.h"
#include "platform/Result.h"
#include "platform/text/Decimal.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pac {

// The verification text of a stamped document: the verification page, then "?id=" UUID,
// "&re=" issuer RFC, "&rr=" receiver RFC, "&tt=" total with the mask "#################0.00####"
// and "&fe=" the last 8 characters of the seal. An "&" inside an RFC is written "&amp;", as the
// tax authority's published expression has it; nothing else is escaped.
QString ArmaTextoVerificacion(const QString &pagina, const QString &uuid, const QString &rfcEmisor,
                              const QString &rfcReceptor, const platform::Decimal &total,
                              const QString &sello);

// The issuer's and receiver's RFC and the total as the document file carries them.
struct ValoresDocumento {
    QString rfcEmisor;
    QString rfcReceptor;
    platform::Decimal total;
};
// Nothing when the file cannot be read, is not a CFDI or lacks one of the three.
std::optional<ValoresDocumento> LeeValoresDocumento(const QString &archivo);

// The verification text of the document stored under the series and folio: UUID and seal as
// stored with its stamp, RFCs and total as the stamped file `documento` carries them (the values
// the stamp covers, whatever the rows say now). The header table is `tabla` when the caller knows
// the document's kind, otherwise the one SUCURSALES gives the series (TablaEncabezadoSerie). Fails
// with the reason in the operator's words when no branch names the series, the document (its
// header row with the electronic record) is not found, its stored UUID is not one, or the file
// cannot be read.
platform::Result<QString> TextoVerificacion(EntornoPac &e, const QString &serie, int folio,
                                            const QString &documento, const QString &tabla = {});

// The verification text of the document made into its QR image and stored in IMGCBBPAC
// (TextoVerificacion, GeneraImagenQR); the reason, in the operator's words, when it cannot be.
platform::Status GeneraQRDocumento(EntornoPac &e, const QString &serie, int folio, const QString &documento,
                                   const QString &tabla = {});

// Encodes the text as a QR image and stores it in DATOSELECTRONICA.IMGCBBPAC of the document.
// False with "Encode Error" when the text cannot be encoded, "save file  Error" when the image
// cannot be written and "Error al generar imagen CBB" when it cannot be stored.
bool GeneraImagenQR(EntornoPac &e, const QString &texto, const QString &serie, int folio);

// Stores the image bytes in the document's row; False with "Error al generar imagen CBB" when
// the row is missing or cannot be updated.
bool GuardaImagenQR(EntornoPac &e, const QString &serie, int folio, const QByteArray &imagen);

// --- database side ---

// The header table of a series by the branch table: HONORARIOS (SERIEFACTURA), NOTASCRED,
// NOTASCARGO, NOTASDESC or PAGOS (SERIEPAGO), the last matching column winning; "" when no
// branch lists the series.
platform::Result<QString> TablaEncabezadoSerie(platform::db::Db &db, const QString &serie);

struct DatosVerificacion {
    QString uuid;
    QString rfcEmisor;
    QString rfcReceptor;
    platform::Decimal total;
    QString sello;
};
platform::Result<std::optional<DatosVerificacion>>
LeeDatosVerificacion(platform::db::Db &db, const QString &tabla, const QString &serie, int folio);
// True for the header tables of TablaEncabezadoSerie.
bool EsTablaEncabezado(const QString &tabla);
// Whether the document's electronic record holds its QR image.
platform::Result<bool> TieneImagenQR(platform::db::Db &db, const QString &serie, int folio);
platform::Result<int> GuardaImagenDocumento(platform::db::Db &db, const QString &serie, int folio,
                                            const QByteArray &imagen);

} // namespace pac
