/*
 * Builds the two-tab notary capture, edits its lists in memory and stages the whole when it is
 * accepted. The constructor creates the widgets and fills in the notary's defaults; carga then
 * writes a capture staged under the form's key over them. Properties, sellers and buyers live in
 * m_inmuebles and in the two Personas lists: the boxes are an editing area for one row, and the
 * grids are redrawn from the lists after a change. A row index of -1 makes Agregar append, while
 * an index set by Modificar makes it replace. Aceptar takes one snapshot with captura, checks it
 * and stages it.
 */
#include "complements/ui/frmNotariosPublicos.h"
#include "complements/ui/Numeros.h"

#include "complements/ui/frmDatosNotario.h"

#include "platform/ui/KeyFilter.h"
#include "platform/ui/ScrollPanel.h"
#include "shell/Contexto.h"
#include "shell/FiltrosTecla.h"
#include "shell/ui/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace complements::ui {

namespace {

// The result goes into object names, group titles and the "No existen" message, so a change in
// spelling here reaches all three.
QString sufijo(Parte p)
{
    return p == Parte::Enajenante ? QStringLiteral("Enajenante") : QStringLiteral("Adquiriente");
}

// Joins prefix and party, so "txtRfc" for the buyers gives "txtRfcAdquiriente". The array is
// returned by value: a constData() taken from it is good only until the end of the full
// expression, which is why the callers use it directly as an argument.
QByteArray nombre(const char *prefijo, Parte p)
{
    return (QString::fromLatin1(prefijo) + sufijo(p)).toLatin1();
}

} // namespace

frmNotariosPublicos::frmNotariosPublicos(shell::Contexto &ctx, QWidget *parent)
    : FormaComplemento(ctx, QStringLiteral("Notarios Públicos"), parent)
{
    setObjectName(QStringLiteral("frmNotariosPublicos"));
    auto *raiz = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Both pages must be built before the defaults are loaded below, because building them is what
    // creates txtCURP and the other boxes that are written to.
    SSTab1->addTab(platform::ui::scrollPanel(paginaOperacion()), QStringLiteral("Datos Operación"));
    SSTab1->addTab(platform::ui::scrollPanel(paginaPersonas()), QStringLiteral("Enajenantes y Adquirientes"));
    raiz->addWidget(SSTab1);
    auto *botones = new QHBoxLayout;
    connect(boton(botones, "cmdAceptar", QStringLiteral("Aceptar")), &QPushButton::clicked, this,
            &frmNotariosPublicos::cmdAceptar_Click);
    // Cancelar goes straight to close and skips cmdAceptar_Click, so what was edited in the lists
    // is not staged.
    connect(boton(botones, "cmdCancelar", QStringLiteral("Cancelar")), &QPushButton::clicked, this,
            &QWidget::close);
    raiz->addLayout(botones);

    // The notary's own data are every capture's defaults.
    if (auto d = CargaNotarioDefault(ctx.db())) {
        // These values are only a starting point: carga replaces all four when a capture is
        // already staged.
        txtCURP->setText(d->curp);
        txtNumNotaria->setText(d->numNotaria);
        txtEntidadFederativa->setCurrentText(d->entidadFederativa);
        txtAdscripcion->setText(d->adscripcion);
    } else {
        // A failed read is shown and the form still opens, with the notary boxes as
        // paginaOperacion left them.
        avisa(d.error());
    }
    SSTab1->setCurrentIndex(0);
}

QWidget *frmNotariosPublicos::paginaOperacion()
{
    auto *pagina = new QWidget(this);
    auto *v = new QVBoxLayout(pagina);
    auto *version = new QFormLayout;
    txtVersion = texto(version, "txtVersion", QStringLiteral("Versión:"));
    txtVersion->setText(QStringLiteral("1.0"));
    v->addLayout(version);

    // A catalog that cannot be read is reported and becomes an empty list, so the page is still
    // built. The lambda's return type is deduced, so both returns have to be a QStringList.
    const auto catalogo = [this](CatalogoNotarios c) {
        auto d = descripciones(m_ctx.db(), c);
        if (!d) {
            avisa(d.error());
            return QStringList();
        }
        return *d;
    };
    // Read once for two combos, the property's state and the notary's entity; a failure is
    // therefore reported once and not twice.
    const QStringList entidades = catalogo(CatalogoNotarios::Entidades);

    auto *inmueble = new QGroupBox(QStringLiteral("Descripción de Inmueble"), pagina);
    auto *fi = new QFormLayout(inmueble);
    txtTipoInmueble = combo(fi, "txtTipoInmueble", QStringLiteral("Tipo Inmueble:"),
                            catalogo(CatalogoNotarios::TipoInmueble), true);
    txtCalle = texto(fi, "txtCalle", QStringLiteral("Calle:"));
    txtNoExterior = texto(fi, "txtNoExterior", QStringLiteral("No. Exterior:"));
    txtNoInterior = texto(fi, "txtNoInterior", QStringLiteral("No. Interior:"));
    txtColonia = texto(fi, "txtColonia", QStringLiteral("Colonia:"));
    txtLocalidad = texto(fi, "txtLocalidad", QStringLiteral("Localidad:"));
    txtReferencia = texto(fi, "txtReferencia", QStringLiteral("Referencia:"));
    txtMunicipio = texto(fi, "txtMunicipio", QStringLiteral("Municipio:"));
    txtCodigoPostal = texto(fi, "txtCodigoPostal", QStringLiteral("Codigo Postal:"));
    txtEstado = combo(fi, "txtEstado", QStringLiteral("Estado:"), entidades, true);
    txtPais = combo(fi, "txtPais", QStringLiteral("Pais:"), catalogo(CatalogoNotarios::Paises), true);
    // The catalog combos start empty: a description is chosen, never taken by default.
    txtTipoInmueble->setCurrentIndex(-1);
    txtEstado->setCurrentIndex(-1);
    // A failed read or an empty default is passed over without a message, and the combo keeps the
    // selection it had.
    if (auto mex = paisPorOmision(m_ctx.db()); mex && !mex->isEmpty())
        txtPais->setCurrentText(*mex);
    auto *b = new QHBoxLayout;
    connect(boton(b, "cmdAgregaInmueble", QStringLiteral("Agregar")), &QPushButton::clicked, this,
            &frmNotariosPublicos::cmdAgregaInmueble_Click);
    connect(boton(b, "cmdModificaInmueble", QStringLiteral("Modificar")), &QPushButton::clicked, this,
            &frmNotariosPublicos::cmdModificaInmueble_Click);
    connect(boton(b, "cmdEliminaInmueble", QStringLiteral("Eliminar")), &QPushButton::clicked, this,
            &frmNotariosPublicos::cmdEliminaInmueble_Click);
    fi->addRow(b);
    // The eleven headings follow the order in which muestraInmuebles writes its values; a column
    // added or moved here must be changed there too.
    MSFGInmuebles =
        new GridLista("MSFGInmuebles",
                      {QStringLiteral("TipoInmueble"), QStringLiteral("Calle"), QStringLiteral("No. Ext."),
                       QStringLiteral("No. Int."), QStringLiteral("Colonia"), QStringLiteral("Localidad"),
                       QStringLiteral("Referencia"), QStringLiteral("Municipio"), QStringLiteral("CP"),
                       QStringLiteral("Estado"), QStringLiteral("Pais")},
                      inmueble);
    fi->addRow(MSFGInmuebles);
    v->addWidget(inmueble);

    auto *abajo = new QHBoxLayout;
    auto *operacion = new QGroupBox(QStringLiteral("Datos Operación"), pagina);
    auto *fo = new QFormLayout(operacion);
    txtNumInstNotarial = texto(fo, "txtNumInstNotarial", QStringLiteral("Num. Instrumento Notarial:"));
    platform::ui::installKeyFilter(txtNumInstNotarial, {shell::SoloDigitos});
    // Today's date is the default; carga replaces it only with a valid staged date.
    dtpFechaInsNotarial = new QDateEdit(QDate::currentDate(), operacion);
    dtpFechaInsNotarial->setObjectName(QStringLiteral("dtpFechaInsNotarial"));
    dtpFechaInsNotarial->setCalendarPopup(true);
    fo->addRow(QStringLiteral("Fecha Inst. Notarial:"), dtpFechaInsNotarial);
    tdbMontoOperacion = texto(fo, "tdbMontoOperacion", QStringLiteral("Monto Operación:"));
    tdbSubtotal = texto(fo, "tdbSubtotal", QStringLiteral("Subtotal:"));
    tdbIVA = texto(fo, "tdbIVA", QStringLiteral("IVA:"));
    abajo->addWidget(operacion);
    auto *notario = new QGroupBox(QStringLiteral("Datos Notario"), pagina);
    auto *fn = new QFormLayout(notario);
    txtCURP = texto(fn, "txtCURP", QStringLiteral("CURP:"), 0, true);
    txtNumNotaria = texto(fn, "txtNumNotaria", QStringLiteral("Num. Notaria:"));
    platform::ui::installKeyFilter(txtNumNotaria, {shell::SoloDigitos});
    txtEntidadFederativa =
        combo(fn, "txtEntidadFederativa", QStringLiteral("Entidad Federativa:"), entidades, true);
    txtAdscripcion = texto(fn, "txtAdscripcion", QStringLiteral("Adscripción:"));
    // The notary's own data are kept from here too: every later capture starts from them.
    connect(boton(fn, "cmdDatosNotario", QStringLiteral("Datos del Notario...")), &QPushButton::clicked, this,
            [this] {
                // A window of this form's, modal: a click on the main window cannot put it behind.
                auto *datos = new frmDatosNotario(m_ctx);
                // setParent ties the window's lifetime to this form, and Qt::Window keeps it a
                // separate top-level window instead of a child drawn inside the form. It also
                // hides the widget, so show() has to come afterwards.
                datos->setParent(this, Qt::Window);
                // Qt applies a change of modality only when a window is next shown, so this must
                // also precede show().
                datos->setWindowModality(Qt::ApplicationModal);
                // Data saved in that window overwrite whatever the four notary boxes hold,
                // including anything typed for this capture. With this form as the context object,
                // the connection ends when the form is destroyed.
                connect(datos, &frmDatosNotario::guardado, this, [this](const DatosNotario &d) {
                    txtCURP->setText(d.curp);
                    txtNumNotaria->setText(d.numNotaria);
                    txtEntidadFederativa->setCurrentText(d.entidadFederativa);
                    txtAdscripcion->setText(d.adscripcion);
                });
                datos->show();
            });
    abajo->addWidget(notario);
    v->addLayout(abajo);
    return pagina;
}

QWidget *frmNotariosPublicos::paginaPersonas()
{
    auto *pagina = new QWidget(this);
    // The layout installs itself on the page, and marcoPersonas reaches it through
    // pagina->layout(); without this line that pointer would be null.
    new QVBoxLayout(pagina);
    marcoPersonas(pagina, m_enajenantes);
    marcoPersonas(pagina, m_adquirientes);
    return pagina;
}

// Builds one party's frame and records its widgets in p, so the same code serves sellers and
// buyers. The button and check box handlers capture p by reference: it must be a member of this
// form, as m_enajenantes and m_adquirientes are, since a local would be gone by the time of the
// click.
void frmNotariosPublicos::marcoPersonas(QWidget *pagina, Personas &p)
{
    const QString s = sufijo(p.parte);
    auto *marco = new QGroupBox(QStringLiteral("Datos ") + s, pagina);
    marco->setObjectName(QStringLiteral("fra") + s);
    auto *f = new QFormLayout(marco);
    auto *checks = new QHBoxLayout;
    p.copropiedad = new QCheckBox(QStringLiteral("Copropiedad o Sociedad Conyugal"), marco);
    p.copropiedad->setObjectName(QString::fromLatin1(nombre("chkCopropiedad", p.parte)));
    p.personaMoral = new QCheckBox(QStringLiteral("Persona Moral"), marco);
    p.personaMoral->setObjectName(QString::fromLatin1(nombre("chkPersonaMoral", p.parte)));
    // Buyers can be marked from the start. For sellers the box is enabled by copropiedadCambiada,
    // and only while co-ownership is on.
    p.personaMoral->setEnabled(p.parte == Parte::Adquiriente);
    checks->addWidget(p.copropiedad);
    checks->addWidget(p.personaMoral);
    f->addRow(checks);
    p.nombre = texto(f, nombre("txtNombre", p.parte).constData(), QStringLiteral("Nombre:"));
    p.apellidoPat =
        texto(f, nombre("txtApellidoPat", p.parte).constData(), QStringLiteral("Apellido Paterno:"));
    p.apellidoMat =
        texto(f, nombre("txtApellidoMat", p.parte).constData(), QStringLiteral("Apellido Materno:"));
    p.rfc = texto(f, nombre("txtRfc", p.parte).constData(), QStringLiteral("RFC:"), 0, true);
    p.curp = texto(f, nombre("txtCurp", p.parte).constData(), QStringLiteral("CURP:"), 0, true);
    p.porcentaje = texto(f, nombre("tdbPorcentaje", p.parte).constData(), QStringLiteral("Porcentaje:"));
    // The frame starts without co-ownership, so the percentage is 0 and locked until
    // copropiedadCambiada opens it.
    p.porcentaje->setText(QStringLiteral("0"));
    p.porcentaje->setEnabled(false);
    // The cast gives null when the row has no QLabel, hence the test here and the one in
    // copropiedadCambiada.
    p.etiquetaPorcentaje = qobject_cast<QLabel *>(f->labelForField(p.porcentaje));
    if (p.etiquetaPorcentaje)
        p.etiquetaPorcentaje->setEnabled(false);
    auto *b = new QHBoxLayout;
    connect(boton(b, nombre("cmdAgrega", p.parte).constData(), QStringLiteral("Agregar")),
            &QPushButton::clicked, this, [this, &p] { agregaPersona(p); });
    connect(boton(b, nombre("cmdModifica", p.parte).constData(), QStringLiteral("Modificar")),
            &QPushButton::clicked, this, [this, &p] { modificaPersona(p); });
    connect(boton(b, nombre("cmdElimina", p.parte).constData(), QStringLiteral("Eliminar")),
            &QPushButton::clicked, this, [this, &p] { eliminaPersona(p); });
    f->addRow(b);
    // The six headings must keep the order of the values written by muestraPersonas.
    p.grid =
        new GridLista(p.parte == Parte::Enajenante ? "MSFGEnajenantes" : "MSFGAdquirientes",
                      {QStringLiteral("Nombre"), QStringLiteral("Apellido P"), QStringLiteral("Apellido M"),
                       QStringLiteral("RFC"), QStringLiteral("CURP"), QStringLiteral("Porcentaje")},
                      marco);
    f->addRow(p.grid);
    // Connected once the percentage box, its label and the Persona Moral box exist, because the
    // handler changes them all.
    connect(p.copropiedad, &QCheckBox::toggled, this, [this, &p] { copropiedadCambiada(p); });
    pagina->layout()->addWidget(marco);
}

// Writes the capture staged under m_enlace.clave over the constructor's defaults. There are three
// outcomes: a failed read is reported, no staged capture leaves the defaults in place, and a found
// one fills boxes, lists and grids.
void frmNotariosPublicos::carga()
{
    auto staged = CargaTempNotarios(m_ctx.db(), m_enlace.clave);
    if (!staged) {
        avisa(staged.error());
        return;
    }
    // The outer result says whether the read worked, the inner one whether anything was staged; an
    // empty inner value is normal and gets no message.
    if (!*staged)
        return;
    const CapturaNotarios &c = **staged;
    txtVersion->setText(c.version);
    m_inmuebles = c.inmuebles;
    txtNumInstNotarial->setText(c.numInstNotarial);
    // An invalid staged date leaves the current date in the box.
    if (c.fechaInstNotarial.isValid())
        dtpFechaInsNotarial->setDate(c.fechaInstNotarial);
    tdbMontoOperacion->setText(c.montoOperacion.toString());
    tdbSubtotal->setText(c.subtotal.toString());
    tdbIVA->setText(c.iva.toString());
    txtCURP->setText(c.notario.curp);
    txtNumNotaria->setText(c.notario.numNotaria);
    txtEntidadFederativa->setCurrentText(c.notario.entidadFederativa);
    txtAdscripcion->setText(c.notario.adscripcion);
    for (auto [p, lista] :
         {std::pair{&m_enajenantes, &c.enajenantes}, std::pair{&m_adquirientes, &c.adquirientes}}) {
        // The people go in before the check box is set, because its toggled handler passes this
        // list to cambiaCopropiedad.
        p->lista.personas = lista->personas;
        p->copropiedad->setChecked(lista->copropiedad);
        // setChecked emits toggled only when the state changes, so a staged "off" on an unticked
        // box would not reach the handler. The direct call brings the percentage and Persona Moral
        // boxes into line in that case as well.
        copropiedadCambiada(*p);
        muestraPersonas(*p);
    }
    muestraInmuebles();
    // A staged capture keeps its temporary folio when accepted again.
    auto folio = staging::lee(m_ctx.db(), QStringLiteral("TEMP_NOTARIOSPUBLICOS"), m_enlace.clave);
    // With no row or a failed read m_folioTemp keeps its value, 0 on a new form, and no message is
    // shown.
    if (folio && !folio->isEmpty())
        m_folioTemp = folio->first().value(QStringLiteral("FOLIO_TEMP")).toInt();
}

// The values are matched to InmuebleCaptura by position, so their order must follow that type's
// fields. The text is returned as typed; cmdAgregaInmueble_Click trims it before storing it.
InmuebleCaptura frmNotariosPublicos::inmueble() const
{
    return {txtTipoInmueble->currentText(), txtCalle->text(),      txtNoExterior->text(),
            txtNoInterior->text(),          txtColonia->text(),    txtLocalidad->text(),
            txtReferencia->text(),          txtMunicipio->text(),  txtCodigoPostal->text(),
            txtEstado->currentText(),       txtPais->currentText()};
}

// Adds the property in the boxes, or writes it back over the row that Modificar chose. An
// objection returns early with the boxes and m_renglonInmueble untouched, so the user can correct
// the entry and press Agregar again.
void frmNotariosPublicos::cmdAgregaInmueble_Click()
{
    tomaCajas();
    InmuebleCaptura i = inmueble();
    // The check runs on the untrimmed text, and cajasConEntrada is asked only once revisaInmueble
    // has passed.
    if (!revisa(revisaInmueble(m_ctx.db(), i)) || !cajasConEntrada())
        return;
    for (QString *t : {&i.tipo, &i.calle, &i.noExterior, &i.noInterior, &i.colonia, &i.localidad,
                       &i.referencia, &i.municipio, &i.codigoPostal, &i.estado, &i.pais})
        *t = t->trimmed();
    // With three properties, an index of 1 replaces the second, while -1 appends a fourth. An
    // index beyond the end also appends rather than writing outside the list.
    if (m_renglonInmueble >= 0 && m_renglonInmueble < m_inmuebles.size())
        m_inmuebles[m_renglonInmueble] = i;
    else
        m_inmuebles.append(i);
    m_renglonInmueble = -1;
    LimpiaInmueble();
    muestraInmuebles();
}

// Copies the selected property into the boxes and remembers its row. The list itself does not
// change until Agregar is pressed, so the old values stay in the grid meanwhile.
void frmNotariosPublicos::cmdModificaInmueble_Click()
{
    const int r = MSFGInmuebles->seleccionado();
    if (m_inmuebles.isEmpty() || r < 0 || r >= m_inmuebles.size())
        return;
    const InmuebleCaptura &i = m_inmuebles.at(r);
    txtTipoInmueble->setCurrentText(i.tipo);
    txtCalle->setText(i.calle);
    txtNoExterior->setText(i.noExterior);
    txtNoInterior->setText(i.noInterior);
    txtColonia->setText(i.colonia);
    txtLocalidad->setText(i.localidad);
    txtReferencia->setText(i.referencia);
    txtMunicipio->setText(i.municipio);
    txtCodigoPostal->setText(i.codigoPostal);
    txtEstado->setCurrentText(i.estado);
    txtPais->setCurrentText(i.pais);
    m_renglonInmueble = r;
}

// With no property or just one the list is emptied whatever the selection, and a message says that
// none are left. From two on, a selected row is needed for anything to be removed.
void frmNotariosPublicos::cmdEliminaInmueble_Click()
{
    const int r = MSFGInmuebles->seleccionado();
    if (m_inmuebles.size() < 2) {
        m_inmuebles.clear();
        m_ctx.sink.info(QStringLiteral("VARNEL"), QStringLiteral("No existen Inmuebles"));
    } else if (r >= 0 && r < m_inmuebles.size()) {
        m_inmuebles.removeAt(r);
    }
    // Removal shifts the later rows: if row 2 was being modified and row 0 is removed, index 2
    // would point to another property or past the end. The pending modification is therefore
    // dropped.
    m_renglonInmueble = -1;
    LimpiaInmueble();
    muestraInmuebles();
}

void frmNotariosPublicos::LimpiaInmueble()
{
    // The country stays: consecutive properties share it.
    for (QLineEdit *e : {txtCalle, txtNoExterior, txtNoInterior, txtColonia, txtLocalidad, txtReferencia,
                         txtMunicipio, txtCodigoPostal})
        e->clear();
    txtTipoInmueble->setCurrentText(QString());
    txtEstado->setCurrentText(QString());
}

// Passes the person through two checks: revisaPersona looks at the boxes and both check marks,
// then complements::agregaPersona works on the list with the row under modification. If either
// objects, the boxes and p.renglon stay as they are for another try.
void frmNotariosPublicos::agregaPersona(Personas &p)
{
    const PersonaCaptura persona{p.nombre->text(), p.apellidoPat->text(), p.apellidoMat->text(),
                                 p.rfc->text(),    p.curp->text(),        leeNumero(p.porcentaje)};
    if (!revisa(revisaPersona(p.parte, persona, p.copropiedad->isChecked(), p.personaMoral->isChecked())))
        return;
    // The namespace is needed because the member function of the same name hides the free one.
    if (!revisa(complements::agregaPersona(p.parte, p.lista, persona, p.renglon)))
        return;
    p.renglon = -1;
    limpiaPersona(p);
    muestraPersonas(p);
}

// Brings the selected person back to the boxes; the list is changed only by a later Agregar, which
// finds the row in p.renglon.
void frmNotariosPublicos::modificaPersona(Personas &p)
{
    const int r = p.grid->seleccionado();
    if (r < 0 || r >= p.lista.personas.size())
        return;
    const PersonaCaptura &x = p.lista.personas.at(r);
    p.nombre->setText(x.nombre);
    p.apellidoPat->setText(x.apellidoPaterno);
    p.apellidoMat->setText(x.apellidoMaterno);
    p.rfc->setText(x.rfc);
    p.curp->setText(x.curp);
    p.porcentaje->setText(x.porcentaje.toString());
    // Persona Moral is not among the values agregaPersona gathers for a person, so it is inferred
    // from a missing CURP or paternal surname. A buyer with an empty CURP gets the box ticked; a
    // seller with the same data gets it only while co-ownership is ticked.
    const bool sinDatos = x.curp.isEmpty() || x.apellidoPaterno.isEmpty();
    if (p.parte == Parte::Adquiriente ? sinDatos : sinDatos && p.copropiedad->isChecked())
        p.personaMoral->setChecked(true);
    p.renglon = r;
}

// Follows the same rule as cmdEliminaInmueble_Click: a list of fewer than two people is emptied
// regardless of the selection, a longer one loses the selected row.
void frmNotariosPublicos::eliminaPersona(Personas &p)
{
    const int r = p.grid->seleccionado();
    if (p.lista.personas.size() < 2) {
        p.lista.personas.clear();
        // The s after %1 forms the plural, as in "No existen Enajenantes".
        m_ctx.sink.info(QStringLiteral("VARNEL"), QStringLiteral("No existen %1s").arg(sufijo(p.parte)));
    } else if (r >= 0 && r < p.lista.personas.size()) {
        p.lista.personas.removeAt(r);
    }
    // Row numbers may have shifted, so a pending modification must not survive the removal.
    p.renglon = -1;
    limpiaPersona(p);
    muestraPersonas(p);
}

// Offers the check box's new state to cambiaCopropiedad and then adjusts the dependent boxes to
// the result. It runs on each toggle and once per party from carga.
void frmNotariosPublicos::copropiedadCambiada(Personas &p)
{
    const bool marcada = p.copropiedad->isChecked();
    if (auto r = cambiaCopropiedad(p.parte, p.lista, marcada)) {
        m_ctx.sink.show({r->titulo, r->mensaje, r->icono, platform::Buttons::Ok});
        // A returned notice means the box goes back to ticked. Without the blocker that setChecked
        // could emit toggled and enter this function again.
        const QSignalBlocker bloqueo(p.copropiedad);
        p.copropiedad->setChecked(true);
    }
    // The state is read from the list and not from the local marcada, which still holds the
    // requested value after a refusal.
    const bool con = p.lista.copropiedad;
    p.porcentaje->setEnabled(con);
    if (p.etiquetaPorcentaje)
        p.etiquetaPorcentaje->setEnabled(con);
    // Without co-ownership there is no share to enter, so a typed percentage goes back to 0 and is
    // not carried into the next person added.
    if (!con)
        p.porcentaje->setText(QStringLiteral("0"));
    // Only sellers have Persona Moral tied to co-ownership; the buyers' box stays enabled as
    // marcoPersonas left it.
    if (p.parte == Parte::Enajenante) {
        p.personaMoral->setEnabled(con);
        if (!con)
            p.personaMoral->setChecked(false);
    }
}

// Co-ownership is left alone because it belongs to the whole list, not to the person just entered.
void frmNotariosPublicos::limpiaPersona(Personas &p)
{
    for (QLineEdit *e : {p.nombre, p.apellidoPat, p.apellidoMat, p.rfc, p.curp})
        e->clear();
    p.porcentaje->setText(QStringLiteral("0"));
    p.personaMoral->setChecked(false);
}

// Redraws the grid from scratch in list order. Modificar and Eliminar use the selected grid row
// directly as an index into m_inmuebles, so this must run after each change to the list.
void frmNotariosPublicos::muestraInmuebles()
{
    MSFGInmuebles->vacia();
    for (const InmuebleCaptura &i : m_inmuebles)
        MSFGInmuebles->pon(-1, {i.tipo, i.calle, i.noExterior, i.noInterior, i.colonia, i.localidad,
                                i.referencia, i.municipio, i.codigoPostal, i.estado, i.pais});
}

// Keeps grid rows and p.lista.personas in the same order, which modificaPersona and eliminaPersona
// rely on when they index by the selected row.
void frmNotariosPublicos::muestraPersonas(Personas &p)
{
    p.grid->vacia();
    for (const PersonaCaptura &x : p.lista.personas)
        p.grid->pon(-1,
                    {x.nombre, x.apellidoPaterno, x.apellidoMaterno, x.rfc, x.curp, x.porcentaje.toString()});
}

// Takes properties and people from the lists, not from their entry boxes: a row typed but not yet
// added with Agregar is left out. The operation and notary data come straight from the boxes.
CapturaNotarios frmNotariosPublicos::captura() const
{
    CapturaNotarios c;
    c.version = txtVersion->text();
    c.inmuebles = m_inmuebles;
    c.numInstNotarial = txtNumInstNotarial->text();
    c.fechaInstNotarial = dtpFechaInsNotarial->date();
    c.montoOperacion = leeNumero(tdbMontoOperacion);
    c.subtotal = leeNumero(tdbSubtotal);
    c.iva = leeNumero(tdbIVA);
    c.notario = {txtCURP->text(), txtNumNotaria->text(), txtEntidadFederativa->currentText(),
                 txtAdscripcion->text()};
    c.enajenantes = m_enajenantes.lista;
    c.adquirientes = m_adquirientes.lista;
    return c;
}

void frmNotariosPublicos::cmdAceptar_Click()
{
    tomaCajas();
    // The same snapshot is checked and stored, so what is staged is exactly what passed
    // revisaNotarios.
    const CapturaNotarios c = captura();
    if (!revisa(revisaNotarios(m_ctx.db(), c)) || !cajasConEntrada())
        return;
    // m_folioTemp is 0 for a new capture, or the folio read by carga or returned by an earlier
    // Aceptar. If staging fails, the error is shown and the form stays open with its data.
    auto folio = GuardaTempNotarios(m_ctx.db(), m_enlace.clave, c, m_folioTemp);
    if (!folio) {
        avisa(folio.error());
        return;
    }
    // Kept before closing so that folioTemp() can still give it to the code that opened the form.
    m_folioTemp = *folio;
    close();
}

} // namespace complements::ui
