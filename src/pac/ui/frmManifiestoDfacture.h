#pragma once

#include "cfdi/Sello.h"
#include "pac/ui/GridPac.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pac::ui {

// "Manifiesto DFacture": the taxpayer signs Dfacture's service agreement with the key of the
// certificate of their branch series (pre-filled) or of files they choose. The fields show file
// names; the dialog keeps the full paths and checks those. "He leído y acepto" is usable only
// after a signature; "Más tarde" is offered when NVeces is 1 or more. FirmoManifiesto is the
// outcome.
class frmManifiestoDfacture : public QDialog {
    Q_OBJECT
public:
    frmManifiestoDfacture(shell::Contexto &ctx, const QString &rfc, const QString &nombre, int nVeces,
                          const cfdi::OpcionesSello &opciones = {}, QWidget *parent = nullptr);

    const QString SRfcCliente;
    const QString SNombreContribuyente;
    const int NVeces;
    bool FirmoManifiesto = false;
    // Where the signed agreement is kept: the operator's data folder unless told otherwise.
    QString carpetaManifiesto;
    // Opens the signed agreement for reading (the desktop's PDF viewer unless told otherwise);
    // false when nothing could open it.
    std::function<bool(const QString &ruta)> abreArchivo;

    // The files, as chosen in the file dialogs; a certificate that fails its checks is not taken.
    void eligeCertificado(const QString &ruta);
    void eligeLlave(const QString &ruta);
    // The Dfacture row the agreement is signed through: its service address and certificates.
    void usaServicio(const ServicioPac &servicio);
    // True when something is missing or wrong and the agreement must not be signed.
    bool validainformacion();

    QLabel *lblRFC;
    QLabel *lblContribuyente;
    QLabel *Label1;
    QLineEdit *TxtArchiCerti;
    QPushButton *cmdArchivoCer;
    QLineEdit *txtllave;
    QPushButton *cmdArchivoLlave;
    QLineEdit *txtContrasena;
    QLineEdit *TxtCertificado;
    QLabel *Label4;
    QPushButton *cmdFirmar;
    QPushButton *cmdAceptar;
    QPushButton *cmdCancelar;

private:
    void precarga();
    bool certificadoValido(const QString &ruta);
    void cmdFirmar_Click();

    shell::Contexto &m_ctx;
    cfdi::OpcionesSello m_opciones;
    EntornoForma m_entorno;
    QString m_rutaCertificado;
    QString m_rutaLlave;
};

} // namespace pac::ui
