#pragma once

#include "maintenance/Migracion.h"
#include "platform/db/Db.h"
#include "shell/Contexto.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace shell::ui {
class MarcoConexion;
}

namespace maintenance::ui {

// "Migracion de Datos": brings the issuer, branches, customers and articles of another database
// of this program (an SQLite file or a database on a PostgreSQL server) into the running one.
// Every copy is one transaction; its progress and errors go to the list at the bottom.
class FrmMigrarDatos : public QDialog {
    Q_OBJECT
public:
    explicit FrmMigrarDatos(shell::Contexto &ctx, QWidget *parent = nullptr);
    ~FrmMigrarDatos() override;

    void CmdConectarVarnel_Click();
    void CmbBDVarnel_Click();
    void CmdCopiarCFDaCFDi_Click();
    void CmdDesconectarVarnel_Click();

    void MuestraAvance(const QString &texto);
    void MuestraError(const QString &clase, const QString &funcion, const platform::Error &e);

    shell::ui::MarcoConexion *FrameOrigen;
    QPushButton *CmdConectarVarnel;
    QPushButton *CmdDesconectarVarnel;
    QComboBox *CmbBDVarnel;
    QPushButton *CmdCopiarCFDaCFDi;
    QLabel *LblRfcOrigen;
    QLabel *LblRfcDestino;
    QCheckBox *ChkContribuyente;
    QCheckBox *ChkSucursales;
    QCheckBox *ChkClientes;
    QCheckBox *ChkArticulos;
    QTableWidget *MSFGContribuyenteCFD;
    QTableWidget *MSFGSucursalesCFD;
    QTableWidget *MSFGClientesCFD;
    QTableWidget *MSFGArticulosCFD;
    QLabel *LblTotalRegistrosContribuyente;
    QLabel *LblTotalRegistrosSucursales;
    QLabel *LblTotalRegistrosClientes;
    QLabel *LblTotalRegistrosArticulos;
    QListWidget *List1;

private:
    void LlenarComboBD();
    void LLenarMSFG(const QString &baseDatos);
    void LimpiarMSFG();
    void LimpiarCmbBDVarnel();
    platform::db::ConnSettings origen(const QString &baseDatos) const;

    shell::Contexto &m_ctx;
    std::unique_ptr<platform::db::Db> m_servidor; // the source server (PostgreSQL), while connected
    bool m_conectado = false;
    bool m_cargada = false; // a database was loaded and its issuer table read
    FuenteMigracion m_fuente;
};

} // namespace maintenance::ui
