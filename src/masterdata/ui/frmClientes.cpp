/*
 * Edits one customer in a dialog that adds, modifies or deletes it according to Accion (1, 2 or
 * 3); a set of free functions here also builds controls, filters keys and places windows. The
 * constructor builds the controls and fills the two lists, after which EscribeCliente puts a row
 * on screen and keeps the restore mark it was read under. For an add or a modification
 * cmdAceptar_Click checks the boxes, cleans their values and passes them to the database with the
 * user and the mark. Success emits clienteGuardado and closes; a failure with the code
 * kCodigoLeidaAntes goes through recarga to fetch the row again.
 */
#include "masterdata/ui/frmClientes.h"

#include "masterdata/ClienteDb.h"
#include "masterdata/ui/CajaCatalogo.h"
#include "platform/ui/KeyFilter.h"
#include "shell/Contexto.h"
#include "shell/ErrorGeneral.h"
#include "shell/FiltrosTecla.h"
#include "shell/Permisos.h"
#include "shell/Restauracion.h"
#include "shell/ui/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace masterdata::ui {

namespace {

using shell::ui::cajaEntera;
using shell::ui::kAmarilloRequerido;
using shell::ui::pintaFondo;

QLineEdit *caja(QWidget *padre, const char *nombre, int largo)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QLatin1String(nombre));
    e->setMaxLength(largo);
    return e;
}

} // namespace

void instalaFiltroTeclas(QWidget *caja, std::function<int(int)> filtro)
{
    platform::ui::installKeyFilter(caja, {std::move(filtro)});
}

// Three cases: a window that already has a frame in an MDI area comes forward in it, a new one
// gets a frame in the area where desde lives, and without such an area it opens as a window of its
// own.
void muestraJuntoA(QWidget *ventana, QWidget *desde)
{
    // A window shown before comes forward in its own frame, over whatever covers it now.
    if (auto *propio = qobject_cast<QMdiSubWindow *>(ventana->parentWidget()); propio && propio->mdiArea()) {
        ventana->show();
        if (propio->isMinimized() || propio->isHidden())
            propio->showNormal();
        propio->mdiArea()->setActiveSubWindow(propio);
        propio->raise();
        return;
    }
    QMdiSubWindow *sub = nullptr;
    for (QWidget *w = desde; w && !sub; w = w->parentWidget())
        sub = qobject_cast<QMdiSubWindow *>(w);
    if (sub && sub->mdiArea() && !qobject_cast<QMdiSubWindow *>(ventana->parentWidget())) {
        QMdiSubWindow *nueva = sub->mdiArea()->addSubWindow(ventana);
        // Closing the frame destroys it together with ventana, which addSubWindow made its child;
        // a pointer kept to ventana has to notice that, as a QPointer does.
        nueva->setAttribute(Qt::WA_DeleteOnClose);
        nueva->show();
        sub->mdiArea()->setActiveSubWindow(nueva);
        return;
    }
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
}

QComboBox *combo(QWidget *padre, const char *nombre, bool editable)
{
    auto *c = new QComboBox(padre);
    c->setObjectName(QLatin1String(nombre));
    c->setEditable(editable);
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QPushButton *boton(QWidget *padre, const char *nombre, const QString &texto)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QLatin1String(nombre));
    // In a QDialog a button is auto-default, so Enter typed in a box would press it.
    b->setAutoDefault(false);
    return b;
}

void agregaSinElegir(QComboBox *c, const QStringList &entradas)
{
    // Adding to an empty combo selects its first entry, and setting the index to -1 clears the
    // edit text. The text is therefore kept aside and put back: an editable box reading "03" still
    // reads "03" after the list arrives, with no entry chosen. The blocker keeps the combo's
    // signals from reporting these passing states.
    const QString texto = c->currentText();
    const QSignalBlocker bloqueo(c);
    c->addItems(entradas);
    c->setCurrentIndex(-1);
    if (c->isEditable())
        c->setEditText(texto);
}

std::function<int(int)> encadena(QList<std::function<int(int)>> filtros)
{
    return platform::ui::combined(std::move(filtros));
}

frmClientes::frmClientes(shell::Contexto &ctx, int accion, QWidget *parent)
    : QDialog(parent), Accion(accion), m_ctx(ctx)
{
    construye();
    Form_Load();
}

void frmClientes::construye()
{
    setWindowTitle(QStringLiteral("Catálogo de Clientes"));
    setObjectName(QStringLiteral("frmClientes"));

    // Entry controls in their tab order.
    tdbCliente = cajaEntera(this, "tdbCliente", -99999, std::numeric_limits<int>::max());
    txtNombreCliente = caja(this, "txtNombreCliente", 190);
    txtRFC = caja(this, "txtRFC", 13);
    txtDireccion = caja(this, "txtDireccion", 190);
    txtColonia = caja(this, "txtColonia", 190);
    txtCiudad = caja(this, "txtCiudad", 190);
    txtDelegacion = caja(this, "txtDelegacion", 100);
    txtEstado = caja(this, "txtEstado", 100);
    txtCodigoPostal = caja(this, "txtCodigoPostal", 5);
    txtCodigoPostal->setAlignment(Qt::AlignRight);
    txtPais = caja(this, "txtPais", 150);
    txtCorreoElectronico = caja(this, "txtCorreoElectronico", 400);
    tdbPlazo = cajaEntera(this, "tdbPlazo", -99999, 99999);
    txtMetodoPago = new QComboBox(this);
    txtMetodoPago->setObjectName(QStringLiteral("txtMetodoPago"));
    txtMetodoPago->setEditable(true);
    txtMetodoPago->setInsertPolicy(QComboBox::NoInsert);
    cajaCatalogo(txtMetodoPago, QStringLiteral("FormaPago"));
    txtNumCtaPag = caja(this, "txtNumCtaPag", 100);
    ChkRetIVA = new QCheckBox(QStringLiteral("Ret IVA"), this);
    ChkRetIVA->setObjectName(QStringLiteral("ChkRetIVA"));
    ChkRetISR = new QCheckBox(QStringLiteral("Ret ISR"), this);
    ChkRetISR->setObjectName(QStringLiteral("ChkRetISR"));
    txtRegimenFiscalReceptor = new QComboBox(this);
    txtRegimenFiscalReceptor->setObjectName(QStringLiteral("txtRegimenFiscalReceptor"));
    txtRegimenFiscalReceptor->setEditable(true);
    txtRegimenFiscalReceptor->setInsertPolicy(QComboBox::NoInsert);
    txtRegimenFiscalReceptor->setToolTip(
        QStringLiteral("Seleccione el uso que el Receptor dará a este CFDI"));
    cajaCatalogo(txtRegimenFiscalReceptor, QStringLiteral("RegimenFiscalReceptor"));
    fraRFCGenerico = new QGroupBox(QStringLiteral("RFC Genérico"), this);
    fraRFCGenerico->setObjectName(QStringLiteral("fraRFCGenerico"));
    optNacional = new QRadioButton(QStringLiteral("Nacional"), fraRFCGenerico);
    optNacional->setObjectName(QStringLiteral("optNacional"));
    optExtranjero = new QRadioButton(QStringLiteral("Extranjero"), fraRFCGenerico);
    optExtranjero->setObjectName(QStringLiteral("optExtranjero"));
    // Both options may be clear at once, so the pair is not left to automatic exclusivity.
    optNacional->setAutoExclusive(false);
    optExtranjero->setAutoExclusive(false);
    cmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setAutoDefault(false);
    Command2 = new QPushButton(QStringLiteral("&Salir"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);

    auto *rejilla = new QGridLayout;
    int fila = 0;
    auto etiqueta = [this](const QString &texto) { return new QLabel(texto, this); };
    // Each call fills a row and moves fila on. A span of 3 covers columns 1 to 3; a span of 1
    // leaves columns 2 and 3 free. The RFC and Plazo rows are written out by hand, since their
    // note in column 2 has to be placed before fila advances.
    auto agrega = [&](const QString &texto, QWidget *w, int columnas = 3) {
        rejilla->addWidget(etiqueta(texto), fila, 0);
        rejilla->addWidget(w, fila, 1, 1, columnas);
        ++fila;
    };
    agrega(QStringLiteral("Cliente:"), tdbCliente, 1);
    agrega(QStringLiteral("Nombre/Razón Social:"), txtNombreCliente);
    rejilla->addWidget(etiqueta(QStringLiteral("RFC:")), fila, 0);
    rejilla->addWidget(txtRFC, fila, 1);
    rejilla->addWidget(etiqueta(QStringLiteral("(\?\?\?*######\?\?\?)")), fila, 2);
    ++fila;
    agrega(QStringLiteral("Dirección:"), txtDireccion);
    agrega(QStringLiteral("Colonia:"), txtColonia);
    agrega(QStringLiteral("Ciudad:"), txtCiudad);
    agrega(QStringLiteral("Delegación:"), txtDelegacion);
    agrega(QStringLiteral("Estado:"), txtEstado);
    agrega(QStringLiteral("Código Postal:"), txtCodigoPostal, 1);
    agrega(QStringLiteral("País:"), txtPais);
    agrega(QStringLiteral("Correo Electrónico:"), txtCorreoElectronico);
    rejilla->addWidget(etiqueta(QStringLiteral("Plazo:")), fila, 0);
    rejilla->addWidget(tdbPlazo, fila, 1);
    rejilla->addWidget(etiqueta(QStringLiteral("(Dias)")), fila, 2);
    ++fila;
    agrega(QStringLiteral("Forma Pago:"), txtMetodoPago);
    agrega(QStringLiteral("Num. de Cuenta:"), txtNumCtaPag);
    agrega(QStringLiteral("Régimen Fiscal Receptor:"), txtRegimenFiscalReceptor);

    auto *opciones = new QHBoxLayout(fraRFCGenerico);
    opciones->addWidget(optNacional);
    opciones->addWidget(optExtranjero);
    rejilla->addWidget(fraRFCGenerico, fila, 1, 1, 3);
    ++fila;
    // Hidden but still in use: EscribeCliente sets both from the row and leeCliente reads them
    // back, so a modification keeps the stored 1.
    ChkRetIVA->setVisible(false);
    ChkRetISR->setVisible(false);

    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(Command2);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(rejilla);
    principal->addLayout(botones);

    instalaFiltroTeclas(txtNombreCliente, encadena({shell::Mayusculas, shell::TextoSat}));
    for (QLineEdit *e : {txtDireccion, txtColonia, txtCiudad, txtDelegacion, txtEstado, txtPais})
        instalaFiltroTeclas(e, encadena({shell::Mayusculas, shell::CaracteresValidos}));
    instalaFiltroTeclas(txtRFC, encadena({shell::Mayusculas, shell::SoloAlfanumericos}));
    instalaFiltroTeclas(txtCodigoPostal, shell::SoloDigitos);
    // A lambda, because this filter also depends on what the box holds when the key arrives; the
    // letter is made uppercase first and SoloLetras judges the result.
    instalaFiltroTeclas(txtMetodoPago, [this](int tecla) { return SoloLetras(shell::Mayusculas(tecla)); });

    connect(cmdAceptar, &QPushButton::clicked, this, &frmClientes::cmdAceptar_Click);
    connect(Command2, &QPushButton::clicked, this, &frmClientes::Command2_Click);
    connect(optNacional, &QRadioButton::clicked, this, &frmClientes::optNacional_Click);
    connect(optExtranjero, &QRadioButton::clicked, this, &frmClientes::optExtranjero_Click);
    txtRFC->installEventFilter(this);
    txtNumCtaPag->installEventFilter(this);
}

void frmClientes::Form_Load()
{
    // Serves a new customer; for a row handed in from outside, EscribeCliente replaces it with the
    // mark of that row's read.
    m_marca = shell::MarcaLectura(m_ctx.db());
    txtPais->setText(QStringLiteral("MEXICO"));
    LlenaDescripcionFormaPago();
    // The regimes have to be in their box before EscribeCliente runs, because it picks the
    // customer's regime from the entries there.
    LlenaRegimenFiscalReceptor();
    switch (Accion) {
    case 1: setWindowTitle(QStringLiteral("Agregando un cliente")); break;
    case 2: setWindowTitle(QStringLiteral("Modificando un cliente")); break;
    case 3: setWindowTitle(QStringLiteral("Eliminando un cliente")); break;
    default: break;
    }
    tdbCliente->setEnabled(false);
    // Both buttons stay out of this list, so the delete can be confirmed or left.
    if (Accion == 3) {
        // The disabled editor showing the customer is the whole confirmation of a delete.
        for (QWidget *w : std::initializer_list<QWidget *>{
                 txtNombreCliente, txtRFC, txtDireccion, txtColonia, txtCiudad, txtDelegacion, txtEstado,
                 txtCodigoPostal, txtPais, txtCorreoElectronico, tdbPlazo, txtMetodoPago, txtNumCtaPag,
                 ChkRetIVA, ChkRetISR, txtRegimenFiscalReceptor, fraRFCGenerico})
            w->setEnabled(false);
    }
}

void frmClientes::LlenaDescripcionFormaPago()
{
    auto formas = leeDescripcionesFormaPago(m_ctx.db());
    if (!formas) {
        shell::MuestraErrorGeneral(m_ctx.sink, formas.error().code, formas.error(), m_ctx.ErrorInsercion);
        return;
    }
    // Each with its code, so that an office that types "03" finds its payment form.
    for (const EntradaCatalogo &f : std::as_const(*formas))
        txtMetodoPago->addItem(f.nombre, f.clave);
    // addItem on an empty combo selects the first entry; without this, a customer could be saved
    // with a payment form nobody chose.
    txtMetodoPago->setCurrentIndex(-1);
}

void frmClientes::LlenaRegimenFiscalReceptor()
{
    auto regimenes = leeRegimenesFiscales(m_ctx.db());
    if (!regimenes) {
        shell::MuestraErrorGeneral(m_ctx.sink, regimenes.error().code, regimenes.error(),
                                   m_ctx.ErrorInsercion);
        return;
    }
    txtRegimenFiscalReceptor->addItems(*regimenes);
    txtRegimenFiscalReceptor->setCurrentIndex(-1);
}

void frmClientes::EscribeCliente(const Cliente &c, const QString &marca)
{
    // The mark of the read that produced c, not of this moment: a restore between that read and
    // the save then makes the save refuse.
    m_marca = marca;
    tdbCliente->setValue(int(c.id));
    txtRFC->setText(c.rfc);
    txtNombreCliente->setText(c.contribuyente);
    txtDireccion->setText(c.direccion);
    txtColonia->setText(c.colonia);
    txtCiudad->setText(c.ciudad);
    txtEstado->setText(c.estado);
    txtDelegacion->setText(c.delegacion);
    txtCodigoPostal->setText(c.cp);
    txtPais->setText(c.pais);
    tdbPlazo->setValue(int(c.plazo.value_or(0)));
    txtCorreoElectronico->setText(c.correo);
    muestraFormaPago(c.metodoPago);
    txtNumCtaPag->setText(c.numCtaPag);
    ChkRetIVA->setChecked(c.retIva == 1);
    ChkRetISR->setChecked(c.retIsr == 1);
    QStringList items;
    for (int i = 0; i < txtRegimenFiscalReceptor->count(); ++i)
        items << txtRegimenFiscalReceptor->itemText(i);
    // The row holds only the regime's key, while the entries are longer texts; SeleccionaPorClave
    // matches through the "-" separator that leeCliente later uses to take the key out again.
    const int pos = SeleccionaPorClave(items, c.regimen, QStringLiteral("-"));
    txtRegimenFiscalReceptor->setCurrentIndex(pos);
}

// Takes the boxes as they stand, with no trimming; limpiaCliente does the cleaning. For the
// payment form it takes the text shown, not the code kept as the entry's data.
Cliente frmClientes::leeCliente() const
{
    Cliente c;
    c.id = tdbCliente->value();
    c.contribuyente = txtNombreCliente->text();
    c.rfc = txtRFC->text();
    c.direccion = txtDireccion->text();
    c.colonia = txtColonia->text();
    c.ciudad = txtCiudad->text();
    c.delegacion = txtDelegacion->text();
    c.cp = txtCodigoPostal->text();
    c.estado = txtEstado->text();
    c.pais = txtPais->text();
    c.plazo = tdbPlazo->value();
    c.correo = txtCorreoElectronico->text();
    c.metodoPago = txtMetodoPago->currentText();
    c.numCtaPag = txtNumCtaPag->text();
    c.retIva = ChkRetIVA->isChecked() ? 1 : 0;
    c.retIsr = ChkRetISR->isChecked() ? 1 : 0;
    c.regimen = TraeClaveCombo(txtRegimenFiscalReceptor->currentText(), QStringLiteral("-"), -1);
    return c;
}

// Puts the result of limpiaCliente back on screen, so the user sees the cleaned text; the boxes
// not named here keep theirs.
void frmClientes::muestraCliente(const Cliente &c)
{
    txtNombreCliente->setText(c.contribuyente);
    txtDireccion->setText(c.direccion);
    txtColonia->setText(c.colonia);
    txtCiudad->setText(c.ciudad);
    txtEstado->setText(c.estado);
    txtCodigoPostal->setText(c.cp);
    txtPais->setText(c.pais);
    muestraFormaPago(c.metodoPago);
    txtNumCtaPag->setText(c.numCtaPag);
}

// "NO IDENTIFICADO" is what an empty payment form is saved as, not an entry of the catalog: it is
// shown empty, and an empty box saves it again.
void frmClientes::muestraFormaPago(const QString &forma)
{
    // Trimmed and compared without regard to case, so " No Identificado " also shows as empty. Any
    // other text is shown as stored, even when the list has no such entry.
    txtMetodoPago->setEditText(
        forma.trimmed().compare(kFormaPagoNoIdentificada, Qt::CaseInsensitive) == 0 ? QString() : forma);
}

// True means a wrong RFC, as the || chain of camposRequeridos needs. The masterdata:: is required,
// because inside the class the plain name is this method, which would call itself.
bool frmClientes::ConfiguraRFC(const QString &cadena)
{
    if (!masterdata::ConfiguraRFC(cadena)) {
        pintaFondo(txtRFC, Qt::white);
        return false;
    }
    pintaFondo(txtRFC, kAmarilloRequerido);
    m_ctx.sink.warning(QStringLiteral("VARNEL (validando RFC)"),
                       QStringLiteral("Configuracíon del RFC no valida"));
    txtRFC->setFocus(Qt::OtherFocusReason);
    return true;
}

int frmClientes::SoloLetras(int KeyAscii) const
{
    return SoloLetrasCliente(KeyAscii, txtMetodoPago->currentText());
}

// True means the field is missing. The white background on success takes away the yellow of an
// earlier failed attempt.
bool frmClientes::ValidaCampoRequerido(QComboBox *control)
{
    if (!control->currentText().trimmed().isEmpty()) {
        pintaFondo(control, Qt::white);
        return false;
    }
    pintaFondo(control, kAmarilloRequerido);
    const QString nombre = shell::ui::nombreCampo(control);
    m_ctx.sink.warning(QStringLiteral("VARNEL (Validando  el campo ") + nombre + u')',
                       QStringLiteral("El campo ") + nombre + QStringLiteral(" es requerido"));
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

bool frmClientes::camposRequeridos()
{
    using shell::ui::CampoRequerido;
    auto &sink = m_ctx.sink;
    // The || stops at the first field at fault, so the user gets one warning at a time, in the
    // order of the form. With a name and an empty RFC, CampoRequerido(txtRFC) ends the chain and
    // ConfiguraRFC does not also complain.
    return CampoRequerido(txtNombreCliente, sink) || CampoRequerido(txtRFC, sink) ||
           ConfiguraRFC(txtRFC->text()) || CampoRequerido(txtDireccion, sink) ||
           CampoRequerido(txtColonia, sink) || CampoRequerido(txtCiudad, sink) ||
           CampoRequerido(txtEstado, sink) || CampoRequerido(txtCodigoPostal, sink) ||
           CampoRequerido(txtPais, sink) || ValidaCampoRequerido(txtRegimenFiscalReceptor);
}

void frmClientes::avisa(const AvisoCampo &aviso)
{
    // aviso.control is an object name given in construye; renaming a control there loses the
    // highlight and the focus, while the warning still appears.
    auto *control = findChild<QWidget *>(aviso.control);
    if (control)
        pintaFondo(control, kAmarilloRequerido);
    m_ctx.sink.warning(aviso.titulo, aviso.texto);
    if (control)
        control->setFocus(Qt::OtherFocusReason);
}

void frmClientes::cmdAceptar_Click()
{
    auto &db = m_ctx.db();
    const shell::Guardante quien{m_ctx.UsuarioActual, m_marca};
    // Starts as a success; the branch for an add touches it only when the insert fails.
    platform::Status hecho;
    // A delete needs only the ID, so none of the field checks stands in its way.
    if (Accion == 3) {
        hecho = eliminaCliente(db, quien, tdbCliente->value());
    } else if (Accion == 1 || Accion == 2) {
        if (camposRequeridos())
            return;
        if (const auto aviso = revisaNombreCliente(leeCliente())) {
            avisa(*aviso);
            return;
        }
        // Typed text is settled against the entries before the second leeCliente, so that limpio
        // is made from what the boxes hold afterwards.
        for (QComboBox *caja : {txtMetodoPago, txtRegimenFiscalReceptor}) {
            if (!tomaTecleado(caja)) {
                pintaFondo(caja, kAmarilloRequerido);
                m_ctx.sink.warning(QStringLiteral("TELORINA"), mensajeCajaSinEntrada(caja));
                caja->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        const Cliente limpio = limpiaCliente(leeCliente());
        // Shown before the length check, so a warning about a length refers to the text on screen.
        muestraCliente(limpio);
        if (const auto aviso = revisaLongitudesCliente(limpio)) {
            avisa(*aviso);
            return;
        }
        if (Accion == 1) {
            auto id = insertaCliente(db, quien, limpio);
            if (!id)
                hecho = id.error();
        } else {
            hecho = modificaCliente(db, quien, limpio);
        }
    } else {
        return;
    }
    if (!hecho) {
        // A refusal (the operator's standing, a restore) is said in its own words.
        if (hecho.error().kind == platform::ErrorKind::Validation)
            m_ctx.sink.info(QStringLiteral("TELORIN"), hecho.error().message);
        else
            shell::MuestraErrorGeneral(m_ctx.sink, hecho.error().code, hecho.error(), m_ctx.ErrorInsercion);
        // The reload comes after the message, so the user is told why before the boxes change.
        // Nothing is saved again on its own: the user has to press the button once more.
        if (hecho.error().code == QLatin1String(shell::kCodigoLeidaAntes))
            recarga();
        return;
    }
    m_ctx.sink.info(QStringLiteral("TELORINA"),
                    shell::MensajeGuardado(Accion == 1   ? shell::Guardado::Alta
                                           : Accion == 2 ? shell::Guardado::Cambio
                                                         : shell::Guardado::Baja));
    emit clienteGuardado();
    shell::ui::cierraForma(this);
}

// What the database holds now, after a restore took away what the editor had read.
void frmClientes::recarga()
{
    // The mark is taken before the row. If a restore falls between the two reads, the mark is the
    // older one and the next save is refused; the other order would pair an old row with a new
    // mark.
    const QString marca = shell::MarcaLectura(m_ctx.db());
    if (Accion == 1) {
        m_marca = marca; // nothing was read but the lists, which the restore does not change
        return;
    }
    const auto c = masterdata::leeCliente(m_ctx.db(), tdbCliente->value());
    // The old mark stays with the old values, so a later save is still refused and tries the
    // reload again.
    if (!c) {
        shell::MuestraErrorGeneral(m_ctx.sink, c.error().code, c.error(), m_ctx.ErrorInsercion);
        return;
    }
    if (!*c) {
        m_ctx.sink.info(QStringLiteral("TELORINA"),
                        QStringLiteral("El cliente %1 no existe en la base de datos restaurada.")
                            .arg(tdbCliente->value()));
        shell::ui::cierraForma(this);
        return;
    }
    EscribeCliente(**c, marca);
}

void frmClientes::Command2_Click()
{
    shell::ui::cierraForma(this);
}

void frmClientes::optNacional_Click()
{
    // Without automatic exclusivity a click on an option already checked would clear it, so both
    // are set outright. The connection is to clicked, which setChecked does not emit, so the two
    // handlers do not call each other.
    optNacional->setChecked(true);
    optExtranjero->setChecked(false);
    txtRFC->setText(kRfcNacional);
}

void frmClientes::optExtranjero_Click()
{
    optExtranjero->setChecked(true);
    optNacional->setChecked(false);
    txtRFC->setText(kRfcExtranjero);
}

void frmClientes::txtRFC_Validate()
{
    const QString rfc = txtRFC->text();
    // Only clears: an RFC edited away from both generic ones drops the option that put it there.
    // Typing a generic one by hand checks neither.
    if (rfc != kRfcNacional && rfc != kRfcExtranjero) {
        optNacional->setChecked(false);
        optExtranjero->setChecked(false);
    }
}

void frmClientes::txtNumCtaPag_Validate()
{
    if (!CuentaCorta(txtNumCtaPag->text())) {
        pintaFondo(txtNumCtaPag, Qt::white);
        return;
    }
    m_ctx.sink.info(QStringLiteral("VARNEL"),
                    QStringLiteral("La longitud minima para esta campo es de 4 digitos"));
    pintaFondo(txtNumCtaPag, kAmarilloRequerido);
    txtNumCtaPag->setFocus(Qt::OtherFocusReason);
}

bool frmClientes::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving a box for another control of the form validates it; the window losing the focus
    // (a message box, closing) does not.
    const auto *foco = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent *>(event) : nullptr;
    // Opening a popup, such as the box's context menu, does not count as leaving either.
    if (foco && foco->reason() != Qt::ActiveWindowFocusReason && foco->reason() != Qt::PopupFocusReason) {
        if (watched == txtRFC)
            txtRFC_Validate();
        else if (watched == txtNumCtaPag)
            txtNumCtaPag_Validate();
    }
    // The event is passed on, not consumed, because the box still has to handle its own loss of
    // focus.
    return QDialog::eventFilter(watched, event);
}

} // namespace masterdata::ui
