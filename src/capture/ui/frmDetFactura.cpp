/*
 * Runs the window in which one line of a document is looked up, typed, calculated and handed over.
 * The typed values live in the boxes, while the tax and customs rows live in m_editor and their
 * grids are redrawn from it. Picking an article or finishing its code fills the boxes, finishing a
 * numeric box recalculates the line, and accepting checks it, recalculates it and passes it with
 * its rows to m_partidas. A change that was applied closes the window; after the other results the
 * boxes are emptied for the next line.
 */
#include "capture/ui/frmDetFactura.h"

#include "capture/ui/CajaImporte.h"
#include "capture/ui/Controles.h"
#include "capture/ui/PanelImpuestos.h"
#include "masterdata/ArticuloDb.h"
#include "masterdata/ArticuloImpuestos.h"
#include "masterdata/ClienteComun.h"
#include "masterdata/ui/CajaCatalogo.h"
#include "masterdata/ui/CatalogoCombos.h"
#include "masterdata/ui/frmArticulos.h"
#include "masterdata/ui/frmCatalogoClaves33.h"
#include "masterdata/ui/frmClientes.h"
#include "masterdata/ui/frmGridArticulos.h"
#include "platform/ui/Columns.h"
#include "shell/Contexto.h"
#include "shell/ErrorGeneral.h"
#include "shell/FiltrosTecla.h"
#include "shell/ui/FormHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace capture::ui {

using masterdata::ui::agregaSinElegir;
using masterdata::ui::boton;
using masterdata::ui::combo;
using platform::Decimal;

namespace {

// Shared by the price, the discount and the line amount, so the three boxes are built with the
// same format.
const QString kMascaraPrecio = QStringLiteral("$###,###,##0.00####");

// For the literals of this file: the parse result is dereferenced without a test, so the text must
// be a valid decimal number.
Decimal dec(const char *t)
{
    return *Decimal::parse(QString::fromLatin1(t));
}

// The object name matters beyond styling: avisa() finds the control to mark by it, and
// cmdAceptar_Click() compares it with the control named in a notice. A `largo` of 0 keeps Qt's own
// length limit.
QLineEdit *caja(QWidget *padre, const char *nombre, int largo)
{
    auto *t = new QLineEdit(padre);
    t->setObjectName(QLatin1String(nombre));
    if (largo > 0)
        t->setMaxLength(largo);
    return t;
}

} // namespace

// The order is fixed: conecta() needs the widgets made by construye(), and Form_Load() fills them
// and opens an empty line.
frmDetFactura::frmDetFactura(shell::Contexto &ctx, PartidasCaptura &partidas,
                             std::function<ParametrosTotales()> parametros, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_partidas(partidas), m_parametros(std::move(parametros))
{
    construye();
    conecta();
    Form_Load();
}

void frmDetFactura::construye()
{
    setObjectName(QStringLiteral("frmDetFactura"));
    setWindowTitle(QStringLiteral("Partida del documento"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cmbBuscar = combo(this, "cmbBuscar", false);
    cmbBuscar->addItems(masterdata::itemsBusquedaArticulo());
    cmbBuscar->setToolTip(QStringLiteral("Seleccione el Tipo de Busqueda"));
    cmbBuscarFiltros = combo(this, "cmbBuscarFiltros", true);
    cmbBuscarFiltros->addItems(masterdata::itemsPosicionBusqueda());
    cmbBuscarFiltros->setToolTip(QStringLiteral("Seleccione para Filtrar la Busqueda"));
    TxtBusqueda = caja(this, "TxtBusqueda", 0);
    TxtBusqueda->setToolTip(QStringLiteral("Escriba y Busque por Descripcion o clave de Articulo"));
    CmdNuevo = boton(this, "CmdNuevo", QStringLiteral("Agregar Nuevo"));
    CmdNuevo->setToolTip(QStringLiteral("Agregar Nuevo Articulo"));
    // The column order is repeated by hand in muestraArticulos(), so a column added or moved here
    // must be changed there too. The last two have width 0 and stay hidden.
    DataGridPartidas = rejilla(this, "DataGridPartidas",
                               {{"Articulo", 1215},
                                {"Descripcion", 4215},
                                {"Unidad", 750},
                                {"Precio", 1005},
                                {"Gravado", 705},
                                {"%Gravado", 405},
                                {"DescpDescuento", 705},
                                {"%Descuento", 405},
                                {"ClaveProdServ", 750},
                                {"ClaveUnidad", 705},
                                {"ID", 0},
                                {"ObjetoImp", 0}});
    DataGridPartidas->setToolTip(QStringLiteral("DETALLE DE PARTIDA"));
    // rejilla() leaves one blank row. Here it is removed, because row r of this grid stands for
    // m_articulos[r].
    DataGridPartidas->setRowCount(0);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(construyeArticulos(), QStringLiteral("Articulos"));
    // The panel gets a function and not a text, so it reads the article code as it stands when a
    // tax row is made.
    impuestosPartida = new PanelImpuestos(
        m_ctx, m_editor, [this] { return txtArticulo->text(); }, this);
    SSTab1->addTab(impuestosPartida, QStringLiteral("Impuestos Articulos"));
    SSTab1->addTab(construyeAduana(), QStringLiteral("Información Aduana"));

    cmdAceptar = boton(this, "cmdAceptar", QStringLiteral("Agregar a Factura"));
    cmdCancelar = boton(this, "cmdCancelar", QStringLiteral("Atrás"));

    auto *busqueda = new QHBoxLayout;
    busqueda->addWidget(new QLabel(QStringLiteral("Buscar por:"), this));
    busqueda->addWidget(cmbBuscar);
    busqueda->addWidget(cmbBuscarFiltros);
    busqueda->addWidget(TxtBusqueda, 1);
    busqueda->addWidget(CmdNuevo);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(busqueda);
    principal->addWidget(DataGridPartidas, 1);
    principal->addWidget(SSTab1);
    principal->addLayout(botones);

    using masterdata::ui::encadena;
    using masterdata::ui::instalaFiltroTeclas;
    // The filters go in after the tabs are built, because txtArticulo, txtDescripcion and
    // cmbUnidad are created by construyeArticulos().
    for (QWidget *w : std::initializer_list<QWidget *>{TxtBusqueda, txtArticulo})
        instalaFiltroTeclas(w, encadena({shell::Mayusculas, shell::CaracteresValidos}));
    instalaFiltroTeclas(txtDescripcion, encadena({shell::Mayusculas, shell::TextoSat}));
    // The key is turned to upper case first and then judged together with the text already in the
    // combo, which is read anew at each key.
    instalaFiltroTeclas(cmbUnidad, [this](int tecla) {
        return masterdata::SoloLetrasArticulo(shell::Mayusculas(tecla), cmbUnidad->currentText());
    });
}

QWidget *frmDetFactura::construyeArticulos()
{
    auto *tab = new QWidget(this);
    txtArticulo = caja(tab, "txtArticulo", 20);
    txtDescripcion = caja(tab, "txtDescripcion", 1400);
    txtDescripcion->setToolTip(QStringLiteral("Describa la Descripcion del Articulo"));
    cmbUnidad = combo(tab, "cmbUnidad", true);
    cmbUnidad->addItems({QStringLiteral("PZA"), QStringLiteral("SERV"), QStringLiteral("MTS"),
                         QStringLiteral("LTS"), QStringLiteral("KGS"), QStringLiteral("PULG"),
                         QStringLiteral("M2"), QStringLiteral("M3"), QStringLiteral("TON"),
                         QStringLiteral("NO APLICA")});
    tdbCantidad = new CajaImporte("tdbCantidad", QStringLiteral("#########.######"), dec("0.000001"),
                                  dec("99999999.9999"), tab);
    tdbPrecio =
        new CajaImporte("tdbPrecio", kMascaraPrecio, dec("-999999999.999999"), dec("999999999.999999"), tab);
    tdbImpuesto = new CajaImporte("tdbImpuesto", QStringLiteral("$#,###,###,###,##0.00"), Decimal(0),
                                  dec("99999999999999"), tab);
    tdbPorcentajeIva =
        new CajaImporte("tdbPorcentajeIva", QStringLiteral("#0"), Decimal(0), Decimal(99), tab);
    txtDescuento = caja(tab, "txtDescuento", 45);
    txtDescuento->setReadOnly(true);
    txtDescuento->setToolTip(QStringLiteral("Descuento Aplica al Facturar"));
    tdbDescuentoArt =
        new CajaImporte("tdbDescuentoArt", kMascaraPrecio, Decimal(0), dec("999999999.999999"), tab);
    tdbPorcentajeDscto =
        new CajaImporte("tdbPorcentajeDscto", QStringLiteral("#0.00"), Decimal(0), Decimal(99), tab);
    tdbImporte = new CajaImporte("tdbImporte", kMascaraPrecio, Decimal(0), dec("99999999999999"), tab);
    ChkGrabado = new QCheckBox(QStringLiteral("Gravado"), tab);
    ChkGrabado->setObjectName(QStringLiteral("ChkGrabado"));
    // The operator cannot change this box; it follows the article picked from the list and is
    // unchecked when the line is cleared.
    ChkGrabado->setEnabled(false);
    txtClaveProdServ = caja(tab, "txtClaveProdServ", 0);
    cmdBuscarClaveProdServ = boton(tab, "cmdBuscarClaveProdServ", QStringLiteral("..."));
    txtClaveUnidad = caja(tab, "txtClaveUnidad", 0);
    cmdBuscarClaveUnidad = boton(tab, "cmdBuscarClaveUnidad", QStringLiteral("..."));
    for (QPushButton *b : {cmdBuscarClaveProdServ, cmdBuscarClaveUnidad})
        b->setFixedWidth(32);
    txtObjetoImp = combo(tab, "txtObjetoImp", true);
    masterdata::ui::cajaCatalogo(txtObjetoImp, QStringLiteral("ObjetoImp"));
    txtCuentaPredial = caja(tab, "txtCuentaPredial", 150);

    auto *g = new QGridLayout(tab);
    int fila = 0;
    // Adds one row: the label in column 0 and up to three widgets after it. `fila` is captured by
    // reference, so each call moves on to the next row; a widget not given leaves its cell empty.
    const auto renglon = [&](const QString &etiqueta, QWidget *a, QWidget *b = nullptr,
                             QWidget *c = nullptr) {
        g->addWidget(new QLabel(etiqueta, tab), fila, 0);
        g->addWidget(a, fila, 1);
        if (b)
            g->addWidget(b, fila, 2);
        if (c)
            g->addWidget(c, fila, 3);
        ++fila;
    };
    renglon(QStringLiteral("Artículo:"), txtArticulo, ChkGrabado);
    renglon(QStringLiteral("Descripción:"), txtDescripcion);
    renglon(QStringLiteral("Unidad:"), cmbUnidad);
    renglon(QStringLiteral("Cantidad:"), tdbCantidad);
    renglon(QStringLiteral("Precio:"), tdbPrecio);
    renglon(QStringLiteral("Impuesto:"), tdbImpuesto, new QLabel(QStringLiteral("%"), tab), tdbPorcentajeIva);
    renglon(QStringLiteral("Descuento:"), tdbDescuentoArt, txtDescuento, tdbPorcentajeDscto);
    renglon(QStringLiteral("Importe:"), tdbImporte);
    renglon(QStringLiteral("ClaveProdServ:"), txtClaveProdServ, cmdBuscarClaveProdServ);
    renglon(QStringLiteral("ClaveUnidad:"), txtClaveUnidad, cmdBuscarClaveUnidad);
    renglon(QStringLiteral("Objeto de Imp.:"), txtObjetoImp);
    renglon(QStringLiteral("Cuenta Predial "), txtCuentaPredial);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(3, 1);
    return tab;
}

QWidget *frmDetFactura::construyeAduana()
{
    auto *tab = new QWidget(this);
    txtAduana = combo(tab, "txtAduana", true);
    txtPatente = combo(tab, "txtPatente", true);
    masterdata::ui::cajaCatalogo(txtAduana, QStringLiteral("Aduana"));
    masterdata::ui::cajaCatalogo(txtPatente, QStringLiteral("Patente"));
    txtNumPedimento = caja(tab, "txtNumPedimento", 7);
    DTPFecha = new QDateEdit(tab);
    DTPFecha->setObjectName(QStringLiteral("DTPFecha"));
    DTPFecha->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    DTPFecha->setCalendarPopup(true);
    cmdAgregarAduana = boton(tab, "cmdAgregarAduana", QStringLiteral("Agregar"));
    cmdModificarAduana = boton(tab, "cmdModificarAduana", QStringLiteral("Modificar"));
    cmdEliminarAduana = boton(tab, "cmdEliminarAduana", QStringLiteral("Eliminar"));
    MSFGAduana = rejilla(tab, "MSFGAduana",
                         {{"Artículo", 1100},
                          {"Año", 800},
                          {"Aduana", 3500},
                          {"Patente", 1000},
                          {"NumPedimento", 1200},
                          {"Control", 300},
                          {"Partida", 300}});
    auto *g = new QGridLayout(tab);
    const std::pair<const char *, QWidget *> campos[] = {{"Aduana:", txtAduana},
                                                         {"Patente:", txtPatente},
                                                         {"Número de Pedimento:", txtNumPedimento},
                                                         {"Año de Validación:", DTPFecha}};
    int fila = 0;
    for (const auto &[etiqueta, w] : campos) {
        g->addWidget(new QLabel(QString::fromUtf8(etiqueta), tab), fila, 0);
        g->addWidget(w, fila++, 1);
    }
    auto *botones = new QHBoxLayout;
    botones->addWidget(cmdAgregarAduana);
    botones->addWidget(cmdModificarAduana);
    botones->addWidget(cmdEliminarAduana);
    // The loop leaves `fila` at 4 after its four fields, so the buttons take row 4 and the grid
    // row 5, both across the two columns.
    g->addLayout(botones, fila, 0, 1, 2);
    g->addWidget(MSFGAduana, fila + 1, 0, 1, 2);
    return tab;
}

// Apart from the search box, whose textChanged also fires when code writes its text, these signals
// answer to the operator: setText() raises no editingFinished, and setEditText() raises no
// activated.
void frmDetFactura::conecta()
{
    connect(TxtBusqueda, &QLineEdit::textChanged, this, &frmDetFactura::TxtBusqueda_Change);
    connect(DataGridPartidas->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &frmDetFactura::DataGridPartidas_HeaderClick);
    connect(DataGridPartidas, &QTableWidget::cellDoubleClicked, this,
            &frmDetFactura::DataGridPartidas_DblClick);
    connect(txtArticulo, &QLineEdit::editingFinished, this, &frmDetFactura::txtArticulo_Validate);
    // These boxes recalculate when editing ends, by Enter or by loss of focus, and not at each
    // key. tdbImporte is not among them, as CalcularValores() writes it as a result.
    for (CajaImporte *c :
         {tdbCantidad, tdbPrecio, tdbImpuesto, tdbPorcentajeIva, tdbDescuentoArt, tdbPorcentajeDscto})
        connect(c, &QLineEdit::editingFinished, this, &frmDetFactura::CalcularValores);
    connect(CmdNuevo, &QPushButton::clicked, this, &frmDetFactura::CmdNuevo_Click);
    connect(cmdBuscarClaveProdServ, &QPushButton::clicked, this,
            [this] { abreClaves(QStringLiteral("ClaveProdServ")); });
    connect(cmdBuscarClaveUnidad, &QPushButton::clicked, this,
            [this] { abreClaves(QStringLiteral("ClaveUnidad")); });
    connect(cmdAceptar, &QPushButton::clicked, this, &frmDetFactura::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { shell::ui::cierraForma(this); });

    connect(txtAduana, &QComboBox::activated, this, &frmDetFactura::txtAduana_Click);
    connect(cmdAgregarAduana, &QPushButton::clicked, this, &frmDetFactura::cmdAgregarAduana_Click);
    connect(cmdModificarAduana, &QPushButton::clicked, this, &frmDetFactura::cmdModificarAduana_Click);
    connect(cmdEliminarAduana, &QPushButton::clicked, this, &frmDetFactura::cmdEliminarAduana_Click);
}

bool frmDetFactura::reporta(const platform::Error &e)
{
    shell::MuestraErrorGeneral(m_ctx.sink, e.code, e, m_ctx.ErrorInsercion);
    return false;
}

// A name that matches no child gives a null control: the message is still shown, without colour or
// focus. The control is painted before the message appears and takes the focus after show()
// returns.
void frmDetFactura::avisa(const AvisoPartida &a)
{
    QWidget *control = findChild<QWidget *>(a.control);
    if (control && a.pinta)
        shell::ui::pintaFondo(control, shell::ui::kAmarilloRequerido);
    m_ctx.sink.show({a.titulo, a.texto, a.icono, platform::Buttons::Ok});
    if (control && a.enfoca)
        control->setFocus(Qt::OtherFocusReason);
}

void frmDetFactura::Form_Load()
{
    move(0, 0);
    DTPFecha->setDate(QDate::currentDate());
    auto &db = m_ctx.db();
    // The four lists are loaded while this initializer is built, before the loop looks at the
    // first result. A failure in one therefore does not keep the others from loading, and each
    // error is reported by itself.
    for (const auto &s :
         {masterdata::ui::LlenaAduana(db, txtAduana), masterdata::ui::LlenaPatenteAduanal(db, txtPatente),
          masterdata::ui::LlenaObjetoImp(db, txtObjetoImp), impuestosPartida->llenaCatalogos()})
        if (!s)
            reporta(s.error());
    // LimpiaPartida() does not touch the customs boxes, so they are blanked here after their lists
    // are filled.
    txtAduana->setEditText(QString());
    txtPatente->setEditText(QString());
    // Comes after the catalogs, because it selects an entry of txtObjetoImp, whose list must be
    // there by then.
    abreNueva();
}

// The defaults must follow LimpiaPartida(), which blanks the unit and sets the percentage to 0;
// placed before it, PZA and 16 would be lost.
void frmDetFactura::abreNueva()
{
    m_editor.abreNueva();
    LimpiaPartida();
    cmbUnidad->setEditText(QStringLiteral("PZA"));
    tdbPorcentajeIva->ponValor(Decimal(16));
    txtDescuento->setText(QStringLiteral("Descuento:"));
    masterdata::ui::SeleccionaClaveCombo(kObjetoImpConImpuestos, txtObjetoImp);
    SSTab1->setCurrentIndex(0);
}

// The editor's state goes first: the tax and customs grids are drawn from it, and the customs grid
// also asks for its mode and control number. The base is written apart because its box belongs to
// the tax panel and escribeLinea() leaves it alone.
void frmDetFactura::abreCambio(const EdicionPartida &e)
{
    m_editor.abreCambio(e.control, e.impuestos, e.aduanas);
    escribeLinea(e.linea);
    impuestosPartida->tdbBaseImpuesto->ponValor(e.linea.base);
    impuestosPartida->muestra();
    muestraAduanas();
    SSTab1->setCurrentIndex(0);
}

// Tells whether there is work that would be lost. An article code, a description, or one tax or
// customs row is enough; a quantity or a price alone does not count.
bool frmDetFactura::enCaptura() const
{
    return !txtArticulo->text().isEmpty() || !txtDescripcion->text().isEmpty() ||
           m_editor.impuestos().cuenta() > 0 || m_editor.aduanas().cuenta() > 0;
}

// The counterpart of leePartida(). A field added to CapturaPartida has to be added to both, or its
// value is lost when an existing line is opened and accepted again. The base is the exception,
// written by abreCambio().
void frmDetFactura::escribeLinea(const CapturaPartida &p)
{
    txtArticulo->setText(p.articulo);
    txtDescripcion->setText(p.descripcion);
    cmbUnidad->setEditText(p.unidad);
    tdbCantidad->ponValor(p.cantidad);
    tdbPrecio->ponValor(p.precio);
    tdbImpuesto->ponValor(p.impuesto);
    tdbPorcentajeIva->ponValor(p.porcentajeIva);
    tdbDescuentoArt->ponValor(p.descuento);
    tdbPorcentajeDscto->ponValor(p.porcentajeDscto);
    tdbImporte->ponValor(p.importe);
    txtClaveProdServ->setText(p.claveProdServ);
    txtClaveUnidad->setText(p.claveUnidad);
    txtCuentaPredial->setText(p.cuentaPredial);
    masterdata::ui::SeleccionaClaveCombo(p.objetoImp, txtObjetoImp);
}

// Collects the line from what the boxes hold at this moment. The result is a copy: later changes
// in the boxes do not reach it, so callers read again after writing to them.
CapturaPartida frmDetFactura::leePartida() const
{
    CapturaPartida p;
    p.articulo = txtArticulo->text();
    p.descripcion = txtDescripcion->text();
    p.unidad = cmbUnidad->currentText();
    p.cantidad = tdbCantidad->valor();
    p.precio = tdbPrecio->valor();
    p.impuesto = tdbImpuesto->valor();
    p.porcentajeIva = tdbPorcentajeIva->valor();
    p.descuento = tdbDescuentoArt->valor();
    p.porcentajeDscto = tdbPorcentajeDscto->valor();
    p.importe = tdbImporte->valor();
    p.base = impuestosPartida->tdbBaseImpuesto->valor();
    p.claveProdServ = txtClaveProdServ->text();
    p.claveUnidad = txtClaveUnidad->text();
    // The combo shows a text, while the line carries a key; it is taken from the shown text with
    // "-" as the separator.
    p.objetoImp = masterdata::TraeClaveCombo(txtObjetoImp->currentText(), QStringLiteral("-"), -1);
    p.cuentaPredial = txtCuentaPredial->text();
    return p;
}

// ---- The article list ----------------------------------------------------------------------

void frmDetFactura::TxtBusqueda_Change()
{
    // An unknown search field gives no value here, and the list stays as it was. LimpiaPartida()
    // runs in both cases, so a change in the search text also empties the line being entered, with
    // its tax and customs rows.
    const auto campo = masterdata::busquedaArticulo(cmbBuscar->currentText());
    if (campo) {
        auto lista = masterdata::buscaArticulos(m_ctx.db(), *campo,
                                                masterdata::posicionBusqueda(cmbBuscarFiltros->currentText()),
                                                TxtBusqueda->text());
        if (!lista)
            reporta(lista.error());
        // A failed search empties the list, so the grid does not keep articles that no longer
        // match the text.
        m_articulos = lista ? *lista : QList<masterdata::Articulo>{};
        muestraArticulos();
    }
    LimpiaPartida();
}

void frmDetFactura::DataGridPartidas_HeaderClick(int columna)
{
    // Cleared before the read, so a failed read, or a click on a header other than the first two,
    // leaves the grid empty.
    m_articulos.clear();
    if (columna == 0 || columna == 1) {
        auto lista =
            masterdata::leeArticulos(m_ctx.db(), columna == 0 ? masterdata::BusquedaArticulo::Articulo
                                                              : masterdata::BusquedaArticulo::Descripcion);
        if (!lista)
            reporta(lista.error());
        else
            m_articulos = *lista;
    }
    muestraArticulos();
}

// Keeps row r of the grid equal to m_articulos[r]. DataGridPartidas_DblClick() picks the article
// by row number, so sorting or hiding rows in the grid alone would make it take the wrong one.
void frmDetFactura::muestraArticulos()
{
    DataGridPartidas->setRowCount(int(m_articulos.size()));
    for (int r = 0; r < m_articulos.size(); ++r) {
        const masterdata::Articulo &a = m_articulos.at(r);
        const QStringList celdas = {a.articulo,
                                    a.descripcion,
                                    a.unidad,
                                    a.precio.format(QStringLiteral("$#,###,##0.0000")),
                                    QString::number(a.gravado),
                                    a.pgravado.toString(),
                                    a.descripDescuento,
                                    a.pdescuento.toString(),
                                    a.claveProdServ,
                                    a.claveUnidad,
                                    QString::number(a.id),
                                    a.objetoImp};
        for (int c = 0; c < celdas.size(); ++c)
            DataGridPartidas->setItem(r, c, new QTableWidgetItem(celdas.at(c)));
    }
    platform::ui::widenToContents(DataGridPartidas);
    if (!m_articulos.isEmpty())
        DataGridPartidas->setCurrentCell(0, 0);
}

// Starts a line from the listed article. LimpiaPartida() goes first, because it also drops the tax
// and customs rows of the line before. The quantity stays at 0 and gets the focus; finishing it
// runs CalcularValores(), which fills in the amounts.
void frmDetFactura::DataGridPartidas_DblClick()
{
    const int r = DataGridPartidas->currentRow();
    if (r < 0 || r >= m_articulos.size())
        return;
    const masterdata::Articulo a = m_articulos.at(r);
    LimpiaPartida();
    txtArticulo->setText(a.articulo);
    txtDescripcion->setText(a.descripcion);
    cmbUnidad->setEditText(a.unidad);
    tdbCantidad->ponValor(Decimal(0));
    // The line takes the price with four decimals, as the list shows it: 12.345678 enters as
    // 12.3457.
    tdbPrecio->ponValor(a.precio.round(4));
    ChkGrabado->setChecked(a.gravado == 1);
    tdbPorcentajeIva->ponValor(a.pgravado);
    txtDescuento->setText(a.descripDescuento);
    tdbPorcentajeDscto->ponValor(a.pdescuento);
    auto &db = m_ctx.db();
    using masterdata::CatalogoClaves;
    // Both stored keys are looked up in their catalogs, and the box takes what the lookup returns,
    // not the article's own text. A failed lookup is reported and leaves that box empty.
    for (auto [texto, destino, catalogo] :
         {std::tuple{a.claveProdServ, txtClaveProdServ, CatalogoClaves::ClaveProdServ},
          std::tuple{a.claveUnidad, txtClaveUnidad, CatalogoClaves::ClaveUnidad}}) {
        auto clave = masterdata::TraeClaveCatalogo(db, texto, catalogo);
        if (!clave)
            reporta(clave.error());
        destino->setText(clave ? *clave : QString());
    }
    masterdata::ui::SeleccionaClaveCombo(a.objetoImp, txtObjetoImp);
    // If the read fails, the line has no tax rows, as LimpiaPartida() has already emptied them.
    // The grid is redrawn in either case.
    auto impuestos = leeImpuestosArticuloPartida(db, a.id, a.articulo);
    if (!impuestos)
        reporta(impuestos.error());
    else
        m_editor.impuestos().carga(*impuestos);
    impuestosPartida->muestra();
    tdbCantidad->setFocus(Qt::OtherFocusReason);
}

// Empties the line and the editor's rows, then redraws both grids; the redraw has to follow
// limpia(), or the old rows would stay on screen. The tax object combo, the customs entry boxes
// and the panel's base and amount keep their values.
void frmDetFactura::LimpiaPartida()
{
    for (QLineEdit *t : {txtArticulo, txtDescripcion, txtClaveProdServ, txtClaveUnidad, txtCuentaPredial})
        t->clear();
    cmbUnidad->setEditText(QString());
    for (CajaImporte *c : {tdbCantidad, tdbPrecio, tdbImpuesto, tdbDescuentoArt, tdbImporte, tdbPorcentajeIva,
                           tdbPorcentajeDscto})
        c->ponValor(Decimal(0));
    ChkGrabado->setChecked(false);
    txtDescuento->setText(QStringLiteral("DESCUENTO"));
    m_editor.limpia();
    impuestosPartida->muestra();
    muestraAduanas();
}

// Completes the line from the history of the typed code when editing ends. A code without history
// leaves the boxes as typed, so new articles can be entered by hand; a failed read also changes
// nothing, but is reported.
void frmDetFactura::txtArticulo_Validate()
{
    auto h = leeHistorialArticulo(m_ctx.db(), txtArticulo->text());
    if (!h) {
        reporta(h.error());
        return;
    }
    if (!h->has_value())
        return;
    const HistorialArticulo &linea = **h;
    txtArticulo->setText(linea.articulo);
    txtDescripcion->setText(linea.descripcion);
    tdbPrecio->ponValor(linea.precio);
    cmbUnidad->setEditText(linea.unidad);
    // Three cases: no value leaves the combo as it is, an empty one blanks it, and a key selects
    // its entry.
    if (linea.objetoImp) {
        if (linea.objetoImp->isEmpty())
            txtObjetoImp->setEditText(QString());
        else
            masterdata::ui::SeleccionaClaveCombo(*linea.objetoImp, txtObjetoImp);
    }
}

// A shown editor destroyed with its capture loses focus while QWidget tears it down, after our
// members are gone: its boxes must not call back into it then.
frmDetFactura::~frmDetFactura()
{
    // The search is recursive, so the boxes inside the tabs are reached too. Just the connections
    // that end in this editor are cut; the lambdas count among them, as they were connected with
    // `this` as context.
    for (QObject *o : findChildren<QObject *>())
        o->disconnect(this);
}

// Reads the boxes, works on the copy with the editor's tax rows, and writes back the tax,
// discount, amount and base. The base must be in its box before the panel's CalcularImpuesto(),
// which takes it from there.
void frmDetFactura::CalcularValores()
{
    CapturaPartida p = leePartida();
    // The qualifier is needed: inside the class the bare name finds this method, which hides the
    // namespace function.
    capture::CalcularValores(p, m_editor.impuestos().filas());
    tdbImpuesto->ponValor(p.impuesto);
    tdbDescuentoArt->ponValor(p.descuento);
    tdbImporte->ponValor(p.importe);
    impuestosPartida->tdbBaseImpuesto->ponValor(p.base);
    impuestosPartida->CalcularImpuesto();
    impuestosPartida->muestra();
}

void frmDetFactura::CmdNuevo_Click()
{
    // The catalogue is reached from here too: its own flag decides.
    if (!shell::Permitido(m_ctx.PermisosUsuario, shell::Permiso::p_visualizar_articulos)) {
        m_ctx.sink.info(QStringLiteral("TELORIN"), shell::MensajeSinPermiso(m_ctx.UsuarioActual));
        return;
    }
    masterdata::ui::frmGridArticulos::Muestra(m_ctx, this);
}

// Null until abreClaves() has been called for the first time, so callers must test it.
masterdata::ui::frmCatalogoClaves33 *frmDetFactura::buscadorClaves() const
{
    return m_claves;
}

// One finder serves both keys. It is created on first use and kept, so the catalog is set again at
// each opening, before show(). raise() brings forward a finder that is already open behind other
// windows.
void frmDetFactura::abreClaves(const QString &catalogo)
{
    if (!m_claves)
        m_claves = new masterdata::ui::frmCatalogoClaves33(m_ctx, this);
    m_claves->CATALOGO = catalogo;
    m_claves->FORMULARIO = this;
    m_claves->show();
    m_claves->raise();
}

// The steps depend on each other: first the tax object is matched to its catalog, then the line is
// checked, then recalculated, and last handed over. A failure returns early with the boxes still
// filled, so the operator can correct and accept again.
void frmDetFactura::cmdAceptar_Click()
{
    if (!masterdata::ui::tomaTecleado(txtObjetoImp)) {
        m_ctx.sink.warning(QStringLiteral("TELORINA"), masterdata::ui::mensajeCajaSinEntrada(txtObjetoImp));
        shell::ui::pintaFondo(txtObjetoImp, QColor(255, 255, 128));
        txtObjetoImp->setFocus();
        return;
    }
    CapturaPartida p = leePartida();
    // The result has two levels: an error means the check itself could not be done, while a value
    // may hold a notice about a field or be empty when the line passes.
    auto aviso = m_partidas.revisa(p, txtObjetoImp->currentText(), m_editor.impuestos().cuenta());
    if (!aviso) {
        reporta(aviso.error());
        return;
    }
    // The two keys are written back from the checked copy, because the line handed over below is
    // read from the boxes again and not from `p`.
    txtClaveProdServ->setText(p.claveProdServ);
    txtClaveUnidad->setText(p.claveUnidad);
    // Paints white the controls up to the one named in the notice. With a notice on tdbCantidad,
    // the unit and the description turn white and the rest keep their colour; without a notice,
    // the six turn white.
    for (QWidget *w : std::initializer_list<QWidget *>{cmbUnidad, txtDescripcion, tdbCantidad, tdbPrecio,
                                                       txtClaveProdServ, txtClaveUnidad}) {
        if (*aviso && (*aviso)->control == w->objectName())
            break;
        shell::ui::pintaFondo(w, Qt::white);
    }
    if (*aviso) {
        avisa(**aviso);
        return;
    }
    // Recalculated before the final read, so that the edition carries amounts that agree with the
    // boxes and the tax rows. The earlier copy `p` lacks these results.
    CalcularValores();
    const EdicionPartida edicion = m_editor.edicion(leePartida());
    // Without a parameter function, default totals parameters are used. Otherwise it is called at
    // this point, so the document's present values apply.
    auto r = m_partidas.acepta(edicion, m_parametros ? m_parametros() : ParametrosTotales{});
    if (!r) {
        reporta(r.error());
        return;
    }
    // A line over the limit brings the suggestion and no partidaAceptada, so listeners hear only
    // of the other successful results.
    if (*r == Aceptacion::ExcedeLimite)
        m_ctx.sink.info(QStringLiteral("VARNEL"),
                        QStringLiteral("El Monto total por factura ha sido excedido, se le "
                                       "sugiere realizar esta partida en otra factura"));
    else
        emit partidaAceptada();
    // The window closes only when an existing line was really modified; the other results that get
    // this far go on to empty the boxes.
    if (edicion.modo == ModoEditor::Modificar && *r == Aceptacion::Modificada) {
        shell::ui::cierraForma(this);
        return;
    }
    limpiaTrasAceptar();
}

void frmDetFactura::limpiaTrasAceptar()
{
    // The editor stays open for the next line: its boxes emptied, the combos keep their texts.
    m_editor.abreNueva();
    for (QLineEdit *t : {txtArticulo, txtDescripcion, txtClaveProdServ, txtClaveUnidad, txtCuentaPredial})
        t->clear();
    // Unlike LimpiaPartida(), this also zeroes the panel's base and amount. The percentage goes to
    // 0 too, and not to the 16 that abreNueva() sets.
    for (CajaImporte *c :
         {tdbCantidad, tdbPrecio, tdbImpuesto, tdbPorcentajeIva, tdbDescuentoArt, tdbPorcentajeDscto,
          tdbImporte, impuestosPartida->tdbBaseImpuesto, impuestosPartida->tdbImporteImpuesto})
        c->ponValor(Decimal(0));
    ChkGrabado->setChecked(false);
    impuestosPartida->muestra();
    muestraAduanas();
    SSTab1->setCurrentIndex(0);
    txtArticulo->setFocus(Qt::OtherFocusReason);
}

// ---- Customs entries -----------------------------------------------------------------------

void frmDetFactura::muestraAduanas()
{
    QList<QStringList> filas;
    for (const auto &a : m_editor.aduanas().filas())
        filas << QStringList{a.articulo,
                             QLocale().toString(a.fecha, QLocale::ShortFormat),
                             a.aduana,
                             a.patente,
                             a.numero,
                             m_editor.modo() == ModoEditor::Modificar ? QString::number(m_editor.control())
                                                                      : QString(),
                             a.partida ? QString::number(*a.partida) : QString()};
    llenaRejilla(MSFGAduana, filas);
}

// Narrows the agents' list to the chosen customs office. A failed read is reported and leaves the
// present list in place.
void frmDetFactura::txtAduana_Click()
{
    auto patentes = leePatentesAduana(m_ctx.db(), txtAduana->currentText());
    if (!patentes) {
        reporta(patentes.error());
        return;
    }
    // Kept because clear() wipes the text and filling an empty combo selects its first item.
    // Setting the index to -1 undoes that choice, and the operator's text is then put back even if
    // the new list lacks it.
    const QString texto = txtPatente->currentText();
    const QSignalBlocker bloqueo(txtPatente);
    txtPatente->clear();
    txtPatente->addItems(*patentes);
    txtPatente->setCurrentIndex(-1);
    txtPatente->setEditText(texto);
}

void frmDetFactura::cmdAgregarAduana_Click()
{
    // A mode other than 0 means a row is being changed. A new row needs the office, the agent and
    // the number, while a change is first tested for the number alone.
    const bool cambio = m_editor.aduanas().modo() != 0;
    const QString titulo = QStringLiteral("TELORINA");
    if (!cambio && (txtPatente->currentText().isEmpty() || txtAduana->currentText().isEmpty() ||
                    txtNumPedimento->text().isEmpty())) {
        m_ctx.sink.show({titulo, QStringLiteral("Ingrese la información faltante."), platform::Icon::None});
        m_editor.aduanas().cancelaCambio();
    } else if (cambio && txtNumPedimento->text().isEmpty()) {
        m_ctx.sink.show({titulo, QStringLiteral("Ingrese un Número de Pedimento."), platform::Icon::None});
    } else if (QComboBox *caja = masterdata::ui::cajaSinEntrada({txtAduana, txtPatente})) {
        // The customs office and the agent are entries of their catalogs: the pedimento is made of
        // their keys. The typed text stays for the operator to mend.
        m_ctx.sink.warning(titulo, masterdata::ui::mensajeCajaSinEntrada(caja));
        shell::ui::pintaFondo(caja, QColor(255, 255, 128));
        caja->setFocus();
        // Leaves before LimpiaCamposAduana(), which would erase the text to be corrected; the
        // other branches end by emptying the boxes.
        return;
    } else {
        // The same path serves a new row and a change: agrega() gets the full row either way, with
        // the article code as it stands in the line now.
        AduanaPartida a;
        a.articulo = txtArticulo->text();
        a.fecha = DTPFecha->date();
        a.aduana = txtAduana->currentText();
        a.patente = formatoPatente(txtPatente->currentText());
        a.numero = txtNumPedimento->text();
        m_editor.aduanas().agrega(a);
        muestraAduanas();
    }
    LimpiaCamposAduana();
}

// Brings the selected row into the boxes; the change is completed with the add button. An empty
// list still shows one blank row that can be selected, so a missing result has to leave the boxes
// alone.
void frmDetFactura::cmdModificarAduana_Click()
{
    const auto fila = m_editor.aduanas().modifica(MSFGAduana->currentRow());
    if (!fila)
        return;
    DTPFecha->setDate(fila->fecha);
    txtAduana->setEditText(fila->aduana);
    txtPatente->setEditText(fila->patente);
    txtNumPedimento->setText(fila->numero);
}

void frmDetFactura::cmdEliminarAduana_Click()
{
    // A true result brings the message that there are no customs entries. The grid and the boxes
    // are refreshed in either case, so they match the editor's rows.
    if (m_editor.aduanas().elimina(MSFGAduana->currentRow()))
        m_ctx.sink.info(QStringLiteral("TELORIN (validando partidas)"), QStringLiteral("No existen Aduanas"));
    muestraAduanas();
    LimpiaCamposAduana();
}

// The date is kept, so entries added one after another start from the same date.
void frmDetFactura::LimpiaCamposAduana()
{
    txtAduana->setEditText(QString());
    txtPatente->setEditText(QString());
    txtNumPedimento->clear();
}

} // namespace capture::ui
