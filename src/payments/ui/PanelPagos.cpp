/*
 * Builds three widgets of the payment receipt form: the bank and SPEI data of one payment, the
 * grid of totals and the legend check boxes. Data enters through carga or muestra and, where it
 * can be edited, leaves through copia, which fills the caller's structure. In the bank widget each
 * edit passes through cambio to the owner's callback, while two rules decide which fields are
 * enabled. The legends live in an array indexed by legend type, and the check boxes act as
 * switches over it.
 */
#include "payments/ui/PanelPagos.h"

#include "capture/ui/Controles.h"
#include "capture/ui/PanelPlegable.h"
#include "masterdata/ClienteComun.h"
#include "platform/ui/KeyFilter.h"
#include "shell/FiltrosTecla.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace payments::ui {

using capture::ui::PanelPlegable;

namespace {

// Makes the bold title label of a folding panel, without a parent because the panel receives it.
// The name must be "lbl" plus the panel's own name, since the contextual help drops those three
// letters to reach the panel's key.
QLabel *titulo(const char *nombre, const QString &texto)
{
    auto *l = new QLabel(texto);
    l->setObjectName(QString::fromLatin1(nombre));
    QFont negrita = l->font();
    negrita.setBold(true);
    l->setFont(negrita);
    return l;
}

// Adds a labelled row to the form layout and returns the label, so that the caller can keep it and
// enable or disable it along with its field. The buddy link lets a shortcut in the label move the
// focus to the field.
QLabel *etiqueta(QFormLayout *f, QWidget *padre, const char *nombre, const QString &texto, QWidget *campo)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setBuddy(campo);
    f->addRow(l, campo);
    return l;
}

QLineEdit *texto(QWidget *padre, const char *nombre, const QString &ayuda)
{
    QLineEdit *e = capture::ui::nuevoTexto(padre, nombre);
    e->setToolTip(ayuda);
    return e;
}

} // namespace

// Creates the fields first, then their labels, which need the field as buddy, and connects the
// signals last. The order in which etiqueta is called is the order of the rows on screen.
DatosBancoPago::DatosBancoPago(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DatosBancoPago"));
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    framePagoBancario = new PanelPlegable(
        QStringLiteral("framePagoBancario"),
        titulo("lblFramePagoBancario", QStringLiteral("Información Bancaria del Pago")), true, this);
    framePagoSPEI = new PanelPlegable(
        QStringLiteral("framePagoSPEI"),
        titulo("lblFramePagoSPEI", QStringLiteral("Datos de Transferencia SPEI")), true, this);
    raiz->addWidget(framePagoBancario);
    raiz->addWidget(framePagoSPEI);

    QWidget *banco = framePagoBancario->contenido();
    auto *fb = new QFormLayout(banco);
    txtRFCEmisorCtaOrd =
        texto(banco, "txtRFCEmisorCtaOrd", QStringLiteral("Se debe Ingresar el RFC de la Entidad Emisora."));
    txtNomBancoOrdExt =
        texto(banco, "txtNomBancoOrdExt", QStringLiteral("Se debe Ingresar el Nombre Banco Ordenante."));
    txtNomBancoOrdExt->setMaxLength(300);
    txtCtaOrdenante = texto(banco, "txtCtaOrdenante",
                            QStringLiteral("Se debe Ingresar el Núm. Cuenta con la que realizo el Pago."));
    txtCtaOrdenante->setMaxLength(50);
    txtRFCEmisorCtaBen = texto(
        banco, "txtRFCEmisorCtaBen",
        QStringLiteral("Se debe ingresar la Clave del RFC de la Entidad operadora de la Cuenta Destino."));
    txtCtaBeneficiario =
        texto(banco, "txtCtaBeneficiario",
              QStringLiteral("Se debe Ingresar el Número de Cuenta en donde se Recibió el Pago."));
    txtCtaBeneficiario->setMaxLength(50);
    // A Mexican RFC has 12 characters for a company and 13 for a person, so 13 is the limit for
    // both fields. The same key filters go on the two of them.
    for (QLineEdit *rfc : {txtRFCEmisorCtaOrd, txtRFCEmisorCtaBen}) {
        rfc->setMaxLength(13);
        platform::ui::installKeyFilter(rfc, {shell::Mayusculas, shell::CaracteresValidos});
    }
    lblRFCEmisor =
        etiqueta(fb, banco, "lblRFCEmisor", QStringLiteral("RFC Emisor Cta Ord:"), txtRFCEmisorCtaOrd);
    lblNomBancoOrdExt = etiqueta(fb, banco, "lblNomBancoOrdExt",
                                 QStringLiteral("Nombre Banco Ordenante Ext:"), txtNomBancoOrdExt);
    lblCtaOrdenante =
        etiqueta(fb, banco, "lblCtaOrdenante", QStringLiteral("Cuenta Ordenante:"), txtCtaOrdenante);
    lblRFCEmisorBen =
        etiqueta(fb, banco, "lblRFCEmisorBen", QStringLiteral("RFC Emisor Cta Ben:"), txtRFCEmisorCtaBen);
    lblCtaBeneficiario =
        etiqueta(fb, banco, "lblCtaBeneficiario", QStringLiteral("Cuenta Beneficiario:"), txtCtaBeneficiario);

    QWidget *spei = framePagoSPEI->contenido();
    auto *fs = new QFormLayout(spei);
    txtTipoCadPago = capture::ui::nuevoCombo(spei, "txtTipoCadPago");
    txtTipoCadPago->setToolTip(QStringLiteral("Seleccione el Tipo Cadena Pago:"));
    const QString requerido =
        QStringLiteral("Es Requerido en caso del que Campo Tipo Cad Pago contenga Información.");
    txtCertPago = texto(spei, "txtCertPago", requerido);
    txtCadPago = texto(spei, "txtCadPago", requerido);
    txtCadPago->setMaxLength(8192);
    txtSelloPago = texto(spei, "txtSelloPago", requerido);
    lblTipoCadPago = etiqueta(fs, spei, "lblTipoCadPago", QStringLiteral("Tipo Cad Pago:"), txtTipoCadPago);
    lblCertPago = etiqueta(fs, spei, "lblCertPago", QStringLiteral("Cert Pago:"), txtCertPago);
    lblCadPago = etiqueta(fs, spei, "lblCadPago", QStringLiteral("Cad Pago:"), txtCadPago);
    lblSelloPago = etiqueta(fs, spei, "lblSelloPago", QStringLiteral("Sello Pago"), txtSelloPago);

    // textChanged also fires when code sets the text, so the clearing done by a rule reaches
    // alCambiar just as typing does.
    for (QLineEdit *e : {txtRFCEmisorCtaOrd, txtNomBancoOrdExt, txtCtaOrdenante, txtRFCEmisorCtaBen,
                         txtCtaBeneficiario, txtCertPago, txtCadPago, txtSelloPago})
        connect(e, &QLineEdit::textChanged, this, [this] { cambio(); });
    // The rule runs before the notice, so alCambiar finds the certificate, chain and seal already
    // enabled or disabled for the new type.
    connect(txtTipoCadPago, &QComboBox::currentTextChanged, this, [this] {
        aplicaTipoCadena();
        cambio();
    });
    // No signal has fired yet, so the rule is applied by hand; otherwise the three dependent
    // fields would open enabled with an empty chain type.
    aplicaTipoCadena();
}

// Single way out to the owner's callback. It stays silent while carga is filling the fields and
// when no callback has been set.
void DatosBancoPago::cambio()
{
    if (!m_cargando && alCambiar)
        alCambiar();
}

// Applies one of two states according to formaSinDatosBancarios: everything disabled and emptied,
// or the bank fields and the chain type open for input. Enabling does not bring back values that
// an earlier call cleared.
void DatosBancoPago::aplicaFormaPago(const QString &textoForma)
{
    if (formaSinDatosBancarios(textoForma)) {
        const QList<QWidget *> nueve = {
            txtRFCEmisorCtaOrd, lblRFCEmisor,       txtNomBancoOrdExt, lblNomBancoOrdExt,  txtCtaOrdenante,
            lblCtaOrdenante,    txtRFCEmisorCtaBen, lblRFCEmisorBen,   txtCtaBeneficiario, lblCtaBeneficiario,
            txtTipoCadPago,     lblTipoCadPago,     txtCertPago,       lblCertPago,        txtCadPago,
            lblCadPago,         txtSelloPago,       lblSelloPago};
        for (QWidget *w : nueve)
            w->setEnabled(false);
        // Each field that held text emits its own change, so alCambiar can run several times in
        // one call: with three fields filled it runs three times here. The callback must accept a
        // half-cleared panel.
        for (QLineEdit *e : {txtRFCEmisorCtaOrd, txtNomBancoOrdExt, txtCtaOrdenante, txtRFCEmisorCtaBen,
                             txtCtaBeneficiario, txtCertPago, txtCadPago, txtSelloPago})
            e->clear();
        // Both the chosen entry and the edit text are reset. If the text changes, aplicaTipoCadena
        // runs as well and leaves the certificate, chain and seal disabled, in agreement with the
        // loop above.
        txtTipoCadPago->setCurrentIndex(-1);
        txtTipoCadPago->setEditText(QString());
        return;
    }
    // The certificate, chain and seal are left out on purpose of this list: they depend on the
    // chain type, and enabling them here would open them while it is empty.
    for (QWidget *w : std::initializer_list<QWidget *>{
             txtRFCEmisorCtaOrd, lblRFCEmisor, txtNomBancoOrdExt, lblNomBancoOrdExt, txtCtaOrdenante,
             lblCtaOrdenante, txtRFCEmisorCtaBen, lblRFCEmisorBen, txtCtaBeneficiario, lblCtaBeneficiario,
             txtTipoCadPago, lblTipoCadPago})
        w->setEnabled(true);
}

// Only text other than blanks counts as a chain type: "  " trims to nothing and keeps the three
// fields disabled. Their contents are not touched, so removing the type does not erase them.
void DatosBancoPago::aplicaTipoCadena()
{
    const bool conCadena = !txtTipoCadPago->currentText().trimmed().isEmpty();
    for (QWidget *w : std::initializer_list<QWidget *>{txtCertPago, lblCertPago, txtCadPago, lblCadPago,
                                                       txtSelloPago, lblSelloPago})
        w->setEnabled(conCadena);
}

// Shows a stored payment. Every setText can emit a change, and without the flag alCambiar would
// run while the later fields still hold the previous payment's data. The chain type rule is not
// held back by the flag, so the dependent fields still follow the loaded type.
void DatosBancoPago::carga(const PagoCapturado &p)
{
    m_cargando = true;
    txtRFCEmisorCtaOrd->setText(p.rfcEmisorCtaOrd);
    txtNomBancoOrdExt->setText(p.nomBancoOrdExt);
    txtCtaOrdenante->setText(p.ctaOrdenante);
    txtRFCEmisorCtaBen->setText(p.rfcEmisorCtaBen);
    txtCtaBeneficiario->setText(p.ctaBeneficiario);
    // The payment stores the code alone while the entries begin with it, hence the prefix search:
    // "01" finds the entry that starts with "01". The empty code is handled apart because an empty
    // prefix matches any entry and would select the first.
    const int tipo =
        p.tipoCadPago.isEmpty() ? -1 : txtTipoCadPago->findText(p.tipoCadPago, Qt::MatchStartsWith);
    txtTipoCadPago->setCurrentIndex(tipo);
    // A code missing from the list is shown as plain text instead of being lost from view.
    if (tipo < 0)
        txtTipoCadPago->setEditText(p.tipoCadPago);
    txtCertPago->setText(p.certPago);
    txtCadPago->setText(p.cadPago);
    txtSelloPago->setText(p.selloPago);
    m_cargando = false;
}

// Counterpart of carga. It writes only the bank and SPEI members of the payment, so the caller's
// other data in the structure stays as it was.
void DatosBancoPago::copia(PagoCapturado &p) const
{
    p.rfcEmisorCtaOrd = txtRFCEmisorCtaOrd->text();
    p.nomBancoOrdExt = txtNomBancoOrdExt->text().trimmed();
    p.ctaOrdenante = txtCtaOrdenante->text().trimmed();
    p.rfcEmisorCtaBen = txtRFCEmisorCtaBen->text();
    p.ctaBeneficiario = txtCtaBeneficiario->text().trimmed();
    // The combo shows code and description, but the payment keeps only the code, which carga later
    // looks up by prefix.
    p.tipoCadPago = masterdata::TraeClaveCombo(txtTipoCadPago->currentText(), QStringLiteral("-"), -1);
    p.certPago = txtCertPago->text().trimmed();
    p.cadPago = txtCadPago->text().trimmed();
    p.selloPago = txtSelloPago->text().trimmed();
}

TotalesPagos::TotalesPagos(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TotalesPagos"));
    auto *g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Totales"), this), 0, 0);
    // Each entry ties a label member to its object name and caption through a pointer to member,
    // so one loop creates and assigns them all. A label added to the class needs an entry here, or
    // its pointer stays unset when muestra uses it.
    struct Caja {
        QLabel *TotalesPagos::*miembro;
        const char *nombre;
        const char *titulo;
    };
    static const Caja cajas[] = {
        {&TotalesPagos::TDBNTotalRetencionesIVA, "TDBNTotalRetencionesIVA", " Retenciones IVA"},
        {&TotalesPagos::TDBNTotalRetencionesISR, "TDBNTotalRetencionesISR", "Retenciones ISR"},
        {&TotalesPagos::TDBNTotalRetencionesIEPS, "TDBNTotalRetencionesIEPS", "Retenciones IEPS"},
        {&TotalesPagos::TDBNTotalTrasBaseIVA16, "TDBNTotalTrasBaseIVA16", "Traslados Base IVA 16"},
        {&TotalesPagos::TDBNTotalTrasladosImpIVA16, "TDBNTotalTrasladosImpIVA16", "Traslados Imp IVA 16"},
        {&TotalesPagos::TDBNTotalTrasBaseIVA8, "TDBNTotalTrasBaseIVA8", "Traslados Base IVA 8"},
        {&TotalesPagos::TDBNTotalTrasImpIVA8, "TDBNTotalTrasImpIVA8", "Traslados Imp IVA 8"},
        {&TotalesPagos::TDBNTotalTrasBaseIVA0, "TDBNTotalTrasBaseIVA0", "Traslados Base IVA 0"},
        {&TotalesPagos::TDBNTotalTrasImpIVA0, "TDBNTotalTrasImpIVA0", "Traslados Imp IVA 0"},
        {&TotalesPagos::TDBNTotalTrasBaseIVAEx, "TDBNTotalTrasBaseIVAEx", "Traslados Base IVA Exento"},
        {&TotalesPagos::TDBNMontoTotalPagos, "TDBNMontoTotalPagos", "Monto Total Pagos:"},
    };
    int i = 0;
    for (const Caja &c : cajas) {
        auto *caja = new QLabel(QStringLiteral("0.00"), this);
        caja->setObjectName(QString::fromLatin1(c.nombre));
        caja->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caja->setFrameShape(QFrame::StyledPanel);
        auto *leyenda = new QLabel(QString::fromUtf8(c.titulo), this);
        leyenda->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Four totals per band, each band taking a caption row and a value row below the heading
        // in row 0. Total number 5 gives 1 + (5 / 4) * 2 = 3, so its caption is in row 3, column
        // 1, and its value in row 4.
        const int fila = 1 + (i / 4) * 2;
        g->addWidget(leyenda, fila, i % 4);
        g->addWidget(caja, fila + 1, i % 4);
        this->*c.miembro = caja;
        ++i;
    }
}

void TotalesPagos::muestra(const cfdi::TotalesPagos20 &t)
{
    // A total the receipt does not carry shows as 0.00, the same as a real zero, and so replaces
    // the figure of an earlier call.
    const auto pon = [](QLabel *caja, const cfdi::OptDecimal &v) {
        caja->setText(v.value_or(platform::Decimal()).round(2).toFixed(2));
    };
    pon(TDBNTotalRetencionesIVA, t.totalRetencionesIVA);
    pon(TDBNTotalRetencionesISR, t.totalRetencionesISR);
    pon(TDBNTotalRetencionesIEPS, t.totalRetencionesIEPS);
    pon(TDBNTotalTrasBaseIVA16, t.totalTrasladosBaseIVA16);
    pon(TDBNTotalTrasladosImpIVA16, t.totalTrasladosImpuestoIVA16);
    pon(TDBNTotalTrasBaseIVA8, t.totalTrasladosBaseIVA8);
    pon(TDBNTotalTrasImpIVA8, t.totalTrasladosImpuestoIVA8);
    pon(TDBNTotalTrasBaseIVA0, t.totalTrasladosBaseIVA0);
    pon(TDBNTotalTrasImpIVA0, t.totalTrasladosImpuestoIVA0);
    pon(TDBNTotalTrasBaseIVAEx, t.totalTrasladosBaseIVAExento);
    pon(TDBNMontoTotalPagos, t.montoTotalPagos);
}

LeyendasPago::LeyendasPago(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LeyendasPago"));
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    const auto nueva = [&](const char *nombre, const QString &titulo) {
        auto *c = new QCheckBox(titulo, this);
        c->setObjectName(QString::fromLatin1(nombre));
        fila->addWidget(c);
        return c;
    };
    chkPagare = nueva("chkPagare", QStringLiteral("Pagaré"));
    chkGarantia = nueva("chkGarantia", QStringLiteral("Garantía"));
    chkServicio = nueva("chkServicio", QStringLiteral("Servicio"));
    chkPromocion = nueva("chkPromocion", QStringLiteral("Promociones"));
    chkCupon = nueva("chkCupon", QStringLiteral("Cupón"));
    fila->addStretch();
    // The boxes are connected by legend type and not by their order on screen, which puts Garantía
    // before Servicio. The index is captured by value because the loop variable is gone when the
    // signal arrives.
    for (int i = 0; i < capture::kNumLeyendas; ++i)
        connect(caja(capture::TipoLeyenda(i)), &QCheckBox::toggled, this,
                [this, i](bool marcada) { capture::alternaLeyenda(m_leyendas[size_t(i)], marcada); });
}

// Links the legend type, which is also the index into m_leyendas, with its check box. A new type
// needs a case here, or it falls through to the Pagaré box.
QCheckBox *LeyendasPago::caja(capture::TipoLeyenda t) const
{
    switch (t) {
    case capture::TipoLeyenda::Pagare: return chkPagare;
    case capture::TipoLeyenda::Servicio: return chkServicio;
    case capture::TipoLeyenda::Garantia: return chkGarantia;
    case capture::TipoLeyenda::Promocion: return chkPromocion;
    case capture::TipoLeyenda::Cupon: return chkCupon;
    }
    return chkPagare;
}

// On a read error it returns before touching anything, so the boxes and texts keep their previous
// state.
platform::Status LeyendasPago::carga(platform::db::Db &db)
{
    auto emisor = capture::leeLeyendasEmisor(db);
    if (!emisor)
        return emisor.error();
    for (size_t i = 0; i < size_t(capture::kNumLeyendas); ++i) {
        QCheckBox *c = caja(capture::TipoLeyenda(i));
        // The state has just been set from the issuer's data; without the blocker, setChecked
        // would emit toggled and alternaLeyenda would alter it again.
        const QSignalBlocker bloqueo(c);
        m_leyendas[i] = capture::iniciaLeyenda(emisor->at(i));
        c->setChecked(m_leyendas[i].marcada);
        c->setEnabled(m_leyendas[i].habilitada);
    }
    return {};
}

// Takes the texts from m_leyendas, where each toggle has already been applied, and not from the
// captions of the boxes.
void LeyendasPago::copia(EncabezadoPago &e) const
{
    const auto texto = [this](capture::TipoLeyenda t) { return m_leyendas.at(size_t(t)).leyenda; };
    e.leyendaPagare = texto(capture::TipoLeyenda::Pagare);
    e.leyendaGarantia = texto(capture::TipoLeyenda::Garantia);
    e.leyendaServicio = texto(capture::TipoLeyenda::Servicio);
    e.leyendaPromocion = texto(capture::TipoLeyenda::Promocion);
    e.leyendaCupon = texto(capture::TipoLeyenda::Cupon);
}

} // namespace payments::ui
