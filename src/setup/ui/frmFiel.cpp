/*
 * Lets a user add, modify or delete one document series together with the signing certificate it
 * uses. The mode in ACTION and the name in serie must be set before the first show, because that
 * show runs Form_Load, which clears the fields and fills them in layers: branches, stored
 * certificate data, then the series itself. A picked certificate is checked against the issuer
 * before it reaches the fields. Saving checks the input, reloads the user's permissions and hands
 * everything to guardaSerie; on an error or a refusal the form stays open.
 */
#include "setup/ui/frmFiel.h"

#include "cfdi/ValidaCertificados.h"
#include "pac/ImagenQR.h"
#include "platform/ui/InitialFolder.h"
#include "platform/ui/KeyFilter.h"
#include "setup/ui/FrmReinicializarSistema.h"
#include "shell/ErrorGeneral.h"
#include "shell/FiltrosTecla.h"
#include "shell/ui/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace setup::ui {

using platform::Icon;

frmFiel::frmFiel(shell::Contexto &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmFiel"));
    setWindowTitle(QStringLiteral("CSD Certificados Sellos Digitales"));
    m_opciones.secretos = ctx.secretos;

    cmbSucursal = new QComboBox(this);
    cmbSucursal->setObjectName(QStringLiteral("cmbSucursal"));
    cmbSucursal->setEditable(true);
    cmbSucursal->setEditText(QStringLiteral("Seleccione Sucursal"));
    cmbTipoDocumento = new QComboBox(this);
    cmbTipoDocumento->setObjectName(QStringLiteral("cmbTipoDocumento"));
    cmbTipoDocumento->setEditable(true);
    cmbTipoDocumento->addItems({kArrendamientos, kPagos});
    cmbTipoDocumento->setCurrentIndex(-1);
    cmbTipoDocumento->setEditText(QStringLiteral("Seleccione Documento"));
    // An editable combo's size hint leaves out its typed text: "Seleccione ..." must read whole.
    for (QComboBox *c : {cmbSucursal, cmbTipoDocumento}) {
        // Two characters more than the prompt: "Seleccione Documento" has 20, so its combo asks
        // for room for 22, and "Seleccione Sucursal" has 19 and gets 21.
        c->setMinimumContentsLength(int(c->currentText().size()) + 2);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    Txtserie = new QLineEdit(this);
    Txtserie->setObjectName(QStringLiteral("Txtserie"));
    Txtserie->setMaxLength(10);
    platform::ui::installKeyFilter(Txtserie, {shell::Mayusculas});
    DTPFecha = new QDateTimeEdit(this);
    DTPFecha->setObjectName(QStringLiteral("DTPFecha"));
    txtUbicacion = new QLineEdit(this);
    txtUbicacion->setObjectName(QStringLiteral("txtUbicacion"));
    txtUbicacion->setMaxLength(200);
    cmdBrowser = new QPushButton(QStringLiteral("..."), this);
    cmdBrowser->setObjectName(QStringLiteral("cmdBrowser"));
    txtllave = new QLineEdit(this);
    txtllave->setObjectName(QStringLiteral("txtllave"));
    txtllave->setMaxLength(100);
    Command1 = new QPushButton(QStringLiteral("..."), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    TxtArchiCerti = new QLineEdit(this);
    TxtArchiCerti->setObjectName(QStringLiteral("TxtArchiCerti"));
    TxtArchiCerti->setReadOnly(true);
    Command2 = new QPushButton(QStringLiteral("..."), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    // The number is the certificate's own: filled from the certificate, never typed.
    TxtCertificado = new QLineEdit(this);
    TxtCertificado->setObjectName(QStringLiteral("TxtCertificado"));
    TxtCertificado->setReadOnly(true);
    txtContrasena = new QLineEdit(this);
    txtContrasena->setObjectName(QStringLiteral("txtContraseña"));
    txtContrasena->setEchoMode(QLineEdit::Password);
    Chkactivar = new QCheckBox(QStringLiteral("Activado?"), this);
    Chkactivar->setObjectName(QStringLiteral("Chkactivar"));
    cmdGuardar = new QPushButton(QStringLiteral("&Guardar"), this);
    cmdGuardar->setObjectName(QStringLiteral("cmdGuardar"));
    cmdGuardar->setToolTip(QStringLiteral("Aceptar los datos"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Cancelar la acción"));

    auto *g = new QGridLayout;
    int fila = 0;
    // Lays out one grid row: label, field and, where given, a button. fila is captured by
    // reference and grows with each call, so the nine calls below take rows 0 to 8 and the check
    // box lands on row 9.
    const auto agrega = [&](const char *etiqueta, QWidget *campo, QWidget *boton = nullptr) {
        // With its field as buddy a label shows its access key underlined, not as an "&".
        auto *rotulo = new QLabel(QString::fromUtf8(etiqueta), this);
        rotulo->setBuddy(campo);
        g->addWidget(rotulo, fila, 0);
        g->addWidget(campo, fila, 1);
        if (boton)
            g->addWidget(boton, fila, 2);
        ++fila;
    };
    agrega("&Sucursal:", cmbSucursal);
    agrega("&Tipo Documento:", cmbTipoDocumento);
    agrega("&Serie:", Txtserie);
    agrega("&Fecha:", DTPFecha);
    agrega("Ubicación documentos electrónicos:", txtUbicacion, cmdBrowser);
    agrega("Archivo de LLave:", txtllave, Command1);
    agrega("Archivo de Certificado:", TxtArchiCerti, Command2);
    agrega("Certificado:", TxtCertificado);
    agrega("Contraseña de Clave Privada:", txtContrasena);
    g->addWidget(Chkactivar, fila, 1);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdGuardar);
    botones->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(botones);

    eligeCarpeta = [this] {
        const QString d = QFileDialog::getExistingDirectory(
            this, QString(), platform::ui::initialFolder(txtUbicacion->text()));
        // A cancelled dialog must stay an empty text, since cmdBrowser_Click reads that as no
        // choice. A chosen folder gets a closing separator in the platform's style, so on Windows
        // C:/docs becomes C:\docs\.
        return d.isEmpty() ? d : QDir::toNativeSeparators(d + QLatin1Char('/'));
    };
    eligeLlave = [this] {
        return QFileDialog::getOpenFileName(this, QString(), platform::ui::initialFolder(),
                                            QStringLiteral("Archivo de Llave *.key (*.key)"));
    };
    eligeCertificado = [this] {
        return QFileDialog::getOpenFileName(this, QString(), platform::ui::initialFolder(),
                                            QStringLiteral("Archivo de Certificado *.cer (*.cer)"));
    };

    connect(cmbTipoDocumento, &QComboBox::currentTextChanged, this, &frmFiel::tipoDocumentoCambia);
    connect(cmdBrowser, &QPushButton::clicked, this, &frmFiel::cmdBrowser_Click);
    connect(Command1, &QPushButton::clicked, this, &frmFiel::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmFiel::Command2_Click);
    connect(cmdGuardar, &QPushButton::clicked, this, &frmFiel::cmdGuardar_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFiel::cmdCancel_Click);
}

void frmFiel::configura(int accion, const QString &nombreSerie)
{
    // Both values go in before any load, because Form_Load chooses by ACTION and DespliegaCampos
    // looks up serie. On a form not yet shown nothing more happens here; its first showEvent does
    // the load.
    ACTION = accion;
    serie = nombreSerie;
    // An open editor is set up again, so the fields always belong to the mode that saves them.
    if (m_cargado)
        Form_Load();
}

void frmFiel::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the first show loads: hiding the form and showing it again must not wipe what the user
    // has typed.
    if (!m_cargado)
        Form_Load();
}

void frmFiel::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmFiel::cierra()
{
    shell::ui::cierraForma(this);
}

// Keeps in TipoDocumentoSerie the last text that was one of the two known kinds. The combo is
// editable, so this slot also runs while the user types, and half-typed words are ignored.
void frmFiel::tipoDocumentoCambia(const QString &texto)
{
    if (texto == kArrendamientos || texto == kPagos)
        TipoDocumentoSerie = texto;
}

// Brings the form to a known start for the current mode, and can run again on the same form
// through configura(). Without a branch it stops early, with the text fields empty and the general
// title in place.
void frmFiel::Form_Load()
{
    m_cargado = true;
    // Paths picked for an earlier series are dropped first: saving passes RutaCertificado on as it
    // stands, so a leftover path would go along with the next series.
    RutaLlave.clear();
    ArchivoLlave.clear();
    RutaCertificado.clear();
    ArchivoCertificado.clear();
    TipoDocumentoSerie.clear();
    for (auto *c : {Txtserie, txtUbicacion, txtllave, TxtArchiCerti, TxtCertificado, txtContrasena})
        c->clear();
    Chkactivar->setChecked(false);
    // A series keeps its name once stored: a modify or delete acts on the series it shows.
    Txtserie->setReadOnly(ACTION == 2 || ACTION == 3);
    setWindowTitle(QStringLiteral("CSD Certificados Sellos Digitales"));

    DTPFecha->setDateTime(QDateTime::currentDateTime());
    bool hay = false;
    CargaSucursales(hay);
    if (!hay)
        return;
    // Must come before DespliegaCampos, so that a stored series overwrites these values with its
    // own. The other way round, a modify would show the certificate data read here in place of the
    // series' own. In an add they stay as starting values.
    CargaDatosCSD();
    cmbTipoDocumento->setCurrentIndex(0);
    // Called directly because the signal fires only when the text changes. On a second load the
    // combo may already show the first kind, and TipoDocumentoSerie, cleared above, would stay
    // empty.
    tipoDocumentoCambia(cmbTipoDocumento->currentText());
    switch (ACTION) {
    case 1: setWindowTitle(QStringLiteral("Insertando Datos Hacienda")); break;
    case 2:
        setWindowTitle(QStringLiteral("Modificando Datos Hacienda "));
        DespliegaCampos();
        break;
    case 3:
        setWindowTitle(QStringLiteral("Borrando Datos Hacienda"));
        DespliegaCampos();
        break;
    default: break;
    }
}

// Fills the branch combo and tells the caller through hay whether to go on. A failed read and an
// empty list both give false, each with its own message.
void frmFiel::CargaSucursales(bool &hay)
{
    const auto sucursales = leeSucursales(m_ctx.db());
    if (!sucursales) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("CargaSucursales"), sucursales.error(),
                                   m_ctx.ErrorInsercion);
        hay = false;
        return;
    }
    if (sucursales->isEmpty()) {
        m_ctx.sink.show({QStringLiteral("TELORINA"),
                         QStringLiteral("Necesita primero dar de Alta una Sucursal"), Icon::None,
                         platform::Buttons::Ok});
        hay = false;
        return;
    }
    cmbSucursal->clear();
    cmbSucursal->addItems(*sucursales);
    cmbSucursal->setCurrentIndex(0);
    hay = true;
}

// Fills in file names, number and password, but no paths: RutaLlave and RutaCertificado stay empty
// until a file is picked. With nothing stored the fields stay blank and no message appears.
void frmFiel::CargaDatosCSD()
{
    const auto csd = leeCsdPrimeraSerie(m_ctx.db(), m_ctx.secretos);
    if (!csd) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("CargaDatosCSD"), csd.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    if (!csd->has_value())
        return;
    txtllave->setText((*csd)->archivoLlave);
    TxtArchiCerti->setText((*csd)->archivoCertificado);
    TxtCertificado->setText((*csd)->certificado);
    txtContrasena->setText((*csd)->contrasena);
}

// Lays the stored series over what CargaDatosCSD filled in. Key file, certificate file and number
// are optional, and a missing one leaves the earlier value showing; the password is replaced
// whenever the series is found.
void frmFiel::DespliegaCampos()
{
    const auto leida = leeSerie(m_ctx.db(), serie, m_ctx.secretos);
    // A series that cannot be shown leaves the rest as the opening filled it.
    if (!leida || !leida->has_value())
        return;
    const SerieGuardada &s = **leida;
    cmbSucursal->setEditText(s.sucursal);
    // The change of text emits currentTextChanged, so tipoDocumentoCambia updates
    // TipoDocumentoSerie without a call here.
    cmbTipoDocumento->setEditText(s.tipoDocumento);
    Txtserie->setText(s.serie);
    if (s.archivoLlave)
        txtllave->setText(*s.archivoLlave);
    if (s.archivoCertificado)
        TxtArchiCerti->setText(*s.archivoCertificado);
    if (s.certificado)
        TxtCertificado->setText(*s.certificado);
    txtContrasena->setText(s.contrasena);
    // The check box goes with a stored output folder: without one the method ends here, and the
    // box stays as Form_Load left it, unticked.
    if (!s.ruta)
        return;
    txtUbicacion->setText(*s.ruta);
    Chkactivar->setChecked(true);
}

void frmFiel::cmdBrowser_Click()
{
    const QString carpeta = eligeCarpeta ? eligeCarpeta() : QString();
    if (!carpeta.isEmpty())
        txtUbicacion->setText(carpeta);
}

void frmFiel::Command1_Click()
{
    const QString ruta = eligeLlave ? eligeLlave() : QString();
    if (ruta.isEmpty())
        return;
    // The full path is kept apart because the field shows only the name. For /claves/a.key the
    // field reads a.key; if the user then types b.key, the text no longer equals ArchivoLlave and
    // saving passes an empty path.
    RutaLlave = ruta;
    ArchivoLlave = QFileInfo(ruta).fileName();
    txtllave->setText(ArchivoLlave);
}

void frmFiel::Command2_Click()
{
    const auto emisor = leeEmisorCertificado(m_ctx.db());
    if (!emisor) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("Command2"), emisor.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    const QString ruta = eligeCertificado ? eligeCertificado() : QString();
    if (ruta.isEmpty())
        return;
    if (!cfdi::ValidaCertificado(m_ctx.sink, ruta, emisor->contribuyente, emisor->rfc)) {
        // Correcting the issuer can only mend a mismatch of names, so any other failure ends here
        // with the fields unchanged.
        if (!cfdi::PerteneceAlContribuyente(ruta, emisor->contribuyente))
            ofreceCorreccion(ruta, emisor->contribuyente);
        return;
    }
    tomaCertificado(ruta);
}

// A name typed at the first start rarely matches the certificate letter for letter: the operator
// sees the name the certificate holds and may take it as the issuer's, after which the
// certificate is checked again.
void frmFiel::ofreceCorreccion(const QString &ruta, const QString &nombre)
{
    const auto titular = cfdi::LeeTitularCertificado(ruta);
    if (!titular || titular->nombre.isEmpty())
        return;
    if (m_ctx.sink.show({QStringLiteral("TELORINA"),
                         QStringLiteral("El certificado está a nombre de ") + titular->nombre +
                             QStringLiteral(" (RFC ") + titular->rfc +
                             QStringLiteral("), y el contribuyente es ") + nombre +
                             QStringLiteral(".\n¿Desea corregir el nombre y el RFC del contribuyente?"),
                         platform::Icon::Question, platform::Buttons::YesNo}) != platform::Answer::Yes)
        return;
    auto *correccion =
        abreCorreccionEmisor(m_ctx, muestraVentana, setup::RazonSocial{titular->nombre, titular->rfc});
    if (!correccion)
        return;
    // The correction takes place later, in its own window, after this method has returned, so ruta
    // is copied into the lambda. With this as context object the connection goes away if the
    // editor is destroyed first. The certificate is taken only if it passes with the corrected
    // name and RFC.
    connect(correccion, &FrmReinicializarSistema::corregida, this, [this, ruta](const setup::RazonSocial &r) {
        if (cfdi::ValidaCertificado(m_ctx.sink, ruta, r.contribuyente, r.rfc))
            tomaCertificado(ruta);
    });
}

// Both ways of accepting a certificate end here, after ValidaCertificado has passed it. Number,
// file name and path are set together so that they describe the same file.
void frmFiel::tomaCertificado(const QString &ruta)
{
    TxtCertificado->setText(NumeroCertificado(ruta));
    TxtArchiCerti->setText(QFileInfo(ruta).fileName());
    RutaCertificado = ruta;
    ArchivoCertificado = QFileInfo(ruta).fileName();
}

void frmFiel::cmdGuardar_Click()
{
    // An unknown mode has nothing to save, so the form just closes. The check also guards the cast
    // to AccionSerie below, which then receives only 1, 2 or 3.
    if (ACTION < 1 || ACTION > 3) {
        cierra();
        return;
    }
    using shell::ui::CampoRequerido;
    if (CampoRequerido(txtUbicacion, m_ctx.sink))
        return;
    if (!QFileInfo(txtUbicacion->text().trimmed()).isDir()) {
        m_ctx.sink.warning(QStringLiteral("VARNEL (validando úbicacion)"),
                           QStringLiteral("Especifique una úbicacion valida"));
        shell::ui::pintaFondo(txtUbicacion, shell::ui::kAmarilloRequerido);
        txtUbicacion->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (auto *campo : {txtllave, TxtCertificado, TxtArchiCerti, txtContrasena})
        if (CampoRequerido(campo, m_ctx.sink))
            return;

    // The flags of the moment decide: the editor can be reached without the list's checks.
    (void)shell::CargaPermisos(m_ctx.db(), m_ctx.UsuarioActual, m_ctx.PermisosUsuario);
    const SesionUsuario sesion{m_ctx.UsuarioActual, m_ctx.NombreEquipo, m_ctx.PermisosUsuario};
    EntradaSerie e;
    e.sucursal = cmbSucursal->currentText();
    e.tipoDocumento = TipoDocumentoSerie;
    e.serie = Txtserie->text();
    e.ruta = txtUbicacion->text();
    e.archivoLlave = txtllave->text();
    e.archivoCertificado = TxtArchiCerti->text();
    e.certificado = TxtCertificado->text();
    e.contrasena = txtContrasena->text();
    // A chosen key file counts only while its name is the one shown.
    e.rutaLlave = txtllave->text() == ArchivoLlave ? RutaLlave : QString();
    // No comparison of names is needed here, because the certificate's name field is read-only and
    // cannot drift from the path by typing.
    e.rutaCertificado = RutaCertificado;
    const auto hecho = guardaSerie(m_ctx.db(), m_ctx.sink, sesion, AccionSerie(ACTION), e, m_opciones);
    if (!hecho) {
        shell::MuestraErrorGeneral(m_ctx.sink, QStringLiteral("cmdGuardar"), hecho.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    // No error, but not done either: the form stays open with its contents and no success message
    // appears.
    if (!*hecho)
        return;
    m_ctx.sink.show({QStringLiteral("TELORINA"),
                     ACTION == 3 ? QStringLiteral("La Serie ha sido eliminada.")
                                 : QStringLiteral("La Serie ha sido guardada."),
                     Icon::None, platform::Buttons::Ok});
    // The stamp's QR and the printout find a document's kind by the branch that names its series:
    // a series no branch names is stamped without them.
    if (ACTION != 3) {
        const QString nombre = e.serie.trimmed();
        // A failed lookup goes only to the log: the series is already stored by now, so the form
        // still closes. An empty result means that no branch names the series, which brings up the
        // warning.
        const auto tabla = pac::TablaEncabezadoSerie(m_ctx.db(), nombre);
        if (!tabla)
            qWarning("frmFiel: %s", qUtf8Printable(tabla.error().text()));
        else if (tabla->isEmpty())
            m_ctx.sink.show(
                {QStringLiteral("TELORINA"),
                 QStringLiteral("Ninguna sucursal nombra la Serie %1: sus documentos se timbrarían sin su "
                                "código QR ni su PDF. Escríbala en los datos de la sucursal %2 (Formato de "
                                "Impresión) como su serie de %3.")
                     .arg(nombre, e.sucursal, e.tipoDocumento),
                 Icon::Warning, platform::Buttons::Ok});
    }
    cierra();
}

void frmFiel::cmdCancel_Click()
{
    cierra();
}

} // namespace setup::ui
