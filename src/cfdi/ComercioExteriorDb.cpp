/*
 * Reads the foreign-trade complement of one document, found by series and folio, and turns
 * captured text into the catalog keys it carries. comercioExterior drives the work: it fetches the
 * header row, fills the operation, then the addresses, then the goods, and the first error met
 * ends the read. The version is fixed at the start because it decides which operation fields are
 * read and required. Within a Mexican address the state is resolved before the municipality and
 * locality, which are searched inside it. A document with no header row gives an empty optional,
 * not an error.
 */
#include "cfdi/LeeComprobante.h"

#include "cfdi/DomicilioCce.h"
#include "cfdi/Formato40.h"
#include "cfdi/LecturaComun.h"
#include "masterdata/ArticuloDb.h"
#include "platform/db/Values.h"

namespace cfdi::lectura {

using platform::Decimal;
using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::db::Db;
using platform::db::Row;

namespace {

using comun::siHay;

using platform::db::trimmedText;

// The argument is spliced in after "no tiene", so callers pass either a bare column name or a
// phrase such as "un TOTALUSD válido" that completes the sentence.
Error falta(const QString &columna)
{
    return Error{ErrorKind::Validation,
                 QStringLiteral("cfdi.cce"),
                 QStringLiteral("El complemento de comercio exterior no tiene %1").arg(columna),
                 {}};
}

// The first value of a look-up, trimmed; empty when nothing matches.
Result<QString> primerValor(Db &db, const QString &sql, const QVariantList &params)
{
    // Only one row is fetched, so the ORDER BY of the caller's query decides which of several
    // matches wins; those sorted by key give the lowest key.
    auto r = db.query(db.limit(sql, 1), params);
    if (!r)
        return r.error();
    // The empty string stands both for no row and for a first value that is blank, and callers
    // cannot tell the two apart.
    return r->isEmpty() ? QString() : r->first().value(0).toString().trimmed();
}

// parte is the word the message uses for the owner of the address: emisor, receptor or
// destinatario. The state is quoted as captured, so that the user can find the text to correct,
// while the country is the key used in the search.
Error estadoFuera(const QString &parte, const QString &estado, const QString &pais)
{
    return Error{ErrorKind::Validation,
                 QStringLiteral("cfdi.cce.estado"),
                 QStringLiteral("El Estado del domicilio del %1 (Comercio Exterior), \"%2\", no es un estado "
                                "del catálogo del país %3.")
                     .arg(parte, estado.trimmed(), pais),
                 {}};
}

// The state's key of an address in a country whose states the catalog lists: an address with none
// is one the authority refuses, so it is never written with an empty or guessed state.
Result<QString> claveEstado(Db &db, const QString &estado, const QString &pais, const QString &parte)
{
    auto clave = claveEstadoCce(db, estado, pais);
    if (!clave)
        return clave.error();
    // claveEstadoCce reports no match as an empty key and not as an error. Turning it into one
    // here lets callers store the result without a test of their own.
    if (clave->isEmpty())
        return estadoFuera(parte, estado, pais);
    return clave;
}

// The key of the first row whose key or name is the captured text, letter case and accents aside.
QString claveEnFilas(const QList<Row> &filas, const QString &clave, const QString &nombre,
                     const QString &capturado)
{
    // simplified trims the ends and collapses inner runs of spaces, so "  San   José " is folded
    // as "San José". The catalog names get the same treatment before the comparison.
    const QString buscado = masterdata::pliegaClave(capturado.simplified());
    // Name and key are tested together on each row, so the first row in the query's order wins,
    // even if a later one would match by its key.
    for (const auto &r : filas)
        if (masterdata::pliegaClave(r.text(nombre).simplified()) == buscado ||
            masterdata::pliegaClave(r.text(clave)) == buscado)
            return r.text(clave).trimmed();
    // No match is an empty string and not an error, unlike the state in claveEstado.
    return QString();
}

// The neighbourhood of a Mexican postal code: the one whose name (or code) was captured.
Result<QString> claveColonia(Db &db, const QString &colonia, const QString &cp, ReglaDomicilioCce regla)
{
    // Under this rule the database compares the names and the lowest matching key is taken. The
    // other rule loads the postal code's rows and matches them in memory, where accents and
    // repeated spaces do not count. colonia is bound twice, once for the name and once for the
    // key.
    if (regla == ReglaDomicilioCce::anterior)
        return primerValor(db,
                           QStringLiteral("SELECT CLAVECOLONIA FROM CAT_COLONIA WHERE CLAVECP = ? AND (%1 OR "
                                          "CLAVECOLONIA = ?) ORDER BY CLAVECOLONIA")
                               .arg(db.ciEquals(QStringLiteral("DESCOLONIA"), QStringLiteral("?"))),
                           {cp, colonia, colonia});
    auto filas = db.query(
        QStringLiteral(
            "SELECT CLAVECOLONIA, DESCOLONIA FROM CAT_COLONIA WHERE CLAVECP = ? ORDER BY CLAVECOLONIA"),
        {cp});
    if (!filas)
        return filas.error();
    return claveEnFilas(*filas, QStringLiteral("CLAVECOLONIA"), QStringLiteral("DESCOLONIA"), colonia);
}

// The search stays inside one state, so estado has to be the catalog key already resolved, not the
// captured name. Nothing found is an empty string under both rules.
Result<QString> claveMunicipio(Db &db, const QString &municipio, const QString &estado,
                               ReglaDomicilioCce regla)
{
    if (regla == ReglaDomicilioCce::anterior)
        return primerValor(db,
                           QStringLiteral("SELECT C_MUNICIPIO FROM CAT_MUNICIPIO WHERE %1 AND C_ESTADO = ? "
                                          "ORDER BY C_MUNICIPIO")
                               .arg(db.ciEquals(QStringLiteral("C_DESCRIPCION"), QStringLiteral("?"))),
                           {municipio, estado});
    // A blank capture has nothing to match and is answered without a query. claveColonia needs no
    // such test, because coloniaMexicana returns before calling it.
    if (municipio.trimmed().isEmpty())
        return QString();
    auto filas =
        db.query(QStringLiteral("SELECT C_MUNICIPIO, C_DESCRIPCION FROM CAT_MUNICIPIO WHERE C_ESTADO = ? "
                                "ORDER BY C_MUNICIPIO"),
                 {estado});
    if (!filas)
        return filas.error();
    return claveEnFilas(*filas, QStringLiteral("C_MUNICIPIO"), QStringLiteral("C_DESCRIPCION"), municipio);
}

// Column names of one address inside the header row, prefix included. Holding them as data lets
// the same code read the issuer, the receiver and the addressee from a single row.
struct Columnas {
    // columnas fills these by position, so a change in their order must be made in both of its
    // lists too.
    QString calle, exterior, interior, colonia, localidad, referencia, municipio, estado, pais, cp;
};

// p is the prefix that tells the addresses apart: E, R or D. The two lists differ just in the
// number columns: the issuer's is ENUMEXTERIOR, the receiver's RNUMEROEXTERIOR.
Columnas columnas(const QString &p, bool emisor)
{
    if (emisor)
        return {p + QStringLiteral("CALLE"),       p + QStringLiteral("NUMEXTERIOR"),
                p + QStringLiteral("NUMINTERIOR"), p + QStringLiteral("COLONIA"),
                p + QStringLiteral("LOCALIDAD"),   p + QStringLiteral("REFERENCIA"),
                p + QStringLiteral("MUNICIPIO"),   p + QStringLiteral("ESTADO"),
                p + QStringLiteral("PAIS"),        p + QStringLiteral("CODIGOPOSTAL")};
    return {p + QStringLiteral("CALLE"),          p + QStringLiteral("NUMEROEXTERIOR"),
            p + QStringLiteral("NUMEROINTERIOR"), p + QStringLiteral("COLONIA"),
            p + QStringLiteral("LOCALIDAD"),      p + QStringLiteral("REFERENCIA"),
            p + QStringLiteral("MUNICIPIO"),      p + QStringLiteral("ESTADO"),
            p + QStringLiteral("PAIS"),           p + QStringLiteral("CODIGOPOSTAL")};
}

// What every address carries as captured: street, numbers, reference and postal code.
DomicilioCce calleYNumero(const Row &r, const Columnas &k)
{
    DomicilioCce d;
    d.calle = trimmedText(r, k.calle);
    d.numeroExterior = siHay(trimmedText(r, k.exterior));
    d.numeroInterior = siHay(trimmedText(r, k.interior));
    d.referencia = siHay(trimmedText(r, k.referencia));
    // coloniaMexicana and the issuer's locality query read the postal code from d, so it has to be
    // set before they run.
    d.codigoPostal = trimmedText(r, k.cp);
    return d;
}

// The neighbourhood of an address in Mexico as its SAT code, when one was captured.
platform::Status coloniaMexicana(Db &db, const Row &r, const Columnas &k, DomicilioCce &d,
                                 ReglaDomicilioCce regla)
{
    // No captured neighbourhood is a success that leaves d as it was.
    if (trimmedText(r, k.colonia).isEmpty())
        return {};
    auto colonia = claveColonia(db, trimmedText(r, k.colonia), d.codigoPostal, regla);
    if (!colonia)
        return colonia.error();
    // A text that matches no row arrives here as an empty key, so an unknown neighbourhood does
    // not stop the document as an unknown state does.
    d.colonia = siHay(*colonia);
    return {};
}

// The issuer's address is Mexican: state, neighbourhood, locality and municipality as SAT codes.
Result<DomicilioCce> domicilioEmisor(Db &db, const Row &r, ReglaDomicilioCce regla)
{
    const Columnas k = columnas(QStringLiteral("E"), true);
    DomicilioCce d = calleYNumero(r, k);
    // The state is searched in MEX whatever the EPAIS column holds; that column is resolved at the
    // end and does not affect the other fields.
    auto estado = claveEstado(db, trimmedText(r, k.estado), QStringLiteral("MEX"), QStringLiteral("emisor"));
    if (!estado)
        return estado.error();
    d.estado = *estado;
    if (auto c = coloniaMexicana(db, r, k, d, regla); !c)
        return c.error();
    if (!trimmedText(r, k.localidad).isEmpty()) {
        // The captured locality only decides whether this look-up is made. The key itself comes
        // from the postal code and the state, so d.estado must be set by now.
        auto localidad = primerValor(
            db,
            QStringLiteral(
                "SELECT C_LOCALIDAD FROM CAT_CODIGOPOSTAL WHERE C_CODIGOPOSTAL = ? AND C_ESTADO = ?"),
            {d.codigoPostal, d.estado});
        if (!localidad)
            return localidad.error();
        d.localidad = siHay(*localidad);
    }
    auto municipio = claveMunicipio(db, trimmedText(r, k.municipio), d.estado, regla);
    if (!municipio)
        return municipio.error();
    d.municipio = siHay(*municipio);
    auto pais = clavePaisCce(db, trimmedText(r, k.pais));
    if (!pais)
        return pais.error();
    d.pais = *pais;
    return d;
}

// A receiver's or addressee's address: coded like the issuer's in Mexico, as captured abroad.
Result<DomicilioCce> domicilioExterior(Db &db, const Row &r, const QString &prefijo, ReglaDomicilioCce regla)
{
    // The prefix also picks the word for the state error: R gives receptor and any other prefix
    // destinatario.
    const QString parte =
        prefijo == QLatin1String("R") ? QStringLiteral("receptor") : QStringLiteral("destinatario");
    const Columnas k = columnas(prefijo, false);
    DomicilioCce d = calleYNumero(r, k);
    const QString paisCapturado = r.text(k.pais);
    // The country is resolved before the other coded fields because its key decides whether they
    // are looked up or copied as captured.
    auto pais = clavePaisCce(db, paisCapturado);
    if (!pais)
        return pais.error();
    d.pais = *pais;
    const QString estado = trimmedText(r, k.estado);
    if (d.pais == QLatin1String("MEX")) {
        auto e = claveEstado(db, estado, d.pais, parte);
        if (!e)
            return e.error();
        d.estado = *e;
        if (auto c = coloniaMexicana(db, r, k, d, regla); !c)
            return c.error();
        if (!trimmedText(r, k.localidad).isEmpty()) {
            // Unlike the issuer's, this locality is matched by its name within the state, and the
            // lowest key wins when the name repeats.
            auto localidad =
                primerValor(db,
                            QStringLiteral("SELECT C_LOCALIDAD FROM CAT_LOCALIDAD WHERE %1 AND C_ESTADO = ? "
                                           "ORDER BY C_LOCALIDAD")
                                .arg(db.ciEquals(QStringLiteral("C_DESCRIPCION"), QStringLiteral("?"))),
                            {trimmedText(r, k.localidad), d.estado});
            if (!localidad)
                return localidad.error();
            d.localidad = siHay(*localidad);
        }
        auto municipio = claveMunicipio(db, trimmedText(r, k.municipio), d.estado, regla);
        if (!municipio)
            return municipio.error();
        d.municipio = siHay(*municipio);
        return d;
    }
    d.colonia = siHay(trimmedText(r, k.colonia));
    d.localidad = siHay(trimmedText(r, k.localidad));
    d.municipio = siHay(trimmedText(r, k.municipio));
    // Outside Mexico the state still has to be a key if the catalog lists states for that country.
    // Where it lists none, the captured text is taken as it is, even when blank.
    auto listados = paisConEstados(db, d.pais);
    if (!listados)
        return listados.error();
    if (!*listados) {
        d.estado = estado;
        return d;
    }
    auto e = claveEstadoCce(db, estado, d.pais);
    if (!e)
        return e.error();
    // A document saved before the state had to be typed whole was written with the first state
    // whose name holds the text: it is written again the same.
    if (e->isEmpty() && !estado.isEmpty()) {
        // The text is put between percent signs, so "York" becomes "%York%" and finds a state of
        // that country whose name contains it, the lowest key first. A blank text is kept out by
        // the condition above, because "%%" would match any name and yield an unrelated state.
        e = primerValor(
            db,
            QStringLiteral("SELECT C_ESTADO FROM CAT_ESTADOS WHERE %1 AND C_PAIS = ? ORDER BY C_ESTADO")
                .arg(db.ciLike(QStringLiteral("C_DESCRIPCION"), QStringLiteral("?"))),
            {QString(QLatin1Char('%') + estado + QLatin1Char('%')), d.pais});
        if (!e)
            return e.error();
    }
    // The key is still empty when the text was blank or when neither search found it, and then the
    // address is refused.
    if (e->isEmpty())
        return estadoFuera(parte, estado, d.pais);
    d.estado = *e;
    return d;
}

// Builds one good from its row and adds the specific descriptions filed under its identification.
// Customs unit "99" changes two fields: the tariff code is left out and the unit value is written
// as "0.00".
Result<MercanciaCce> mercancia(Db &db, const QString &serie, int folio, const Row &m, bool version20)
{
    MercanciaCce x;
    x.noIdentificacion = trimmedText(m, QStringLiteral("NOIDENTIFICACION"));
    const QString unidad = trimmedText(m, QStringLiteral("UNIDADADUANA"));
    if (unidad != QLatin1String("99"))
        x.fraccionArancelaria = siHay(trimmedText(m, QStringLiteral("FRACCIONARANCELARIA")));
    // A null quantity simply leaves the field unset, while a value that cannot be read as a number
    // is an error.
    if (!m.isNull(QStringLiteral("CANTIDADADUANA"))) {
        auto cantidad = Decimal::fromVariant(m.value(QStringLiteral("CANTIDADADUANA")));
        if (!cantidad)
            return falta(QStringLiteral("una CANTIDADADUANA válida"));
        x.cantidadAduana = cantidad->toString();
    }
    x.unidadAduana = siHay(unidad);
    // Both values are required and must be numbers even for unit "99", whose stored unit value is
    // then not used.
    if (m.isNull(QStringLiteral("VALORUNITARIOADUANA")) || m.isNull(QStringLiteral("VALORDOLARES")))
        return falta(QStringLiteral("el valor de la mercancía ") + x.noIdentificacion);
    auto valorUnitario = Decimal::fromVariant(m.value(QStringLiteral("VALORUNITARIOADUANA")));
    auto dolares = Decimal::fromVariant(m.value(QStringLiteral("VALORDOLARES")));
    if (!valorUnitario || !dolares)
        return falta(QStringLiteral("el valor de la mercancía ") + x.noIdentificacion);
    x.valorUnitarioAduana = unidad == QLatin1String("99")
                                ? QStringLiteral("0.00")
                                : formato::valorUnitarioAduana(*valorUnitario, version20);
    x.valorDolares = *dolares;
    // The same good may be listed twice: each lists every description of its identification.
    auto desc =
        db.query(QStringLiteral("SELECT * FROM DESCRIPCIONESESPECIFICAS WHERE SERIE = ? AND FOLIO = ? "
                                "AND NOIDENTIFICACION = ? ORDER BY PARTIDA"),
                 {serie, folio, m.text(QStringLiteral("NOIDENTIFICACION"))});
    if (!desc)
        return desc.error();
    for (const Row &dr : *desc)
        x.descripciones.append({trimmedText(dr, QStringLiteral("MARCA")),
                                siHay(trimmedText(dr, QStringLiteral("MODELO"))),
                                siHay(trimmedText(dr, QStringLiteral("SUBMODELO"))),
                                siHay(trimmedText(dr, QStringLiteral("NUMEROSERIE")))});
    return x;
}

// What a document that is not of type "A" states of its operation: transfer reason, customs
// keys, origin certificate, reliable exporter, Incoterm, subdivision (1.1 only), remarks and the
// dollar amounts.
platform::Status operacion(const Row &r, ComercioExterior &ce)
{
    // Depends on ce.version, which the caller sets before this call.
    const bool v20 = ce.version20();
    ce.motivoTraslado = siHay(trimmedText(r, QStringLiteral("MOTIVOTRASLADO")));
    ce.claveDePedimento = siHay(trimmedText(r, QStringLiteral("CLAVEDEPEDIMENTO")));
    const QString certificado = trimmedText(r, QStringLiteral("CERTIFICADOORIGEN"));
    ce.certificadoOrigen = siHay(certificado);
    // The certificate number is read only when the flag is "1"; a number stored beside any other
    // flag is left out.
    if (certificado == QLatin1String("1"))
        ce.numCertificadoOrigen = siHay(trimmedText(r, QStringLiteral("NUMEROCERTIFICADOORIGEN")));
    ce.numeroExportadorConfiable = siHay(trimmedText(r, QStringLiteral("NUMEROEXPORTADORCONFIABLE")));
    ce.incoterm = siHay(trimmedText(r, QStringLiteral("INCOTERM")));
    if (!v20)
        ce.subdivision = siHay(trimmedText(r, QStringLiteral("SUBDIVISION")));
    ce.observaciones = siHay(trimmedText(r, QStringLiteral("OBSERVACIONES")));
    auto tipoCambio = Decimal::fromVariant(r.value(QStringLiteral("TIPOCAMBIOUSD")));
    if (!tipoCambio)
        return falta(QStringLiteral("un TIPOCAMBIOUSD válido"));
    // A rate of zero or less counts as not given and leaves the field unset. That is no error
    // here, but requeridos20 refuses it in version 2.0.
    if (tipoCambio->sign() > 0)
        ce.tipoCambioUSD = *tipoCambio;
    // The total is required in both versions. Null is tested first so that the message can tell a
    // missing total from one that is not a number.
    if (r.isNull(QStringLiteral("TOTALUSD")))
        return falta(QStringLiteral("TOTALUSD"));
    auto totalUsd = Decimal::fromVariant(r.value(QStringLiteral("TOTALUSD")));
    if (!totalUsd)
        return falta(QStringLiteral("un TOTALUSD válido"));
    // The schema takes no zero total: a zero is written as the smallest amount.
    ce.totalUSD = totalUsd->isZero() ? Decimal::parse(QStringLiteral("0.01")).value() : *totalUsd;
    return {};
}

// What version 2.0 requires of the operation.
platform::Status requeridos20(const ComercioExterior &ce)
{
    // Tests the fields that operacion has placed in ce, so it has to run after it. Just the first
    // one missing is reported.
    if (!ce.claveDePedimento)
        return falta(QStringLiteral("CLAVEDEPEDIMENTO"));
    if (!ce.certificadoOrigen)
        return falta(QStringLiteral("CERTIFICADOORIGEN"));
    if (!ce.tipoCambioUSD)
        return falta(QStringLiteral("un TIPOCAMBIOUSD mayor a cero"));
    return {};
}

// The issuer's CURP and address; the goods' owner of a transfer for reason 05; the receiver's and
// the addressee's addresses when captured.
platform::Status partesCce(Db &db, const Row &r, const QString &rfcEmisor, const QString &tipoDeComprobante,
                           ComercioExterior &ce, ReglaDomicilioCce regla)
{
    // A natural person (13-character RFC) exports under its CURP.
    const QString curp = r.text(QStringLiteral("ECURP"));
    // The lengths are tested on the texts as received, before limpio. With an RFC of 12
    // characters, or a CURP that does not have 18, the field stays unset and no error is raised.
    if (curp.size() == 18 && rfcEmisor.size() == 13)
        ce.curpEmisor = siHay(comun::limpio(curp));
    auto emisor = domicilioEmisor(db, r, regla);
    if (!emisor)
        return emisor.error();
    ce.domicilioEmisor = *emisor;

    // The reason is read from the row and not from ce.motivoTraslado, because operacion does not
    // run for type "A" and the field would be unset there.
    if (trimmedText(r, QStringLiteral("MOTIVOTRASLADO")) == QLatin1String("05") &&
        tipoDeComprobante == QLatin1String("T")) {
        const QString numero = trimmedText(r, QStringLiteral("PNUMREGIDTRIB"));
        const QString residencia = trimmedText(r, QStringLiteral("PRESIDENCIAFISCAL"));
        // The owner needs both its tax number and its residence; with either one blank it is left
        // out without an error.
        if (!numero.isEmpty() && !residencia.isEmpty()) {
            auto pais = clavePaisCce(db, residencia);
            if (!pais)
                return pais.error();
            ce.propietario = ComercioExterior::Propietario{numero, *pais};
        }
    }
    // The street alone tells whether the address was captured: with RCALLE blank, anything in the
    // other receiver columns is ignored.
    if (!trimmedText(r, QStringLiteral("RCALLE")).isEmpty()) {
        auto receptor = domicilioExterior(db, r, QStringLiteral("R"), regla);
        if (!receptor)
            return receptor.error();
        ce.receptor = *receptor;
    }
    // DCALLE governs the whole addressee, so a DNOMBRE or DNUMREGIDTRIB stored without a street is
    // not read.
    if (!trimmedText(r, QStringLiteral("DCALLE")).isEmpty()) {
        auto domicilio = domicilioExterior(db, r, QStringLiteral("D"), regla);
        if (!domicilio)
            return domicilio.error();
        ce.destinatario =
            ComercioExterior::Destinatario{siHay(trimmedText(r, QStringLiteral("DNUMREGIDTRIB"))),
                                           siHay(trimmedText(r, QStringLiteral("DNOMBRE"))), *domicilio};
    }
    return {};
}

// Runs one query for the goods and, through mercancia, one more per good for its descriptions.
Result<QList<MercanciaCce>> mercancias(Db &db, const QString &serie, int folio, bool version20)
{
    auto filas =
        db.query(QStringLiteral("SELECT * FROM COMERCIOEXTERIORMERCANCIA WHERE SERIE = ? AND FOLIO = ? "
                                "ORDER BY PARTIDA, NOIDENTIFICACION"),
                 {serie, folio});
    if (!filas)
        return filas.error();
    QList<MercanciaCce> lista;
    for (const Row &m : *filas) {
        // One bad good fails the whole read, so a partial list is not returned.
        auto x = mercancia(db, serie, folio, m, version20);
        if (!x)
            return x.error();
        lista.append(*x);
    }
    // An empty list is refused in version 2.0 and returned as it is otherwise.
    if (version20 && lista.isEmpty())
        return falta(QStringLiteral("mercancías"));
    return lista;
}

} // namespace

Result<std::optional<ComercioExterior>> comercioExterior(Db &db, const QString &serie, int folio,
                                                         const QString &rfcEmisor,
                                                         const QString &tipoDeComprobante,
                                                         const QString &version, ReglaDomicilioCce regla)
{
    auto fila = comun::filaDocumento(db, QStringLiteral("COMERCIOEXTERIOR"), serie, folio);
    if (!fila)
        return fila.error();
    // The result has two layers: an error when the read fails, and a successful but empty optional
    // when the document has no such row.
    if (!*fila)
        return std::optional<ComercioExterior>();
    // r refers to the row held by fila, so fila must stay alive and unchanged until partesCce has
    // returned.
    const Row &r = **fila;
    ComercioExterior ce;
    // The version comes from the caller and not from the row, and must be set before version20 is
    // asked.
    ce.version = version;
    const bool v20 = ce.version20();
    // Version 2.0 has no operation type: its documents always carry the customs data and goods.
    if (!v20)
        ce.tipoOperacion = r.isNull(QStringLiteral("TIPOOPERACION"))
                               ? QStringLiteral("2")
                               : trimmedText(r, QStringLiteral("TIPOOPERACION"));
    // Type "A" skips the operation and the goods, but its addresses are still read and checked. A
    // null type in the older version became "2" above and so reads everything.
    const bool soloTipo = ce.tipoOperacion == QLatin1String("A");
    if (auto s = soloTipo ? platform::Status{} : operacion(r, ce); !s)
        return s.error();
    if (auto s = v20 ? requeridos20(ce) : platform::Status{}; !s)
        return s.error();
    if (auto s = partesCce(db, r, rfcEmisor, tipoDeComprobante, ce, regla); !s)
        return s.error();
    if (!soloTipo) {
        auto lista = mercancias(db, serie, folio, v20);
        if (!lista)
            return lista.error();
        ce.mercancias = *lista;
    }
    return std::optional<ComercioExterior>(ce);
}

} // namespace cfdi::lectura
