/*
 * Asks for the taxpayer's certificate, key and password and signs the DFacture service agreement
 * with them. The constructor builds the dialog and ends in precarga(), which offers the issuer's
 * stored files; eligeCertificado() and eligeLlave() replace them. cmdFirmar_Click() goes through
 * validainformacion() and then asks for the signature, whose result sets FirmoManifiesto and
 * decides which closing button can be used. The checks and the signature work on the path members,
 * so a path and its box must change together.
 */
#include "pac/ui/frmManifiestoDfacture.h"

#include "cfdi/ValidaCertificados.h"
#include "pac/ManifiestoDfacture.h"
#include "pac/MaterialSello.h"
#include "platform/pki/Certificate.h"
#include "platform/pki/Secret.h"
#include "platform/ui/InitialFolder.h"
#include "shell/Archivos.h"
#include "shell/ArchivosCsd.h"
#include "shell/Contexto.h"
#include "shell/ui/FormHelpers.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace pac::ui {

frmManifiestoDfacture::frmManifiestoDfacture(shell::Contexto &ctx, const QString &rfc, const QString &nombre,
                                             int nVeces, const cfdi::OpcionesSello &opciones, QWidget *parent)
    : QDialog(parent), SRfcCliente(rfc), SNombreContribuyente(nombre), NVeces(nVeces), m_ctx(ctx),
      m_opciones(opciones), m_entorno(ctx)
{
    // Options without a secret store take the context's. This has to precede precarga(), which
    // uses the store for the workstation folder and passes the options on to open the password.
    if (m_opciones.secretos == nullptr)
        m_opciones.secretos = ctx.secretos;
    setObjectName(QStringLiteral("frmManifiestoDfacture"));
    setWindowTitle(QStringLiteral("Manifiesto DFacture"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    carpetaManifiesto = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // AbreArchivo() answers -1 for a file it opened, which becomes true here. Both this and the
    // folder above are public and can be replaced before signing.
    abreArchivo = [](const QString &ruta) { return shell::AbreArchivo(ruta) == -1; };

    lblRFC = new QLabel(SRfcCliente, this);
    lblRFC->setObjectName(QStringLiteral("lblRFC"));
    lblContribuyente = new QLabel(SNombreContribuyente, this);
    lblContribuyente->setObjectName(QStringLiteral("lblContribuyente"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    TxtArchiCerti = new QLineEdit(this);
    TxtArchiCerti->setObjectName(QStringLiteral("TxtArchiCerti"));
    TxtArchiCerti->setReadOnly(true);
    cmdArchivoCer = new QPushButton(QStringLiteral("..."), this);
    cmdArchivoCer->setObjectName(QStringLiteral("cmdArchivoCer"));
    txtllave = new QLineEdit(this);
    txtllave->setObjectName(QStringLiteral("txtllave"));
    txtllave->setReadOnly(true);
    cmdArchivoLlave = new QPushButton(QStringLiteral("..."), this);
    cmdArchivoLlave->setObjectName(QStringLiteral("cmdArchivoLlave"));
    txtContrasena = new QLineEdit(this);
    txtContrasena->setObjectName(QStringLiteral("txtContraseña"));
    txtContrasena->setEchoMode(QLineEdit::Password);
    TxtCertificado = new QLineEdit(this);
    TxtCertificado->setObjectName(QStringLiteral("TxtCertificado"));
    // Never shown: it holds the number of the last certificate that passed certificadoValido().
    // validainformacion() requires it, so signing stops while no certificate has been accepted.
    TxtCertificado->setVisible(false);
    Label4 = new QLabel(
        QStringLiteral(
            "Haga clic en el botón para visualizar el Manifiesto de servicio de Timbrado DFacture."),
        this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setWordWrap(true);
    cmdFirmar = new QPushButton(QStringLiteral("Firma Manifiesto"), this);
    cmdFirmar->setObjectName(QStringLiteral("cmdFirmar"));
    cmdAceptar = new QPushButton(QStringLiteral("He leído y acepto"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    // Stays unusable until cmdFirmar_Click() has a signature.
    cmdAceptar->setEnabled(false);
    cmdCancelar = new QPushButton(QStringLiteral("Más tarde"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));

    auto *contribuyente = new QFormLayout;
    contribuyente->addRow(QStringLiteral("RFC:"), lblRFC);
    contribuyente->addRow(QStringLiteral("Contribuyente:"), lblContribuyente);
    auto *archivos = new QGroupBox(this);
    auto *fa = new QVBoxLayout(archivos);
    // Adds a title and, under it, the box with its button; the password row passes null and gets
    // no button. The titles are read as UTF-8 because of "Contraseña".
    const auto fila = [fa, this](const char *titulo, QLineEdit *caja, QPushButton *boton) {
        fa->addWidget(new QLabel(QString::fromUtf8(titulo), this));
        auto *h = new QHBoxLayout;
        h->addWidget(caja, 1);
        if (boton)
            h->addWidget(boton);
        fa->addLayout(h);
    };
    fila("Archivo de Certificado de Sello Digital:", TxtArchiCerti, cmdArchivoCer);
    fila("Archivo de LLave:", txtllave, cmdArchivoLlave);
    fila("Contraseña de Clave Privada:", txtContrasena, nullptr);
    auto *botones = new QHBoxLayout;
    botones->addWidget(cmdFirmar);
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(contribuyente);
    principal->addWidget(Label1);
    principal->addWidget(archivos);
    principal->addWidget(Label4);
    principal->addLayout(botones);

    // Without a way to postpone, the signature is required.
    if (NVeces < 1) {
        Label1->setText(QStringLiteral("Es necesario firmar el acuerdo con DFacture para poder continuar."));
        cmdCancelar->setVisible(false);
    } else {
        Label1->setText(
            QStringLiteral("Es importante que ingrese la siguiente información antes de continuar."));
    }

    connect(cmdArchivoCer, &QPushButton::clicked, this, [this] {
        const QString ruta = QFileDialog::getOpenFileName(this, {}, platform::ui::initialFolder(),
                                                          QStringLiteral("Archivo de Certificado (*.cer)"));
        // A cancelled file dialog gives an empty path, and the earlier choice stays.
        if (!ruta.isEmpty())
            eligeCertificado(ruta);
    });
    connect(cmdArchivoLlave, &QPushButton::clicked, this, [this] {
        const QString ruta = QFileDialog::getOpenFileName(this, {}, platform::ui::initialFolder(),
                                                          QStringLiteral("Archivo de Llave (*.key)"));
        if (!ruta.isEmpty())
            eligeLlave(ruta);
    });
    connect(cmdFirmar, &QPushButton::clicked, this, &frmManifiestoDfacture::cmdFirmar_Click);
    connect(cmdAceptar, &QPushButton::clicked, this, [this] {
        FirmoManifiesto = true;
        accept();
    });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] {
        FirmoManifiesto = false;
        reject();
    });
    // Comes last because it writes into the boxes created above.
    precarga();
}

bool frmManifiestoDfacture::certificadoValido(const QString &ruta)
{
    // The order matters: the certificate is validated only when the file exists, and read for its
    // number only when it is valid for this name and RFC.
    if (!QFileInfo::exists(ruta) ||
        !cfdi::ValidaCertificado(m_ctx.sink, ruta, SNombreContribuyente, SRfcCliente))
        return false;
    const auto certificado = platform::pki::Certificate::fromFile(ruta);
    if (!certificado)
        return false;
    // Written only once every check has passed, so a rejected file leaves the number of the
    // earlier certificate in place, just as eligeCertificado() leaves its path.
    TxtCertificado->setText(certificado->number().trimmed());
    return true;
}

void frmManifiestoDfacture::precarga()
{
    const auto archivos = LeeArchivosEmisor(m_ctx.db());
    // Both a failed read and an issuer without files leave the boxes empty for the operator to
    // fill.
    if (!archivos || !archivos->has_value())
        return;
    const ArchivosSello &a = **archivos;
    // The signing request takes files: a series' are written into this workstation's own folder.
    const auto ruta = [&](const QString &nombre, shell::ArchivoCsd cual) -> QString {
        // Without a series the stored name is resolved to a file in the program's folder; with
        // one, the file is written out from the database and the path of that copy is returned.
        if (a.serie.isEmpty())
            return shell::RutaArchivoPrograma(nombre, m_opciones.carpeta);
        auto escrito = shell::EscribeArchivoCsd(m_ctx.db(), a.serie, cual, m_opciones.carpeta,
                                                shell::CarpetaCsdEstacion(m_opciones.secretos));
        if (!escrito) {
            // The reason is shown here, and the empty path tells the caller there is no file.
            m_ctx.sink.warning(QStringLiteral("TELORINA"), escrito.error().message);
            return {};
        }
        return *escrito;
    };
    const QString cer = ruta(a.certificado, shell::ArchivoCsd::Certificado);
    // The key and the password are filled in only after the certificate passes, so the dialog
    // never starts with a key whose certificate was refused.
    if (a.certificado.isEmpty() || cer.isEmpty() || !certificadoValido(cer))
        return;
    m_rutaCertificado = cer;
    // A series' file is a copy in the workstation's folder, so the box shows the stored name
    // instead of the copy's.
    TxtArchiCerti->setText(QFileInfo(a.serie.isEmpty() ? cer : a.certificado).fileName());
    m_rutaLlave = ruta(a.llave, shell::ArchivoCsd::Llave);
    txtllave->setText(QFileInfo(a.serie.isEmpty() ? m_rutaLlave : a.llave).fileName());
    // When the password cannot be opened its box stays empty, and validainformacion() will ask for
    // it.
    if (auto password = cfdi::AbreClaveSerie(m_ctx.db(), a.clave, a.serie, m_opciones)) {
        txtContrasena->setText(*password);
        platform::pki::wipe(*password);
    }
}

void frmManifiestoDfacture::eligeCertificado(const QString &ruta)
{
    if (!certificadoValido(ruta))
        return;
    m_rutaCertificado = ruta;
    TxtArchiCerti->setText(QFileInfo(ruta).fileName());
}

void frmManifiestoDfacture::eligeLlave(const QString &ruta)
{
    // The key is taken as chosen: it can only be judged together with the certificate and the
    // password, which validainformacion() does before signing.
    m_rutaLlave = ruta;
    txtllave->setText(QFileInfo(ruta).fileName());
}

void frmManifiestoDfacture::usaServicio(const ServicioPac &servicio)
{
    // Needed before the signature, because cmdFirmar_Click() builds its environment from these
    // settings.
    m_entorno.usaServicio(kDfacture, servicio);
}

bool frmManifiestoDfacture::validainformacion()
{
    // CampoRequerido() is true for an empty box, so the check ends at the first one missing, with
    // the key's box looked at first.
    for (QLineEdit *c : {txtllave, TxtCertificado, TxtArchiCerti, txtContrasena})
        if (shell::ui::CampoRequerido(c, m_ctx.sink))
            return true;
    // The boxes can be full while a file has been moved or deleted since it was chosen, so the
    // disk is asked again.
    if (!QFileInfo::exists(m_rutaCertificado) || !QFileInfo::exists(m_rutaLlave))
        return true;
    // Negated because this method answers true for a problem, while the check answers true when
    // key, certificate and password fit together.
    return !cfdi::ValidaLlaveCertificado(m_ctx.sink, m_rutaCertificado, m_rutaLlave, txtContrasena->text(),
                                         m_opciones);
}

void frmManifiestoDfacture::cmdFirmar_Click()
{
    if (validainformacion())
        return;
    QString mensaje;
    // Made at each attempt, so it carries the provider row given through usaServicio().
    auto e = m_entorno.entorno();
    FirmoManifiesto = ArmaSolicitudFirmaManifiesto(e, m_rutaLlave, txtContrasena->text(), SRfcCliente,
                                                   SNombreContribuyente, carpetaManifiesto, mensaje);
    // After a signature only "He leído y acepto" can be used; after a failure only "Más tarde",
    // where it is shown, and the operator may correct the data and sign again. Each attempt sets
    // both buttons anew.
    cmdAceptar->setEnabled(FirmoManifiesto);
    cmdCancelar->setEnabled(!FirmoManifiesto);
    if (FirmoManifiesto) {
        // Built from the same folder and RFC that were given to the signing call, so it names the
        // file just kept. An empty abreArchivo skips the opening, since calling an empty
        // std::function would throw.
        const QString pdf = RutaManifiestoDfacture(carpetaManifiesto, SRfcCliente);
        // Signed and kept all the same: the operator is told where, to read it another way.
        if (abreArchivo && !abreArchivo(pdf))
            m_ctx.sink.warning(windowTitle(),
                               QStringLiteral("El manifiesto firmado se guardó en ") + pdf +
                                   QStringLiteral(", pero el equipo no tiene un programa para abrirlo."));
    } else {
        m_ctx.sink.critical(QStringLiteral("Error al Firmar acuerdo"), mensaje);
    }
}

} // namespace pac::ui
