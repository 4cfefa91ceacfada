/*
 * Puts catalog lists read from the database into the forms' combos. Fixed catalogs mostly go
 * through llena, which appends the list and selects the entry it proposes; lists that depend on
 * another choice go through llenaLista, which replaces the contents. Each list is read before its
 * combo is touched, so a failed read returns its Error and leaves that combo as it was. agrega and
 * vacia block signals while selections are made with them on, so in those paths the form's
 * handlers run against a complete list.
 */
#include "masterdata/ui/CatalogoCombos.h"

#include "masterdata/CatalogoTexto.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace masterdata::ui {

using platform::Status;
using platform::db::Db;

namespace {

// Appends entries the way the forms' combos expect: none becomes selected. (Qt selects the first
// entry put into an empty combo; that is undone, text included, without signals.) Each entry keeps
// its catalog key, when given, as its data: a list that shows names alone is still chosen from by
// the key typed.
void agrega(QComboBox *c, const QStringList &entradas, const QStringList &claves = {})
{
    // Taken before the first addItem, which in an empty combo moves the index from -1 to 0. New
    // items go at the end, so an earlier index still points to the same entry afterwards.
    const int indice = c->currentIndex();
    const QString texto = c->currentText();
    const QSignalBlocker bloqueo(c);
    // `claves` may be shorter than `entradas`, or empty: the entries beyond it get an invalid
    // QVariant as data.
    for (qsizetype i = 0; i < entradas.size(); ++i)
        c->addItem(entradas.at(i), i < claves.size() ? QVariant(recortaBlancos(claves.at(i))) : QVariant());
    if (c->currentIndex() != indice) {
        // The index goes back before the text, because setting -1 clears the line edit of an
        // editable combo.
        c->setCurrentIndex(indice);
        if (c->isEditable())
            c->setEditText(texto);
    }
}

void vacia(QComboBox *c)
{
    const QSignalBlocker bloqueo(c);
    c->clear();
}

// An index out of range is ignored; given to setCurrentIndex, -1 would drop the present choice.
// Selecting the entry already current emits nothing.
void selecciona(QComboBox *c, int indice)
{
    if (indice >= 0 && indice < c->count())
        c->setCurrentIndex(indice);
}

// The steps run in their given order. In a combo that is not editable, setCurrentText only finds
// an existing entry, so the step that adds the entry has to come before the one that shows it; an
// editable combo takes a text that is not in its list.
void aplica(QComboBox *c, const QList<PasoCombo> &pasos)
{
    for (const PasoCombo &p : pasos) {
        if (p.tipo == PasoCombo::Tipo::AgregaEntrada)
            agrega(c, {p.texto});
        else if (c->isEditable())
            c->setEditText(p.texto);
        else
            c->setCurrentText(p.texto);
    }
}

// Without `vaciar` the list is added after what the combo holds, so calling twice on the same
// combo lists every entry twice.
Status llena(Db &db, QComboBox *c, Relleno relleno, bool vaciar = false)
{
    auto lista = leeListaCatalogo(db, relleno);
    if (!lista)
        return lista.error();
    if (vaciar)
        vacia(c);
    // `seleccion` counts from the start of the list read, not of the combo: with 2 entries already
    // there, a selection of 0 is row 2.
    const int base = c->count();
    agrega(c, lista->entradas, lista->claves);
    if (lista->seleccion >= 0)
        selecciona(c, base + lista->seleccion);
    return {};
}

// Takes the outcome of a read already made. The entries get no key as data and the list's
// `seleccion` is not applied, so the combo ends with nothing selected.
Status llenaLista(QComboBox *c, const platform::Result<ListaCatalogo> &lista)
{
    if (!lista)
        return lista.error();
    vacia(c);
    agrega(c, lista->entradas);
    return {};
}

// The saved use and regime become the shown texts of their combos again.
Status restaura(Db &db, const SeleccionCatalogos &s, QComboBox *txtUsoCFDI,
                QComboBox *txtRegimenFiscalReceptor)
{
    // An empty saved code leaves its combo's text alone. Only the text is set, not the index, and
    // setEditText has no effect on a combo without a line edit, so both must be editable. If the
    // second lookup fails, the first text is already restored.
    if (!s.UsoCFDISeleccionado.isEmpty()) {
        auto texto = TraeUsoCFDITexto(db, s.UsoCFDISeleccionado);
        if (!texto)
            return texto.error();
        txtUsoCFDI->setEditText(*texto);
    }
    if (!s.RegimenReceptorSeleccionado.isEmpty()) {
        auto texto = TraeRegimenFiscalTexto(db, s.RegimenReceptorSeleccionado);
        if (!texto)
            return texto.error();
        txtRegimenFiscalReceptor->setEditText(*texto);
    }
    return {};
}

// A list filled into two combos row by row (the first, then the second), the same entry then
// selected in the second and then in the first.
Status llenaDos(Db &db, Relleno relleno, QComboBox *primero, QComboBox *segundo)
{
    auto lista = leeListaCatalogo(db, relleno);
    if (!lista)
        return lista.error();
    // Each combo needs its own base, since they may hold different counts: with 0 and 3 entries
    // before, a selection of 1 is row 1 in the first and row 4 in the second.
    const int base1 = primero->count(), base2 = segundo->count();
    agrega(primero, lista->entradas);
    agrega(segundo, lista->entradas);
    if (lista->seleccion >= 0) {
        // Both lists are filled by now, so a handler started by either selection finds the entries
        // in both combos.
        selecciona(segundo, base2 + lista->seleccion);
        selecciona(primero, base1 + lista->seleccion);
    }
    return {};
}

} // namespace

Status LlenaAduana(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::Aduana);
}
Status LlenaPatenteAduanal(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::PatenteAduanal);
}
Status LlenaObjetoImp(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::ObjetoImp);
}
Status LlenaTasaOCuota(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::TasaOCuota);
}
Status LlenaTipoFactor(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::TipoFactor);
}
Status LlenaImpuesto(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::Impuesto);
}
Status LlenaRegimenFiscalEmpresa(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::RegimenFiscal);
}
Status LlenaRegimenFiscalReceptor(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::RegimenFiscal);
}
Status LlenaExportacion(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::Exportacion);
}
Status LlenaPeriodicidad(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::Periodicidad);
}
Status LlenaMeses(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::Meses);
}
Status LlenaFormaPago(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::FormaPago);
}
Status LlenaMoneda(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::Moneda);
}
Status LlenaMetodoPago(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::MetodoPago, true);
}
Status LlenaTipoRelacion(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::TipoRelacion);
}
Status LlenaUsoCFDI(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::UsoCFDI);
}

Status LlenaPaisResidencia(Db &db, QComboBox *txtResidenciaFiscal, QComboBox *txtPais)
{
    return llenaDos(db, Relleno::PaisResidencia, txtResidenciaFiscal, txtPais);
}

namespace {

// Does not use agrega because here the blank entry is meant to become the selected one: Qt selects
// the first item put into an empty combo. Signals stay on, so a form already connected hears of
// the clearing and of the blank being chosen.
Status llenaPaises(Db &db, Relleno relleno, QComboBox *c)
{
    auto paises = leeListaCatalogo(db, relleno);
    if (!paises)
        return paises.error();
    c->clear();
    c->addItem(QString(), QString());
    // Stops at the shorter list, so no country is shown without its key: 3 entries with 2 keys
    // give 2 countries, in rows 1 and 2 after the blank.
    for (int i = 0; i < paises->entradas.size() && i < paises->claves.size(); ++i)
        c->addItem(paises->entradas.at(i), paises->claves.at(i));
    return {};
}

} // namespace

Status LlenaResidenciaFiscal(Db &db, QComboBox *txtResidenciaFiscal)
{
    return llenaPaises(db, Relleno::PaisResidenciaP, txtResidenciaFiscal);
}

Status LlenaPais(Db &db, QComboBox *txtPais)
{
    return llenaPaises(db, Relleno::PaisResidencia, txtPais);
}

Status LlenaTipoDeComprobante(Db &db, const QString &documento, QComboBox *txtTipoDeComprobante)
{
    auto pasos = leeTipoDeComprobante(db, documento);
    if (!pasos)
        return pasos.error();
    vacia(txtTipoDeComprobante);
    aplica(txtTipoDeComprobante, *pasos);
    return {};
}

Status LlenaMesesPorPeriodicidad(Db &db, const QString &periodicidad, QComboBox *txtMeses)
{
    return llenaLista(txtMeses, leeMesesPorPeriodicidad(db, periodicidad));
}

Status FiltraUsoCFDIPorRegimen(Db &db, const QString &regimen, const SeleccionCatalogos &seleccion,
                               QComboBox *txtUsoCFDI, QComboBox *txtRegimenFiscalReceptor)
{
    // The list is replaced before the texts are restored, since emptying the combo also takes its
    // text away. An Error from the restoring leaves the narrowed list in place.
    if (auto st = llenaLista(txtUsoCFDI, leeUsosPorRegimen(db, regimen)); !st)
        return st;
    return restaura(db, seleccion, txtUsoCFDI, txtRegimenFiscalReceptor);
}

Status FiltraRegimenPorUsoCFDI(Db &db, const QString &uso, const SeleccionCatalogos &seleccion,
                               QComboBox *txtUsoCFDI, QComboBox *txtRegimenFiscalReceptor)
{
    if (auto st = llenaLista(txtRegimenFiscalReceptor, leeRegimenesPorUso(db, uso)); !st)
        return st;
    return restaura(db, seleccion, txtUsoCFDI, txtRegimenFiscalReceptor);
}

Status LlenaTipoRelacionP(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::TipoRelacion);
}
Status LlenaFormaPagoP(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::FormaPagoP);
}
Status LlenaMonedaP(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::Moneda);
}

// The parameters come in the opposite order to those of LlenaPaisResidencia; they are swapped in
// the call so that the residence combo is still filled first and selected last.
Status LlenaPaisResidenciaP(Db &db, QComboBox *txtPais, QComboBox *txtResidenciaFiscal)
{
    return llenaDos(db, Relleno::PaisResidenciaP, txtResidenciaFiscal, txtPais);
}

Status LlenaTipoCadenaPago(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::TipoCadenaPago);
}

Status LlenaRegimenFiscalP(Db &db, QComboBox *c, const QString &regimenes)
{
    return llenaLista(c, leeRegimenesFiscalesP(db, regimenes));
}

Status LlenaExportacionP(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::ExportacionP);
}

Status LlenaTipoDeComprobanteP(Db &db, QComboBox *c, const QComboBox *cmbDocumento)
{
    return llenaLista(c, leeTiposDeComprobanteP(db, cmbDocumento->currentText()));
}

Status LlenaUsoCFDIP(Db &db, QComboBox *c, const QString &regimen)
{
    return llenaLista(c, leeUsosCFDIP(db, regimen));
}

Status AsignaTipoDeComprobanteP(Db &db, const QComboBox *cmbDocumento, QComboBox *txtTipoDeComprobante)
{
    auto pasos = leeAsignaTipoDeComprobanteP(db, cmbDocumento->currentText());
    if (!pasos)
        return pasos.error();
    vacia(txtTipoDeComprobante);
    aplica(txtTipoDeComprobante, *pasos);
    return {};
}

// The comparison is exact and `clave` itself is not trimmed: "MXN - Peso" matches "MXN" but not
// "mxn". A text without a hyphen is compared whole, so an empty code matches a blank entry.
void SeleccionaClaveCombo(const QString &clave, QComboBox *combo)
{
    int elegida = -1;
    for (int i = 0; i < combo->count(); ++i) {
        const QString texto = combo->itemText(i);
        const qsizetype guion = texto.indexOf(QLatin1Char('-'));
        if (recortaBlancos(guion < 0 ? texto : texto.left(guion)) == clave)
            elegida = i;
    }
    // Selected after the scan, so several matches cause one change of index and not one each.
    if (elegida >= 0)
        combo->setCurrentIndex(elegida);
}

// Reads the same list as LlenaImpuesto, while the currency, payment method and tax object of this
// editor have a Relleno of their own: a change to Relleno::Impuesto reaches both editors.
Status LlenaImpuestoDR(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::Impuesto);
}
Status LlenaMonedaDR(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::MonedaDR);
}
Status LlenaMetodoPagoDR(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::MetodoPagoDR);
}
Status LlenaObjetoImpDR(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::ObjetoImpDR);
}
Status LlenaIncoterm(Db &db, QComboBox *c)
{
    return llena(db, c, Relleno::Incoterm);
}

} // namespace masterdata::ui
