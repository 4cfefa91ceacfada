#pragma once

#include "capture/Documento.h"
#include "complements/Complementos.h"
#include "platform/Result.h"
#include "shell/Aviso.h"

#include <QList>
#include <QString>

namespace platform::db {
class Db;
}

namespace capture {

// Rules the tax authority applies beyond its schema, judged on what the receipt will carry. A
// receipt that breaks one would be refused at the stamp after it took its folio, so the form's
// checks and the save both ask them first. Each finding names the capture form's field without
// its prefix ("Regimen", "FormaPago", "Exportacion", "Complementos", "UsoCFDI", "NumIdentificadorReceptor",
// "Titulo", "addenda"), as the form paints it.

// The payment method and the payment form go together: a receipt paid in one payment (PUE) says how
// it was paid, so not "99" (Por definir); one paid in parts or later (PPD) does not know it yet, so
// only "99". Codes or catalog descriptions, as the writer finds them; nothing is judged for a
// transfer or payment voucher (its file carries neither) nor while either is empty.
platform::Result<shell::Revision> revisaMetodoFormaPago(platform::db::Db &db, const QString &tipoComprobante,
                                                        const QString &metodoPago, const QString &formaPago);

// A foreign receiver's tax registration number must have the shape the country catalog
// (CAT_PAIS.FORMATOREGIDTRIB, the authority's pattern) gives for the country of residence: the
// whole number, not a part of it. Nothing is judged without both values or without a pattern; a
// pattern that is no regular expression judges nothing either (the catalog is to be imported
// again, not the receipt refused).
platform::Result<shell::Revision> revisaRegistroTributario(platform::db::Db &db, const QString &residencia,
                                                           const QString &numRegIdTrib);

// The export code and the foreign-trade complement go together: "02" (a definitive export) only
// with "COMERCIO EXTERIOR" chosen and its data stored by this capture's form, and that complement
// only with "02". `exportacion` is the code; `complemento` the complement box's text.
platform::Result<shell::Revision> revisaExportacion(platform::db::Db &db, const QString &exportacion,
                                                    const QString &complemento,
                                                    const complements::ClaveCaptura &captura);

// The receiver's use of the CFDI must be one the use catalog (CAT_USOCFDI) allows for the
// receiver's regime. A generic receiver is not judged here: it goes out with 616 and S01 whatever
// was chosen. A use the catalog lacks, or whose list of regimes is empty, is not judged either
// (the catalog check speaks of the first; the second says nothing). Codes, not combo texts.
platform::Result<shell::Revision> revisaUsoRegimen(platform::db::Db &db, const QString &rfc,
                                                   const QString &usoCfdi, const QString &regimen);

// The use CP01 (Pagos) belongs to payment receipts alone: a receipt of another type (a code or the
// catalog's description) is refused with it.
platform::Result<shell::Revision> revisaUsoPagos(platform::db::Db &db, const QString &tipoComprobante,
                                                 const QString &usoCfdi);

// The issuer's regime, which the receipt carries as the issuer's RegimenFiscal: required, and one
// of the regime catalog's (CAT_REGIMENFISCAL) when the catalog has rows. A branch left without one
// (a database of an earlier version, say) would otherwise go out with an empty regime.
platform::Result<shell::Revision> revisaRegimenEmisor(platform::db::Db &db, const QString &regimen);

// The header's rules above, in the order the form shows its fields (the issuer's regime, the
// payment method with the payment form, the export code with its complement, the use of payment
// receipts, the receiver's use with its regime, the foreign receiver's registration number): the first
// finding. Codes, not combo texts.
struct EncabezadoSat {
    QString regimenEmisor;
    QString tipoComprobante;
    QString metodoPago;
    QString formaPago;
    QString exportacion;
    QString complementos;
    complements::ClaveCaptura captura;
    QString rfc;
    QString usoCfdi;
    QString regimenReceptor;
    QString residenciaFiscal;
    QString numRegIdTrib;
};
platform::Result<shell::Revision> revisaEncabezadoSat(platform::db::Db &db, const EncabezadoSat &e);

// The addendum the save stores from the capture (its title and the grid's rows), built as the
// stamped file will carry it: a customer's word ("FEMSA"...) takes the rows' contents as the lines
// of its XML fragment, any other title makes an element of the title and one per label. A title
// or a label that is no XML name, or lines that are no XML, are refused naming the field and the
// row. Nothing to judge without rows or without a title (the addendum switched off: the file
// carries none), nor Liverpool's, which its own form builds and the pre-stamp file checks.
shell::Revision revisaAddenda(const QString &titulo, const QList<CampoAddenda> &campos);

// The rules over a receipt about to be saved: the first finding as a Validation error whose
// message is the finding's and whose detail names the field.
platform::Status RevisaReglasSat(platform::db::Db &db, const DocumentoCaptura &doc);

} // namespace capture
