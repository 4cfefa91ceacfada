#pragma once

#include "masterdata/CatalogoConsultas.h"
#include "platform/Result.h"
#include "platform/db/Db.h"

class QComboBox;

namespace masterdata::ui {

// The combo fillers of the capture forms, the line editor, the issuer form and the payment forms,
// under their names; each reads its catalog afresh and shows no message: a failed query comes
// back as the Error for the calling form to report.
//
// Appending entries never selects one (the combo keeps no entry and its text as they were).
// Where a filler selects an entry it does so with setCurrentIndex, which emits
// currentIndexChanged: the form's choice handler runs as after the operator's choice. Where it
// sets the shown text of an editable combo it uses setEditText, which emits editTextChanged (the
// form's change handler). Fillers that empty their combo do so without signals.

// The line editor frmDetFactura.
platform::Status LlenaAduana(platform::db::Db &db, QComboBox *txtAduana);
platform::Status LlenaPatenteAduanal(platform::db::Db &db, QComboBox *txtPatente);
platform::Status LlenaObjetoImp(platform::db::Db &db, QComboBox *txtObjetoImp); // selects the first entry
platform::Status LlenaTasaOCuota(platform::db::Db &db, QComboBox *txtTasaOCuota);
platform::Status LlenaTipoFactor(platform::db::Db &db, QComboBox *txtTipoFactor);
platform::Status LlenaImpuesto(platform::db::Db &db, QComboBox *txtImpuesto);

// The issuer form frmEmpresasuc.
platform::Status LlenaRegimenFiscalEmpresa(platform::db::Db &db, QComboBox *CmbRegimen);

// The lease-receipt capture form frmFacturar.
platform::Status LlenaRegimenFiscalReceptor(platform::db::Db &db, QComboBox *txtRegimenFiscalReceptor);
platform::Status LlenaExportacion(platform::db::Db &db, QComboBox *txtExportacion); // selects the first entry
platform::Status LlenaPeriodicidad(platform::db::Db &db, QComboBox *txtPeriodicidad);
platform::Status LlenaMeses(platform::db::Db &db, QComboBox *txtMeses);
platform::Status LlenaFormaPago(platform::db::Db &db, QComboBox *txtFormaPago);
// Selects the Mexican peso (code MXN) when the catalog holds it.
platform::Status LlenaMoneda(platform::db::Db &db, QComboBox *txtMoneda);
platform::Status LlenaMetodoPago(platform::db::Db &db, QComboBox *txtMetodoPago); // empties first
platform::Status LlenaTipoRelacion(platform::db::Db &db, QComboBox *txtTipoRelacion);
// Each country to the residence combo and then to the country combo; México (code MEX) selected
// in the country combo and then in the residence combo.
platform::Status LlenaPaisResidencia(platform::db::Db &db, QComboBox *txtResidenciaFiscal,
                                     QComboBox *txtPais);
// A foreign receiver's country of residence: a blank first entry (a receiver of this country has
// none), then the countries by description, each with its code as the entry's data.
platform::Status LlenaResidenciaFiscal(platform::db::Db &db, QComboBox *txtResidenciaFiscal);
// The countries of CAT_PAIS as "key - name", each with its key as the entry's data, after an
// empty first entry.
platform::Status LlenaPais(platform::db::Db &db, QComboBox *txtPais);
platform::Status LlenaUsoCFDI(platform::db::Db &db, QComboBox *txtUsoCFDI);
// Empties the combo and puts in the voucher type of the document (the text of cmbDocumento).
platform::Status LlenaTipoDeComprobante(platform::db::Db &db, const QString &documento,
                                        QComboBox *txtTipoDeComprobante);
// Empties the months combo and lists the months of the periodicity ("05" or "").
platform::Status LlenaMesesPorPeriodicidad(platform::db::Db &db, const QString &periodicidad,
                                           QComboBox *txtMeses);
// Empties the uses combo, lists the uses the regime allows, then restores the saved choices.
platform::Status FiltraUsoCFDIPorRegimen(platform::db::Db &db, const QString &regimen,
                                         const SeleccionCatalogos &seleccion, QComboBox *txtUsoCFDI,
                                         QComboBox *txtRegimenFiscalReceptor);
// Empties the regimes combo, lists the regimes the use allows, then restores the saved choices.
platform::Status FiltraRegimenPorUsoCFDI(platform::db::Db &db, const QString &uso,
                                         const SeleccionCatalogos &seleccion, QComboBox *txtUsoCFDI,
                                         QComboBox *txtRegimenFiscalReceptor);

// The payment-receipt form frmFacturar_Pagos.
platform::Status LlenaTipoRelacionP(platform::db::Db &db, QComboBox *txtTipoRelacion);
platform::Status LlenaFormaPagoP(platform::db::Db &db, QComboBox *txtFormaDePagoP); // without "Por definir"
platform::Status LlenaMonedaP(platform::db::Db &db, QComboBox *txtMonedaP);         // selects MXN
// Descriptions alone, to the residence combo and then to the country combo; México selected.
platform::Status LlenaPaisResidenciaP(platform::db::Db &db, QComboBox *txtPais,
                                      QComboBox *txtResidenciaFiscal);
platform::Status LlenaTipoCadenaPago(platform::db::Db &db, QComboBox *txtTipoCadPago);
platform::Status LlenaRegimenFiscalP(platform::db::Db &db, QComboBox *txtRegimenFiscalReceptor,
                                     const QString &regimenes);
platform::Status LlenaExportacionP(platform::db::Db &db, QComboBox *txtExportacion);
platform::Status LlenaTipoDeComprobanteP(platform::db::Db &db, QComboBox *txtTipoDeComprobante,
                                         const QComboBox *cmbDocumento);
platform::Status LlenaUsoCFDIP(platform::db::Db &db, QComboBox *txtUsoCFDI, const QString &regimen);
platform::Status AsignaTipoDeComprobanteP(platform::db::Db &db, const QComboBox *cmbDocumento,
                                          QComboBox *txtTipoDeComprobante);
// Selects the entry whose text up to its first "-", trimmed, equals the code; the last such
// entry when several do; nothing changes when none does.
void SeleccionaClaveCombo(const QString &clave, QComboBox *combo);

// The related-document editor frmDetPago.
platform::Status LlenaImpuestoDR(platform::db::Db &db, QComboBox *txtImpuesto);
platform::Status LlenaMonedaDR(platform::db::Db &db, QComboBox *txtMonedaDR); // selects MXN
platform::Status LlenaMetodoPagoDR(platform::db::Db &db, QComboBox *txtMetodoPagoDR);
platform::Status LlenaObjetoImpDR(platform::db::Db &db, QComboBox *txtObjetoImp);
platform::Status LlenaIncoterm(platform::db::Db &db, QComboBox *txtIncoterm);

} // namespace masterdata::ui
