/*
 * Turns the stored header row of a fiscal document into the values its CFDI 4.0 XML needs.
 * ResuelveValoresComprobante reads the row, replaces captured codes with the catalog's own
 * spelling through claveCatalogo, and stops at the first failed query or unusable number, so a
 * caller gets a complete set or an error. It copies the receiver's fields as stored;
 * resuelveReceptor is a separate step that cleans them and applies the rules for generic and
 * foreign receivers. That step needs no database, but relies on lugarExpedicion, tipoDeComprobante
 * and publicoEnGeneral being filled already.
 */
#include "cfdi/ResuelveValores.h"

#include "cfdi/Formato40.h"
#include "cfdi/LeeComprobante.h"
#include "cfdi/TextoXml.h"
#include "shell/TextoUtil.h"

namespace cfdi {

using platform::Decimal;
using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::db::Db;
using platform::db::Row;

namespace {

// Reads a column as an exact decimal. A value that does not convert ends the whole resolution with
// an error that names the column, instead of letting a wrong tax total through.
Result<Decimal> decimal(const Row &r, const QString &columna)
{
    auto v = Decimal::fromVariant(r.value(columna));
    if (!v)
        return Error{ErrorKind::Validation, QStringLiteral("cfdi.numero"),
                     QStringLiteral("El valor de %1 no es un número").arg(columna), v.error().detail};
    return v;
}

} // namespace

// Both halves must match: the generic RFC with another name is not the public in general.
// simplified() trims the name and collapses inner white space, so "PUBLICO   EN GENERAL" is
// compared with single spaces, and both names go through the same folding.
bool EsPublicoEnGeneral(const QString &rfc, const QString &nombre)
{
    return rfc.trimmed().toUpper() == kRfcPublicoGeneral &&
           shell::PliegaTexto(nombre.simplified()) == shell::PliegaTexto(kNombrePublicoGeneral);
}

// Two tests that look alike drive the cases. `generico` looks at the RFC alone, while
// v.publicoEnGeneral also needs the name, so a generic RFC with its own name keeps that name but
// still gets the issuing place as its address and regime 616.
Receptor resuelveReceptor(const ValoresComprobante &v)
{
    const auto limpio = [](const QString &t) { return shell::LimpiaTexto(t).trimmed(); };
    Receptor r;
    // Normalized before the comparisons below, so an RFC captured in lower case or with blanks
    // around it is still recognized as generic.
    r.rfc = shell::LimpiaTextoXML(v.rfc.toUpper()).trimmed();
    const bool generico = r.rfc == kRfcPublicoGeneral || r.rfc == kRfcExtranjero;
    // The public in general takes the constant's spelling, whatever variant was captured and
    // accepted by EsPublicoEnGeneral.
    r.nombre =
        v.publicoEnGeneral ? kNombrePublicoGeneral : shell::LimpiaTextoXML(v.nombre.toUpper()).trimmed();
    // A generic receiver has no address of its own here: the captured postal code is ignored and
    // the issuing place is used.
    r.domicilioFiscalReceptor = generico ? v.lugarExpedicion.trimmed() : limpio(v.cp);
    const QString residencia = limpio(v.residenciaFiscal);
    const QString registro = limpio(v.numRegIdTrib);
    const bool comercioExterior = v.complemento == complemento::kComercioExterior ||
                                  v.complemento == complemento::kComercioExteriorLargo;
    // A foreign receiver carries its residence and registration number, as the foreign-trade
    // complement needs them; both or neither.
    if (!v.publicoEnGeneral && (comercioExterior || r.rfc == kRfcExtranjero) && !residencia.isEmpty() &&
        !registro.isEmpty()) {
        // Both are set together or not at all: with a residence but no registration number,
        // neither field is touched.
        r.residenciaFiscal = residencia;
        r.numRegIdTrib = registro;
    }
    // For a generic RFC the captured regime is overridden, even when one was stored.
    r.regimenFiscalReceptor = generico ? QStringLiteral("616") : v.regimenFiscalReceptor.trimmed();
    // The authority takes a generic receiver only "without fiscal effects" (S01), but a payment
    // receipt only for payments (CP01), also when its receiver is the public in general.
    const bool sinEfectos = (v.publicoEnGeneral || generico) && v.tipoDeComprobante != QLatin1String("P");
    // A generic receiver on a type "I" document gets S01 whatever was captured; on a type "P"
    // document the captured usage is kept, only cleaned.
    r.usoCFDI = sinEfectos ? QStringLiteral("S01") : limpio(v.usoCFDI);
    return r;
}

// Finds the catalog's own spelling of a captured code. The result has three outcomes: an error
// when a query fails, an empty optional when the catalog has no such code, or the key trimmed.
// Each caller chooses its own fallback for the empty case. `tabla` and `columna` are pasted into
// the SQL, so they must be fixed names; only `valor` is bound.
Result<std::optional<QString>> claveCatalogo(Db &db, const QString &tabla, const QString &columna,
                                             const QString &valor)
{
    const QString buscado = sinBlancosFinales(valor);
    // Exact first: the captured codes come from the catalog's own lists. The catalogs index their
    // keys as lower(key), so the exact test rides on that index instead of reading the table.
    auto exacta = db.query(db.limit(QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %1 = ?")
                                        .arg(columna, tabla, db.keyEquals(columna, QStringLiteral("?"))),
                                    1),
                           {buscado, buscado});
    if (!exacta)
        return exacta.error();
    if (!exacta->isEmpty())
        return std::optional<QString>(exacta->first().value(0).toString().trimmed());
    // Second try, ignoring letter case and the blanks at the end of the stored key: a captured
    // "pue " is searched as "pue" and finds "PUE". ORDER BY makes the choice repeatable when
    // several keys differ only in case.
    auto parecida = db.query(
        db.limit(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1")
                     .arg(columna, tabla,
                          db.ciEquals(QStringLiteral("rtrim(%1)").arg(columna), QStringLiteral("?"))),
                 1),
        {buscado});
    if (!parecida)
        return parecida.error();
    if (parecida->isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(parecida->first().value(0).toString().trimmed());
}

namespace {

// The branch's postal code rules; "0" marks a branch whose code was never captured.
Result<QString> lugarExpedicion(Db &db, const Row &h)
{
    // The postal code stored with the document is only the fallback. With "06600" stored, a branch
    // code of "64000" gives "64000", while a missing branch, a blank code or "0" gives "06600".
    const QString guardado = h.text(QStringLiteral("LUGAREXPEDICION"));
    auto cp = db.query(db.limit(QStringLiteral("SELECT CP FROM SUCURSALES WHERE SUCURSAL = ?"), 1),
                       {h.text(QStringLiteral("SUCURSAL"))});
    if (!cp)
        return cp.error();
    const QString lugar = cp->isEmpty() ? guardado : cp->first().text(QStringLiteral("CP"));
    if (lugar.trimmed().isEmpty() || lugar == QLatin1String("0"))
        return guardado;
    return lugar;
}

// The currency's code and amount mask into `v`; a currency missing from CAT_MONEDA keeps its
// stored code and no mask.
platform::Status moneda(Db &db, const Row &h, ValoresComprobante &v)
{
    const QString guardada = h.text(QStringLiteral("MONEDA")).trimmed();
    auto moneda = db.query(
        db.limit(QStringLiteral("SELECT C_MONEDA, DECIMALES FROM CAT_MONEDA WHERE %1 ORDER BY C_MONEDA")
                     .arg(db.ciEquals(QStringLiteral("rtrim(C_MONEDA)"), QStringLiteral("?"))),
                 1),
        {guardada});
    if (!moneda)
        return moneda.error();
    // An unlisted currency is not an error: the stored code goes on and the mask keeps its initial
    // value.
    if (moneda->isEmpty()) {
        v.moneda = guardada;
        return {};
    }
    const Row &m = moneda->first();
    v.moneda = m.text(QStringLiteral("C_MONEDA")).trimmed();
    // Null is told apart from zero: a currency with 0 decimals is valid and gets its mask, but
    // without a number no mask can be chosen, so the document stops here.
    if (m.isNull(QStringLiteral("DECIMALES")))
        return Error{ErrorKind::Validation,
                     QStringLiteral("cfdi.moneda.decimales"),
                     QStringLiteral("La moneda %1 no tiene decimales en el catálogo").arg(v.moneda),
                     {}};
    v.mascaraImporte = formato::mascaraImporte(int(m.integer(QStringLiteral("DECIMALES"))));
    return {};
}

} // namespace

// Resolves the values in sequence, returning the first error met; the partly filled `v` is then
// dropped.
Result<ValoresComprobante> ResuelveValoresComprobante(Db &db, const Row &h)
{
    ValoresComprobante v;
    auto lugar = lugarExpedicion(db, h);
    if (!lugar)
        return lugar.error();
    v.lugarExpedicion = *lugar;

    auto forma = claveCatalogo(db, QStringLiteral("CAT_FORMAPAGO"), QStringLiteral("C_FORMAPAGO"),
                               h.text(QStringLiteral("FORMAPAGO")));
    if (!forma)
        return forma.error();
    // An unlisted payment form becomes an empty text, unlike the payment method and the regime
    // below, which fall back to what was stored.
    v.formaPago = forma->value_or(QString());
    if (auto s = moneda(db, h, v); !s)
        return s.error();

    auto tipo =
        claveCatalogo(db, QStringLiteral("CAT_TIPODECOMPROBANTE"), QStringLiteral("C_TIPODECOMPROBANTE"),
                      h.text(QStringLiteral("TIPODECOMPROBANTE")));
    if (!tipo)
        return tipo.error();
    v.tipoDeComprobante = tipo->value_or(QString());

    const QString metodoGuardado = h.text(QStringLiteral("METODOPAGO"));
    auto metodo =
        claveCatalogo(db, QStringLiteral("CAT_METODOPAGO"), QStringLiteral("C_METODOPAGO"), metodoGuardado);
    if (!metodo)
        return metodo.error();
    // The stored text survives when the catalog lacks it, so the terms below are decided on a
    // value in either case.
    v.metodoPago = metodo->value_or(metodoGuardado.trimmed());
    // Transfers and payment receipts carry no payment terms. For the rest the method decides:
    // "PUE" gives CONTADO and any other value, an unlisted one included, gives CREDITO.
    if (!v.esTrasladoOPago())
        v.condicionesDePago =
            v.metodoPago == QLatin1String("PUE") ? QStringLiteral("CONTADO") : QStringLiteral("CREDITO");

    v.confirmacion = h.text(QStringLiteral("CONFIRMACION"));

    const QString regimenGuardado = h.text(QStringLiteral("REGIMEN"));
    auto regimen = claveCatalogo(db, QStringLiteral("CAT_REGIMENFISCAL"), QStringLiteral("C_REGIMENFISCAL"),
                                 regimenGuardado);
    if (!regimen)
        return regimen.error();
    v.regimenEmisor = regimen->value_or(regimenGuardado.trimmed());

    v.compRelacionados = int(h.integer(QStringLiteral("COMP_RELACIONADOS")));
    v.complemento = h.text(QStringLiteral("COMPLEMENTO"));

    auto ret = decimal(h, QStringLiteral("TOTALIMPUESTOSRETENIDOS"));
    if (!ret)
        return ret.error();
    v.totalImpuestosRetenidos = *ret;
    auto tras = decimal(h, QStringLiteral("TOTALIMPUESTOSTRASLADADOS"));
    if (!tras)
        return tras.error();
    v.totalImpuestosTrasladados = *tras;

    const QString exportacionGuardada = h.text(QStringLiteral("Exportacion"));
    auto exportacion = claveCatalogo(db, QStringLiteral("CAT_EXPORTACION"), QStringLiteral("C_EXPORTACION"),
                                     exportacionGuardada.trimmed());
    if (!exportacion)
        return exportacion.error();
    v.exportacion = exportacion->value_or(exportacionGuardada);

    // The receiver's data is copied as stored; cleaning and the generic rules belong to
    // resuelveReceptor.
    v.rfc = h.text(QStringLiteral("RFC"));
    v.nombre = h.text(QStringLiteral("NOMBRE"));
    v.cp = h.text(QStringLiteral("CP"));
    v.numRegIdTrib = h.text(QStringLiteral("NUMREGIDTRIB"));
    v.residenciaFiscal = h.text(QStringLiteral("RESIDENCIAFISCAL"));
    v.regimenFiscalReceptor = h.text(QStringLiteral("RegimenFiscalReceptor"));
    v.usoCFDI = h.text(QStringLiteral("USOCFDI"));
    // Has to follow the RFC and the name, as it is worked out from both.
    v.publicoEnGeneral = EsPublicoEnGeneral(v.rfc, v.nombre);
    return v;
}

} // namespace cfdi
