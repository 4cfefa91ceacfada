#pragma once

#include "payments/ReciboPago.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace capture::ui {
class PanelPlegable;
}
namespace platform {
class MessageSink;
}
namespace platform::db {
class Db;
}

namespace payments::ui {

// The receipt's related CFDI: a stamped document found by its series and folio or a typed UUID,
// each with the relation type the combo shows; rows are added, changed and removed. The list is
// saved only while "¿Agregar Documentos Relacionados?" is ticked, which also unfolds the frame.
class RelacionadosPago : public QWidget {
public:
    RelacionadosPago(platform::db::Db &db, platform::MessageSink &sink, QWidget *parent = nullptr);

    void chkTipoRelacion_Click();
    // The document of that series and folio, added with its UUID; nothing for a folio that is no number.
    void cmdBuscaRelacionado_Click();
    void cmdAgregaRelacionado_Click();
    void cmdModificaRelacionado_Click();
    void cmdEliminaRelacionado_Click();
    // The related CFDI as the receipt saves them, and the reset after a save.
    QList<CfdiRelacionado> relacionados() const;
    void limpia();

    capture::ui::PanelPlegable *frameRelacionados;
    QCheckBox *chkTipoRelacion;
    QLabel *lblTipoRelacion;
    QComboBox *txtTipoRelacion;
    QGroupBox *frmTipoRel;
    QLineEdit *txtSerieRelacionado;
    QLineEdit *txtFolioRelacionado;
    QPushButton *cmdBuscaRelacionado;
    QLineEdit *txtUUID;
    QPushButton *cmdAgregaRelacionado;
    QPushButton *cmdModificaRelacionado;
    QPushButton *cmdEliminaRelacionado;
    QTableWidget *MSFGrelacionados;

private:
    void muestra();

    platform::db::Db &m_db;
    platform::MessageSink &m_sink;
    QList<QStringList> m_filas;
    bool m_modificando = false;
};

} // namespace payments::ui
