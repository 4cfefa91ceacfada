#pragma once

#include "capture/EditorPartida.h"
#include "payments/ReciboPago.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace shell {
struct Contexto;
}
namespace capture::ui {
class CajaImporte;
class PanelImpuestos;
} // namespace capture::ui

namespace payments::ui {

// "Detalle de Documento": one related document of a payment, its partiality, method, currency,
// equivalence, object of tax and balances, and its taxes. The taxes are entered at the
// document's whole base and prorated to the amount paid (by the document's total); a document
// without a total keeps them as entered. "Aceptar" checks the document and hands it back; the
// window's close box discards every edit.
class frmDetPago : public QDialog {
    Q_OBJECT
public:
    // `totalDocumento`: the document's total, none for a document the system does not hold.
    frmDetPago(shell::Contexto &ctx, const DocumentoPagado &documento, std::optional<Decimal> totalDocumento,
               QWidget *parent = nullptr);
    ~frmDetPago() override;

    // The document as the fields hold it, its taxes prorated; fails when a tax cannot be read.
    platform::Result<DocumentoPagado> documento() const;
    // Checks and, when it passes, closes the form with the document (resultado()).
    bool Aceptar();
    const DocumentoPagado &resultado() const { return m_resultado; }

    // The outstanding balance from the previous one and the amount paid, and the taxes again.
    void recalculaSaldo();
    // The taxes of this payment, prorated, into their grid.
    void muestraProrrateo();

    QLabel *lblUUID;
    QLineEdit *txtSerieDR;
    QLineEdit *tdbFolioDR;
    QLineEdit *txtNumParcialidad;
    QComboBox *txtMetodoPagoDR;
    QComboBox *txtMonedaDR;
    QLineEdit *TDBEquivalenciaDR;
    capture::ui::CajaImporte *TDBTCambioDR;
    QComboBox *txtObjetoImp;
    capture::ui::CajaImporte *TDBImpSaldoAnt;
    capture::ui::CajaImporte *TDBImpPagado;
    capture::ui::CajaImporte *TDBImpSaldoInsoluto;
    capture::ui::PanelImpuestos *impuestos;
    QTableWidget *MSFGImpuestosPago;
    QLabel *lblProrrateo;
    QPushButton *cmdAgregarPartidaDR;

private:
    void construye();
    void llena();

    shell::Contexto &m_ctx;
    DocumentoPagado m_original;
    std::optional<Decimal> m_total;
    capture::EditorPartida m_editor;
    DocumentoPagado m_resultado;
};

} // namespace payments::ui
