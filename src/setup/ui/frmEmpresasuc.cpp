/*
 * Builds and drives the form for the taxpayer's fiscal details, print format, and stamping and
 * mail settings. The constructor makes three scrolling tab pages, then installs the key filters
 * and connects the signals, since both of those steps use the widgets the pages created. The first
 * show calls Form_Load and takes a snapshot of the fields; closing compares the fields with it and
 * asks before dropping changes. Tick boxes switch their groups through toggled, and a series box
 * and its no-series button keep each other in step through a pair of handlers. The tax regime list
 * is refilled on activation for as long as it is empty.
 */
#include "setup/ui/frmEmpresasuc.h"
#include "masterdata/ui/CajaCatalogo.h"
#include "masterdata/ui/CatalogoCombos.h"
#include "platform/ui/InitialFolder.h"
#include "setup/ui/FrmReinicializarSistema.h"
#include "shell/ui/FormHelpers.h"

#include "platform/ui/Columns.h"
#include "platform/ui/KeyFilter.h"
#include "setup/ui/frmEmpresasucComun.h"
#include "setup/ui/frmFormatoImagenes.h"
#include "shell/FiltrosTecla.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace setup::ui {

using Filtro = platform::ui::KeyFilter::Filter;

namespace {

// A maximo of 0 means no limit of the form's own. From 1 to 20 the box is also sized to that many
// X characters: txtCP with 5 is fitted to "XXXXX", while txtDireccion with 150 gets the limit but
// leaves its width to the layout.
QLineEdit *caja(QWidget *padre, const char *nombre, int maximo = 0)
{
    auto *c = new QLineEdit(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    // The test matters: setMaxLength(0) would make a box that accepts no text at all.
    if (maximo > 0)
        c->setMaxLength(maximo);
    // A short code (RFC, CURP, postal code, telephone) shows whole, however the layout shares the row.
    if (maximo > 0 && maximo <= 20)
        platform::ui::fitToSample(c, QString(maximo, QLatin1Char('X')));
    return c;
}

// Takes no maximum, unlike caja, because QPlainTextEdit has no maximum length property.
QPlainTextEdit *cajaTexto(QWidget *padre, const char *nombre)
{
    auto *c = new QPlainTextEdit(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    // Tab moves on to the next field; by default a text area would insert a tab character and hold
    // the operator in it.
    c->setTabChangesFocus(true);
    c->setFixedHeight(60);
    return c;
}

// The texts are read as UTF-8 because they carry accents; object names are plain ASCII, so Latin-1
// is enough for them. A label gets a name only when the caller passes one.
QLabel *etiqueta(QWidget *padre, const char *texto, const char *nombre = nullptr)
{
    auto *l = new QLabel(QString::fromUtf8(texto), padre);
    if (nombre)
        l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

// The text may hold line breaks, as chckDesgloce does, or be empty when a separate label serves as
// the caption, as with Chcklogo.
QCheckBox *marca(QWidget *padre, const char *texto, const char *nombre)
{
    auto *c = new QCheckBox(QString::fromUtf8(texto), padre);
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
}

QPushButton *boton(QWidget *padre, const char *texto, const char *nombre)
{
    auto *b = new QPushButton(QString::fromUtf8(texto), padre);
    b->setObjectName(QString::fromLatin1(nombre));
    return b;
}

// The icon comes from the parent's style, so padre must not be null here.
QToolButton *imagenGuia(QWidget *padre, const char *nombre)
{
    auto *b = new QToolButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setIcon(padre->style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    b->setAutoRaise(true);
    b->setToolTip(QStringLiteral("Ver Tipo de Formato y Dimensiones de Imagen Requeridas"));
    return b;
}

// Starts hidden, so it takes no room in the layout until something shows it. padre must not be
// null, as its style supplies the icon.
QLabel *marcaError(QWidget *padre, const char *nombre)
{
    auto *l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setPixmap(padre->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    l->hide();
    return l;
}

// The red text that goes with a marcaError icon. It is hidden as well, so the two have to be shown
// and hidden together.
QLabel *textoError(QWidget *padre, const char *texto, const char *nombre)
{
    auto *l = etiqueta(padre, texto, nombre);
    l->setStyleSheet(QStringLiteral("color: red"));
    l->hide();
    return l;
}

// A tab page scrolls rather than make the form taller than a small screen.
QScrollArea *desplazable(QWidget *pagina)
{
    // Made without a parent: addTab takes the area over, and setWidget below makes the page the
    // area's child, so both are destroyed with the tab widget.
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // Lets the page grow with the area; otherwise it would stay at its own preferred size when the
    // form is enlarged.
    area->setWidgetResizable(true);
    area->setWidget(pagina);
    // Only upright scrolling: the page keeps its full width.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With sideways scrolling off, anything wider than the area would be cut, so the minimum is
    // the page's width plus the scroll bar's: 600 and 16 would give 616. The hint comes from the
    // page's layout, so call this function after the page is completely filled.
    area->setMinimumWidth(pagina->minimumSizeHint().width() + area->verticalScrollBar()->sizeHint().width());
    return area;
}

} // namespace

// Only builds and wires the form; the data comes with the first showEvent. Keep the order below:
// pages, key filters, connections. Connecting last also means that the initial values set while
// building do not run the handlers.
frmEmpresasuc::frmEmpresasuc(shell::Contexto &ctx, QWidget *parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmEmpresasuc"));
    setWindowTitle(QStringLiteral("Datos del Contribuyente"));

    TabContribuyente = new QTabWidget(this);
    TabContribuyente->setObjectName(QStringLiteral("TabContribuyente"));
    // Without scroll buttons the tab bar asks for the width of all its tabs, so none of them gets
    // hidden behind arrows.
    TabContribuyente->setUsesScrollButtons(false);
    // The order of these three calls is the order of the tabs: index 0 is the taxpayer's page, the
    // one selected at the end of the constructor.
    construyeContribuyente();
    construyeFormato();
    construyeVariables();

    cmdNotariosPublicos = boton(this, "Datos Notario", "cmdNotariosPublicos");
    CmdGuardar = boton(this, "&Guardar", "CmdGuardar");
    CmdCancelar = boton(this, "&Cancelar", "CmdCancelar");
    // The name and RFC are shown here but corrected on their own, as the certificate gives them.
    cmdCorregirRazonSocial = boton(this, "Corregir Nombre y RFC...", "cmdCorregirRazonSocial");
    cmdCorregirRazonSocial->setToolTip(
        QStringLiteral("Corrige el nombre y el RFC como aparecen en su Certificado de Sello Digital"));
    auto *botones = new QHBoxLayout;
    botones->addWidget(cmdNotariosPublicos);
    botones->addWidget(cmdCorregirRazonSocial);
    // The stretch keeps the two special actions on the left and pushes save and cancel to the
    // right edge.
    botones->addStretch();
    botones->addWidget(CmdGuardar);
    botones->addWidget(CmdCancelar);

    auto *layout = new QVBoxLayout(this);
    auto *encabezado = new QHBoxLayout;
    encabezado->addWidget(etiqueta(this, "Ingresa la Información Correspondiente de tu Empresa."), 1);
    encabezado->addWidget(etiqueta(this, "* Campos Obligatorios"));
    layout->addLayout(encabezado);
    // The tab widget takes the spare height; the heading and the button row keep their own.
    layout->addWidget(TabContribuyente, 1);
    layout->addLayout(botones);

    reglasTeclas();
    conecta();
    TabContribuyente->setCurrentIndex(0);

    // Held in a member so that the file picker can be replaced, for example to run buscaImagen
    // without opening a dialog. A replacement must return an empty string for a cancelled choice,
    // as getOpenFileName does.
    eligeImagen = [this] {
        return QFileDialog::getOpenFileName(this, QString(), platform::ui::initialFolder(),
                                            QStringLiteral("Archivos de Imagenes (*.jpg *.png *.gif *.bmp)"));
    };
}

// Creates the boxes first, then the tooltips, then the grid; the later steps read the member
// pointers, so a new field has to be created before it is used in either table.
void frmEmpresasuc::construyeContribuyente()
{
    auto *pagina = new QWidget;
    FrameContribuyente = new QGroupBox(QStringLiteral("Datos Físcales de Contribuyente"), pagina);
    FrameContribuyente->setObjectName(QStringLiteral("FrameContribuyente"));
    QWidget *p = FrameContribuyente;
    txtContribuyente = caja(p, "txtContribuyente", 150);
    // Disabling stops the operator from typing but not the code from writing: the corregida
    // handler in conecta still sets this text and that of txtRFC.
    txtContribuyente->setEnabled(false);
    txtDenominacion = caja(p, "txtDenominacion", 300);
    txtEmpresa = caja(p, "txtEmpresa", 150);
    txtDireccion = caja(p, "txtDireccion", 150);
    txtNumExterior = caja(p, "txtNumExterior", 20);
    txtNumInterior = caja(p, "txtNumInterior", 20);
    txtColonia = caja(p, "txtColonia", 100);
    txtCiudad = caja(p, "txtCiudad", 100);
    txtDelegacion = caja(p, "txtDelegacion", 100);
    txtEstado = caja(p, "txtEstado", 100);
    txtPais = caja(p, "txtPais", 20);
    // Mexican postal codes have five digits; the limit sets the length and reglasTeclas filters
    // the keys.
    txtCP = caja(p, "txtCP", 5);
    txtArea = caja(p, "txtArea", 10);
    txtTelefono = caja(p, "txtTelefono", 15);
    txtTelefono2 = caja(p, "txtTelefono2", 15);
    txtFax = caja(p, "txtFax", 15);
    // Thirteen is the length of a person's RFC; a company's has twelve, so both fit.
    txtRFC = caja(p, "txtRFC", 13);
    txtRFC->setEnabled(false);
    txtCurp = caja(p, "txtCurp", 20);
    txtReferencia = caja(p, "txtReferencia", 13);
    txtFacAtrAdquirente = caja(p, "txtFacAtrAdquirente", 10);

    // The pointers are copied into the array here, so every box named must already exist. txtPais,
    // txtReferencia and txtFacAtrAdquirente are not listed and have no tooltip.
    const std::pair<QLineEdit *, const char *> consejos[] = {
        {txtContribuyente, "Razon Social Fiscal"},
        {txtDenominacion, "Denominación Sin Régimen Societario"},
        {txtEmpresa, "Nombre de Razón Comercial"},
        {txtDireccion, "Dirección Fiscal de Contribuyente"},
        {txtNumExterior, "Número exterior del domicilio fiscal"},
        {txtNumInterior, "Número interior del domicilio fiscal (dato opcional)"},
        {txtColonia, "Colonia Fiscal de Contribuyente"},
        {txtCiudad, "Ciudad Fiscal de Contribuyente"},
        {txtDelegacion, "Delegación Fiscal de Contribuyente"},
        {txtEstado, "Estado Fiscal de Contribuyente"},
        {txtCP, "Codigo Postal Contribuyente"},
        {txtArea, "Clave Lada"},
        {txtTelefono, "Telefono (dato opcional)"},
        {txtTelefono2, "Telefono 2 (dato opcional)"},
        {txtFax, "Telefono Fax (datos opcional)"},
        {txtRFC, "RFC Fiscal de Contribuyente"},
        {txtCurp, "CURP de Contribuyente"},
    };
    for (const auto &[c, t] : consejos)
        c->setToolTip(QString::fromUtf8(t));

    // Ten rows, in the entry order of the fields.
    auto *g = new QGridLayout(FrameContribuyente);
    // Places a label and its box as one pair. Pair column col takes grid columns 2*col and
    // 2*col+1, so col 2 puts the label in 4 and the box in 5. ancho counts grid columns, not
    // pairs.
    const auto par = [&](int fila, int col, const char *texto, QWidget *campo, int ancho = 1) {
        g->addWidget(etiqueta(p, texto), fila, col * 2);
        g->addWidget(campo, fila, col * 2 + 1, 1, ancho);
    };
    // A width of 5 runs the box from grid column 1 to column 5, the whole rest of the row.
    par(0, 0, "*Contribuyente:", txtContribuyente, 5);
    par(1, 0, "*Denominación:", txtDenominacion, 5);
    par(2, 0, "*Razón Comercial:", txtEmpresa, 5);
    par(3, 0, "*Dirección:", txtDireccion);
    // The box starts in grid column 3 and spans 3, 4 and 5, so its right edge lines up with the
    // boxes of the third pair.
    par(3, 1, "*Colonia:", txtColonia, 3);
    // The street's numbers each in a box of their own, as the set-up stores them apart.
    par(4, 0, "Núm. Exterior:", txtNumExterior);
    par(4, 1, "Núm. Interior:", txtNumInterior);
    par(5, 0, "*Ciudad:", txtCiudad);
    par(5, 1, "*Delegación:", txtDelegacion, 3);
    par(6, 0, "*Estado:", txtEstado);
    par(6, 1, "*País:", txtPais);
    par(6, 2, "*CP:", txtCP);
    par(7, 0, "Código de Área:", txtArea);
    par(7, 1, "Teléfono:", txtTelefono);
    par(7, 2, "Teléfono 2:", txtTelefono2);
    par(8, 0, "Fax:", txtFax);
    par(8, 1, "*RFC:", txtRFC);
    par(8, 2, "CURP:", txtCurp);
    par(9, 0, "Referencia:", txtReferencia);
    par(9, 1, "FactAtrRequirente:", txtFacAtrAdquirente);
    // The first column holds the street, city and state, the longest texts of the form.
    g->setColumnStretch(1, 3);
    // With the line above and the next one, the box columns share the width 3:2:1. The label
    // columns 0, 2 and 4 keep a stretch of 0 and so stay as narrow as their texts.
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 1);
    auto *l = new QVBoxLayout(pagina);
    l->addWidget(FrameContribuyente);
    // Keeps the group at the top when the page is taller than its contents.
    l->addStretch();
    // Wrapped only now, when the grid is full, because desplazable measures the page.
    TabContribuyente->addTab(desplazable(pagina), QStringLiteral("   &Datos de Contribuyente"));
    // txtContribuyente is disabled, so Tab passes over it and goes on to txtDenominacion.
    setTabOrder(txtContribuyente, txtDenominacion);
    setTabOrder(txtDenominacion, txtEmpresa);
}

// Builds the series, print format and picture groups. Many widgets here are created and then
// hidden: they stay out of the layouts but remain children of the form, so estadoCampos reads them
// and a change to their values counts as unsaved.
void frmEmpresasuc::construyeFormato()
{
    auto *pagina = new QWidget;
    FrameFormatoImpresion =
        new QGroupBox(QStringLiteral("Datos para Configurar el Formato de la Factura"), pagina);
    FrameFormatoImpresion->setObjectName(QStringLiteral("FrameFormatoImpresion"));
    FrameSerieDocumentos = new QGroupBox(FrameFormatoImpresion);
    FrameSerieDocumentos->setObjectName(QStringLiteral("FrameSerieDocumentos"));
    QWidget *s = FrameSerieDocumentos;
    txtSerieFactura = caja(s, "txtSerieFactura", 10);
    txtSerieFactura->setAlignment(Qt::AlignRight);
    txtSerieFactura->setToolTip(QStringLiteral("Letra o número para identificar la sucursal"));
    txtSeriePago = caja(s, "txtSeriePago", 10);
    txtSeriePago->setAlignment(Qt::AlignRight);
    // The radio buttons have no caption; each stands under its series box, and the line in the
    // last grid row explains what ticking one means.
    Option1 = new QRadioButton(s);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option6 = new QRadioButton(s);
    Option6->setObjectName(QStringLiteral("Option6"));
    // Kinds the form carries without showing them.
    txtnotadecredito = caja(s, "txtnotadecredito", 10);
    txtSerieNCA = caja(s, "txtSerieNCA", 10);
    txtSerieNDesc = caja(s, "txtSerieNDesc", 10);
    txtSerieTraslado = caja(s, "txtSerieTraslado", 10);
    Option2 = new QRadioButton(s);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option3 = new QRadioButton(s);
    Option3->setObjectName(QStringLiteral("Option3"));
    Option4 = new QRadioButton(s);
    Option4->setObjectName(QStringLiteral("Option4"));
    // One exclusive group for the five kinds, hidden ones included: at most one kind at a time is
    // marked as having no series, and ticking any button unticks the one that was set.
    opcionesSinSerie = new QButtonGroup(this);
    for (auto *o : {Option1, Option6, Option2, Option3, Option4})
        opcionesSinSerie->addButton(o);
    // The casts give the list a single element type, which a braced list in a range-for needs. An
    // explicit hide also keeps a widget hidden when its parent is shown.
    for (QWidget *w :
         {static_cast<QWidget *>(txtnotadecredito), static_cast<QWidget *>(txtSerieNCA),
          static_cast<QWidget *>(txtSerieNDesc), static_cast<QWidget *>(txtSerieTraslado),
          static_cast<QWidget *>(Option2), static_cast<QWidget *>(Option3), static_cast<QWidget *>(Option4)})
        w->hide();
    auto *gs = new QGridLayout(FrameSerieDocumentos);
    gs->addWidget(etiqueta(s, "Serie Honorario"), 0, 0);
    gs->addWidget(etiqueta(s, "Serie Pago"), 0, 1);
    gs->addWidget(txtSerieFactura, 1, 0);
    gs->addWidget(txtSeriePago, 1, 1);
    gs->addWidget(Option1, 2, 0);
    gs->addWidget(Option6, 2, 1);
    gs->addWidget(etiqueta(s, "(Seleccione una opción si desea manejar un documento sin serie)"), 3, 0, 1, 2);

    CmbRegimen = new QComboBox(FrameFormatoImpresion);
    CmbRegimen->setObjectName(QStringLiteral("CmbRegimen"));
    // Must stay editable: reglasTeclas and muestraSinRegimenes use lineEdit(), which is null on a
    // combo that is not editable.
    CmbRegimen->setEditable(true);
    masterdata::ui::cajaCatalogo(CmbRegimen, QStringLiteral("Regimen"));
    txtRegimen = caja(FrameFormatoImpresion, "txtRegimen", 100);
    txtRegimen->hide();
    chckDesgloce =
        marca(FrameFormatoImpresion, "Desglose de I.V.A.\npara Contribuyente\nGenérico", "chckDesgloce");
    chckDesgloce->setToolTip(QStringLiteral("Active para RFC Generico XAXX010101000"));
    chckDesgloce->setChecked(true);
    TDBNImpuesto = new QSpinBox(FrameFormatoImpresion);
    TDBNImpuesto->setObjectName(QStringLiteral("TDBNImpuesto"));
    // A spin box goes from 0 to 99 by default and clamps what it is given, so the range has to be
    // widened before a larger value is set: with this one 100000 is kept and 150000 would become
    // 100000.
    TDBNImpuesto->setRange(0, 100000);
    TDBNSucursal = new QSpinBox(FrameFormatoImpresion);
    TDBNSucursal->setObjectName(QStringLiteral("TDBNSucursal"));
    TDBNSucursal->setRange(0, 1000000);
    TDBNCP = new QSpinBox(FrameFormatoImpresion);
    TDBNCP->setObjectName(QStringLiteral("TDBNCP"));
    for (QWidget *w : {static_cast<QWidget *>(TDBNImpuesto), static_cast<QWidget *>(TDBNSucursal),
                       static_cast<QWidget *>(TDBNCP)})
        w->hide();
    auto *gf = new QGridLayout(FrameFormatoImpresion);
    gf->addWidget(FrameSerieDocumentos, 0, 0, 1, 2);
    gf->addWidget(etiqueta(FrameFormatoImpresion, "*Regimen Fiscal:"), 1, 0);
    gf->addWidget(CmbRegimen, 1, 1);
    gf->addWidget(chckDesgloce, 2, 0, 1, 2);

    FrameImagenes = new QGroupBox(QStringLiteral("Imagenes y Leyendas para Mostrar en la Factura "), pagina);
    FrameImagenes->setObjectName(QStringLiteral("FrameImagenes"));
    QWidget *m = FrameImagenes;
    // Without a caption because lblubilogo beside it serves as one, in its own grid column;
    // Chcklogo_Click enables that label together with the box.
    Chcklogo = marca(m, "", "Chcklogo");
    Chcklogo->setToolTip(QStringLiteral("Active para Agregar Imagen de Logotipo en su Factura"));
    lblubilogo = etiqueta(m, "Logotipo de su Empresa:", "lblubilogo");
    txtlogo = caja(m, "txtlogo", 250);
    // The box shows just the file name while the full path is kept in RutaLogotipo. Typing here
    // would make the two disagree, so the operator changes it through the "..." button.
    txtlogo->setReadOnly(true);
    // Matches the unticked Chcklogo at the start. The handler would not do it, since toggled fires
    // only when the state changes.
    txtlogo->setEnabled(false);
    txtlogo->setToolTip(QStringLiteral("Ubicación de la Carpeta que contiene la imagen"));
    CmdBuscarLogo = boton(m, "...", "CmdBuscarLogo");
    CmdBuscarLogo->setToolTip(QStringLiteral("buscar imagen..."));
    Image2 = imagenGuia(m, "Image2");
    lblErrorLogotipo =
        textoError(m, "No se encuentra la imagen de Logotipo especificada...", "lblErrorLogotipo");
    imgErrorLogo = marcaError(m, "imgErrorLogo");

    chckPromociones = marca(m, "Imagen de Promociones:", "chckPromociones");
    txtPromociones = caja(m, "txtPromociones", 250);
    // Read-only for the same reason as txtlogo: buscaImagen stores the full path in
    // RutaPromociones.
    txtPromociones->setReadOnly(true);
    CmdBuscarPromociones = boton(m, "...", "CmdBuscarPromociones");
    Image3 = imagenGuia(m, "Image3");
    lblErrorPromociones =
        textoError(m, "No se encuentra la imagen de Promoción especificada...", "lblErrorPromociones");
    imgErrorPromo = marcaError(m, "imgErrorPromo");
    chckCupones = marca(m, "Imagen de Cupones:", "chckCupones");
    txtCupones = caja(m, "txtCupones", 250);
    // Here the full path goes to RutaCupones.
    txtCupones->setReadOnly(true);
    CmdBuscarCupones = boton(m, "...", "CmdBuscarCupones");
    Image4 = imagenGuia(m, "Image4");
    lblErrorCupones = textoError(m, "No se encuentra la imagen de Cupon especificada...", "lblErrorCupones");
    imgErrorCupones = marcaError(m, "imgErrorCupones");
    chckServicio = marca(m, "Servicio:", "chckServicio");
    txtServicio = cajaTexto(m, "txtServicio");
    chckGarantia = marca(m, "Garantía:", "chckGarantia");
    txtGarantia = cajaTexto(m, "txtGarantia");
    chckPagare = marca(m, "Pagaré:", "chckPagare");
    lblPinteres = etiqueta(m, "Porcentaje", "lblPinteres");
    lblDeInteres = etiqueta(m, "de interes:", "lblDeInteres");
    txtPinteres = caja(m, "txtPinteres", 6);
    txtPinteres->setAlignment(Qt::AlignRight);
    lblLetraPorciento = etiqueta(m, "%", "lblLetraPorciento");
    lblPlazo = etiqueta(m, "Plazo de interes:", "lblPlazo");
    cboPlazo = new QComboBox(m);
    cboPlazo->setObjectName(QStringLiteral("cboPlazo"));
    cboPlazo->addItems(plazosInteres());
    // The first item added to an empty combo becomes current; this takes that selection back, so
    // no term appears chosen by default.
    cboPlazo->setCurrentIndex(-1);
    txtLimiteDiaFolio = caja(m, "txtLimiteDiaFolio", 3);
    txtLimiteDiaFolio->setAlignment(Qt::AlignRight);
    txtMensajeFolio = cajaTexto(m, "txtMensajeFolio");
    // These widgets are in no layout, so if one is to be shown it also needs a place in the grid
    // below. Naming the list's type lets pointers of different widget classes go in without casts.
    for (QWidget *w : std::initializer_list<QWidget *>{chckPromociones,
                                                       txtPromociones,
                                                       CmdBuscarPromociones,
                                                       Image3,
                                                       chckCupones,
                                                       txtCupones,
                                                       CmdBuscarCupones,
                                                       Image4,
                                                       chckServicio,
                                                       txtServicio,
                                                       chckGarantia,
                                                       txtGarantia,
                                                       chckPagare,
                                                       lblPinteres,
                                                       lblDeInteres,
                                                       txtPinteres,
                                                       lblLetraPorciento,
                                                       lblPlazo,
                                                       cboPlazo,
                                                       txtLimiteDiaFolio,
                                                       txtMensajeFolio})
        w->hide();

    auto *gi = new QGridLayout(FrameImagenes);
    gi->addWidget(Chcklogo, 0, 0);
    gi->addWidget(lblubilogo, 0, 1);
    gi->addWidget(txtlogo, 0, 2);
    gi->addWidget(CmdBuscarLogo, 0, 3);
    gi->addWidget(Image2, 0, 4);
    // Rows 1 to 3 hold the error icons and texts. All of them start hidden, and a row with nothing
    // visible collapses, so the logo row stands alone until an error is shown.
    gi->addWidget(imgErrorLogo, 1, 1);
    gi->addWidget(lblErrorLogotipo, 1, 2, 1, 3);
    gi->addWidget(imgErrorPromo, 2, 1);
    gi->addWidget(lblErrorPromociones, 2, 2, 1, 3);
    gi->addWidget(imgErrorCupones, 3, 1);
    gi->addWidget(lblErrorCupones, 3, 2, 1, 3);

    auto *l = new QVBoxLayout(pagina);
    l->addWidget(FrameFormatoImpresion);
    l->addWidget(FrameImagenes);
    l->addStretch();
    TabContribuyente->addTab(desplazable(pagina), QStringLiteral("   Formato de &Impresión"));
}

// Builds the stamping, mail and notice groups. Labels that a tick box enables or disables are
// members; most of the others are created in place, because nothing refers to them later.
void frmEmpresasuc::construyeVariables()
{
    auto *pagina = new QWidget;
    FramePAC = new QGroupBox(QStringLiteral("Configuración de Timbrado"), pagina);
    FramePAC->setObjectName(QStringLiteral("FramePAC"));
    txtUserPac = caja(FramePAC, "txtUserPac", 99);
    txtUserPac->setToolTip(QStringLiteral("Nombre de usuario para servicio de Timbrado"));
    // A password is never shown in clear.
    txtPasswordPac = caja(FramePAC, "txtPasswordPac", 99);
    // The echo mode changes only what is displayed: text() still returns what was typed, so
    // estadoCampos notices a changed password like any other field.
    txtPasswordPac->setEchoMode(QLineEdit::Password);
    txtPasswordPac->setToolTip(QStringLiteral("Pasword de Usuario para servicion de Timbrado"));
    auto *gp = new QGridLayout(FramePAC);
    gp->addWidget(etiqueta(FramePAC, "Usuario:"), 0, 0);
    gp->addWidget(txtUserPac, 0, 1);
    gp->addWidget(etiqueta(FramePAC, "Contraseña:"), 0, 2);
    gp->addWidget(txtPasswordPac, 0, 3);

    FrameVariables = new QGroupBox(QStringLiteral("Configuración de Correo"), pagina);
    FrameVariables->setObjectName(QStringLiteral("FrameVariables"));
    QWidget *v = FrameVariables;
    chckip = marca(v, "¿Desea Ingresar el Dominio/Servidor de correo y Una Cuenta de Correo como remitente?",
                   "chckip");
    CmbProveedor = new QComboBox(v);
    CmbProveedor->setObjectName(QStringLiteral("CmbProveedor"));
    CmbProveedor->setEditable(true);
    // The item text is also the key: CmbProveedor_Click passes it to presetCorreo to find the
    // server, port and switches.
    for (const auto &p : presetsCorreo())
        CmbProveedor->addItem(p.proveedor);
    // Adding the first preset made it current. Without this and the next line the form would name
    // a provider whose server data is not in the boxes.
    CmbProveedor->setCurrentIndex(-1);
    CmbProveedor->setEditText(QString());
    CmbProveedor->setToolTip(QStringLiteral("Si usa un Servidor SMTP Gmail,Live,Yahoo confirme los datos del "
                                            "Servidor, estos se actualizan constantemente."));
    lblServer = etiqueta(v, "Servidor/IP SMTP:", "lblServer");
    txtServer = caja(v, "txtServer", 100);
    txtServer->setToolTip(QStringLiteral("Direccion del Servidor SMTP de Correo Saliente"));
    lblPuerto = etiqueta(v, "Puerto:", "lblPuerto");
    txtPuerto = caja(v, "txtPuerto", 10);
    txtPuerto->setToolTip(QStringLiteral("Puerto de Servidor SMTP"));
    chckAutenticacion = marca(v, "¿El servidor requiere Autenticación.?", "chckAutenticacion");
    chckAutenticacion->setToolTip(QStringLiteral("Active aqui si el Servidor SMTP requiere Autenticacion."));
    lblEmail = etiqueta(v, "Correo remitente:", "lblEmail");
    txtEmail = caja(v, "txtEmail", 100);
    txtEmail->setToolTip(QStringLiteral("Correo Electronico del Remitente"));
    lblUsuarioCorreo = etiqueta(v, "Usuario:", "lblUsuarioCorreo");
    txtUsuarioCorreo = caja(v, "txtUsuarioCorreo", 50);
    txtUsuarioCorreo->setToolTip(QStringLiteral("Nombre de Usuario para Autenticarse"));
    lblPasswordCorreo = etiqueta(v, "Password:", "lblPasswordCorreo");
    txtPasswordCorreo = caja(v, "txtPasswordCorreo", 50);
    txtPasswordCorreo->setEchoMode(QLineEdit::Password);
    txtPasswordCorreo->setToolTip(QStringLiteral("Pasword de Usuario para Autenticarse"));
    ChkSSL = marca(v, "Usar SSL/TLS Conexión Segura?", "ChkSSL");
    ChkSSL->setToolTip(
        QStringLiteral("Algunos Servidores SMTP como: Gmail,Hotmail,Live,Yahoo, etc, requieren "
                       "conexión encriptada (SSL)"));
    // No maximum is given, so Qt's own default limit for a line edit applies; the three Leyenda
    // boxes below are made the same way.
    TxtAsuntoCorreo = caja(v, "TxtAsuntoCorreo");
    TxtAsuntoCorreo->setToolTip(
        QStringLiteral("Asunto del Mensaje del Correo (El sistema agrega el Num. de Factura "
                       "al final de este texto en automático)"));
    txtMensajeCorreo = cajaTexto(v, "txtMensajeCorreo");
    txtMensajeCorreo->setToolTip(QStringLiteral("Contenido del Mensaje del Correo"));
    // Four columns, read as label, box, label, box; the long fields span the last three.
    auto *gv = new QGridLayout(FrameVariables);
    gv->addWidget(chckip, 0, 0, 1, 4);
    gv->addWidget(etiqueta(v, "Proveedor:"), 1, 0);
    gv->addWidget(CmbProveedor, 1, 1);
    gv->addWidget(lblServer, 2, 0);
    gv->addWidget(txtServer, 2, 1);
    gv->addWidget(lblPuerto, 2, 2);
    gv->addWidget(txtPuerto, 2, 3);
    gv->addWidget(chckAutenticacion, 3, 0, 1, 2);
    gv->addWidget(ChkSSL, 3, 2, 1, 2);
    gv->addWidget(lblEmail, 4, 0);
    gv->addWidget(txtEmail, 4, 1, 1, 3);
    gv->addWidget(lblUsuarioCorreo, 5, 0);
    gv->addWidget(txtUsuarioCorreo, 5, 1);
    gv->addWidget(lblPasswordCorreo, 5, 2);
    gv->addWidget(txtPasswordCorreo, 5, 3);
    gv->addWidget(etiqueta(v, "Asunto:"), 6, 0);
    gv->addWidget(TxtAsuntoCorreo, 6, 1, 1, 3);
    gv->addWidget(etiqueta(v, "Mensaje:"), 7, 0);
    gv->addWidget(txtMensajeCorreo, 7, 1, 1, 3);

    FrameAvisos = new QGroupBox(QStringLiteral("Mensajes de Avisos y Alertas"), pagina);
    FrameAvisos->setObjectName(QStringLiteral("FrameAvisos"));
    QWidget *a = FrameAvisos;
    TxtLeyenda1 = caja(a, "TxtLeyenda1");
    TxtLeyenda2 = caja(a, "TxtLeyenda2");
    TxtLeyenda3 = caja(a, "TxtLeyenda3");
    LblLeyenda3 = etiqueta(a, "Leyenda3:", "LblLeyenda3");
    // Two characters and the digits filter in reglasTeclas limit the days to 0 to 99.
    txtLimiteDiaArchivo = caja(a, "txtLimiteDiaArchivo", 2);
    txtLimiteDiaArchivo->setAlignment(Qt::AlignRight);
    txtMensajeCertificado = cajaTexto(a, "txtMensajeCertificado");
    // Same limit as txtLimiteDiaArchivo, so at most 99 days.
    txtLimiteDia = caja(a, "txtLimiteDia", 2);
    txtLimiteDia->setAlignment(Qt::AlignRight);
    auto *ga = new QGridLayout(FrameAvisos);
    ga->addWidget(etiqueta(a, "Leyenda1:"), 0, 0);
    ga->addWidget(TxtLeyenda1, 0, 1, 1, 3);
    ga->addWidget(etiqueta(a, "Leyenda2:"), 1, 0);
    ga->addWidget(TxtLeyenda2, 1, 1, 1, 3);
    ga->addWidget(LblLeyenda3, 2, 0);
    ga->addWidget(TxtLeyenda3, 2, 1, 1, 3);
    ga->addWidget(etiqueta(a, "Límite Dias de Caducidad de Archivo Certificado"), 3, 0);
    ga->addWidget(txtLimiteDiaArchivo, 3, 1);
    ga->addWidget(etiqueta(a, "Límite Dias de Cancelación\nde Documentos:"), 3, 2);
    ga->addWidget(txtLimiteDia, 3, 3);
    ga->addWidget(etiqueta(a, "Mensaje de Vencimiento de Archivo Certificado:"), 4, 0);
    ga->addWidget(txtMensajeCertificado, 4, 1, 1, 3);

    auto *l = new QVBoxLayout(pagina);
    l->addWidget(FramePAC);
    l->addWidget(FrameVariables);
    l->addWidget(FrameAvisos);
    l->addStretch();
    TabContribuyente->addTab(desplazable(pagina), QStringLiteral("   Variables del Sistema"));
}

// Gives each box its list of key filters. It has to run after the three page builders, since it
// uses their widgets and the line edit inside CmbRegimen.
void frmEmpresasuc::reglasTeclas()
{
    using platform::ui::installKeyFilter;
    const Filtro mayusculas = shell::Mayusculas;
    const Filtro numeros = shell::SoloDigitos;
    const Filtro numerosLetras = SoloNumerosLetras;
    const Filtro letras = SoloLetras;
    const Filtro series = SoloLetrasSinEspacio;
    for (auto *c : {txtContribuyente, txtEmpresa, txtDireccion, txtNumExterior, txtNumInterior, txtColonia,
                    txtCiudad, txtDelegacion})
        installKeyFilter(c, {mayusculas, numerosLetras});
    // Upper case only, with no restriction to letters and digits, unlike the name and address
    // boxes above.
    installKeyFilter(txtDenominacion, {mayusculas});
    for (auto *c : {txtEstado, txtPais})
        installKeyFilter(c, {mayusculas, letras});
    installKeyFilter(txtCP, {mayusculas, numeros});
    // Digits only, so a telephone cannot be typed with spaces, dashes or brackets.
    for (auto *c :
         {txtArea, txtTelefono, txtTelefono2, txtFax, txtLimiteDiaArchivo, txtLimiteDia, txtLimiteDiaFolio})
        installKeyFilter(c, {numeros});
    installKeyFilter(txtRFC, {mayusculas});
    installKeyFilter(txtCurp, {mayusculas});
    installKeyFilter(CmbRegimen->lineEdit(), {mayusculas});
    for (auto *c : {txtSerieFactura, txtSeriePago, txtnotadecredito, txtSerieNCA, txtSerieNDesc})
        installKeyFilter(c, {mayusculas, series});
    installKeyFilter(txtServer, {shell::SoloDominio});
    installKeyFilter(txtEmail, {shell::SoloMail});
    installKeyFilter(txtPinteres, {SoloNumerosCalculos});
    // This call and the three after it are for text areas, which have no maximum length of their
    // own; they are the ones that pass a third argument. txtMensajeCorreo has no filter, so the
    // body of the mail may be written in mixed case.
    installKeyFilter(txtMensajeCertificado, {mayusculas, numerosLetras}, 150);
    installKeyFilter(txtMensajeFolio, {mayusculas, numerosLetras}, 150);
    installKeyFilter(txtServicio, {mayusculas, numerosLetras}, 2000);
    installKeyFilter(txtGarantia, {mayusculas, numerosLetras}, 2000);
}

// Connects each signal once, from the constructor. Handlers may run from here on, including when
// code rather than the operator changes a value.
void frmEmpresasuc::conecta()
{
    // toggled, not clicked, so that a setChecked from code also enables or disables the dependent
    // fields. It fires only on a change: setting a box to the state it already has runs nothing.
    connect(chckip, &QCheckBox::toggled, this, &frmEmpresasuc::chckip_Click);
    connect(chckAutenticacion, &QCheckBox::toggled, this, &frmEmpresasuc::chckAutenticacion_Click);
    connect(Chcklogo, &QCheckBox::toggled, this, &frmEmpresasuc::Chcklogo_Click);
    connect(chckPromociones, &QCheckBox::toggled, this, &frmEmpresasuc::chckPromociones_Click);
    connect(chckCupones, &QCheckBox::toggled, this, &frmEmpresasuc::chckCupones_Click);
    connect(chckServicio, &QCheckBox::toggled, this, &frmEmpresasuc::chckServicio_Click);
    connect(chckGarantia, &QCheckBox::toggled, this, &frmEmpresasuc::chckGarantia_Click);
    connect(chckPagare, &QCheckBox::toggled, this, &frmEmpresasuc::chckPagare_Click);
    // A pick from the list applies the presets; typing into the combo does not.
    connect(CmbProveedor, &QComboBox::activated, this, &frmEmpresasuc::CmbProveedor_Click);

    // Ties each no-series button to the box it replaces. A new kind needs a pair here and its
    // button in opcionesSinSerie, or the exclusive group will not cover it.
    const std::pair<QRadioButton *, QLineEdit *> pares[] = {{Option1, txtSerieFactura},
                                                            {Option2, txtnotadecredito},
                                                            {Option3, txtSerieNCA},
                                                            {Option4, txtSerieNDesc},
                                                            {Option6, txtSeriePago}};
    for (const auto &[opcionSinSerie, serie] : pares) {
        // The pointers are copied into o and s because the loop's variables are gone when the
        // signal fires, and C++17 does not let a lambda capture structured bindings by name.
        connect(opcionSinSerie, &QRadioButton::toggled, this,
                [this, o = opcionSinSerie, s = serie](bool marcada) {
                    // Only ticking clears the box. When "A" is typed into a series whose button is
                    // ticked, serie_Change unticks the button; without this test that would come
                    // back here and erase the "A".
                    if (marcada)
                        opcion_Click(o, s);
                });
        // True for the two visible series only. If a hidden box took the tick on being emptied,
        // the exclusive group would remove it from the visible button the operator had chosen.
        const bool seleccionaVacia = serie == txtSerieFactura || serie == txtSeriePago;
        // textChanged also fires for changes made by code. The round trip ends by itself: ticking
        // Option1 clears txtSerieFactura, serie_Change ticks Option1 again, and since it is
        // already ticked no further toggled is sent.
        connect(serie, &QLineEdit::textChanged, this, [this, o = opcionSinSerie, s = serie, seleccionaVacia] {
            serie_Change(o, s, seleccionaVacia);
        });
    }

    connect(CmdBuscarLogo, &QPushButton::clicked, this, [this] { buscaImagen(txtlogo, RutaLogotipo); });
    connect(CmdBuscarPromociones, &QPushButton::clicked, this,
            [this] { buscaImagen(txtPromociones, RutaPromociones); });
    connect(CmdBuscarCupones, &QPushButton::clicked, this, [this] { buscaImagen(txtCupones, RutaCupones); });
    // The three guide buttons open the same window, so they share one handler.
    for (auto *i : {Image2, Image3, Image4})
        connect(i, &QToolButton::clicked, this, &frmEmpresasuc::Image_Click);
    connect(cmdNotariosPublicos, &QPushButton::clicked, this, &frmEmpresasuc::cmdNotariosPublicos_Click);
    // Opens the correction window and copies the corrected name and RFC back into the disabled
    // boxes. Nothing is connected when no window is returned. With this as context object, the
    // connection ends if this form is destroyed before the correction window.
    connect(cmdCorregirRazonSocial, &QPushButton::clicked, this, [this] {
        if (auto *c = abreCorreccionEmisor(m_ctx, muestraVentana))
            connect(c, &FrmReinicializarSistema::corregida, this, [this](const RazonSocial &r) {
                txtContribuyente->setText(r.contribuyente);
                txtRFC->setText(r.rfc);
            });
    });
    connect(CmdGuardar, &QPushButton::clicked, this, &frmEmpresasuc::CmdGuardar_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &frmEmpresasuc::CmdCancelar_Click);
}

// A widget can be shown many times, for instance after being hidden, so m_cargado lets only the
// first show load the data; a second load would overwrite what the operator had typed.
void frmEmpresasuc::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_cargado) {
        // Set before loading, so that a show event arriving while Form_Load is still running does
        // not start a second load.
        m_cargado = true;
        Form_Load();
        // Taken after Form_Load, so the loaded values are the baseline; taken earlier, every
        // loaded field would count as an unsaved change.
        m_estadoGuardado = estadoCampos();
    }
}

// Returns the value of each input as a flat list, to be compared with another list from the same
// form. Position is the only key, so an input added or removed after the snapshot also shows up as
// a change. Hidden and disabled inputs are included.
QStringList frmEmpresasuc::estadoCampos() const
{
    QStringList estado;
    // The search is recursive, so the line edits inside spin boxes and editable combos are found
    // too. An editable combo therefore appears twice, which does not matter since both lists are
    // built alike. Buttons that cannot be checked are skipped, as they hold no value.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            estado << e->text();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            estado << c->currentText();
        else if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable())
            estado << (b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        else if (auto *t = qobject_cast<QPlainTextEdit *>(w))
            estado << t->toPlainText();
        else if (auto *x = qobject_cast<QTextEdit *>(w))
            estado << x->toPlainText();
    }
    return estado;
}

// Asks only when the data was loaded and some field differs from the snapshot. A text changed and
// then typed back to what it was compares equal, so no question appears. Any answer other than Yes
// keeps the form open.
void frmEmpresasuc::closeEvent(QCloseEvent *e)
{
    // "Cancelar", Escape, the frame's close button and the main window's closing all come here.
    if (m_cargado && estadoCampos() != m_estadoGuardado &&
        m_ctx.sink.ask(QStringLiteral("TELORINA"),
                       QStringLiteral("Hay cambios que no se han guardado. ¿Desea salir sin guardarlos?")) !=
            platform::Answer::Yes) {
        // Ignoring the event is what tells Qt to keep the window; the return keeps the base class
        // from handling it after that.
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// Catches the form coming to the front in both ways it can be shown: as a window of its own,
// through WindowActivate, or inside an MDI frame, through the frame's aboutToActivate signal.
bool frmEmpresasuc::event(QEvent *e)
{
    // Qt sends WindowActivate to the children of an activated window as well; isWindow() leaves
    // those cases out, so an embedded form reacts to its frame instead.
    if (e->type() == QEvent::WindowActivate && isWindow() && m_cargado)
        refrescaCatalogos();
    // ParentChange arrives after the move, so parentWidget() is already the new frame.
    // UniqueConnection prevents a second connection if the form returns to the same frame; it
    // works because the slot is a member function, not a lambda.
    if (e->type() == QEvent::ParentChange)
        if (auto *marco = qobject_cast<QMdiSubWindow *>(parentWidget()))
            connect(marco, &QMdiSubWindow::aboutToActivate, this, &frmEmpresasuc::refrescaCatalogos,
                    Qt::UniqueConnection);
    // The base class gets the event in every case; the checks above only add to its handling.
    return QWidget::event(e);
}

// Fills the regime list once there is something to fill it with, so catalogues imported while this
// form is open appear on returning to it. A list that already has items is left alone.
void frmEmpresasuc::refrescaCatalogos()
{
    if (!m_cargado || CmbRegimen->count() > 0)
        return;
    // Filling the combo can replace the text, since the first item added becomes current. Keeping
    // and restoring it saves what was typed and stops the refill from looking like an unsaved
    // change.
    const QString escrito = CmbRegimen->currentText();
    // On failure it leaves without a message; as long as the list stays empty, the next activation
    // tries again.
    if (const auto lista = masterdata::ui::LlenaRegimenFiscalEmpresa(m_ctx.db(), CmbRegimen); !lista)
        return;
    CmbRegimen->setEditText(escrito);
    muestraSinRegimenes();
}

// Sets or removes the hint according to the list's present state, so it must be called after each
// fill.
void frmEmpresasuc::muestraSinRegimenes()
{
    // An empty list says what fills it instead of waiting for the save to refuse it.
    const bool vacia = CmbRegimen->count() == 0;
    // A placeholder is visible only while the text is empty; the tooltip below gives the notice
    // even when something has been typed.
    CmbRegimen->lineEdit()->setPlaceholderText(vacia ? QStringLiteral("Importe los catálogos CFDI 4.0")
                                                     : QString());
    CmbRegimen->setToolTip(vacia ? kSinRegimenes : QString());
}

// A plain QWidget, unlike QDialog, does nothing on Escape. The key gets here only if the focused
// child did not use it itself.
void frmEmpresasuc::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        CmdCancelar_Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The way out for both Cancelar and Escape. It does not ask about unsaved changes, since
// closeEvent does that for them.
void frmEmpresasuc::cierra()
{
    shell::ui::cierraForma(this);
}

// ---- Groups switched by their tick boxes -------------------------------------------------------

void frmEmpresasuc::chckip_Click(bool marcado)
{
    // Labels and ChkSSL are simply enabled or disabled; the input fields go through
    // empresa::enciende and empresa::apaga. chckAutenticacion and its user and password fields are
    // not touched here, as they have their own handler.
    for (QWidget *w : std::initializer_list<QWidget *>{lblServer, lblEmail, lblPuerto, ChkSSL})
        w->setEnabled(marcado);
    for (QWidget *w :
         std::initializer_list<QWidget *>{txtServer, txtEmail, txtPuerto, txtMensajeCorreo, CmbProveedor})
        marcado ? empresa::enciende(w) : empresa::apaga(w);
    // Unticking empties the port, so the old number has to be typed again or set by picking a
    // provider.
    if (!marcado)
        txtPuerto->clear();
}

// Also runs when a provider preset changes the tick, because it is connected to toggled.
void frmEmpresasuc::chckAutenticacion_Click(bool marcado)
{
    lblUsuarioCorreo->setEnabled(marcado);
    lblPasswordCorreo->setEnabled(marcado);
    for (QWidget *w : std::initializer_list<QWidget *>{txtUsuarioCorreo, txtPasswordCorreo})
        marcado ? empresa::enciende(w) : empresa::apaga(w);
}

// Enabling txtlogo does not allow typing, as it stays read-only; the name is filled in through
// CmdBuscarLogo. The guide button Image2 is not switched, so it can be used with the logo off.
void frmEmpresasuc::Chcklogo_Click(bool marcado)
{
    lblubilogo->setEnabled(marcado);
    CmdBuscarLogo->setEnabled(marcado);
    marcado ? empresa::enciende(txtlogo) : empresa::apaga(txtlogo);
}

void frmEmpresasuc::chckPromociones_Click(bool marcado)
{
    CmdBuscarPromociones->setEnabled(marcado);
    marcado ? empresa::enciende(txtPromociones) : empresa::apaga(txtPromociones);
}

void frmEmpresasuc::chckCupones_Click(bool marcado)
{
    CmdBuscarCupones->setEnabled(marcado);
    marcado ? empresa::enciende(txtCupones) : empresa::apaga(txtCupones);
}

void frmEmpresasuc::chckServicio_Click(bool marcado)
{
    marcado ? empresa::enciende(txtServicio) : empresa::apaga(txtServicio);
}

void frmEmpresasuc::chckGarantia_Click(bool marcado)
{
    marcado ? empresa::enciende(txtGarantia) : empresa::apaga(txtGarantia);
}

// Switches labels, percentage and term together with plain setEnabled, so unticking leaves their
// values in place.
void frmEmpresasuc::chckPagare_Click(bool marcado)
{
    for (QWidget *w : std::initializer_list<QWidget *>{lblPinteres, lblDeInteres, txtPinteres,
                                                       lblLetraPorciento, lblPlazo, cboPlazo})
        w->setEnabled(marcado);
}

// Runs on a pick from the list, not when code sets the combo's text, so values already in the
// boxes are not overwritten by a preset in that case.
void frmEmpresasuc::CmbProveedor_Click(int indice)
{
    const auto *p = presetCorreo(CmbProveedor->itemText(indice));
    // An item with no preset leaves server, port and both switches as they are.
    if (!p)
        return;
    txtServer->setText(p->servidor);
    txtPuerto->setText(p->puerto);
    // If this changes the tick, chckAutenticacion_Click runs at once and switches the user and
    // password fields; the preset fills in neither of them.
    chckAutenticacion->setChecked(p->autenticacion);
    ChkSSL->setChecked(p->ssl);
}

// ---- Kinds used without a series -------------------------------------------------------------

void frmEmpresasuc::opcion_Click(QRadioButton *, QLineEdit *serie)
{
    // Marking a kind as having no series empties its box. The resulting textChanged calls
    // serie_Change, which finds the button already ticked and changes nothing.
    serie->clear();
}

// Keeps the button opposite to the box: text unticks it, and an empty box ticks it when
// seleccionaVacia is set. Typing "A" into txtSerieFactura unticks Option1; deleting it ticks
// Option1 again.
void frmEmpresasuc::serie_Change(QRadioButton *opcionSinSerie, QLineEdit *serie, bool seleccionaVacia)
{
    // Trimmed, so a box holding only spaces counts as having no series.
    if (!serie->text().trimmed().isEmpty()) {
        if (opcionSinSerie->isChecked()) {
            // An exclusive group keeps one button checked: unchecking needs it loosened.
            opcionesSinSerie->setExclusive(false);
            // Done while the group is loosened, and followed at once by restoring exclusivity;
            // otherwise several kinds could later be ticked together.
            opcionSinSerie->setChecked(false);
            opcionesSinSerie->setExclusive(true);
        }
    } else if (seleccionaVacia) {
        // The group is exclusive here, so this also takes the tick from whichever other button had
        // it.
        opcionSinSerie->setChecked(true);
    }
}

// ---- Pictures, guide, notary and cancel ------------------------------------------------------

void frmEmpresasuc::buscaImagen(QLineEdit *cajaImagen, QString &ruta)
{
    // With no picker set the result is empty and is treated like a cancelled choice.
    const QString elegida = eligeImagen ? eligeImagen() : QString();
    // Cancelling leaves the previous picture, both the name shown and the path, as it was.
    if (elegida.isEmpty())
        return;
    // For C:/fotos/logo.png the box shows logo.png, while ruta receives the whole path. ruta is a
    // reference to the member the caller passed, so the two must be updated together.
    cajaImagen->setText(QFileInfo(elegida).fileName());
    ruta = elegida;
}

void frmEmpresasuc::Image_Click()
{
    frmFormatoImagenes::muestra(muestraVentana);
}

void frmEmpresasuc::cmdNotariosPublicos_Click()
{
    // The notary window is opened by a callback set from outside; while none is set the button
    // does nothing.
    if (abreDatosNotario)
        abreDatosNotario();
}

// Called by the button and by Escape. Nothing is discarded here: the form may stay open if the
// operator answers that changes are to be kept.
void frmEmpresasuc::CmdCancelar_Click()
{
    cierra();
}

} // namespace setup::ui
