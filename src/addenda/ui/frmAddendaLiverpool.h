#pragma once

#include "addenda/Liverpool.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace shell {
struct Contexto;
}

namespace addenda::ui {

// The retail-detail addendum of a document still being captured: the operator fills the
// customer's data, and Guardar stages the fragment built with the capture's document and hands
// the staging folio and the string's values back through `guardada`.
class frmAddendaLiverpool : public QWidget {
    Q_OBJECT
public:
    using Fuente = std::function<DocumentoLiverpool()>;
    explicit frmAddendaLiverpool(shell::Contexto &ctx, QWidget *parent = nullptr);

    // Set by the opener before the form is shown: the capture's staging folio (0: none yet), its key and
    // where the document's type, amount in words, items and subtotal are read at Guardar.
    int FolioTemp = 0;
    // The capture's key, under which the fragment is staged.
    ClaveLiverpool Clave;
    void setFuente(Fuente fuente) { m_fuente = std::move(fuente); }

    // What the inputs hold now.
    DatosLiverpool datos() const;

    // Shown when the save fails for a reason the operator cannot mend in the form.
    static const QString kNoGuardada;

signals:
    void guardada(const addenda::EntregaLiverpool &entrega);

private:
    void CmdGuardar_Click();

    shell::Contexto &m_ctx;
    Fuente m_fuente;
    QComboBox *cmbfac = nullptr;
    QLineEdit *TxtOrden = nullptr;
    QDateEdit *DTFecRef = nullptr;
    QComboBox *CMBTOKEN = nullptr;
    QLineEdit *TXTTOKEN = nullptr;
    QLineEdit *TxtContraRecibo = nullptr;
    QDateEdit *DTPCRecibo = nullptr;
    QLineEdit *Txtglnbuyer = nullptr;
    QLineEdit *TxtCtoCompras = nullptr;
    QLineEdit *TxtglnVendedor = nullptr;
    QLineEdit *Text1 = nullptr;
    QLineEdit *Txtcargo = nullptr;
    QComboBox *cmbgenerado = nullptr;
    QComboBox *CmbTDes = nullptr;
    QLineEdit *TDBNdesc = nullptr;
    QComboBox *CmbDescCGlobal = nullptr;
    QLineEdit *TDBNdescglobal = nullptr;
};

} // namespace addenda::ui
