#pragma once

#include "payments/ReciboPago.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace shell {
struct Contexto;
}

namespace payments::ui {

// "Buscar Documentos": the customer's open lease receipts (stamped, paid in parts, with a
// balance), optionally within dates and a balance range; the ticked ones go to the payment
// being edited. Modeless: the receipt form stays usable, and "Agregar a Factura" adds to the
// payment current at that moment.
class frmBuscarFacPago : public QDialog {
    Q_OBJECT
public:
    // What the receipt form gives: its payments (their documents count for the balances), and
    // the adding of one invoice to its current payment, false when refused (its message shown).
    struct Receptor {
        std::function<QList<PagoCapturado>()> captura;
        std::function<bool(const FacturaPorPagar &)> agrega;
    };

    frmBuscarFacPago(shell::Contexto &ctx, Receptor receptor, QWidget *parent = nullptr);

    QString RFCCLiente;
    QString NombreCliente;

    // Shows the customer and runs the first search.
    void carga();
    void BuscarFacturasPendientes();
    // Ticks or unticks a result row.
    void marca(int fila);
    // Adds the ticked rows in order; stops at the first refused one (the ones before stay).
    bool Aceptar();

    int PartidaDoc() const { return int(m_resultados.size()); }
    int DocumentosSeleccionados() const;
    const QList<FacturaPendiente> &resultados() const { return m_resultados; }

    QLabel *LblRfcCliente;
    QLabel *LblNombreCliente;
    QCheckBox *CHKFECHA;
    QDateEdit *dtpFecha;
    QDateEdit *dtpFechaFin;
    QCheckBox *chkSaldo;
    QLineEdit *tdbSaldoMin;
    QLineEdit *tdbSaldoMax;
    QPushButton *cmdBuscar;
    QTableWidget *MSFGDocumentos;
    QPushButton *cmdAceptar;

private:
    void construye();
    void muestra();

    shell::Contexto &m_ctx;
    Receptor m_receptor;
    QList<FacturaPendiente> m_resultados;
};

} // namespace payments::ui
