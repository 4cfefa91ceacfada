#pragma once

#include "setup/Serie.h"
#include "shell/Contexto.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

namespace setup::ui {

// The series editor: a series with its branch, document kind and output folder, and the issuer's
// signing certificate (key file, certificate file, certificate number and key password). Set
// `ACTION` (1 add, 2 modify, 3 delete) and `serie`, then show it; configura() does both and sets
// an open editor up again.
class frmFiel : public QWidget {
    Q_OBJECT
public:
    explicit frmFiel(shell::Contexto &ctx, QWidget *parent = nullptr);

    int ACTION = 1;
    QString serie;

    // Where the key and certificate files are kept (the program's folder when empty).
    void setCarpetaCsd(const QString &carpeta) { m_opciones.carpeta = carpeta; }
    // The file and folder choosers; tests replace them. Each gives an empty text when cancelled.
    std::function<QString()> eligeCarpeta;
    std::function<QString()> eligeLlave;
    std::function<QString()> eligeCertificado;
    // Shows a window this editor opens (the issuer's name correction).
    std::function<void(QWidget *)> muestraVentana;

    void configura(int accion, const QString &nombreSerie);
    void Form_Load();
    void cmdBrowser_Click();
    void Command1_Click();
    void Command2_Click();
    void cmdGuardar_Click();
    void cmdCancel_Click();

    QString TipoDocumentoSerie;
    QString RutaLlave, ArchivoLlave, RutaCertificado, ArchivoCertificado;

    QComboBox *cmbSucursal;
    QComboBox *cmbTipoDocumento;
    QLineEdit *Txtserie;
    QDateTimeEdit *DTPFecha;
    QLineEdit *txtUbicacion;
    QPushButton *cmdBrowser;
    QLineEdit *txtllave;
    QPushButton *Command1;
    QLineEdit *TxtArchiCerti;
    QPushButton *Command2;
    QLineEdit *TxtCertificado;
    QLineEdit *txtContrasena;
    QCheckBox *Chkactivar;
    QPushButton *cmdGuardar;
    QPushButton *cmdCancel;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void cierra();
    void CargaSucursales(bool &hay);
    void CargaDatosCSD();
    void DespliegaCampos();
    void tipoDocumentoCambia(const QString &texto);
    void tomaCertificado(const QString &ruta);
    void ofreceCorreccion(const QString &ruta, const QString &nombre);

    shell::Contexto &m_ctx;
    OpcionesSerie m_opciones;
    bool m_cargado = false;
};

} // namespace setup::ui
