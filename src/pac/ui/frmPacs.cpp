/*
 * Edits the provider rows (frmPacs) and lists them (frmGridPacs). The grid reads the rows into
 * m_filas and shows them in the same order, so the current grid row is also the index of the
 * record handed to an edit form through EscribePac(). On acceptance the form checks its boxes,
 * gathers them with leePac(), adds the certificate read from a chosen file and saves; when it
 * closes, the grid reads the table again. For a DFacture row the grid also opens the agreement
 * dialog with that row's service.
 */
#include "pac/ui/frmPacs.h"

#include "pac/Configuracion.h"
#include "pac/Timbrado.h"
#include "pac/ui/frmManifiestoDfacture.h"
#include "platform/settings/Settings.h"
#include "shell/Contexto.h"
#include "shell/ErrorGeneral.h"
#include "shell/Permisos.h"
#include "shell/Titulos.h"
#include "shell/ui/FormHelpers.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace pac::ui {

namespace {

using shell::kTituloTelorina;

// The object name is the member's own name, and the parent owns the box.
QLineEdit *caja(QWidget *padre, const char *nombre)
{
    auto *c = new QLineEdit(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setMinimumWidth(420);
    return c;
}

} // namespace

frmPacs::frmPacs(shell::Contexto &ctx, int accion, QWidget *parent)
    : QWidget(parent), Accion(accion), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmPacs"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The upper bound fits an int, the type EscribePac() converts the row's keys to.
    TDBNID = shell::ui::cajaEntera(this, "TDBNID", 0, 999999999);
    TDBNPartida = shell::ui::cajaEntera(this, "TDBNPartida", 0, 999999999);
    TDBNPrincipal = shell::ui::cajaEntera(this, "TDBNPrincipal", 0, 999999999);
    cmbPac = new QComboBox(this);
    cmbPac->setObjectName(QStringLiteral("cmbPac"));
    // Only the providers the program has a client for: a row under another name would never
    // be tried.
    cmbPac->addItems(PacsConocidos());
    cmbPac->setPlaceholderText(QStringLiteral("Seleccione Pac"));
    // Adding items to an empty list selects the first one, so the selection is cleared afterwards.
    // Index -1 means "no provider chosen" to leePac() and to the check in cmdAceptar_Click().
    cmbPac->setCurrentIndex(-1);
    txtURLSoap = caja(this, "txtURLSoap");
    txtUrlPost = caja(this, "txtUrlPost");
    txtUrlSoapCancelacion = caja(this, "txtUrlSoapCancelacion");
    txtUrlPostCancelacion = caja(this, "txtUrlPostCancelacion");
    txtUrlSoapRet = caja(this, "txtUrlSoapRet");
    txtUrlPostRet = caja(this, "txtUrlPostRet");
    txtUrlSoapRetCancelacion = caja(this, "txtUrlSoapRetCancelacion");
    txtUrlPostRetCancelacion = caja(this, "txtUrlPostRetCancelacion");
    txtUrlServicio = caja(this, "txtUrlServicio");
    txtUrlConsultaSAT = caja(this, "txtUrlConsultaSAT");
    // Holds the path of a new PEM file to read, not the certificate already saved; that one is
    // described in lblCertificadoCA.
    txtCertificadoCA = caja(this, "txtCertificadoCA");
    // Narrower than the other boxes because two buttons share its row.
    txtCertificadoCA->setMinimumWidth(340);
    cmdCertificadoCA = new QPushButton(QStringLiteral("Examinar..."), this);
    cmdCertificadoCA->setObjectName(QStringLiteral("cmdCertificadoCA"));
    cmdQuitarCertificadoCA = new QPushButton(QStringLiteral("Quitar"), this);
    cmdQuitarCertificadoCA->setObjectName(QStringLiteral("cmdQuitarCertificadoCA"));
    lblCertificadoCA = new QLabel(this);
    lblCertificadoCA->setObjectName(QStringLiteral("lblCertificadoCA"));
    lblAjustes = new QLabel(this);
    lblAjustes->setObjectName(QStringLiteral("lblAjustes"));
    lblAjustes->setWordWrap(true);
    cmdAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdCancelar = new QPushButton(QStringLiteral("Salir"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));

    auto *claves = new QHBoxLayout;
    // Only the first pair needs its type spelled out: the list takes its element type from it, and
    // the other braces convert to that.
    for (const auto &[texto, control] :
         {std::pair{"ID", TDBNID}, {"Partida", TDBNPartida}, {"Principal", TDBNPrincipal}}) {
        auto *f = new QFormLayout;
        f->addRow(QString::fromLatin1(texto), control);
        claves->addLayout(f);
    }
    auto *nombre = new QFormLayout;
    nombre->addRow(QStringLiteral("Nombre Pac:"), cmbPac);
    auto *timbrado = new QGroupBox(QStringLiteral("Timbrado y Cancelación"), this);
    auto *ft = new QFormLayout(timbrado);
    ft->addRow(QStringLiteral("Url Soap:"), txtURLSoap);
    ft->addRow(QStringLiteral("Url Post:"), txtUrlPost);
    ft->addRow(QStringLiteral("Url Soap Cancelación:"), txtUrlSoapCancelacion);
    ft->addRow(QStringLiteral("Url Post Cancelación:"), txtUrlPostCancelacion);
    auto *retenciones = new QGroupBox(QStringLiteral("Timbrado y Cancelación de  Retenciones"), this);
    auto *fr = new QFormLayout(retenciones);
    fr->addRow(QStringLiteral("Url Soap Retenciones:"), txtUrlSoapRet);
    fr->addRow(QStringLiteral("Url Post Retenciones:"), txtUrlPostRet);
    fr->addRow(QStringLiteral("Url Soap Ret Cancelación:"), txtUrlSoapRetCancelacion);
    fr->addRow(QStringLiteral("Url Post Ret Cancelación:"), txtUrlPostRetCancelacion);
    auto *servicios = new QGroupBox(QStringLiteral("Acuses, Consulta de Estatus y Conexión Segura"), this);
    auto *fs = new QFormLayout(servicios);
    fs->addRow(QStringLiteral("Url Servicio (acuses):"), txtUrlServicio);
    fs->addRow(QStringLiteral("Url Consulta Estatus SAT:"), txtUrlConsultaSAT);
    auto *ca = new QHBoxLayout;
    ca->addWidget(txtCertificadoCA);
    ca->addWidget(cmdCertificadoCA);
    ca->addWidget(cmdQuitarCertificadoCA);
    fs->addRow(QStringLiteral("Certificado CA (PEM):"), ca);
    fs->addRow(QString(), lblCertificadoCA);
    fs->addRow(lblAjustes);
    // The addresses are named in messages as their labels name them.
    for (const QFormLayout *f : {ft, fr, fs})
        for (int i = 0; i < f->rowCount(); ++i) {
            // "Url Soap:" names its box "Url Soap". Rows without a label are passed over, and so
            // is a row whose field is a layout instead of a widget, which is why the certificate
            // box is named by hand after the loop.
            const QLayoutItem *rotulo = f->itemAt(i, QFormLayout::LabelRole);
            const QLayoutItem *campo = f->itemAt(i, QFormLayout::FieldRole);
            const auto *l = rotulo ? qobject_cast<QLabel *>(rotulo->widget()) : nullptr;
            if (l && campo && campo->widget() && l->text().endsWith(QLatin1Char(':')))
                campo->widget()->setAccessibleName(l->text().chopped(1));
        }
    txtCertificadoCA->setAccessibleName(QStringLiteral("Certificado CA (PEM)"));
    cmbPac->setAccessibleName(QStringLiteral("Nombre Pac"));
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(claves);
    principal->addLayout(nombre);
    principal->addWidget(timbrado);
    principal->addWidget(retenciones);
    principal->addWidget(servicios);
    principal->addLayout(botones);

    const QList<QWidget *> orden{TDBNID,
                                 TDBNPartida,
                                 TDBNPrincipal,
                                 cmbPac,
                                 txtURLSoap,
                                 txtUrlPost,
                                 txtUrlSoapCancelacion,
                                 txtUrlPostCancelacion,
                                 txtUrlSoapRet,
                                 txtUrlPostRet,
                                 txtUrlSoapRetCancelacion,
                                 txtUrlPostRetCancelacion,
                                 txtUrlServicio,
                                 txtUrlConsultaSAT,
                                 txtCertificadoCA,
                                 cmdCertificadoCA,
                                 cmdQuitarCertificadoCA,
                                 cmdAceptar,
                                 cmdCancelar};
    // Each control is linked to the one before it, from first to last; Qt needs the pairs in that
    // order to form a single chain. A control added to the form needs its place in this list.
    for (int i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);

    if (Accion == kAgregar) {
        setWindowTitle(QStringLiteral("Agregando un Pac"));
        // The range covers the three key boxes, which the operator does not type. For a change it
        // reaches one control further, to cmbPac, so a row keeps its provider unless EscribePac()
        // finds the name unknown and enables the list again.
        shell::ui::DeshabilitaControles(this, 0, 2);
    } else {
        setWindowTitle(QStringLiteral("Modificando un Pac"));
        shell::ui::DeshabilitaControles(this, 0, 3);
    }
    // The values this workstation's settings file keeps override the rows': the operator sees
    // which, so that a row that seems ignored is explained.
    QStringList ajustes;
    // In this list "clave" is the namespace with the setting names; inside the loop it is the name
    // of the setting at hand.
    for (const auto &[clave, campo] :
         {std::pair{clave::DireccionDfacture, "Url Servicio (acuses) de DFACTURE"},
          {clave::DireccionConsultaSAT, "Url Consulta Estatus SAT"},
          {clave::CertificadosCA, "Certificado CA"}}) {
        // A value made only of blanks counts as not set and adds no line.
        const QString valor = ctx.settings.value(QString::fromLatin1(clave)).trimmed();
        if (!valor.isEmpty())
            ajustes << QString::fromLatin1(clave) + QStringLiteral(" = ") + valor +
                           QStringLiteral(" (en lugar de ") + QString::fromUtf8(campo) + QLatin1Char(')');
    }
    // With no overriding value the label is hidden, so its heading never stands alone.
    lblAjustes->setVisible(!ajustes.isEmpty());
    lblAjustes->setText(QStringLiteral("El archivo de configuración de este equipo fija:\n") +
                        ajustes.join(QLatin1Char('\n')));
    // No row has been written yet, so this shows "Sin certificado guardado" and disables "Quitar",
    // which is the right state for an addition.
    muestraCertificado();

    connect(cmdCertificadoCA, &QPushButton::clicked, this, [this] {
        const QString ruta =
            QFileDialog::getOpenFileName(this, QStringLiteral("Certificado CA del Pac"), {},
                                         QStringLiteral("Certificados PEM (*.pem *.crt *.cer)"));
        // Only the path is taken; the file is read and checked when the form is accepted.
        if (!ruta.isEmpty())
            txtCertificadoCA->setText(ruta);
    });
    connect(cmdQuitarCertificadoCA, &QPushButton::clicked, this, [this] {
        // Nothing is deleted yet: the flag makes the saved certificate look absent here and
        // reaches the table only with the save. Leaving the form with "Salir" keeps the
        // certificate.
        m_quitaCertificado = true;
        txtCertificadoCA->clear();
        muestraCertificado();
    });
    connect(cmdAceptar, &QPushButton::clicked, this, &frmPacs::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { cierraForma(this); });
}

void frmPacs::EscribePac(const EndpointPac &p)
{
    // partida and principal are written for display only: leePac() does not read them back.
    TDBNID->setValue(int(p.id));
    TDBNPartida->setValue(int(p.partida));
    TDBNPrincipal->setValue(int(p.principal));
    // The stored name is cleaned before the lookup: " dfacture " is searched as "DFACTURE". A name
    // not in the list gives -1, which leaves nothing selected.
    cmbPac->setCurrentIndex(cmbPac->findText(p.pac.trimmed().toUpper()));
    // A row named after no provider the program knows was never tried: its name is chosen anew.
    if (cmbPac->currentIndex() < 0) {
        cmbPac->setEnabled(true);
        cmbPac->setPlaceholderText(p.pac + QStringLiteral(" (desconocido): seleccione Pac"));
    }
    txtURLSoap->setText(p.urlSoap);
    txtUrlPost->setText(p.urlPost);
    txtUrlSoapCancelacion->setText(p.urlSoapCan);
    txtUrlPostCancelacion->setText(p.urlPostCan);
    txtUrlSoapRet->setText(p.urlSoapRet);
    txtUrlPostRet->setText(p.urlPostRet);
    txtUrlSoapRetCancelacion->setText(p.urlSoapRetCan);
    txtUrlPostRetCancelacion->setText(p.urlPostRetCan);
    txtUrlServicio->setText(p.urlServicio);
    txtUrlConsultaSAT->setText(p.urlConsulta);
    // Kept in a member and not in the path box, so an empty box after loading means that no new
    // file was chosen.
    m_certificadoGuardado = p.certificadoCA;
    muestraCertificado();
}

void frmPacs::muestraCertificado()
{
    // A pending removal counts as no certificate, which also disables "Quitar" after its first
    // use.
    const QByteArray guardado = m_quitaCertificado ? QByteArray() : m_certificadoGuardado;
    lblCertificadoCA->setText(guardado.isEmpty() ? QStringLiteral("Sin certificado guardado")
                                                 : DescribeCertificadoCA(guardado));
    cmdQuitarCertificadoCA->setEnabled(!guardado.isEmpty());
}

EndpointPac frmPacs::leePac() const
{
    // Partida, principal and the certificate keep their default values; cmdAceptar_Click() adds
    // the certificate when a file was chosen.
    EndpointPac p;
    p.id = TDBNID->value();
    // Without a selection the name is empty, whatever the placeholder shows.
    p.pac = cmbPac->currentIndex() < 0 ? QString() : cmbPac->currentText();
    p.urlSoap = txtURLSoap->text();
    p.urlPost = txtUrlPost->text();
    p.urlSoapCan = txtUrlSoapCancelacion->text();
    p.urlPostCan = txtUrlPostCancelacion->text();
    p.urlSoapRet = txtUrlSoapRet->text();
    p.urlPostRet = txtUrlPostRet->text();
    p.urlSoapRetCan = txtUrlSoapRetCancelacion->text();
    p.urlPostRetCan = txtUrlPostRetCancelacion->text();
    // The service and status addresses are trimmed here; the eight addresses above go as typed.
    p.urlServicio = txtUrlServicio->text().trimmed();
    p.urlConsulta = txtUrlConsultaSAT->text().trimmed();
    return p;
}

void frmPacs::cmdAceptar_Click()
{
    // Each required box is checked every time, so the operator hears of every empty one.
    bool falta = false;
    if (cmbPac->currentIndex() < 0) {
        falta = true;
        m_ctx.sink.show(
            {QStringLiteral("VARNEL (Validando  el campo Nombre Pac)"),
             QStringLiteral("El campo Nombre Pac es requerido: seleccione uno de los Pacs de la lista"),
             platform::Icon::Warning, platform::Buttons::Ok});
    }
    // The call stands to the left of "||" on purpose: with falta first, one empty box would keep
    // the rest from being checked. Only these four addresses are required; those for retenciones,
    // acuses and status may stay empty.
    for (QLineEdit *c : {txtURLSoap, txtUrlPost, txtUrlSoapCancelacion, txtUrlPostCancelacion})
        falta = shell::ui::CampoRequerido(c, m_ctx.sink) || falta;
    if (falta)
        return;
    EndpointPac p = leePac();
    // Runs after the required boxes, so the operator hears of empty ones before malformed ones.
    // The first invalid address stops the save and is shown with its value.
    if (const auto mala = DireccionInvalida(p)) {
        m_ctx.sink.show({QStringLiteral("VARNEL (Validando  el campo ") + mala->nombre + QLatin1Char(')'),
                         QStringLiteral("El campo ") + mala->nombre +
                             QStringLiteral(" no es una dirección válida: ") + mala->valor,
                         platform::Icon::Warning, platform::Buttons::Ok});
        return;
    }
    if (const QString ruta = txtCertificadoCA->text().trimmed(); !ruta.isEmpty()) {
        // An unreadable file stops the save before anything is written, and the focus goes back to
        // its path.
        const auto pem = LeeCertificadoCA(ruta);
        if (!pem) {
            m_ctx.sink.show({kTituloTelorina, ConDetalle(pem.error().message, pem.error().detail),
                             platform::Icon::Warning, platform::Buttons::Ok});
            txtCertificadoCA->setFocus(Qt::OtherFocusReason);
            return;
        }
        // A file chosen after "Quitar" makes the removal flag false in the call below, so the new
        // certificate is saved instead of the old one being cleared. With "Quitar" alone this
        // stays empty and the flag is true.
        p.certificadoCA = *pem;
    }
    // Only an administrator keeps the providers' addresses: the save reads his standing where it
    // writes, not at the window's opening.
    std::optional<platform::Error> falla;
    // Both branches only leave an error in falla, so one block below reports either; the id of a
    // new row is not needed here.
    if (Accion == kAgregar) {
        if (const auto id = AgregaEndpointPac(m_ctx.db(), m_ctx.UsuarioActual, p); !id)
            falla = id.error();
    } else if (const auto r = ModificaEndpointPac(m_ctx.db(), m_ctx.UsuarioActual, p,
                                                  m_quitaCertificado && p.certificadoCA.isEmpty());
               !r) {
        falla = r.error();
    }
    if (falla) {
        // Refusals of the data or of the operator come as plain information; other errors, such as
        // those of the database, are shown as critical.
        if (falla->kind == platform::ErrorKind::Validation)
            m_ctx.sink.info(kTituloTelorina, falla->message);
        else
            m_ctx.sink.critical(kTituloTelorina, falla->message);
        // The form stays open with what was typed, so the operator can correct it and accept
        // again.
        return;
    }
    m_ctx.sink.info(kTituloTelorina, shell::MensajeGuardado(Accion == kAgregar ? shell::Guardado::Alta
                                                                               : shell::Guardado::Cambio));
    // Under abreEdicion() closing also destroys the form, and that makes the grid read the table
    // again.
    cierraForma(this);
}

// The seventeen headers set the column order. The row texts and the widths in actualiza() are
// matched to them by position only, so a new column must go into all three lists at the same
// place.
frmGridPacs::frmGridPacs(shell::Contexto &ctx, QWidget *parent)
    : GridPac(ctx,
              {QStringLiteral("ID"), QStringLiteral("Pac"), QStringLiteral("Partida"),
               QStringLiteral("Principal"), QStringLiteral("URLSoap"), QStringLiteral("URLPost"),
               QStringLiteral("URLSoapCan"), QStringLiteral("URLPostCan"), QStringLiteral("URLSoapRet"),
               QStringLiteral("URLPostRet"), QStringLiteral("URLSoapRetCan"), QStringLiteral("URLPostRetCan"),
               QStringLiteral("URLServicio"), QStringLiteral("URLConsulta"), QStringLiteral("CertificadoCA"),
               QStringLiteral("UsuarioPac"), QStringLiteral("PasswordPac")},
              parent)
{
    setObjectName(QStringLiteral("frmGridPacs"));
    setWindowTitle(QStringLiteral("Consulta Pacs"));
    cmdAgregar = new QPushButton(QStringLiteral("&Agregar"), this);
    cmdAgregar->setObjectName(QStringLiteral("cmdAgregar"));
    cmdModificar = new QPushButton(QStringLiteral("&Modificar"), this);
    cmdModificar->setObjectName(QStringLiteral("cmdModificar"));
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAgregar);
    botones->addWidget(cmdModificar);
    cmdManifiesto = new QPushButton(QStringLiteral("&Manifiesto DFacture"), this);
    cmdManifiesto->setObjectName(QStringLiteral("cmdManifiesto"));
    botones->addWidget(cmdManifiesto);
    // The cast relies on the GridPac constructor having installed a QVBoxLayout; the buttons go
    // below the grid.
    static_cast<QVBoxLayout *>(layout())->addLayout(botones);
    connect(cmdAgregar, &QPushButton::clicked, this, &frmGridPacs::cmdAgregar_Click);
    connect(cmdModificar, &QPushButton::clicked, this, &frmGridPacs::cmdModificar_Click);
    connect(cmdManifiesto, &QPushButton::clicked, this, &frmGridPacs::cmdManifiesto_Click);
    // The selection model exists because the base constructor has already set the model; setting
    // another model later would replace it and leave this connection behind.
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { cmdManifiesto->setEnabled(filaDfacture()); });
    // The first read, made here because the base class cannot call its pure virtual method while
    // it is being built.
    actualiza();
}

bool frmGridPacs::filaDfacture() const
{
    const int fila = filaActual();
    // The upper bound matters while a refresh is under way: if the new read found no rows but the
    // grid still holds three, filaActual() can give 0, and 0 < 0 is false, so at() is not reached.
    return fila >= 0 && fila < m_filas.size() && m_filas.at(fila).pac.trimmed().toUpper() == kDfacture;
}

void frmGridPacs::actualiza()
{
    // On failure the method returns before touching m_filas or the grid, so both keep the rows of
    // the last good read and still match.
    const auto filas = LeeEndpointsPac(m_ctx.db(), cmbBuscar->currentText(), Text1->text());
    if (!filas) {
        m_ctx.sink.critical(kTituloTelorina, filas.error().message);
        return;
    }
    // Replaced before muestra(), whose row changes fire the selection signal that makes
    // filaDfacture() look into this list.
    m_filas = *filas;
    // Follows the header order. The certificate appears as a description, and a kept password only
    // as the fixed mask, with an empty cell when there is none.
    QList<QStringList> vista;
    for (const auto &p : m_filas)
        vista << QStringList{QString::number(p.id),
                             p.pac,
                             QString::number(p.partida),
                             QString::number(p.principal),
                             p.urlSoap,
                             p.urlPost,
                             p.urlSoapCan,
                             p.urlPostCan,
                             p.urlSoapRet,
                             p.urlPostRet,
                             p.urlSoapRetCan,
                             p.urlPostRetCan,
                             p.urlServicio,
                             p.urlConsulta,
                             DescribeCertificadoCA(p.certificadoCA),
                             p.usuario,
                             p.tienePassword ? kPasswordOculto : QString()};
    // The stamping and cancellation addresses first: they are what the operator checks.
    muestra(vista, {700, 1000, 700, 700, 1500, 2500, 1500, 2500, 1500, 1500, 1500, 1500, 2500, 2500, 2500,
                    1500, 1500});
    // Set once more after the refill: the selection signal may have fired while the rows were
    // being replaced, and does not fire when an empty grid stays empty.
    cmdManifiesto->setEnabled(filaDfacture());
}

void frmGridPacs::cmdAgregar_Click()
{
    abreEdicion(new frmPacs(m_ctx, frmPacs::kAgregar));
}

void frmGridPacs::cmdModificar_Click()
{
    const int fila = filaActual();
    // An empty grid gives -1 and nothing opens.
    if (fila < 0 || fila >= m_filas.size())
        return;
    auto *forma = new frmPacs(m_ctx, frmPacs::kModificar);
    // The form is filled from the record and not from the cells, which hold only a description of
    // the certificate. It copies the values, so a later refresh of m_filas does not disturb an
    // open form.
    forma->EscribePac(m_filas.at(fila));
    abreEdicion(forma);
}

void frmGridPacs::cmdManifiesto_Click()
{
    // The same test that enables the button, repeated so that the row index used below is known to
    // be valid.
    if (!filaDfacture())
        return;
    // Opened by choice, the agreement can be left for later; it goes to the chosen row's service.
    const EndpointPac &fila = m_filas.at(filaActual());
    // The final 1 is the count that keeps "Más tarde" visible; with 0 the dialog would demand the
    // signature.
    auto *forma = new frmManifiestoDfacture(m_ctx, m_ctx.RFCContribuyente, m_ctx.NombreContribuyente, 1);
    // Given before the dialog is shown, so that a signature already uses this row's addresses and
    // certificate. The reference to the row is last used here, ahead of any refresh that replaces
    // m_filas.
    forma->usaServicio(ServicioPac{{}, {}, fila.urlServicio, fila.urlConsulta, fila.certificadoCA});
    // The dialog destroys itself on closing and its outcome is not read here; the grid just reads
    // its table again.
    abreEdicion(forma);
}

} // namespace pac::ui
