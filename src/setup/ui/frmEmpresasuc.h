#pragma once

#include "setup/Emisor.h"
#include "shell/Contexto.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace setup::ui {

// The issuer's company row and its branch with the series of each document kind, the tax regime,
// the mail settings, the pictures and legends of the printouts. The load decides `opcion`: 1 when
// there is no branch row yet (the save writes both rows anew), 2 when there is (it updates them).
class frmEmpresasuc : public QWidget {
    Q_OBJECT
public:
    explicit frmEmpresasuc(shell::Contexto &ctx, QWidget *parent = nullptr);

    int opcion = 1;
    QString RutaLogotipo, RutaPromociones, RutaCupones;

    // The program's folder, whose "imagenes" folder keeps the pictures (the executable's when empty).
    void setCarpetaPrograma(const QString &carpeta) { m_carpeta = carpeta; }
    // The picture chooser (empty when cancelled), the guide's and the notary form's windows.
    std::function<QString()> eligeImagen;
    std::function<void(QWidget *)> muestraVentana;
    std::function<void()> abreDatosNotario;

    void Form_Load();
    void CmdGuardar_Click();
    void CmdCancelar_Click();
    void cmdNotariosPublicos_Click();
    void CmbProveedor_Click(int indice);
    void Image_Click();

    QTabWidget *TabContribuyente;
    QGroupBox *FrameContribuyente, *FrameFormatoImpresion, *FrameSerieDocumentos, *FrameImagenes;
    QGroupBox *FramePAC, *FrameVariables, *FrameAvisos;

    QLineEdit *txtContribuyente, *txtDenominacion, *txtEmpresa, *txtDireccion, *txtColonia, *txtCiudad;
    QLineEdit *txtNumExterior, *txtNumInterior;
    QLineEdit *txtDelegacion, *txtEstado, *txtPais, *txtCP, *txtArea, *txtTelefono, *txtTelefono2, *txtFax;
    QLineEdit *txtRFC, *txtCurp, *txtReferencia, *txtFacAtrAdquirente;

    QLineEdit *txtSerieFactura, *txtSeriePago, *txtnotadecredito, *txtSerieNCA, *txtSerieNDesc,
        *txtSerieTraslado;
    QRadioButton *Option1, *Option6, *Option2, *Option3, *Option4;
    QButtonGroup *opcionesSinSerie;
    QComboBox *CmbRegimen;
    QLineEdit *txtRegimen;
    QCheckBox *chckDesgloce;
    QSpinBox *TDBNImpuesto, *TDBNSucursal, *TDBNCP;

    QCheckBox *Chcklogo, *chckPromociones, *chckCupones, *chckServicio, *chckGarantia, *chckPagare;
    QLabel *lblubilogo;
    QLineEdit *txtlogo, *txtPromociones, *txtCupones;
    QPushButton *CmdBuscarLogo, *CmdBuscarPromociones, *CmdBuscarCupones;
    QToolButton *Image2, *Image3, *Image4;
    QLabel *lblErrorLogotipo, *imgErrorLogo, *lblErrorPromociones, *imgErrorPromo, *lblErrorCupones,
        *imgErrorCupones;
    QPlainTextEdit *txtServicio, *txtGarantia;
    QLabel *lblPinteres, *lblDeInteres, *lblLetraPorciento, *lblPlazo;
    QLineEdit *txtPinteres;
    QComboBox *cboPlazo;
    QLineEdit *txtLimiteDiaFolio;
    QPlainTextEdit *txtMensajeFolio;

    QLineEdit *txtUserPac, *txtPasswordPac;
    QCheckBox *chckip, *chckAutenticacion, *ChkSSL;
    QComboBox *CmbProveedor;
    QLabel *lblServer, *lblEmail, *lblPuerto, *lblUsuarioCorreo, *lblPasswordCorreo;
    QLineEdit *txtServer, *txtPuerto, *txtEmail, *txtUsuarioCorreo, *txtPasswordCorreo, *TxtAsuntoCorreo;
    QPlainTextEdit *txtMensajeCorreo;
    QLineEdit *TxtLeyenda1, *TxtLeyenda2, *TxtLeyenda3;
    QLabel *LblLeyenda3;
    QLineEdit *txtLimiteDiaArchivo, *txtLimiteDia;
    QPlainTextEdit *txtMensajeCertificado;

    QPushButton *cmdNotariosPublicos, *CmdGuardar, *CmdCancelar;
    QPushButton *cmdCorregirRazonSocial;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void construyeContribuyente();
    void construyeFormato();
    void construyeVariables();
    void reglasTeclas();
    void conecta();

    // Switching groups on and off, as their tick boxes do.
    void chckip_Click(bool marcado);
    void chckAutenticacion_Click(bool marcado);
    void Chcklogo_Click(bool marcado);
    void chckPromociones_Click(bool marcado);
    void chckCupones_Click(bool marcado);
    void chckServicio_Click(bool marcado);
    void chckGarantia_Click(bool marcado);
    void chckPagare_Click(bool marcado);
    void opcion_Click(QRadioButton *opcion, QLineEdit *serie);
    void serie_Change(QRadioButton *opcion, QLineEdit *serie, bool seleccionaVacia);
    void buscaImagen(QLineEdit *caja, QString &ruta);

    void cargaEmisor(const Emisor &e);
    void cargaSucursal(const SucursalGuardada &s);
    void reglaImagen(const QString &nombre, QLineEdit *caja, QPushButton *boton, QCheckBox *marca,
                     QString &ruta, QLabel *error, QLabel *marcaError);
    void reglaLeyenda(const QString &texto, QPlainTextEdit *caja, QCheckBox *marca);

    void normaliza();
    bool revisa();
    Emisor leeEmisor() const;
    SucursalEmisor leeSucursal() const;
    void cierra();
    // Fills the regime list again when it is empty (the catalogs were imported after the form opened).
    void refrescaCatalogos();
    void muestraSinRegimenes();

    shell::Contexto &m_ctx;
    QString m_carpeta;
    // The logo's picture as stored, or as read from the file chosen at the save.
    QByteArray m_datosLogotipo;
    QString m_plazoInteres;
    bool m_cargado = false;
    // The stored mail password did not open here: an empty box keeps it as stored.
    bool m_correoSinAbrir = false;
    // What the fields held when loaded or last saved: closing with anything else asks first.
    QStringList m_estadoGuardado;
    QStringList estadoCampos() const;
};

} // namespace setup::ui
