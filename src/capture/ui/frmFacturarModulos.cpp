// The capture form's hand-overs: the complement forms linked to the capture, the Liverpool
// addendum staged under it, and the issuer's printed legends.

#include "capture/ui/frmFacturar.h"

#include "addenda/ui/frmAddendaCliente.h"
#include "addenda/ui/frmAddendaLiverpool.h"
#include "capture/ui/DetalleArticulos.h"
#include "complements/Complementos.h"
#include "complements/ui/FormaComplemento.h"
#include "shell/Contexto.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>

namespace capture::ui {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

QWidget *frmFacturar::abreModulo(const QString &forma)
{
    if (forma.isEmpty() || !m_modulos.abre)
        return nullptr;
    if (m_modulos.disponible && !m_modulos.disponible(forma))
        return nullptr;
    QWidget *w = m_modulos.abre(forma);
    // The opener may hand back a window that is already listed, so it goes in once; cierraModulos
    // walks this list to close what the capture opened.
    if (w && !m_modulosAbiertos.contains(w))
        m_modulosAbiertos.append(w);
    return w;
}

// Builds the link that a complement form keeps. Only clave is a value taken now; the rest are
// callbacks that read or change the capture when the form calls them, so the form sees later
// edits. They capture this and must not be called once the capture form is gone.
complements::EnlaceCaptura frmFacturar::enlaceComplemento()
{
    complements::EnlaceCaptura e;
    // The capture keeps a copy of what the forms stage, and stages it again when it saves.
    e.clave = detalle->partidas().claveComplementos();
    // Gives the subtotal of the last calculation; it does not recalculate, which is what
    // recalculaTotales is for.
    e.subtotal = [this] { return detalle->totales().subtotal; };
    e.recalculaTotales = [this] {
        if (auto s = detalle->recalcula(); !s)
            reporta(s.error());
    };
    // "T - Traslado" as the complement forms compare it: the description after the code.
    e.tipoDeComprobante = [this] { return descripcion(txtTipoDeComprobante->currentText()); };
    e.quitaComplemento = [this] { txtComplementos->setEditText(QString()); };
    e.partidas = [this] {
        QList<QPair<QString, Decimal>> out;
        for (const LineaCaptura &l : detalle->partidas().partidas())
            out.append({l.datos.articulo, l.datos.importe});
        return out;
    };
    e.tipoCambio = [this] {
        // Thousands commas are dropped before parsing, so "1,234.50" is read as 1234.50; text that
        // does not parse gives a default Decimal instead of an error.
        const auto d = Decimal::parse(tdbTipoCambio->text().trimmed().remove(QLatin1Char(',')));
        return d ? *d : Decimal();
    };
    e.moneda = [this] { return clave(txtMoneda->currentText()); };
    return e;
}

void frmFacturar::abreComplemento()
{
    // The complement forms read the document's current total.
    if (auto s = detalle->recalcula(); !s)
        reporta(s.error());
    const QString texto = txtComplementos->currentText();
    const QString forma = formaModulo(complementosCaptura(), texto);
    // The same conditions as in abreModulo, tested early so that the operator is not asked about
    // saved data for a form that cannot open.
    if (forma.isEmpty() || !m_modulos.abre || (m_modulos.disponible && !m_modulos.disponible(forma)))
        return;
    complements::EnlaceCaptura enlace = enlaceComplemento();
    if (texto == kComercioExterior) {
        // Only this capture's staged rows count: another workstation's are not "saved data" here.
        auto hay = complements::hayStaging(m_ctx.db(), QStringLiteral("TEMP_COMERCIOEXTERIOR"), enlace.clave);
        if (!hay) {
            reporta(hay.error());
            return;
        }
        // Without staged rows nothing is asked and recargaGuardados keeps its default; with them,
        // only a Yes turns the reload on.
        if (*hay)
            enlace.recargaGuardados =
                m_ctx.sink.show({QStringLiteral("Comercio Exterior"),
                                 QStringLiteral("Tienes datos Guardados en este modulo, ¿Desea editarlo?"),
                                 Icon::None, Buttons::YesNo}) == Answer::Yes;
    }
    // The cast gives null both when nothing opened and when the window is no complement form; such
    // a window stays open but gets no link.
    if (auto *f = qobject_cast<complements::ui::FormaComplemento *>(abreModulo(forma)))
        f->enlaza(enlace);
}

// Copies the totals as they stand, without recalculating: a caller that needs current figures must
// run detalle->recalcula() first, as the source set in abreAddenda does.
addenda::DocumentoLiverpool frmFacturar::documentoLiverpool() const
{
    addenda::DocumentoLiverpool d;
    d.tipoDocumento = cmbDocumento->currentText();
    d.importeLetra = detalle->totales().letra;
    d.subtotal = detalle->totales().subtotal;
    for (const LineaCaptura &l : const_cast<DetalleArticulos *>(detalle)->partidas().partidas())
        d.partidas.append({l.datos.articulo, l.datos.descripcion, l.datos.cantidad.toString(), l.datos.unidad,
                           l.datos.precio, l.datos.importe});
    return d;
}

void frmFacturar::abreAddenda()
{
    const QString texto = txtTitulo->currentText();
    QWidget *w = abreModulo(formaModulo(addendasCaptura(), texto));
    // The two addendum forms deliver differently: the customer's calls back with a finished
    // fragment, while Liverpool's stages rows in the database and reports them through its
    // guardada signal.
    if (auto *cliente = qobject_cast<addenda::ui::frmAddendaCliente *>(w)) {
        cliente->entregaACaptura([this](const addenda::Addenda &a) { ponAddendaCliente(a); });
        return;
    }
    auto *liverpool = qobject_cast<addenda::ui::frmAddendaLiverpool *>(w);
    if (!liverpool)
        return;
    // Storing again replaces the rows staged under the same folio.
    liverpool->FolioTemp = m_liverpool.folioTemp;
    // The same user and capture pair that cierraModulos builds to discard the staged rows; if the
    // two differed, the discard would not address what was staged here.
    liverpool->Clave = {m_ctx.UsuarioActual, detalle->partidas().captura()};
    // The form asks for the document when it needs it, so lines edited after opening are included.
    // A failed recalculation is reported and the document is still delivered.
    liverpool->setFuente([this] {
        if (auto s = detalle->recalcula(); !s)
            reporta(s.error());
        return documentoLiverpool();
    });
    // abreModulo can return a window that was connected before; without UniqueConnection each
    // reopening would add one more call of liverpoolGuardada per save. Qt can detect the duplicate
    // because the slot is a member function, not a lambda.
    connect(liverpool, &addenda::ui::frmAddendaLiverpool::guardada, this, &frmFacturar::liverpoolGuardada,
            Qt::UniqueConnection);
}

// The customer's fragment becomes the capture's addendum: its word the title, each line a row,
// as the customer's own form stores it on a stamped document.
void frmFacturar::ponAddendaCliente(const addenda::Addenda &a)
{
    txtTitulo->setEditText(a.palabra);
    MSFGaddenda->clearContents();
    // At least one row remains, so an empty fragment shows a blank row while PartidaAddenda is 0;
    // three lines fill rows 0 to 2 and leave it at 3.
    MSFGaddenda->setRowCount(int(std::max<qsizetype>(1, a.lineas.size())));
    for (int i = 0; i < a.lineas.size(); ++i) {
        MSFGaddenda->setItem(i, 0, new QTableWidgetItem(QString()));
        MSFGaddenda->setItem(i, 1, new QTableWidgetItem(a.lineas.at(i)));
    }
    PartidaAddenda = int(a.lineas.size());
}

// Keeps the latest delivery: its folioTemp lets a reopened form replace its rows and lets
// cierraModulos discard them.
void frmFacturar::liverpoolGuardada(const addenda::EntregaLiverpool &entrega)
{
    m_liverpool = entrega;
}

void frmFacturar::cierraModulos()
{
    // The list holds QPointers, so a window that was already destroyed reads as null and is
    // skipped.
    for (const QPointer<QWidget> &w : std::as_const(m_modulosAbiertos))
        if (w)
            w->close();
    m_modulosAbiertos.clear();
    // A folioTemp of 0 means that nothing is staged. The discard needs the folio, so m_liverpool
    // is reset only afterwards, and even when the discard failed.
    if (m_liverpool.folioTemp != 0) {
        const addenda::ClaveLiverpool clave{m_ctx.UsuarioActual, detalle->partidas().captura()};
        if (auto s = addenda::DescartaLiverpool(m_ctx.db(), clave, m_liverpool.folioTemp); !s)
            reporta(s.error());
    }
    m_liverpool = {};
}

bool frmFacturar::capturaPendiente()
{
    return detalle->partidas().Partida() > 0 || !txtRFC->currentText().trimmed().isEmpty() ||
           !txtNombreCliente->currentText().trimmed().isEmpty();
}

void frmFacturar::closeEvent(QCloseEvent *evento)
{
    // "Salir", the frame's close button and the main window's closing all come here: what was
    // typed is not lost without the operator saying so.
    if (capturaPendiente() &&
        m_ctx.sink.ask(
            QStringLiteral("TELORINA"),
            QStringLiteral("Hay datos capturados que no se han guardado. ¿Desea salir sin guardarlos?")) !=
            platform::Answer::Yes) {
        // Ignoring the event keeps the form open; returning here leaves the modules, staged rows
        // and lines untouched.
        evento->ignore();
        return;
    }
    // The modules go first because their callbacks read detalle, whose contents are discarded
    // next. A failed discard is reported but does not stop the closing.
    cierraModulos();
    if (auto s = detalle->descarta(); !s)
        reporta(s.error());
    QWidget::closeEvent(evento);
}

// Creates each legend's box once and stores it twice, in its named member and in m_chkLeyendas, so
// both reach the same widget. The table's order fixes the index that ties a box to m_leyendas.
// This must run before cargaLeyendas, which uses the boxes.
void frmFacturar::construyeLeyendas()
{
    const std::pair<QCheckBox **, const char *> cajas[kNumLeyendas] = {
        {&chkPagare, "chkPagare"},       {&chkServicio, "chkServicio"}, {&chkGarantia, "chkGarantia"},
        {&chkPromocion, "chkPromocion"}, {&chkCupon, "chkCupon"},
    };
    for (int i = 0; i < kNumLeyendas; ++i) {
        auto *c = new QCheckBox(this);
        c->setObjectName(QString::fromLatin1(cajas[i].second));
        c->hide();
        *cajas[i].first = c;
        m_chkLeyendas[size_t(i)] = c;
        // The index is captured by value and the legend looked up at each toggle, so the handler
        // works on whatever state cargaLeyendas loaded last.
        connect(c, &QCheckBox::toggled, this,
                [this, i](bool marcada) { alternaLeyenda(m_leyendas[size_t(i)], marcada); });
    }
}

void frmFacturar::cargaLeyendas()
{
    auto emisor = leeLeyendasEmisor(m_ctx.db());
    if (!emisor) {
        reporta(emisor.error());
        return;
    }
    for (size_t i = 0; i < size_t(kNumLeyendas); ++i) {
        QCheckBox *c = m_chkLeyendas[i];
        // setChecked would otherwise emit toggled and run alternaLeyenda on a state that was only
        // just initialised.
        const QSignalBlocker bloqueo(c);
        m_leyendas[i] = iniciaLeyenda(emisor->at(i));
        c->setChecked(m_leyendas[i].marcada);
        c->setEnabled(m_leyendas[i].habilitada);
    }
}

} // namespace capture::ui
