/*
 * Collects the database connection and the issuer's tax data in one dialog and, once accepted,
 * turns them into an open, registered set-up. llena fills the boxes from saved data, and
 * CmdRFC_Click can complete them from an earlier issuer record found by RFC. lblAceptar_Click then
 * runs in a fixed order: check the boxes, register with the PAC when an address is configured,
 * prepare the database, connect and store the issuer. A successful run leaves its outcome in
 * m_resultado, and termina sets OKCFDi before the dialog closes. RevisaRFC, ValidaMailCliente and
 * CampoRequerido answer true when the data are rejected, while conexionCompleta answers true when
 * they are good.
 */
#include "setup/ui/frmAltaAteb.h"

#include "pac/AltaClientePac.h"
#include "platform/ui/KeyFilter.h"
#include "schema/AdministradorInicial.h"
#include "setup/EmisorAnterior.h"
#include "shell/FiltrosTecla.h"
#include "shell/TextoUtil.h"
#include "shell/Titulos.h"
#include "shell/ui/EtiquetaEnlace.h"
#include "shell/ui/FormHelpers.h"
#include "shell/ui/MarcoConexion.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace setup::ui {

using platform::Buttons;
using platform::Icon;
using shell::ui::CampoRequerido;

namespace {

using shell::kTituloTelorina;
const QString kTituloConexion = QStringLiteral("Conectando a la Base de Datos");

// Builds one text box. A largo of 0 sets no limit of its own and leaves QLineEdit's default
// length.
QLineEdit *campo(QWidget *padre, const char *nombre, int largo, const char *ayuda)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    if (largo > 0)
        e->setMaxLength(largo);
    e->setToolTip(QString::fromUtf8(ayuda));
    return e;
}

// Builds a caption tied to its box through the buddy link. That link matters beyond the keyboard:
// etiquetaDe and CmdRFC_Click search the labels by buddy to name a box in their messages. The
// label is created without a parent and gets one when it is laid out in Frame2, which is what lets
// findChildren reach it.
QLabel *etiquetaResaltada(const char *texto, QWidget *buddy, bool resaltada)
{
    auto *l = new QLabel(QString::fromUtf8(texto));
    l->setBuddy(buddy);
    if (resaltada) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 128));
        l->setPalette(p);
    }
    return l;
}

} // namespace

// Tells whether an address occurs somewhere in the text, not whether the whole text is one, since
// the pattern has no anchors. The domain needs at least one dot followed by two or three word
// characters, so a domain of a single word fails. A longer ending such as ".info" passes, because
// ".inf" already satisfies the pattern and nothing is asked of what follows.
bool contieneCorreoValido(const QString &texto)
{
    // The set-up's pattern, written so that it cannot backtrack without end on a long text:
    // "\w+([\.-]?\w+)*" and "\w+(?:[.-]\w+)*" match the same words.
    static const QRegularExpression patron(
        QStringLiteral("\\w+(?:[.-]\\w+)*@\\w+(?:[.-]\\w+)*(?:\\.\\w{2,3})+"));
    return patron.match(texto).hasMatch();
}

frmAltaAteb::frmAltaAteb(shell::Contexto &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmAltaAteb"));
    setWindowTitle(QStringLiteral(" Registro Datos de Alta de Usuario"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Frame1 = new shell::ui::MarcoConexion(this);
    platform::ui::installKeyFilter(Frame1->txtServerName, {&shell::Mayusculas});

    Frame2 = new QGroupBox(QStringLiteral("Datos Registro de Alta"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    // 13 is the length of a person's RFC; a company's has 12.
    txtRFC = campo(Frame2, "txtRFC", 13, "Ingrese el RFC");
    txtanombrede =
        campo(Frame2, "txtanombrede", 0, "Ingrese la Razon Social como aparece en sus Sellos Digitales");
    txtDireccion = campo(Frame2, "txtDireccion", 190, "Calle / Direccion Fiscal como aparec en su Cedula");
    txtNumExterior = campo(Frame2, "txtNumExterior", 0, "Num Exterior Fiscal como aparec en su Cedula");
    txtNumInterior = campo(Frame2, "txtNumInterior", 0, "Num Interior Fiscal como aparec en su Cedula");
    txtColonia = campo(Frame2, "txtColonia", 190, "Colonia Fiscal como aparec en su Cedula");
    txtCiudad = campo(Frame2, "txtCiudad", 190, "Ciudad Fiscal como aparec en su Cedula");
    txtDelegacion =
        campo(Frame2, "txtDelegacion", 100, "Delegacion/Municipio Fiscal como aparec en su Cedula");
    txtEstado = campo(Frame2, "txtEstado", 100, "Estado Fiscal como aparec en su Cedula");
    txtPais = campo(Frame2, "txtPais", 150, "Pais");
    // A starting value only: llena replaces it with the country of the saved issuer.
    txtPais->setText(QStringLiteral("MEXICO"));
    txtCodigoPostal = campo(Frame2, "txtCodigoPostal", 5, "Codigo Postal Fiscal como aparec en su Cedula");
    txtCodigoPostal->setAlignment(Qt::AlignRight);
    txtEmail = campo(Frame2, "txtEmail", 100, "Ingrese un Correo Valido Personal");
    lblTipCorreo =
        new QLabel(QStringLiteral("Escriba un correo válido: a él llegarán los avisos del PAC."), Frame2);
    lblTipCorreo->setObjectName(QStringLiteral("lblTipCorreo"));
    // One line across the whole row: wrapped in the field column, it was laid out lower than its lines.
    CmdRFC = new QToolButton(Frame2);
    CmdRFC->setObjectName(QStringLiteral("CmdRFC"));
    CmdRFC->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    CmdRFC->setToolTip(QStringLiteral("Revisar el RFC"));
    // Without focus of its own, a click on this button does not take the focus out of the box
    // being typed in, so it causes no FocusOut on txtRFC.
    CmdRFC->setFocusPolicy(Qt::NoFocus);

    for (QLineEdit *e : {txtRFC, txtanombrede})
        platform::ui::installKeyFilter(e, {&shell::Mayusculas});
    for (QLineEdit *e : {txtDireccion, txtNumExterior, txtNumInterior, txtColonia, txtCiudad, txtDelegacion,
                         txtEstado, txtPais})
        platform::ui::installKeyFilter(e, {&shell::Mayusculas, &shell::CaracteresValidos});
    // The mail box gets no key filter; its content is checked by ValidaMailCliente on accepting.
    platform::ui::installKeyFilter(txtCodigoPostal, {&shell::SoloDigitos});

    auto *filaRfc = new QHBoxLayout;
    filaRfc->addWidget(txtRFC, 1);
    filaRfc->addWidget(CmdRFC);
    auto *filaNumeros = new QHBoxLayout;
    filaNumeros->addWidget(txtNumExterior);
    // The two number boxes share one row, and neither caption is in bold because accepting does
    // not require them.
    filaNumeros->addWidget(etiquetaResaltada("Num Int:", txtNumInterior, false));
    filaNumeros->addWidget(txtNumInterior);
    auto *forma = new QFormLayout(Frame2);
    forma->addRow(etiquetaResaltada("RFC:", txtRFC, true), filaRfc);
    forma->addRow(etiquetaResaltada("Registrado a nombre de:", txtanombrede, true), txtanombrede);
    forma->addRow(etiquetaResaltada("Dirección:", txtDireccion, true), txtDireccion);
    forma->addRow(etiquetaResaltada("Num Ext:", txtNumExterior, false), filaNumeros);
    forma->addRow(etiquetaResaltada("Colonia:", txtColonia, true), txtColonia);
    forma->addRow(etiquetaResaltada("Ciudad:", txtCiudad, true), txtCiudad);
    forma->addRow(etiquetaResaltada("Delegación:", txtDelegacion, true), txtDelegacion);
    forma->addRow(etiquetaResaltada("Estado:", txtEstado, true), txtEstado);
    forma->addRow(etiquetaResaltada("País:", txtPais, true), txtPais);
    forma->addRow(etiquetaResaltada("Código Postal:", txtCodigoPostal, true), txtCodigoPostal);
    forma->addRow(etiquetaResaltada("Correo:", txtEmail, true), txtEmail);
    forma->addRow(lblTipCorreo);
    // Every box the dialog requires has its label in bold, and the dialog says so.
    auto *lblRequeridos =
        new QLabel(QStringLiteral("Los datos con su nombre en negritas son requeridos."), Frame2);
    lblRequeridos->setObjectName(QStringLiteral("lblRequeridos"));
    forma->addRow(lblRequeridos);

    lblAceptar = new shell::ui::EtiquetaEnlace(QStringLiteral("Aceptar"), this);
    lblAceptar->setObjectName(QStringLiteral("lblAceptar"));
    lblCancelar = new shell::ui::EtiquetaEnlace(QStringLiteral("Cancelar"), this);
    lblCancelar->setObjectName(QStringLiteral("lblCancelar"));
    auto *filaComandos = new QHBoxLayout;
    filaComandos->addStretch();
    filaComandos->addWidget(lblAceptar);
    filaComandos->addSpacing(40);
    filaComandos->addWidget(lblCancelar);
    filaComandos->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addWidget(Frame2);
    layout->addLayout(filaComandos);

    // Enter and Escape act through these two buttons, kept out of the visible area.
    cmdOK = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setToolTip(QStringLiteral("Aceptar los datos"));
    cmdOK->setDefault(true);
    cmdOK->setFocusPolicy(Qt::NoFocus);
    cmdCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Salir"));
    cmdCancel->setFocusPolicy(Qt::NoFocus);
    // Push buttons in a QDialog are auto-default unless told otherwise; this keeps cmdCancel from
    // taking over the default role of cmdOK.
    cmdCancel->setAutoDefault(false);
    // Moved away rather than hidden, because QDialog clicks its default button on Enter only while
    // that button is visible. Neither button is in a layout, which would move it back into view.
    cmdOK->move(-1000, -1000);
    cmdCancel->move(-1000, -1000);

    connect(lblAceptar, &shell::ui::EtiquetaEnlace::clicked, this, &frmAltaAteb::lblAceptar_Click);
    connect(lblCancelar, &shell::ui::EtiquetaEnlace::clicked, this, &frmAltaAteb::lblCancelar_Click);
    connect(CmdRFC, &QToolButton::clicked, this, &frmAltaAteb::CmdRFC_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmAltaAteb::CmdRFC_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAltaAteb::cmdCancel_Click);
    // eventFilter sees the box's FocusOut only through this registration.
    txtRFC->installEventFilter(this);

    // Tab goes the way the dialog reads: the connection, then the issuer's fields.
    QList<QWidget *> orden = Frame1->ordenTabulacion();
    orden << txtRFC << txtanombrede << txtDireccion << txtNumExterior << txtNumInterior << txtColonia
          << txtCiudad << txtDelegacion << txtEstado << txtPais << txtCodigoPostal << txtEmail;
    // setTabOrder links two widgets at a time, so the chain is built from each neighbouring pair,
    // starting at index 1.
    for (qsizetype i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);

    setMinimumWidth(430);
}

frmAltaAteb::~frmAltaAteb() = default;

// Shows saved data in the boxes, replacing whatever they hold, also with empty values.
void frmAltaAteb::llena(const DatosGuardados &d)
{
    // A copy, so that the defaults below reach the screen without changing the caller's data. The
    // default file is proposed only when no connection is saved: a saved one with an empty path
    // keeps it empty. The default database name fills in whenever the name is empty, saved
    // connection or not.
    platform::db::ConnSettings c = d.conexion;
    if (!d.hayConexion && c.path.isEmpty())
        c.path = archivoPredeterminado();
    if (c.database.isEmpty())
        c.database = QString::fromLatin1(kBaseDatos);
    Frame1->setConexion(c);
    txtanombrede->setText(d.emisor.nombre);
    txtRFC->setText(d.emisor.rfc);
    const auto &dom = d.emisor.domicilio;
    // The stored street carries its numbers in one text, so it is split over the three boxes;
    // lblAceptar_Click joins them again with ComponeCalle.
    const CalleYNumeros calle = SeparaCalle(dom.calle);
    txtDireccion->setText(calle.calle);
    txtNumExterior->setText(calle.numExterior);
    txtNumInterior->setText(calle.numInterior);
    txtColonia->setText(dom.colonia);
    txtCiudad->setText(dom.ciudad);
    txtDelegacion->setText(dom.delegacion);
    txtEstado->setText(dom.estado);
    txtPais->setText(dom.pais);
    txtCodigoPostal->setText(dom.codigoPostal);
    txtEmail->setText(dom.email);
}

// Reads the connection as it stands in the boxes at this moment, which may differ from the one
// given to llena.
platform::db::ConnSettings frmAltaAteb::conexion() const
{
    return Frame1->conexion();
}

void frmAltaAteb::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The connection comes first in the tab order, so the focus is put on the RFC explicitly each
    // time the dialog is shown.
    txtRFC->setFocus(Qt::OtherFocusReason);
}

bool frmAltaAteb::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtRFC && event->type() == QEvent::FocusOut) {
        // Moving on to another field says nothing: a malformed RFC is only painted, and told
        // when the data are accepted. An empty box is the operator's to fill later.
        if (!txtRFC->text().trimmed().isEmpty())
            shell::ui::pintaFondo(txtRFC, shell::ValidaRFC(txtRFC->text()) ? shell::ui::kAmarilloRequerido
                                                                           : QColor(Qt::white));
    }
    // The event is passed on after painting; answering true here would keep the box from handling
    // its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

// True means the RFC was rejected and the operator has been told, so callers stop on true.
// shell::ValidaRFC has the same sense: it answers true for a malformed RFC.
bool frmAltaAteb::RevisaRFC()
{
    if (!shell::ValidaRFC(txtRFC->text()))
        return false;
    shell::ui::pintaFondo(txtRFC, shell::ui::kAmarilloRequerido);
    m_ctx.sink.show({QStringLiteral("VARNEL (validando RFC)"),
                     QStringLiteral("Configuracíon del RFC no valida"), Icon::Warning, Buttons::Ok});
    txtRFC->setFocus(Qt::OtherFocusReason);
    return true;
}

void frmAltaAteb::CmdRFC_Click()
{
    // The look-up needs an RFC: with none typed the operator is pointed at its box.
    if (txtRFC->text().trimmed().isEmpty()) {
        m_ctx.sink.show({kTituloTelorina,
                         QStringLiteral("Escriba primero el RFC del emisor para buscar sus datos."),
                         Icon::Information, Buttons::Ok});
        txtRFC->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (RevisaRFC())
        return;
    // The search uses the connection typed in the dialog, not a saved one. When nothing comes
    // back, the boxes stay as typed and no message is shown.
    const auto anterior = BuscaEmisorAnterior(conexion(), txtRFC->text().trimmed());
    if (!anterior)
        return;
    // The street is stored with its numbers; each goes to its own box.
    const CalleYNumeros calle = SeparaCalle(anterior->direccion);
    const std::pair<QLineEdit *, QString> campos[] = {{txtanombrede, anterior->contribuyente},
                                                      {txtDireccion, calle.calle},
                                                      {txtNumExterior, calle.numExterior},
                                                      {txtNumInterior, calle.numInterior},
                                                      {txtColonia, anterior->colonia},
                                                      {txtCiudad, anterior->ciudad},
                                                      {txtDelegacion, anterior->delegacion},
                                                      {txtEstado, anterior->estado},
                                                      {txtPais, anterior->pais},
                                                      {txtCodigoPostal, anterior->cp},
                                                      {txtEmail, anterior->remitente}};
    // What the look-up found replaces what was typed; what it did not find keeps it.
    for (const auto &[campo, valor] : campos)
        if (!valor.trimmed().isEmpty())
            campo->setText(valor.trimmed());
    // The first required box still empty is the one to type next.
    for (QLineEdit *campo : {txtanombrede, txtDireccion, txtColonia, txtCiudad, txtDelegacion, txtEstado,
                             txtCodigoPostal, txtPais, txtEmail})
        if (campo->text().trimmed().isEmpty()) {
            // Named as its caption reads.
            QString nombre = shell::ui::nombreCampo(campo);
            // text() returns a copy, so stripping the marks leaves the label on screen untouched:
            // "Código Postal:" is named as "Código Postal". The name from nombreCampo stays when
            // no label has this box as its buddy.
            for (const QLabel *l : findChildren<QLabel *>())
                if (l->buddy() == campo)
                    nombre = l->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
            m_ctx.sink.show({kTituloTelorina,
                             QStringLiteral("Los datos encontrados no incluyen el campo ") + nombre +
                                 QStringLiteral(": escríbalo."),
                             Icon::Information, Buttons::Ok});
            campo->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// Gives the caption a box has on screen, without its final colon: "Colonia:" becomes "Colonia". A
// box that is no label's buddy falls back to nombreCampo.
QString frmAltaAteb::etiquetaDe(QWidget *campo) const
{
    for (const QLabel *l : findChildren<QLabel *>())
        if (l->buddy() == campo) {
            QString t = l->text();
            return t.endsWith(QLatin1Char(':')) ? t.chopped(1) : t;
        }
    return shell::ui::nombreCampo(campo);
}

// True means the address was rejected and a message shown, as in RevisaRFC. An empty box and a
// malformed address get different messages, and the yellow background marks only the empty one.
bool frmAltaAteb::ValidaMailCliente(QLineEdit *campo)
{
    const QString nombre = shell::ui::nombreCampo(campo);
    if (campo->text().trimmed().isEmpty()) {
        shell::ui::pintaFondo(campo, shell::ui::kAmarilloRequerido);
        m_ctx.sink.show({kTituloTelorina,
                         QStringLiteral("El campo ") + nombre + QStringLiteral(" es requerido"),
                         Icon::Warning, Buttons::Ok});
        campo->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Clears the yellow left by an earlier attempt with the box empty.
    shell::ui::pintaFondo(campo, Qt::white);
    if (!contieneCorreoValido(campo->text())) {
        m_ctx.sink.show(
            {kTituloTelorina,
             QStringLiteral("El campo ") + nombre + QStringLiteral(" esta mal escrito o es incorrecto"),
             Icon::Warning, Buttons::Ok});
        return true;
    }
    return false;
}

// True means the connection can be tried, the opposite sense to the other checks here. It looks
// only at what was typed and opens nothing.
bool frmAltaAteb::conexionCompleta()
{
    // SQLite needs just its file; the server, database and TLS checks below apply to the other
    // engines.
    if (Frame1->motor() == platform::db::Engine::SQLite)
        return !CampoRequerido(Frame1->txtArchivo, m_ctx.sink);
    // The || stops at the first empty box, so the operator gets one message at a time.
    if (CampoRequerido(Frame1->txtServerName, m_ctx.sink) || CampoRequerido(Frame1->txtDatabase, m_ctx.sink))
        return false;
    // Whatever checkTls objects to, the certificate box is the one marked and focused, and the
    // message carries the reason.
    if (const auto tls = Frame1->conexion().checkTls(); !tls) {
        shell::ui::pintaFondo(Frame1->txtCertificadoCA, shell::ui::kAmarilloRequerido);
        m_ctx.sink.show({kTituloConexion, tls.error().text(), Icon::Warning, Buttons::Ok});
        Frame1->txtCertificadoCA->setFocus(Qt::OtherFocusReason);
        return false;
    }
    shell::ui::pintaFondo(Frame1->txtCertificadoCA, Qt::white);
    return true;
}

// Each step runs only if the one before it passed, so nothing is sent to the PAC or written to the
// database until the boxes and the connection data have been checked. Failed checks and database
// errors leave the dialog open for correction; a refused registration closes it.
void frmAltaAteb::lblAceptar_Click()
{
    auto &sink = m_ctx.sink;
    if (CampoRequerido(txtRFC, sink))
        return;
    if (RevisaRFC())
        return;
    // Every empty box is painted at once; one alone is named as always, several in one message.
    QList<QLineEdit *> faltan;
    // The mail box is left out because ValidaMailCliente checks it on its own afterwards. The
    // order of this list decides both the order of the names in the message and which box gets the
    // focus.
    for (QLineEdit *e : {txtanombrede, txtDireccion, txtColonia, txtCiudad, txtDelegacion, txtEstado,
                         txtCodigoPostal, txtPais}) {
        const bool vacio = e->text().trimmed().isEmpty();
        shell::ui::pintaFondo(e, vacio ? shell::ui::kAmarilloRequerido : QColor(Qt::white));
        if (vacio)
            faltan << e;
    }
    if (faltan.size() == 1) {
        // The answer is not needed, as the box is already known to be empty; the call is made for
        // its message.
        CampoRequerido(faltan.first(), sink);
        return;
    }
    if (!faltan.isEmpty()) {
        QStringList nombres;
        for (QLineEdit *e : faltan)
            nombres << etiquetaDe(e);
        // At least two names are present here, so one remains after taking the last. With Colonia,
        // Ciudad and Estado empty, the message reads "Los campos Colonia, Ciudad y Estado son
        // requeridos".
        const QString ultimo = nombres.takeLast();
        sink.show({kTituloTelorina,
                   QStringLiteral("Los campos ") + nombres.join(QStringLiteral(", ")) +
                       QStringLiteral(" y ") + ultimo + QStringLiteral(" son requeridos"),
                   Icon::Warning, Buttons::Ok});
        faltan.first()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (ValidaMailCliente(txtEmail))
        return;
    if (!conexionCompleta())
        return;

    DatosEmisor emisor;
    emisor.rfc = txtRFC->text();
    emisor.nombre = txtanombrede->text();
    emisor.domicilio.calle =
        ComponeCalle(txtDireccion->text(), txtNumExterior->text(), txtNumInterior->text());

    // Two cases to keep apart: settings that cannot be read stop the set-up with an error, while
    // an empty address only skips the registration.
    const auto alta = LeeConfigAltaPac(m_ctx.settings, m_ctx.secretos);
    if (!alta) {
        sink.critical(kTituloTelorina, alta.error().text());
        return;
    }
    if (alta->config.endpoint.isEmpty()) {
        // Accepting may be repeated after a database error, so the notice is given once per
        // dialog.
        if (!m_avisoSinAlta) {
            m_avisoSinAlta = true;
            sink.info(kTituloTelorina,
                      QStringLiteral("No hay una dirección configurada para el Registro de Alta con el PAC; "
                                     "la configuración continúa sin el registro."));
        }
    } else {
        // The values are matched to the fields by position, and here the order is not that of the
        // screen: delegation and postal code come before city. Two texts swapped by mistake would
        // still compile, so any change must follow the order in which DatosAltaPac declares its
        // fields.
        pac::DatosAltaPac d{alta->usuario,           alta->password,       txtRFC->text(),
                            txtanombrede->text(),    txtDireccion->text(), txtNumExterior->text(),
                            txtNumInterior->text(),  txtColonia->text(),   txtDelegacion->text(),
                            txtCodigoPostal->text(), txtCiudad->text(),    txtEstado->text(),
                            txtPais->text(),         txtEmail->text()};
        // Receives the reason from AltaClientePac, to be appended to the error text.
        QString mensaje;
        if (!pac::AltaClientePac(alta->config, d, mensaje)) {
            sink.show({kTituloTelorina,
                       QStringLiteral(
                           "No se pudo Genererar el Registro de Alta con el PAC, intente nuevamente: \r\n"
                           " Descripcion del Error: ") +
                           mensaje,
                       Icon::None, Buttons::Ok});
            termina(false);
            return;
        }
    }

    // The database gets these fields in capitals and without outer spaces, whereas the PAC was
    // given the text as typed. The street is not touched here; it was composed above.
    emisor.nombre = txtanombrede->text().toUpper().trimmed();
    emisor.rfc = txtRFC->text().toUpper().trimmed();
    auto &dom = emisor.domicilio;
    dom.colonia = txtColonia->text().toUpper().trimmed();
    dom.ciudad = txtCiudad->text().toUpper().trimmed();
    dom.delegacion = txtDelegacion->text().toUpper().trimmed();
    dom.estado = txtEstado->text().toUpper().trimmed();
    dom.pais = txtPais->text().toUpper().trimmed();
    dom.codigoPostal = txtCodigoPostal->text().toUpper().trimmed();
    dom.email = txtEmail->text().toUpper().trimmed();

    // Read once, so that preparing, connecting and the error messages all refer to the same
    // connection.
    const auto conexion = Frame1->conexion();
    auto &ajustes = m_ctx.settings;
    // The database has to be prepared before ConectaYGuardaEmisor stores the issuer in it. The
    // administrator's hash is handed over as a function rather than a value, so this method does
    // not compute it itself; the settings it refers to belong to the context.
    if (auto listo =
            PreparaBaseDatos(conexion, [&ajustes] { return schema::hashAdministradorInicial(ajustes); });
        !listo) {
        sink.critical(kTituloConexion, QStringLiteral("No se pudo preparar la base de datos ") +
                                           conexion.describe() + QStringLiteral(":\n") +
                                           listo.error().text());
        return;
    }
    auto conectada = ConectaYGuardaEmisor(conexion, emisor);
    if (!conectada) {
        sink.critical(kTituloConexion, QStringLiteral("No se pudo conectar con la base de datos ") +
                                           conexion.describe() + QStringLiteral(":\n") +
                                           conectada.error().text());
        return;
    }
    // The database already belongs to another issuer. This is not an error: the operator is told,
    // and the set-up goes on with the issuer found there instead of the one typed.
    if (conectada->estado == EstadoEmisor::Otro)
        sink.info(kTituloConexion, QStringLiteral("La base de datos ya está registrada a nombre de ") +
                                       conectada->emisor.nombre + QStringLiteral(" (RFC ") +
                                       conectada->emisor.rfc +
                                       QStringLiteral("); esta estación de trabajo usará esos datos."));
    // Stored before closing, so that it is ready when the caller gets control back. conectada has
    // been moved from and must not be read after this.
    m_resultado = std::move(*conectada);
    termina(true);
}

// Closes the dialog with its outcome. OKCFDi is set first, so it already holds when the dialog's
// result reaches the caller. QDialog::reject is named in full because the override below leads
// back here through cmdCancel_Click, and a plain reject() would recurse without end.
void frmAltaAteb::termina(bool ok)
{
    OKCFDi = ok;
    if (ok)
        accept();
    else
        QDialog::reject();
}

void frmAltaAteb::lblCancelar_Click()
{
    termina(false);
}

void frmAltaAteb::cmdCancel_Click()
{
    termina(false);
}

// QDialog calls this for Escape and for closing the window. Sending it through cmdCancel_Click
// makes those ways out set OKCFDi to false, just as the Cancelar link does.
void frmAltaAteb::reject()
{
    cmdCancel_Click();
}

} // namespace setup::ui
