#pragma once

#include "capture/Leyendas.h"
#include "cfdi/Pagos20.h"
#include "payments/ReciboPago.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace capture::ui {
class PanelPlegable;
}

namespace payments::ui {

// The bank data of a payment ("Información Bancaria del Pago") and its SPEI payment chain ("Datos
// de Transferencia SPEI"), two folding frames that open folded. A form of payment that moves no
// bank empties and disables them all; the certificate, chain and seal open only with a chain type.
class DatosBancoPago : public QWidget {
public:
    explicit DatosBancoPago(QWidget *parent = nullptr);

    // Runs after any field changed, by the operator or by a rule.
    std::function<void()> alCambiar;

    // The rule of the form of payment, as the combo shows it.
    void aplicaFormaPago(const QString &textoForma);
    // The certificate, chain and seal follow the chain type.
    void aplicaTipoCadena();
    void carga(const PagoCapturado &p);
    void copia(PagoCapturado &p) const;

    capture::ui::PanelPlegable *framePagoBancario;
    capture::ui::PanelPlegable *framePagoSPEI;
    QLabel *lblRFCEmisor;
    QLineEdit *txtRFCEmisorCtaOrd;
    QLabel *lblNomBancoOrdExt;
    QLineEdit *txtNomBancoOrdExt;
    QLabel *lblCtaOrdenante;
    QLineEdit *txtCtaOrdenante;
    QLabel *lblRFCEmisorBen;
    QLineEdit *txtRFCEmisorCtaBen;
    QLabel *lblCtaBeneficiario;
    QLineEdit *txtCtaBeneficiario;
    QLabel *lblTipoCadPago;
    QComboBox *txtTipoCadPago;
    QLabel *lblCertPago;
    QLineEdit *txtCertPago;
    QLabel *lblCadPago;
    QLineEdit *txtCadPago;
    QLabel *lblSelloPago;
    QLineEdit *txtSelloPago;

private:
    void cambio();
    bool m_cargando = false;
};

// The eleven totals of the receipt's payments, in pesos, under the payments list.
class TotalesPagos : public QWidget {
public:
    explicit TotalesPagos(QWidget *parent = nullptr);
    void muestra(const cfdi::TotalesPagos20 &t);

    QLabel *TDBNTotalRetencionesIVA;
    QLabel *TDBNTotalRetencionesISR;
    QLabel *TDBNTotalRetencionesIEPS;
    QLabel *TDBNTotalTrasBaseIVA16;
    QLabel *TDBNTotalTrasladosImpIVA16;
    QLabel *TDBNTotalTrasBaseIVA8;
    QLabel *TDBNTotalTrasImpIVA8;
    QLabel *TDBNTotalTrasBaseIVA0;
    QLabel *TDBNTotalTrasImpIVA0;
    QLabel *TDBNTotalTrasBaseIVAEx;
    QLabel *TDBNMontoTotalPagos;
};

// The five printed legends of the issuer that the receipt stores: each check box keeps its text
// while cleared and gives it back when ticked again.
class LeyendasPago : public QWidget {
public:
    explicit LeyendasPago(QWidget *parent = nullptr);
    // The issuer's legends again: the active ones ticked with their texts, the others disabled.
    platform::Status carga(platform::db::Db &db);
    void copia(EncabezadoPago &e) const;

    QCheckBox *chkPagare;
    QCheckBox *chkGarantia;
    QCheckBox *chkServicio;
    QCheckBox *chkPromocion;
    QCheckBox *chkCupon;

private:
    QCheckBox *caja(capture::TipoLeyenda t) const;
    std::array<capture::LeyendaCaptura, capture::kNumLeyendas> m_leyendas;
};

} // namespace payments::ui
