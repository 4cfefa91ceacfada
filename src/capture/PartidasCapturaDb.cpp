/*
 * Holds the lines of a capture in memory and mirrors their taxes and customs entries in two
 * staging tables. Accepting a line merges the editor's rows with those the line had, stages the
 * result in a transaction and changes the members only after the commit; deleting and discarding
 * follow the same order. A line's control number ties it to its staged rows, and PARTIDA tells the
 * rows of one line apart. Totals come from memory, except the local taxes, which are read from
 * their own table. The free functions at the end are catalog and history look-ups for the editor.
 */
#include "capture/PartidasCaptura.h"
#include "complements/Complementos.h"

#include "capture/TotalesCaptura.h"
#include "masterdata/ArticuloDb.h"
#include "platform/db/Db.h"
#include "platform/db/Values.h"

#include <QUuid>

#include <algorithm>

namespace capture {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Row;
using platform::db::Transaction;

namespace {

const QString kTablaImpuestos = QStringLiteral("TEMP_IMPUESTOS");
const QString kTablaAduanas = QStringLiteral("TEMP_DATOSADUANALES");

using platform::db::decimalOf;
using platform::db::execute;

// The filter of a capture's staged rows: its temporary folio, operator and key.
QString filtro(Db &db)
{
    // Callers must bind folio, capture key and operator in this order, after any values of their
    // own. The text starts with a blank and no AND, so the caller's condition has to end in AND.
    return QStringLiteral(" FOLIO_TEMP = ? AND CAPTURA = ? AND ") +
           db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?"));
}

// Two parallel lists: the value at an index belongs to the name at the same index, so whatever is
// added to one must be added to the other.
struct ColumnasFila {
    QStringList nombres;
    QVariantList valores;
};

Error sinPartida()
{
    return Error{ErrorKind::Validation,
                 QStringLiteral("capture.partida"),
                 QStringLiteral("La partida ya no existe en el documento."),
                 {}};
}

} // namespace

PartidasCaptura::PartidasCaptura(Db &db, const QString &usuario)
    : m_db(db), m_usuario(usuario), m_captura(nuevaClave()),
      m_complementos(std::make_shared<complements::StagingCaptura>())
{
}

QString PartidasCaptura::nuevaClave()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A line's row number shifts when an earlier line is deleted, but its control number does not, so
// an edition finds its line again through this search. The result is -1 when the line is gone.
int PartidasCaptura::renglonDeControl(int control) const
{
    for (int i = 0; i < m_lineas.size(); ++i)
        if (m_lineas.at(i).control == control)
            return i;
    return -1;
}

Result<std::optional<AvisoPartida>> PartidasCaptura::revisa(CapturaPartida &p, const QString &textoObjetoImp,
                                                            int numImpuestos)
{
    // The checks that need no database run first; they also trim the two keys looked up next.
    if (auto aviso = revisaCamposPartida(p))
        return aviso;
    using masterdata::CatalogoClaves;
    // A name the catalog knows is taken as its key: the document is sealed with keys only.
    auto producto = masterdata::TraeClaveCatalogo(m_db, p.claveProdServ, CatalogoClaves::ClaveProdServ);
    // A failed look-up is returned as an error, whereas a key the catalog does not know is a
    // notice for the operator. The unit look-up below makes the same distinction.
    if (!producto)
        return producto.error();
    if (producto->isEmpty())
        return std::optional<AvisoPartida>(
            AvisoPartida{QStringLiteral("txtClaveProdServ"), QStringLiteral("TELORINR"),
                         QStringLiteral("La Clave Producto/Servicio no es Válido.")});
    // The key is stored before the unit is looked up, so the caller's line keeps it even when the
    // unit is then refused.
    p.claveProdServ = *producto;
    auto unidad = masterdata::TraeClaveCatalogo(m_db, p.claveUnidad, CatalogoClaves::ClaveUnidad);
    if (!unidad)
        return unidad.error();
    if (unidad->isEmpty())
        return std::optional<AvisoPartida>(AvisoPartida{QStringLiteral("txtClaveUnidad"),
                                                        QStringLiteral("TELORINR"),
                                                        QStringLiteral("La Clave Unidad no es Válido.")});
    p.claveUnidad = *unidad;
    return revisaObjetoImp(p, textoObjetoImp, numImpuestos);
}

Result<int> PartidasCaptura::tomaFolio(const QString &tabla, int actual) const
{
    // A folio already held is kept, so all the rows a capture stages in one table share it; 0
    // means that none is held.
    if (actual != 0)
        return actual;
    // The highest folio counts all the operator's rows, whichever capture staged them: 7 gives 8,
    // and no rows give 1. Two captures may still get the same number, so the row filters also need
    // the capture key.
    auto n = m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(FOLIO_TEMP), 0) + 1 FROM ") + tabla +
                             QStringLiteral(" WHERE ") +
                             m_db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?")),
                         {m_usuario});
    if (!n)
        return n.error();
    return n->toInt();
}

bool PartidasCaptura::otraLineaCon(int control, bool impuestos) const
{
    // The line being changed is left out because memory still holds its former rows, or because it
    // is about to be deleted. The flag chooses which of the two lists is looked at.
    for (const LineaCaptura &l : m_lineas)
        if (l.control != control && (impuestos ? !l.impuestos.isEmpty() : !l.aduanas.isEmpty()))
            return true;
    return false;
}

namespace {

// A staged row's own columns; the statements add the line's keys.
Result<ColumnasFila> columnasFila(Db &, const ImpuestoCaptura &i)
{
    // Names and values must stay in the same order. Amounts are bound as decimal text, so they do
    // not pass through binary floating point here.
    return ColumnasFila{{QStringLiteral("ARTICULO"), QStringLiteral("RETENCIONOTRASLADO"),
                         QStringLiteral("BASE"), QStringLiteral("IMPUESTO"),
                         QStringLiteral("DESCRIPCIONIMPUESTO"), QStringLiteral("TIPOFACTOR"),
                         QStringLiteral("TASAOCUOTA"), QStringLiteral("IMPORTE"),
                         QStringLiteral("C_IMPUESTO"), QStringLiteral("PARTIDA")},
                        {i.articulo, i.tipo, i.base.toString(), i.impuesto, QStringLiteral(""), i.factor,
                         i.tasa.toString(), i.importe.toString(), i.clave, i.partida}};
}

Result<ColumnasFila> columnasFila(Db &db, const AduanaPartida &a)
{
    // The office code is looked up at each insert, on the connection given, because the line keeps
    // only the office's description. A failed look-up stops the insert.
    auto clave = claveAduana(db, a.aduana);
    if (!clave)
        return clave.error();
    return ColumnasFila{{QStringLiteral("ARTICULO"), QStringLiteral("NOPEDIMENTO"),
                         QStringLiteral("FECHAPEDIMENTO"), QStringLiteral("ADUANA"),
                         QStringLiteral("PATENTE"), QStringLiteral("NOPEDIMENTOCONCATENADO"),
                         QStringLiteral("PARTIDA")},
                        {a.articulo, a.numero, a.fecha.toString(Qt::ISODate), a.aduana.trimmed(), a.patente,
                         pedimentoConcatenado(a.fecha, *clave, a.patente, a.numero), a.partida.value_or(0)}};
}

// These overloads let the merge below handle taxes and customs entries alike, although one holds a
// plain number and the other an optional one. A customs entry without a number counts as 0.
int partidaDe(const ImpuestoCaptura &i)
{
    return i.partida;
}
int partidaDe(const AduanaPartida &a)
{
    return a.partida.value_or(0);
}
void ponPartida(ImpuestoCaptura &i, int partida)
{
    i.partida = partida;
}
void ponPartida(AduanaPartida &a, int partida)
{
    a.partida = partida;
}

// The line's rows after an edition: a new line's rows numbered from 1; a changed line's loaded
// rows rewritten in place, new ones numbered after the highest, removed ones left out; in
// PARTIDA order.
template <typename Guardada, typename Fila, typename Convierte>
Result<QList<Guardada>> filasTrasEdicion(const QList<Guardada> &antes, const QList<Fila> &filas,
                                         const QList<int> &eliminadas, bool nueva, Convierte convierte)
{
    // Suppose a line has rows 1, 2 and 3, and the editor changes row 2, adds one and removes 3.
    // Row 2 is replaced in place, the added row gets 4 because row 3 is still in the list, and row
    // 3 then goes, leaving 1, 2 and 4.
    QList<Guardada> out = nueva ? QList<Guardada>() : antes;
    for (int i = 0; i < filas.size(); ++i) {
        const Fila &fila = filas.at(i);
        auto g = convierte(fila);
        if (!g)
            return g.error();
        if (nueva) {
            // A new line numbers its rows by position, ignoring any number they bring.
            ponPartida(*g, i + 1);
            out.append(*g);
            continue;
        }
        // A row with a number was loaded from the line, so it may only replace the row of that
        // number; without a number it is a new one.
        if (fila.partida) {
            // A row the editor loaded and the line no longer has is not brought back.
            for (Guardada &o : out)
                if (partidaDe(o) == *fila.partida) {
                    ponPartida(*g, *fila.partida);
                    o = *g;
                }
            continue;
        }
        // The highest number is looked for again for each new row, so that two rows added together
        // get different numbers.
        int siguiente = 0;
        for (const Guardada &o : std::as_const(out))
            siguiente = std::max(siguiente, partidaDe(o));
        ponPartida(*g, siguiente + 1);
        out.append(*g);
    }
    // Removal has to wait until the new rows are numbered: a new row that took a removed row's
    // number would be deleted along with it.
    if (!nueva)
        out.removeIf([&eliminadas](const Guardada &o) { return eliminadas.contains(partidaDe(o)); });
    std::stable_sort(out.begin(), out.end(),
                     [](const Guardada &a, const Guardada &b) { return partidaDe(a) < partidaDe(b); });
    return out;
}

} // namespace

template <typename Fila>
Status PartidasCaptura::insertaFila(Db &db, const QString &tabla, int folio, int control, const Fila &f) const
{
    // The type of the row selects the overload that supplies its columns, so the same statement
    // serves both tables.
    auto c = columnasFila(db, f);
    if (!c)
        return c.error();
    // The four keys are added to names and values in the same order, which has to be kept when a
    // column is added.
    const QStringList nombres =
        c->nombres + QStringList{QStringLiteral("CONTROL"), QStringLiteral("FOLIO_TEMP"),
                                 QStringLiteral("QUIEN"), QStringLiteral("CAPTURA")};
    const QVariantList valores = c->valores + QVariantList{control, folio, m_usuario, m_captura};
    QStringList marcas;
    for (qsizetype i = 0; i < nombres.size(); ++i)
        marcas << QStringLiteral("?");
    return execute(db,
                   QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") +
                       nombres.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                       marcas.join(QStringLiteral(", ")) + QStringLiteral(")"),
                   valores);
}

// A table's temporary folio is taken with the capture's first row and given back when the capture
// keeps none.
Status PartidasCaptura::estageaLinea(const LineaCaptura &l, int &folioImpuestos, int &folioAduanas) const
{
    // Replaces the line's rows in one table: delete the old, make sure there is a folio, insert
    // the new. The folio is the caller's variable and changes even if a later step fails, so
    // callers must pass a copy and not the member.
    const auto estagea = [&](const QString &tabla, const auto &filas, int &folio) -> Status {
        // Folio 0 means that the capture has nothing staged in this table, so there is nothing to
        // delete.
        if (folio != 0) {
            if (auto s = execute(m_db,
                                 QStringLiteral("DELETE FROM ") + tabla +
                                     QStringLiteral(" WHERE CONTROL = ? AND") + filtro(m_db),
                                 {l.control, folio, m_captura, m_usuario});
                !s)
                return s;
        }
        if (!filas.isEmpty()) {
            auto f = tomaFolio(tabla, folio);
            if (!f)
                return f.error();
            folio = *f;
        }
        for (const auto &fila : filas)
            if (auto s = insertaFila(m_db, tabla, folio, l.control, fila); !s)
                return s;
        // When the only line with taxes loses them, its folio goes back to 0 and the next taxed
        // line takes a new one. If another line still has taxes, its rows are filed under this
        // folio and it must stay.
        if (filas.isEmpty() && !otraLineaCon(l.control, tabla == kTablaImpuestos))
            folio = 0;
        return {};
    };
    if (auto s = estagea(kTablaImpuestos, l.impuestos, folioImpuestos); !s)
        return s;
    return estagea(kTablaAduanas, l.aduanas, folioAduanas);
}

Result<Aceptacion> PartidasCaptura::acepta(const EdicionPartida &e, const ParametrosTotales &p)
{
    const bool nueva = e.modo == ModoEditor::Agregar;
    int renglon = -1;
    int control = 0;
    if (nueva) {
        // Only a new line is held against the limit, which needs the document's current total and
        // so may fail with a database error.
        auto t = totales(p);
        if (!t)
            return t.error();
        // The line counts with its gross amount, before discount and taxes. A sum equal to the
        // limit is still accepted.
        if (t->total + e.linea.importe > limiteTotal())
            return Aceptacion::ExcedeLimite;
        control = m_partidaID + 1;
    } else {
        renglon = renglonDeControl(e.control);
        if (renglon < 0)
            return sinPartida();
        control = e.control;
    }
    // A new line starts from an empty record, so the merges below find no earlier rows.
    const LineaCaptura antes = nueva ? LineaCaptura{} : m_lineas.at(renglon);
    LineaCaptura linea{e.linea, control};
    // A line that is no object of tax keeps no tax.
    if (e.linea.objetoImp == kObjetoImpConImpuestos) {
        // Each tax gets its catalog code here, and the line keeps it for the totals and for later
        // staging. The 0 is a placeholder that the merge replaces with the row's number.
        auto impuestos =
            filasTrasEdicion(antes.impuestos, e.impuestos, e.impuestosEliminados, nueva,
                             [this, control](const ImpuestoPartida &i) -> Result<ImpuestoCaptura> {
                                 auto clave = claveImpuesto(m_db, i.impuesto);
                                 if (!clave)
                                     return clave.error();
                                 return ImpuestoCaptura{control, 0,        i.articulo, i.tipo, i.impuesto,
                                                        *clave,  i.factor, i.base,     i.tasa, i.importe};
                             });
        if (!impuestos)
            return impuestos.error();
        linea.impuestos = *impuestos;
    }
    // Customs entries are kept whatever the object-of-tax code says; only the taxes depend on it.
    auto aduanas = filasTrasEdicion(antes.aduanas, e.aduanas, e.aduanasEliminadas, nueva,
                                    [](const AduanaPartida &a) -> Result<AduanaPartida> { return a; });
    if (!aduanas)
        return aduanas.error();
    linea.aduanas = *aduanas;

    Transaction tx(m_db);
    if (!tx.begun())
        return tx.begun().error();
    // Work goes on with copies of the folios. Should staging or the commit fail, the members still
    // match the rows that the lines in memory have.
    int folioImpuestos = m_folioImpuestos;
    int folioAduanas = m_folioAduanas;
    if (auto s = estageaLinea(linea, folioImpuestos, folioAduanas); !s)
        return s.error();
    if (auto s = tx.commit(); !s)
        return s.error();

    // The commit has succeeded, so memory may follow. Moving these assignments before it would
    // leave lines in memory whose rows were never stored.
    m_folioImpuestos = folioImpuestos;
    m_folioAduanas = folioAduanas;
    if (nueva) {
        m_partidaID = control;
        m_lineas.append(linea);
        return Aceptacion::Agregada;
    }
    m_lineas[renglon] = linea;
    return Aceptacion::Modificada;
}

Status PartidasCaptura::reponStaging(Db &db) const
{
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    // Every row of the capture goes, whatever its folio: a database restored under the capture may
    // hold rows it staged before the backup.
    for (const QString &tabla : {kTablaImpuestos, kTablaAduanas}) {
        if (auto s =
                execute(db,
                        QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE CAPTURA = ? AND ") +
                            db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?")),
                        {m_captura, m_usuario});
            !s)
            return s;
    }
    // The rows go back under the folios now held, with no new ones taken. That works because
    // accepting and deleting keep a table's folio other than 0 for as long as some line has rows
    // in it.
    for (const LineaCaptura &l : m_lineas) {
        for (const ImpuestoCaptura &i : l.impuestos)
            if (auto s = insertaFila(db, kTablaImpuestos, m_folioImpuestos, l.control, i); !s)
                return s;
        for (const AduanaPartida &a : l.aduanas)
            if (auto s = insertaFila(db, kTablaAduanas, m_folioAduanas, l.control, a); !s)
                return s;
    }
    // The complements go in before the same commit, so taxes, customs entries and complements are
    // replaced together or not at all.
    if (auto s = complements::ReponComplementos(db, claveComplementos()); !s)
        return s;
    return tx.commit();
}

Status PartidasCaptura::elimina(int renglon)
{
    if (renglon < 0 || renglon >= m_lineas.size())
        return sinPartida();
    // The control number is read now because the staged rows are found by it, and the record is
    // removed further down.
    const int control = m_lineas.at(renglon).control;
    Transaction tx(m_db);
    if (!tx.begun())
        return tx.begun().error();
    int folioImpuestos = m_folioImpuestos;
    int folioAduanas = m_folioAduanas;
    // The pairs hold pointers so that the loop can set the local folio copies to 0; the address of
    // the table name also tells the two tables apart.
    for (auto [tabla, folio] :
         {std::pair{&kTablaImpuestos, &folioImpuestos}, std::pair{&kTablaAduanas, &folioAduanas}}) {
        if (*folio == 0)
            continue;
        if (auto s = execute(m_db,
                             QStringLiteral("DELETE FROM ") + *tabla +
                                 QStringLiteral(" WHERE CONTROL = ? AND") + filtro(m_db),
                             {control, *folio, m_captura, m_usuario});
            !s)
            return s;
        // The line is still in memory at this point, but the search skips its control number, so
        // the answer already reflects its removal.
        if (!otraLineaCon(control, tabla == &kTablaImpuestos))
            *folio = 0;
    }
    if (auto s = tx.commit(); !s)
        return s;
    m_folioImpuestos = folioImpuestos;
    m_folioAduanas = folioAduanas;
    // The lines below move up one row. Their staged rows need no update, as they refer to the
    // control number and not to the position.
    m_lineas.removeAt(renglon);
    return {};
}

Result<EdicionPartida> PartidasCaptura::leePartida(int renglon)
{
    if (renglon < 0 || renglon >= m_lineas.size())
        return sinPartida();
    const LineaCaptura &l = m_lineas.at(renglon);
    EdicionPartida e;
    e.modo = ModoEditor::Modificar;
    e.control = l.control;
    e.linea = l.datos;
    // The base is worked out again from amount and discount instead of being taken from the stored
    // line.
    e.linea.base = l.datos.importe - l.datos.descuento;
    // Each tax carries its PARTIDA to the editor, which is how acceptance later recognises it as a
    // loaded row and replaces it. The catalog code is not passed on; acceptance looks it up again.
    for (const ImpuestoCaptura &i : l.impuestos)
        e.impuestos.append({i.articulo, i.tipo, i.impuesto, i.factor, i.base, i.tasa, i.importe, i.partida});
    e.aduanas = l.aduanas;
    return e;
}

Result<QList<ImpuestoCaptura>> PartidasCaptura::impuestos()
{
    QList<ImpuestoCaptura> out;
    for (const LineaCaptura &l : std::as_const(m_lineas))
        out += l.impuestos;
    std::stable_sort(out.begin(), out.end(), [](const ImpuestoCaptura &a, const ImpuestoCaptura &b) {
        return std::pair(a.control, a.partida) < std::pair(b.control, b.partida);
    });
    return out;
}

Result<TotalesDocumento> PartidasCaptura::totales(const ParametrosTotales &p)
{
    capture::EntradaTotalesPartidas e;
    for (const auto &l : std::as_const(m_lineas))
        e.partidas.append({l.datos.impuesto, l.datos.descuento, l.datos.importe});
    e.porcentajeIva = p.porcentajeIva;
    e.formatoMoneda = p.formatoMoneda;
    e.moneda = p.moneda;
    e.letra = p.letra;
    // The line totals come first because the sum of the taxes takes their subtotal and discount as
    // input.
    const capture::TotalesPartidas partidas = capture::CalculaTotalesPartidas(e);
    // One entry for each tax row of each line, with the catalog code instead of the text entered,
    // so the same tax typed as a code or as a description carries the same code.
    QList<ImpuestoTotal> grupos;
    for (const auto &l : std::as_const(m_lineas))
        for (const ImpuestoCaptura &i : l.impuestos)
            grupos.append({i.tipo, i.clave, i.factor, i.tasa.toString(), i.importe});
    const auto impuestos = capture::SumaImpuestos(grupos, partidas.subtotal, partidas.descuento,
                                                  p.formatoMoneda, p.moneda, p.letra);

    // Local taxes are staged for the document under an empty series and folio 0 by the capture.
    auto locales =
        m_db.query(QStringLiteral("SELECT IMPORTETRASLADADOS, IMPORTERETENCIONES FROM TEMP_IMPLOCALES "
                                  "WHERE SERIE = '' AND FOLIO = 0 AND CAPTURA = ? AND ") +
                       m_db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?")),
                   {m_captura, m_usuario});
    if (!locales)
        return locales.error();
    const int decimales = capture::decimalesMascara(p.formatoMoneda);
    TotalesDocumento t;
    for (const Row &r : std::as_const(*locales)) {
        // A local tax amount that cannot be read makes the whole calculation fail; it is not
        // counted as 0.
        auto traslado = decimalOf(r, QStringLiteral("IMPORTETRASLADADOS"));
        auto retencion = decimalOf(r, QStringLiteral("IMPORTERETENCIONES"));
        if (!traslado)
            return traslado.error();
        if (!retencion)
            return retencion.error();
        t.localesTrasladados += *traslado;
        t.localesRetenidos += *retencion;
    }
    // Rounding follows the sum: with two decimals, two rows of 0.004 give 0.008 and so 0.01, while
    // rounding each row would give 0.
    t.localesTrasladados = t.localesTrasladados.round(decimales);
    t.localesRetenidos = t.localesRetenidos.round(decimales);
    t.subtotal = partidas.subtotal;
    t.descuento = partidas.descuento;
    t.impuesto = partidas.impuesto;
    t.trasladados = impuestos.trasladados;
    t.retenidos = impuestos.retenidos;
    // A subtotal of 1000, discount of 100, transferred taxes of 144 and withheld taxes of 90,
    // without local taxes, give 954.
    t.total =
        (t.subtotal - t.descuento + t.trasladados - t.retenidos + t.localesTrasladados - t.localesRetenidos)
            .round(decimales);
    // The words are made from the rounded total, so they agree with the figure shown.
    t.letra = capture::importeLetra(t.total, p.moneda, p.letra);
    return t;
}

Status PartidasCaptura::descarta()
{
    Transaction tx(m_db);
    if (!tx.begun())
        return tx.begun().error();
    // The folio is left out of the filter, so every row under the capture key goes, even one
    // staged under an earlier folio.
    for (const QString &tabla : {kTablaImpuestos, kTablaAduanas}) {
        if (auto s =
                execute(m_db,
                        QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE CAPTURA = ? AND ") +
                            m_db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?")),
                        {m_captura, m_usuario});
            !s)
            return s;
    }
    if (auto s = complements::BorraComplementos(m_db, {m_usuario, m_captura}); !s)
        return s;
    if (auto s = tx.commit(); !s)
        return s;
    // Memory is emptied only after the commit; after a failure the capture keeps its lines and its
    // key and can be discarded again.
    m_lineas.clear();
    m_partidaID = 0;
    m_folioImpuestos = 0;
    m_folioAduanas = 0;
    // The key changes last because the deletions above need the old one. Rows staged from now on
    // belong to a different capture.
    m_captura = nuevaClave();
    m_complementos = std::make_shared<complements::StagingCaptura>();
    return {};
}

Result<QList<ImpuestoPartida>> leeImpuestosArticuloPartida(Db &db, qint64 idArticulo, const QString &articulo)
{
    auto filas = masterdata::leeImpuestosArticulo(db, idArticulo);
    if (!filas)
        return filas.error();
    QList<masterdata::ImpuestoArticulo> ordenadas = *filas;
    // A row without a number sorts as 0, ahead of those numbered from 1, and rows with equal
    // numbers keep the order in which they were read.
    std::stable_sort(ordenadas.begin(), ordenadas.end(), [](const auto &a, const auto &b) {
        return a.partida.value_or(0) < b.partida.value_or(0);
    });
    QList<ImpuestoPartida> out;
    for (const auto &f : std::as_const(ordenadas)) {
        ImpuestoPartida i;
        i.articulo = articulo;
        i.tipo = f.tipo;
        i.impuesto = f.impuesto;
        i.factor = f.factor;
        // A rate that is not a number becomes 0. PARTIDA stays unset, so acceptance treats these
        // taxes as new rows and numbers them itself.
        i.tasa = Decimal::parse(f.tasa).valueOr(Decimal(0));
        out.append(i);
    }
    return out;
}

Result<std::optional<HistorialArticulo>> leeHistorialArticulo(Db &db, const QString &articulo)
{
    const QString codigo = articulo.trimmed();
    // A blank code is answered as "no history" without a query.
    if (codigo.isEmpty())
        return std::optional<HistorialArticulo>();
    auto filas = db.query(db.limit(QStringLiteral("SELECT ARTICULO, DESCRIPCION, PRECIO, UNIDAD, OBJETOIMP "
                                                  "FROM DETHONORARIOS WHERE ARTICULO = ?"),
                                   1),
                          {codigo});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<HistorialArticulo>();
    const Row &r = filas->first();
    auto precio = decimalOf(r, QStringLiteral("PRECIO"));
    if (!precio)
        return precio.error();
    HistorialArticulo h{r.text(QStringLiteral("ARTICULO")), r.text(QStringLiteral("DESCRIPCION")), *precio,
                        r.text(QStringLiteral("UNIDAD")), std::nullopt};
    // NULL and an empty text are kept apart: only a stored value, even an empty one, sets the
    // optional.
    if (!r.isNull(QStringLiteral("OBJETOIMP")))
        h.objetoImp = r.text(QStringLiteral("OBJETOIMP"));
    return std::optional<HistorialArticulo>(h);
}

Result<QStringList> leePatentesAduana(Db &db, const QString &descripcion)
{
    // A description may belong to several office codes, and IN then returns the patentes of them
    // all.
    auto filas = db.query(QStringLiteral("SELECT N.PATENTE FROM CAT_NUMPEDIMENTOADUANA N WHERE N.C_ADUANA IN "
                                         "(SELECT A.C_ADUANA FROM CAT_ADUANA A WHERE A.DESCRIPCION = ?)"),
                          {descripcion});
    if (!filas)
        return filas.error();
    QStringList out;
    for (const Row &r : std::as_const(*filas))
        out << r.text(QStringLiteral("PATENTE"));
    return out;
}

Result<QString> claveAduana(Db &db, const QString &descripcion)
{
    auto filas =
        db.query(db.limit(QStringLiteral("SELECT C_ADUANA FROM CAT_ADUANA WHERE DESCRIPCION = ?"), 1),
                 {descripcion.trimmed()});
    if (!filas)
        return filas.error();
    // An unknown office is not an error; the caller gets an empty code.
    return filas->isEmpty() ? QString() : filas->first().text(QStringLiteral("C_ADUANA"));
}

Result<QString> claveImpuesto(Db &db, const QString &texto)
{
    const QString buscado = masterdata::pliegaClave(texto);
    // An empty text must stop here, or it would match a catalog row whose description is empty.
    if (buscado.isEmpty())
        return QString();
    auto filas =
        db.query(QStringLiteral("SELECT C_IMPUESTO, DESCRIPCION FROM CAT_IMPUESTO ORDER BY C_IMPUESTO"));
    if (!filas)
        return filas.error();
    // Both sides are folded before comparing, and code and description are tried on each row. The
    // first match in code order wins, so a description held by two codes gives the lower one.
    for (const Row &r : std::as_const(*filas)) {
        if (masterdata::pliegaClave(r.text(QStringLiteral("C_IMPUESTO"))) == buscado ||
            masterdata::pliegaClave(r.text(QStringLiteral("DESCRIPCION"))) == buscado)
            return r.text(QStringLiteral("C_IMPUESTO"));
    }
    return QString();
}

} // namespace capture
