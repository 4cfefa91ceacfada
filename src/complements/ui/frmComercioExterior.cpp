/*
 * Captures the foreign trade complement of a receipt: header fields, goods and goods descriptions,
 * staged under the capture's key. Constant tables describe most header fields; the constructor
 * turns them into widgets that datos and llena later reach by column name. carga either restores
 * staged data or starts from the issuer's data and the receipt's items. Goods and descriptions
 * live in member lists, and muestra redraws both grids from them after a change. Peso amounts are
 * kept beside the goods so that a new dollar rate can recompute them. Accepting completes the
 * boxes, checks, stores and closes, in that order.
 */
#include "complements/ui/frmComercioExterior.h"
#include "complements/ui/Numeros.h"

#include "cfdi/DomicilioCce.h"
#include "masterdata/BuscaEntrada.h"
#include "masterdata/ui/CajaCatalogo.h"
#include "masterdata/ui/CatalogoCombos.h"
#include "platform/ui/ScrollPanel.h"
#include "shell/Contexto.h"

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace complements::ui {

namespace {

// One header field. columna is both the key of the widget in m_campos and the column name that
// datos hands on, so it must be unique across all the tables: a repeated one would replace the
// earlier widget in the map. A leading bar in opciones yields an empty first choice: "|01|02"
// splits into "", "01" and "02".
struct CampoCE {
    const char *columna;
    const char *control;
    const char *etiqueta;
    const char *opciones; // "|"-separated choices of a combo, "*" the catalog's; nullptr: a text box
    const char *inicial;
};

// Each page of header fields, in order.
const CampoCE kOperacion[] = {
    {"VERSION", "txtVersion", "Versión:", nullptr, "2.0"},
    {"MOTIVOTRASLADO", "cmbMtraslado", "Motivo de Traslado:", "|01|02|03|04|05|99", ""},
    {"CLAVEDEPEDIMENTO", "txtClaveDePedimento", "Clave de Pedimento:", nullptr, "A1"},
    {"CERTIFICADOORIGEN", "cmbCertificadoOrigen", "Certificado de Origen:", "0|1", "0"},
    {"NUMEROCERTIFICADOORIGEN", "txtNumCertificadoOrigen", "Núm. Certificado de Origen:", nullptr, ""},
    {"NUMEROEXPORTADORCONFIABLE", "txtNumExportadorConfiable", "Núm. Exportador Confiable:", nullptr, ""},
    {"INCOTERM", "txtIncoterm", "Incoterm:", "*", ""},
    {"OBSERVACIONES", "txtObservaciones", "Observaciones:", nullptr, ""},
};
// emisorCE's values are matched to these fields by column name, and carga looks up EESTADO by its
// literal name to attach the list of states. Renaming a column here would silently leave its box
// unfilled.
const CampoCE kEmisor[] = {
    {"ECURP", "txtECurp", "CURP:", nullptr, ""},
    {"ECALLE", "txtECalle", "Calle:", nullptr, ""},
    {"ENUMEXTERIOR", "txtENumExterior", "Núm. Exterior:", nullptr, ""},
    {"ENUMINTERIOR", "txtENumInterior", "Núm. Interior:", nullptr, ""},
    {"ECOLONIA", "txtEColonia", "Colonia:", nullptr, ""},
    {"ELOCALIDAD", "txtELocalidad", "Localidad:", nullptr, ""},
    {"EREFERENCIA", "txtEReferencia", "Referencia:", nullptr, ""},
    {"EMUNICIPIO", "txtEMunicipio", "Municipio:", nullptr, ""},
    {"EESTADO", "txtEEstado", "Estado:", nullptr, ""},
    {"EPAIS", "txtEPais", "País:", nullptr, ""},
    {"ECODIGOPOSTAL", "txtECodigoPostal", "Código Postal:", nullptr, ""},
};
// The receiver's street and place come from the capture; its numbers, which the capture has no
// box for, are typed here.
const CampoCE kReceptor[] = {
    {"RNUMEROEXTERIOR", "txtRNumExterior", "Núm. Exterior:", nullptr, ""},
    {"RNUMEROINTERIOR", "txtRNumInterior", "Núm. Interior:", nullptr, ""},
};
// These boxes sit inside framePropietario, which carga disables unless the receipt is a transfer.
// datos reads them even while they are disabled.
const CampoCE kPropietario[] = {
    {"PNUMREGIDTRIB", "txtPNumRegIdTrib", "Núm. Reg. Id. Trib.:", nullptr, ""},
    {"PRESIDENCIAFISCAL", "txtPResidenciaFiscal", "Residencia Fiscal:", nullptr, ""},
};
const CampoCE kDestinatario[] = {
    {"DNUMREGIDTRIB", "txtDNumRegIdTrib", "Núm. Reg. Id. Trib.:", nullptr, ""},
    {"DNOMBRE", "txtDNombre", "Nombre:", nullptr, ""},
    {"DCALLE", "txtDCalle", "Calle:", nullptr, ""},
    {"DNUMEROEXTERIOR", "txtDNumExterior", "Núm. Exterior:", nullptr, ""},
    {"DNUMEROINTERIOR", "txtDNumInterior", "Núm. Interior:", nullptr, ""},
    {"DCOLONIA", "txtDColonia", "Colonia:", nullptr, ""},
    {"DLOCALIDAD", "txtDLocalidad", "Localidad:", nullptr, ""},
    {"DREFERENCIA", "txtDReferencia", "Referencia:", nullptr, ""},
    {"DMUNICIPIO", "txtDMunicipio", "Municipio:", nullptr, ""},
    {"DESTADO", "txtDEstado", "Estado:", nullptr, ""},
    {"DPAIS", "txtDPais", "País:", nullptr, ""},
    {"DCODIGOPOSTAL", "txtDCodigoPostal", "Código Postal:", nullptr, ""},
};

// Reads a field as the text to be saved, whichever kind of box it is. A widget that is neither a
// combo nor a line edit, or a null one, gives an empty string.
QString valorCampo(const QWidget *w)
{
    // A catalog's entry is saved by its key ("CIF" of "CIF - COSTE, SEGURO Y FLETE").
    if (auto *c = qobject_cast<const QComboBox *>(w)) {
        const int i = c->currentIndex();
        // An editable combo can keep its current index while its text says something else, for
        // instance after the text was blanked. The key is therefore used only when the text still
        // matches the entry; otherwise the typed text itself is returned. Entries without a key,
        // such as the fixed "0" and "1", are saved by their text.
        if (i >= 0 && c->currentText() == c->itemText(i) && !c->itemData(i).toString().isEmpty())
            return c->itemData(i).toString();
        return c->currentText();
    }
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    return {};
}

void ponCampo(QWidget *w, const QString &v)
{
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        // A saved value shows its entry (a catalog's by its key); an empty one leaves a list without
        // an empty entry as it is, and a value of none stays shown to be mended.
        int i = c->findText(v);
        // The exact text is tried first, then the catalog search, so a saved key such as "CIF" can
        // find the entry that begins with it. A blank value skips the search and matches only a
        // list that has an empty entry.
        if (i < 0 && !v.trimmed().isEmpty())
            i = masterdata::buscaEntrada(masterdata::ui::entradasCaja(c), v);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (!v.trimmed().isEmpty())
            c->setEditText(v);
    } else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(v);
}

} // namespace

frmComercioExterior::frmComercioExterior(shell::Contexto &ctx, QWidget *parent)
    : FormaComplemento(ctx, QStringLiteral("Complemento de Comercio Exterior"), parent)
{
    setObjectName(QStringLiteral("frmComercioExterior"));
    setMinimumWidth(560);
    auto *raiz = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabComercioExterior"));
    // Builds the widgets of one table in order and registers each of them. The list parameter is
    // generic because the tables are arrays of different lengths, which a range loop can walk only
    // while their size is part of the type.
    const auto campos = [this](QFormLayout *f, const auto &lista) {
        for (const CampoCE &c : lista) {
            QWidget *w = nullptr;
            if (c.opciones) {
                const bool catalogo = qstrcmp(c.opciones, "*") == 0;
                // A catalog's box takes typed text, judged against its list.
                auto *cb =
                    combo(f, c.control, QString::fromUtf8(c.etiqueta),
                          catalogo ? QStringList() : QString::fromLatin1(c.opciones).split(QLatin1Char('|')),
                          catalogo);
                // A failure to fill the catalog is shown, but construction goes on and the rest of
                // the form is still built.
                if (catalogo)
                    if (const auto s = masterdata::ui::LlenaIncoterm(m_ctx.db(), cb); !s)
                        avisa(s.error());
                // This has to follow the filling of the list. In a fixed list it selects the entry
                // with that text: "0" picks the first of "0|1", and "" the empty choice of the
                // transfer motives. In the editable Incoterm box it sets the text to blank, so no
                // entry is taken by default.
                cb->setCurrentText(QString::fromLatin1(c.inicial));
                w = cb;
            } else {
                auto *e = texto(f, c.control, QString::fromUtf8(c.etiqueta));
                e->setText(QString::fromLatin1(c.inicial));
                w = e;
            }
            m_campos.insert(QString::fromLatin1(c.columna), w);
            // The map finds a widget by its column; this list keeps the order of the tables, which
            // is the order datos writes the header in.
            m_columnas << QString::fromLatin1(c.columna);
        }
    };

    auto *operacion = new QWidget(tabs);
    auto *fo = new QFormLayout(operacion);
    campos(fo, kOperacion);
    TDBNcambio = texto(fo, "TDBNcambio", QStringLiteral("Tipo de Cambio USD:"));
    TDBNcambio->setToolTip(QStringLiteral("Pesos por dólar del día de la operación."));
    TDBNTUSD = texto(fo, "TDBNTUSD", QStringLiteral("Total USD:"));
    // textEdited fires for the operator's typing but not for setText. llena can thus put back a
    // saved rate without recomputing the saved dollars, and carga has to call aplicaTipoCambio
    // itself after setting the rate.
    connect(TDBNcambio, &QLineEdit::textEdited, this, &frmComercioExterior::aplicaTipoCambio);
    // The same widget that m_campos holds, kept by name because carga clears and disables it.
    cmbMtraslado = qobject_cast<QComboBox *>(m_campos.value(QStringLiteral("MOTIVOTRASLADO")));
    // The version follows the document: the capture writes CFDI 4.0, which takes foreign trade 2.0.
    if (auto *version = qobject_cast<QLineEdit *>(m_campos.value(QStringLiteral("VERSION"))))
        version->setReadOnly(true);
    tabs->addTab(platform::ui::scrollPanel(operacion), QStringLiteral("Operación"));

    auto *emisor = new QWidget(tabs);
    auto *fe = new QFormLayout(emisor);
    campos(fe, kEmisor);
    tabs->addTab(platform::ui::scrollPanel(emisor), QStringLiteral("Emisor"));

    auto *otros = new QWidget(tabs);
    auto *vo = new QVBoxLayout(otros);
    auto *receptor = new QGroupBox(QStringLiteral("Receptor"), otros);
    auto *fr = new QFormLayout(receptor);
    campos(fr, kReceptor);
    vo->addWidget(receptor);
    framePropietario = new QGroupBox(QStringLiteral("Propietario"), otros);
    framePropietario->setObjectName(QStringLiteral("framePropietario"));
    auto *fp = new QFormLayout(framePropietario);
    campos(fp, kPropietario);
    vo->addWidget(framePropietario);
    auto *destinatario = new QGroupBox(QStringLiteral("Destinatario"), otros);
    auto *fd = new QFormLayout(destinatario);
    campos(fd, kDestinatario);
    vo->addWidget(destinatario);
    tabs->addTab(platform::ui::scrollPanel(otros), QStringLiteral("Receptor, Propietario y Destinatario"));

    auto *mercancias = new QWidget(tabs);
    auto *vm = new QVBoxLayout(mercancias);
    auto *fm = new QFormLayout;
    txtNoIdentificacion = texto(fm, "txtNoIdentificacion", QStringLiteral("No. Identificación:"));
    txtFraccionArancelaria = texto(fm, "txtFraccionArancelaria", QStringLiteral("Fracción Arancelaria:"));
    txtCantidadAduana = texto(fm, "txtCantidadAduana", QStringLiteral("Cantidad Aduana:"));
    txtUnidadAduana = texto(fm, "txtUnidadAduana", QStringLiteral("Unidad Aduana:"));
    txtValorUnitarioAduana = texto(fm, "txtValorUnitarioAduana", QStringLiteral("Valor Unitario Aduana:"));
    txtValorDolares = texto(fm, "txtValorDolares", QStringLiteral("Valor Dólares:"));
    // The button row has no parent yet; addRow below makes it part of the form layout, which then
    // owns it.
    auto *bm = new QHBoxLayout;
    connect(boton(bm, "cmdAgregaMercancia", QStringLiteral("Agregar")), &QPushButton::clicked, this,
            &frmComercioExterior::cmdAgregaMercancia_Click);
    connect(boton(bm, "cmdEliminaMercancia", QStringLiteral("Eliminar")), &QPushButton::clicked, this,
            &frmComercioExterior::cmdEliminaMercancia_Click);
    fm->addRow(bm);
    vm->addLayout(fm);
    // The headings must stay in the order in which muestra lists the cells, since GridLista places
    // cells by position alone.
    MSFlexMerc = new GridLista("MSFlexMerc",
                               {QStringLiteral("No. Identificación"), QStringLiteral("Fracción"),
                                QStringLiteral("Cantidad"), QStringLiteral("Unidad"),
                                QStringLiteral("Valor Unitario"), QStringLiteral("Valor Dólares")},
                               mercancias);
    vm->addWidget(MSFlexMerc);
    auto *fx = new QFormLayout;
    txtNoIdentificacionDesc = texto(fx, "txtNoIdentificacionDesc", QStringLiteral("No. Identificación:"));
    txtMarca = texto(fx, "txtMarca", QStringLiteral("Marca:"));
    txtModelo = texto(fx, "txtModelo", QStringLiteral("Modelo:"));
    txtSubModelo = texto(fx, "txtSubModelo", QStringLiteral("SubModelo:"));
    txtNumeroSerie = texto(fx, "txtNumeroSerie", QStringLiteral("Número de Serie:"));
    auto *bx = new QHBoxLayout;
    connect(boton(bx, "cmdAgregaDescripcion", QStringLiteral("Agregar Descripción")), &QPushButton::clicked,
            this, &frmComercioExterior::cmdAgregaDescripcion_Click);
    connect(boton(bx, "cmdEliminaDescripcion", QStringLiteral("Eliminar Descripción")), &QPushButton::clicked,
            this, &frmComercioExterior::cmdEliminaDescripcion_Click);
    fx->addRow(bx);
    vm->addLayout(fx);
    // As with the goods, muestra supplies these cells by position, in the order of the headings.
    MSFlexDet = new GridLista("MSFlexDet",
                              {QStringLiteral("No. Identificación"), QStringLiteral("Marca"),
                               QStringLiteral("Modelo"), QStringLiteral("SubModelo"),
                               QStringLiteral("Número de Serie")},
                              mercancias);
    vm->addWidget(MSFlexDet);
    tabs->addTab(platform::ui::scrollPanel(mercancias), QStringLiteral("Mercancías"));
    raiz->addWidget(tabs);

    auto *botones = new QHBoxLayout;
    connect(boton(botones, "cmdAceptar", QStringLiteral("Aceptar")), &QPushButton::clicked, this,
            &frmComercioExterior::cmdAceptar_Click);
    // Cancelling only closes the form: nothing is stored, and what was staged before stays as it
    // was.
    connect(boton(botones, "cmdCancelar", QStringLiteral("Cancelar")), &QPushButton::clicked, this,
            &QWidget::close);
    raiz->addLayout(botones);
}

// Takes a snapshot of the form without changing it. A rate or total that is empty or unreadable
// comes out as zero. The peso amounts behind the goods are not part of the result, only the
// dollars worked out from them.
DatosCE frmComercioExterior::datos() const
{
    DatosCE d;
    for (const QString &c : m_columnas)
        d.encabezado.append({c, valorCampo(m_campos.value(c))});
    d.tipoCambioUSD = leeNumero(TDBNcambio);
    d.totalUSD = leeNumero(TDBNTUSD);
    d.mercancias = m_mercancias;
    d.descripciones = m_descripciones;
    return d;
}

// Puts staged data back on the form. Columns that have no widget are skipped, and both lists are
// replaced, not added to. m_pesos is left alone: in a newly opened form it is empty, so restored
// goods keep their saved dollars when the rate is edited and only the total is summed again.
void frmComercioExterior::llena(const DatosCE &d)
{
    // The version is the form's own, whatever an older capture staged.
    for (const auto &[c, v] : d.encabezado)
        if (QWidget *w = m_campos.value(c); w && c != QLatin1String("VERSION"))
            ponCampo(w, v);
    TDBNcambio->setText(d.tipoCambioUSD.toString());
    TDBNTUSD->setText(d.totalUSD.toString());
    m_mercancias = d.mercancias;
    m_descripciones = d.descripciones;
    muestra();
}

void frmComercioExterior::carga()
{
    // The transfer motive and the owner belong to transfer vouchers only.
    const bool traslado =
        m_enlace.tipoDeComprobante && m_enlace.tipoDeComprobante() == QLatin1String("Traslado");
    if (!traslado && cmbMtraslado)
        cmbMtraslado->setCurrentText(QString());
    if (cmbMtraslado)
        cmbMtraslado->setEnabled(traslado);
    framePropietario->setEnabled(traslado);

    // The issuer's state is offered from the catalog's list; a name typed without its accents is
    // matched when the data is accepted.
    if (auto *estado = qobject_cast<QLineEdit *>(m_campos.value(QStringLiteral("EESTADO")));
        estado && !estado->completer()) {
        auto nombres = cfdi::nombresEstados(m_ctx.db(), QStringLiteral("MEX"));
        if (!nombres) {
            avisa(nombres.error());
            return;
        }
        auto *completa = new QCompleter(*nombres, estado);
        completa->setCaseSensitivity(Qt::CaseInsensitive);
        completa->setFilterMode(Qt::MatchContains);
        estado->setCompleter(completa);
    }

    // There are two levels to test: the result itself fails when the read fails, while a good
    // result may still hold nothing when no data are staged for this key.
    auto staged = CargaTempCE(m_ctx.db(), m_enlace.clave);
    if (!staged) {
        avisa(staged.error());
        return;
    }
    // Staged data are used only if the link asks for them. Otherwise the form is filled afresh
    // from the issuer and the receipt, even when something is staged.
    if (*staged && m_enlace.recargaGuardados) {
        llena(**staged);
        return;
    }
    auto emisor = emisorCE(m_ctx.db());
    if (!emisor) {
        avisa(emisor.error());
        return;
    }
    for (const auto &[c, v] : *emisor)
        if (QWidget *w = m_campos.value(c))
            ponCampo(w, v);
    // A receipt in dollars gives the dollar's rate; any other leaves it to the operator, and its
    // goods' dollars follow once it is entered (a rate of 1 would declare pesos as dollars).
    const Decimal tipoDocumento = m_enlace.tipoCambio ? m_enlace.tipoCambio() : Decimal(1);
    const bool dolares = m_enlace.moneda && m_enlace.moneda() == QLatin1String("USD");
    m_pesos.clear();
    if (m_enlace.partidas) {
        // Only the article comes from the receipt. Its tariff code, quantity, unit and unit value
        // start empty or zero, and aplicaTipoCambio fills in the dollars below.
        for (const auto &[articulo, importe] : m_enlace.partidas()) {
            m_mercancias.append({articulo, QString(), Decimal(), QString(), Decimal(), Decimal()});
            // Amounts are held in pesos whatever the receipt's currency: 100 at a rate of 18.5 is
            // kept as 1850, and a rate of zero or less counts as 1. Entry i belongs to item i of
            // m_mercancias, so both lists have to grow and shrink together for these goods.
            m_pesos.append(importe * (tipoDocumento.sign() > 0 ? tipoDocumento : Decimal(1)));
        }
    }
    TDBNcambio->setText(dolares ? tipoDocumento.toString() : QString());
    // Needed for an empty rate as well, since this call is also what draws the new goods in the
    // grid.
    aplicaTipoCambio();
}

// Recomputes the goods' dollars and their total from the rate in the box. At 17.5, an item of 3500
// pesos becomes 200.00 dollars. Each item is rounded before it is added, so the total agrees with
// the rows shown: three items of 100 pesos at 17 give 5.88 each and 17.64 in all, not the 17.65 of
// 300 / 17.
void frmComercioExterior::aplicaTipoCambio()
{
    const Decimal tipo = leeNumero(TDBNcambio);
    Decimal total;
    for (qsizetype i = 0; i < m_mercancias.size(); ++i) {
        // Goods beyond the end of m_pesos were typed by hand or restored, and keep their own
        // dollars. For the others a missing or non-positive rate gives zero, which also avoids a
        // division by zero.
        if (i < m_pesos.size())
            m_mercancias[i].valorDolares = tipo.sign() > 0 ? (m_pesos.at(i) / tipo).round(2) : Decimal();
        total += m_mercancias.at(i).valorDolares;
    }
    // Without a usable rate the total is left blank instead of showing a zero.
    TDBNTUSD->setText(tipo.sign() > 0 ? total.round(2).toString() : QString());
    muestra();
}

void frmComercioExterior::cmdAgregaMercancia_Click()
{
    if (txtNoIdentificacion->text().trimmed().isEmpty()) {
        revisa(shell::requerido(QStringLiteral("txtNoIdentificacion"), QString()));
        return;
    }
    // The authority takes no customs quantity of zero: an empty box leaves it out, a zero is refused.
    if (!txtCantidadAduana->text().trimmed().isEmpty() && leeNumero(txtCantidadAduana).sign() <= 0) {
        revisa(shell::Revision(shell::Aviso{QStringLiteral("txtCantidadAduana"),
                                            QStringLiteral("La Cantidad Aduana debe ser mayor a cero."),
                                            QStringLiteral("TELORIN"), platform::Icon::Warning}));
        return;
    }
    // The new item goes to the end and gets no entry in m_pesos. The receipt's goods thus keep
    // their matching positions, and the dollars typed for this one survive a change of rate.
    m_mercancias.append({txtNoIdentificacion->text().trimmed(), txtFraccionArancelaria->text().trimmed(),
                         leeNumero(txtCantidadAduana), txtUnidadAduana->text().trimmed(),
                         leeNumero(txtValorUnitarioAduana), leeNumero(txtValorDolares)});
    for (QLineEdit *e : {txtNoIdentificacion, txtFraccionArancelaria, txtCantidadAduana, txtUnidadAduana,
                         txtValorUnitarioAduana, txtValorDolares})
        e->clear();
    muestra();
}

void frmComercioExterior::cmdEliminaMercancia_Click()
{
    // The grid row is also the index in the list, because muestra draws one row per item in list
    // order. With no row chosen r is -1 and nothing is removed.
    const int r = MSFlexMerc->seleccionado();
    if (r >= 0 && r < m_mercancias.size())
        m_mercancias.removeAt(r);
    // The peso amount has to go with its item. If row 0 of three were removed from the goods
    // alone, the amounts would shift and the next item would be valued with the removed one's
    // pesos. A row past the end of m_pesos has no amount to remove.
    if (r >= 0 && r < m_pesos.size())
        m_pesos.removeAt(r);
    muestra();
}

void frmComercioExterior::cmdAgregaDescripcion_Click()
{
    // The brand is the one required box; the identification and the others may stay empty.
    if (txtMarca->text().trimmed().isEmpty()) {
        revisa(shell::requerido(QStringLiteral("txtMarca"), QString()));
        return;
    }
    m_descripciones.append({txtNoIdentificacionDesc->text().trimmed(), txtMarca->text().trimmed(),
                            txtModelo->text().trimmed(), txtSubModelo->text().trimmed(),
                            txtNumeroSerie->text().trimmed()});
    for (QLineEdit *e : {txtNoIdentificacionDesc, txtMarca, txtModelo, txtSubModelo, txtNumeroSerie})
        e->clear();
    muestra();
}

void frmComercioExterior::cmdEliminaDescripcion_Click()
{
    const int r = MSFlexDet->seleccionado();
    // Descriptions have no parallel list, so removing the entry itself is enough.
    if (r >= 0 && r < m_descripciones.size())
        m_descripciones.removeAt(r);
    muestra();
}

void frmComercioExterior::cmdAceptar_Click()
{
    // Has to come before datos, so that a typed text which names an entry is read as that entry
    // and saved by its key.
    tomaCajas();
    const DatosCE d = datos();
    // The short circuit shows one message at a time: the box check runs only when revisaCE's
    // result lets the form go on. Either refusal leaves the form open with its data.
    if (!revisa(revisaCE(m_ctx.db(), d)) || !cajasConEntrada())
        return;
    // The form closes only after the data are stored. If storing fails, the failure is shown and
    // the operator can try again without retyping.
    if (informa(GuardaTempCE(m_ctx.db(), m_enlace.clave, d)))
        close();
}

// Rebuilds both grids from the member lists, which are the data that count; the grids only show
// them. Because the rows are cleared and appended in list order, row numbers can serve as list
// indexes when deleting. The previous selection is lost with the old rows.
void frmComercioExterior::muestra()
{
    MSFlexMerc->vacia();
    for (const MercanciaCE &m : m_mercancias)
        MSFlexMerc->pon(-1, {m.noIdentificacion, m.fraccionArancelaria,
                             m.cantidadAduana.isZero() ? QString() : m.cantidadAduana.toString(),
                             m.unidadAduana, m.valorUnitarioAduana.toString(), m.valorDolares.toString()});
    MSFlexDet->vacia();
    for (const DescripcionCE &x : m_descripciones)
        MSFlexDet->pon(-1, {x.noIdentificacion, x.marca, x.modelo, x.subModelo, x.numeroSerie});
}

} // namespace complements::ui
