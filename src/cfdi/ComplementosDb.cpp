/*
 * Reads a document's complements from their tables and places them in the Comprobante.
 * complementos drives it: local taxes, notaries and the detallista element are looked up for every
 * document and recognised by their rows, while the INE, foreign-trade and partial construction
 * readers run only when the stored code names them. Those readers give an empty optional when
 * nothing is found, and the first error ends the run, leaving in c what was already read.
 * instEducativas stands apart: it returns a plain struct, and complementos does not call it.
 */
#include "cfdi/LeeComprobante.h"

#include "cfdi/LecturaComun.h"
#include "cfdi/XmlComprobante40.h"
#include "platform/db/Values.h"

namespace cfdi::lectura {

using platform::Decimal;
using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::db::Db;
using platform::db::Row;

namespace {

using comun::limpio;
using comun::siHay;

using platform::db::trimmedText;

// Reads a column that has to be a number. On failure the message names the column and the
// converter's own detail is passed on. The name is a plain char pointer so that it can come from
// the small column tables used below.
Result<Decimal> numero(const Row &r, const char *columna)
{
    auto v = Decimal::fromVariant(r.value(QString::fromLatin1(columna)));
    if (!v)
        return Error{ErrorKind::Validation, QStringLiteral("cfdi.numero"),
                     QStringLiteral("El valor de %1 no es un número").arg(QString::fromLatin1(columna)),
                     v.error().detail};
    return v;
}

} // namespace

Result<std::optional<ImpuestosLocales>> impuestosLocales(Db &db, const QString &serie, int folio)
{
    // The sort uses the contents of the rows, so the entries come out in the same order at each
    // read.
    auto filas = db.query(
        QStringLiteral("SELECT * FROM IMPLOCALES WHERE SERIE = ? AND FOLIO = ? "
                       "ORDER BY TOTALRETENCIONES, DESCRETENCIONES, DESCTRASLADADOS, TASARETENCIONES, "
                       "TASATRASLADADOS, IMPORTERETENCIONES, IMPORTETRASLADADOS"),
        {serie, folio});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<ImpuestosLocales>();
    ImpuestosLocales l;
    // The version is taken from the first row in that order and falls back to 1.0 when blank.
    l.version = trimmedText(filas->first(), "VERSION");
    if (l.version.isEmpty())
        l.version = QStringLiteral("1.0");
    // One kind of local tax: the four columns it is read from and the sum and list it fills. It
    // lets a single loop serve both withholdings and transferred taxes.
    struct Clase {
        const char *total, *importe, *tasa, *descripcion;
        Decimal *suma;
        QList<ImpuestoLocal> *lista;
    };
    // The pointers aim at fields of l, so l has to stay in place until the loops end; it is copied
    // into the result only afterwards.
    const Clase clases[] = {
        {"TOTALRETENCIONES", "IMPORTERETENCIONES", "TASARETENCIONES", "DESCRETENCIONES", &l.totalRetenciones,
         &l.retenciones},
        {"TOTALTRASLADADOS", "IMPORTETRASLADADOS", "TASATRASLADADOS", "DESCTRASLADADOS", &l.totalTraslados,
         &l.traslados},
    };
    for (const auto &k : clases) {
        // The table holds both kinds, so its rows are walked once for each.
        for (const Row &f : *filas) {
            // The amount joins the sum before the row is tested as an entry. A row with a total of
            // 0 and an amount of 5.00 adds 5.00 to the sum and nothing to the list.
            auto importe = numero(f, k.importe);
            if (!importe)
                return importe.error();
            *k.suma += *importe;
            auto total = numero(f, k.total);
            if (!total)
                return total.error();
            // A row of the other kind, or one captured with no amount, is no entry of this kind.
            if (total->isZero() || importe->isZero())
                continue;
            // The rate is read only for rows that become entries, so an unreadable rate in a
            // skipped row raises no error.
            auto tasa = numero(f, k.tasa);
            if (!tasa)
                return tasa.error();
            k.lista->append({trimmedText(f, k.descripcion), *tasa, *importe});
        }
    }
    return std::optional<ImpuestosLocales>(l);
}

Result<std::optional<Ine>> ine(Db &db, const QString &serie, int folio)
{
    auto filas =
        db.query(QStringLiteral("SELECT * FROM REGINE WHERE SERIE = ? AND FOLIO = ? ORDER BY PARTIDA"),
                 {serie, folio});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<Ine>();
    // Process and committee come from the row with the lowest PARTIDA; the later rows contribute
    // nothing but their entities.
    const Row &p = filas->first();
    // Both texts are compared exactly, letter case included, so a stored "ORDINARIO" is not taken
    // as this process.
    const QString ordinario = QStringLiteral("Ordinario");
    const QString nacional = QStringLiteral("Ejecutivo Nacional");
    Ine i;
    i.version = QStringLiteral("1.1");
    i.tipoProceso = trimmedText(p, "TIPOPROCESO");
    const QString comite = trimmedText(p, "TIPOCOMITE");
    // The committee is given only for the Ordinario process, and the accounting number at this
    // level only if that committee is also the national one. In other cases the numbers travel
    // with the entities.
    if (i.tipoProceso == ordinario)
        i.tipoComite = siHay(comite);
    if (i.tipoProceso == ordinario && comite == nacional)
        i.idContabilidad = siHay(trimmedText(p, "CONTABILIDAD"));
    // The national executive committee reports no entities.
    if (comite != nacional)
        for (const Row &f : *filas) {
            EntidadIne e;
            e.claveEntidad = trimmedText(f, "CLAVEENTIDAD");
            // Each row's own process is tested here, not that of the first row, so entities of one
            // document may differ in having an ambito.
            if (trimmedText(f, "TIPOPROCESO") != ordinario)
                e.ambito = siHay(trimmedText(f, "AMBITO"));
            e.idContabilidad = siHay(trimmedText(f, "IDCONTABILIDAD"));
            i.entidades.append(e);
        }
    return std::optional<Ine>(i);
}

Result<InstEducativas> instEducativas(Db &db, const QString &serie, int folio)
{
    auto fila = comun::filaDocumento(db, QStringLiteral("REGIEDU"), serie, folio);
    if (!fila)
        return fila.error();
    InstEducativas i;
    // With no row the struct is returned as built, so the caller gets a value either way and no
    // error.
    if (!*fila)
        return i;
    const Row &r = **fila;
    // Only a null version becomes 1.0; an empty text stays as stored.
    i.version =
        r.isNull(QStringLiteral("VERSION")) ? QStringLiteral("1.0") : r.text(QStringLiteral("VERSION"));
    i.nombreAlumno = r.text(QStringLiteral("NOMBREALUMNO"));
    i.curp = r.text(QStringLiteral("CURP"));
    i.nivelEducativo = r.text(QStringLiteral("NIVELEDUCATIVO"));
    i.autRVOE = r.text(QStringLiteral("AUTRVOE"));
    const QString rfcPago = r.text(QStringLiteral("RFCPAGO"));
    // An RFC has 12 or 13 characters. A text of another length, say 10, is left out without an
    // error.
    if (rfcPago.size() == 12 || rfcPago.size() == 13)
        i.rfcPago = rfcPago;
    return i;
}

Result<std::optional<ServicioParcialConstruccion>> servicioParcial(Db &db, const QString &serie, int folio)
{
    auto fila = comun::filaDocumento(db, QStringLiteral("REGSPCONSTRUCCION"), serie, folio);
    if (!fila)
        return fila.error();
    if (!*fila)
        return std::optional<ServicioParcialConstruccion>();
    const Row &r = **fila;
    ServicioParcialConstruccion s;
    // Null and blank are treated differently here and in the next field: a null column takes the
    // default, while a blank one stays blank.
    s.version = r.isNull(QStringLiteral("VERSION")) ? QStringLiteral("1.0") : trimmedText(r, "VERSION");
    s.numPerLicoAut = r.isNull(QStringLiteral("NUMPERLICOAUT")) ? QStringLiteral("123456")
                                                                : trimmedText(r, "NUMPERLICOAUT");
    s.calle = trimmedText(r, "IMBCALLE");
    s.noExterior = siHay(trimmedText(r, "IMBNUMEXTERIOR"));
    s.noInterior = siHay(trimmedText(r, "IMBNUMINTERIOR"));
    s.colonia = siHay(trimmedText(r, "IMBCOLONIA"));
    s.localidad = siHay(trimmedText(r, "IMBLOCALIDAD"));
    s.referencia = siHay(trimmedText(r, "IMBREFERENCIA"));
    s.municipio = trimmedText(r, "IMBMUNICIPIO");
    // The state is stored by its name and given as its catalog key. A name that is not in the
    // catalog leaves s.estado as it was built and raises no error.
    auto estado = db.query(db.limit(QStringLiteral("SELECT CLAVE FROM CAT_ENTIDADESFEDERATIVAS WHERE %1")
                                        .arg(db.ciEquals(QStringLiteral("DESCRIPCION"), QStringLiteral("?"))),
                                    1),
                           {trimmedText(r, "IMBESTADO")});
    if (!estado)
        return estado.error();
    if (!estado->isEmpty())
        s.estado = trimmedText(estado->first(), "CLAVE");
    s.codigoPostal = trimmedText(r, "IMBCODIGOPOSTAL");
    return std::optional<ServicioParcialConstruccion>(s);
}

namespace {

// Builds one seller or buyer from its row. It returns a plain value and so cannot report a
// failure.
PersonaNotario personaNotario(const Row &r)
{
    PersonaNotario p;
    p.nombre = limpio(r.text(QStringLiteral("NOMBRE")));
    p.apellidoPaterno = siHay(limpio(r.text(QStringLiteral("APELLIDOPATERNO"))));
    p.apellidoMaterno = siHay(limpio(r.text(QStringLiteral("APELLIDOMATERNO"))));
    p.rfc = limpio(r.text(QStringLiteral("RFC")));
    p.curp = siHay(limpio(r.text(QStringLiteral("CURP"))));
    // A percentage that cannot be read becomes a default-built Decimal, where numero would have
    // stopped the whole read.
    p.porcentaje = Decimal::fromVariant(r.value(QStringLiteral("PORCENTAJE"))).valueOr(Decimal());
    return p;
}

// Reads one side of the deed. quien is matched against the stored ENAJENANTEOADQUIRIENTE value, so
// it has to be spelled exactly as the table has it.
Result<std::optional<PartesNotario>> partesNotario(Db &db, const QString &serie, int folio,
                                                   const QString &quien, bool copropiedad)
{
    auto filas =
        db.query(QStringLiteral("SELECT * FROM ENAJENANTESYADQUIRIENTES WHERE SERIE = ? AND FOLIO = ? "
                                "AND ENAJENANTEOADQUIRIENTE = ? ORDER BY PARTIDA"),
                 {serie, folio, quien});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<PartesNotario>();
    PartesNotario p;
    p.copropiedad = copropiedad;
    for (const Row &f : *filas) {
        p.personas.append(personaNotario(f));
        // Without co-ownership only the person with the lowest PARTIDA counts: three stored rows
        // give one person, and with co-ownership all three.
        if (!copropiedad)
            break;
    }
    return std::optional<PartesNotario>(p);
}

} // namespace

Result<std::optional<NotariosPublicos>> notariosPublicos(Db &db, const QString &serie, int folio)
{
    // The complement has no code of its own: a row whose notary's state is in the catalog is it.
    auto gate =
        db.query(db.limit(QStringLiteral("SELECT N.*, C.CLAVE AS CLAVEENTIDAD FROM NOTARIOSPUBLICOS N "
                                         "INNER JOIN CAT_ENTIDADESFEDERATIVAS C ON %1 "
                                         "WHERE N.SERIE = ? AND N.FOLIO = ?")
                              .arg(db.ciEquals(QStringLiteral("N.ENTIDADFEDERATIVA"),
                                               QStringLiteral("C.DESCRIPCION"))),
                          1),
                 {serie, folio});
    if (!gate)
        return gate.error();
    // A notary row whose state is not in the catalog falls out of the join, so it reads as a
    // document without this complement and not as an error.
    if (gate->isEmpty())
        return std::optional<NotariosPublicos>();
    const Row &r = gate->first();
    NotariosPublicos n;
    n.version = trimmedText(r, "VERSION");
    if (n.version.isEmpty())
        n.version = QStringLiteral("1.0");

    // The inner joins drop a property whose type, state or country is not in its catalog, without
    // an error. The aliases are needed because two of the catalogs call their key CLAVE and the
    // names would clash.
    auto inmuebles = db.query(
        QStringLiteral("SELECT D.*, T.CLAVE AS CLAVETIPO, E.CLAVE AS CLAVEESTADO, P.C_PAIS AS CLAVEPAIS "
                       "FROM DESCINMUEBLES D "
                       "INNER JOIN CAT_TIPOINMUEBLE T ON %1 "
                       "INNER JOIN CAT_ENTIDADESFEDERATIVAS E ON %2 "
                       "INNER JOIN CAT_PAIS P ON %3 "
                       "WHERE D.SERIE = ? AND D.FOLIO = ? ORDER BY D.PARTIDA")
            .arg(db.ciEquals(QStringLiteral("D.TIPOINMUEBLE"), QStringLiteral("T.DESCRIPCION")),
                 db.ciEquals(QStringLiteral("D.ESTADO"), QStringLiteral("E.DESCRIPCION")),
                 db.ciEquals(QStringLiteral("D.PAIS"), QStringLiteral("P.DESCRIPCION"))),
        {serie, folio});
    if (!inmuebles)
        return inmuebles.error();
    for (const Row &i : *inmuebles) {
        InmuebleNotario x;
        // Type, state and country are given as the keys found by the joins, not as the names
        // stored in the property row.
        x.tipoInmueble = trimmedText(i, "CLAVETIPO");
        x.calle = limpio(i.text(QStringLiteral("CALLE")));
        x.noExterior = siHay(limpio(i.text(QStringLiteral("NOEXTERIOR"))));
        x.noInterior = siHay(limpio(i.text(QStringLiteral("NOINTERIOR"))));
        x.colonia = siHay(limpio(i.text(QStringLiteral("COLONIA"))));
        x.localidad = siHay(limpio(i.text(QStringLiteral("LOCALIDAD"))));
        x.referencia = siHay(limpio(i.text(QStringLiteral("REFERENCIA"))));
        x.municipio = limpio(i.text(QStringLiteral("MUNICIPIO")));
        x.estado = trimmedText(i, "CLAVEESTADO");
        x.pais = trimmedText(i, "CLAVEPAIS");
        x.codigoPostal = limpio(i.text(QStringLiteral("CODIGOPOSTAL")));
        n.inmuebles.append(x);
    }

    n.numInstrumentoNotarial = trimmedText(r, "NUMINSTRUMENTONOTARIAL");
    // An invalid date formats as an empty text in Qt, so a missing date raises no error here.
    n.fechaInstNotarial =
        r.dateTime(QStringLiteral("FECHAINSTNOTARIAL")).toString(QStringLiteral("yyyy-MM-dd"));
    // Pairs each amount column with the field of n it fills. All three must be numbers, and the
    // first that is not ends the read.
    for (const auto &[columna, destino] : {std::pair{"MONTOOPERACION", &n.montoOperacion},
                                           std::pair{"SUBTOTAL", &n.subtotal}, std::pair{"IVA", &n.iva}}) {
        auto v = numero(r, columna);
        if (!v)
            return v.error();
        *destino = *v;
    }
    n.curpNotario = limpio(r.text(QStringLiteral("CURP")));
    n.numNotaria = trimmedText(r, "NUMNOTARIA");
    // This is the alias added by the first query: the catalog key, not the name kept in
    // ENTIDADFEDERATIVA.
    n.entidadFederativa = trimmedText(r, "CLAVEENTIDAD");
    n.adscripcion = siHay(limpio(r.text(QStringLiteral("ADSCRIPCION"))));

    // Each side has its own co-ownership flag in the notary row, and only "1" keeps more than one
    // person. A side with no rows is stored as an empty optional and is not refused.
    auto vende = partesNotario(db, serie, folio, QStringLiteral("Enajenante"),
                               trimmedText(r, "COPROPIEDADENAJENANTE") == QLatin1String("1"));
    if (!vende)
        return vende.error();
    n.enajenantes = *vende;
    // The spelling "Adquiriente" is a stored value the query compares with, so changing it here
    // alone would find no buyers.
    auto compra = partesNotario(db, serie, folio, QStringLiteral("Adquiriente"),
                                trimmedText(r, "COPROPIEDADADQUIRIENTE") == QLatin1String("1"));
    if (!compra)
        return compra.error();
    n.adquirientes = *compra;
    return std::optional<NotariosPublicos>(n);
}

Result<std::optional<platform::xml::Element>> detallista(Db &db, const QString &serie, int folio)
{
    auto filas = db.query(QStringLiteral("SELECT VALORCAMPO FROM ADDENDA WHERE SERIE = ? AND FOLIO = ? "
                                         "AND NOMBREADDENDA = 'LIVERPOOL' ORDER BY PARTIDA"),
                          {serie, folio});
    if (!filas)
        return filas.error();
    if (filas->isEmpty())
        return std::optional<platform::xml::Element>();
    // The XML is kept in pieces, one per row. Taking them by PARTIDA and joining them with line
    // breaks rebuilds the text, and another order would break elements that span several rows.
    QStringList lineas;
    for (const Row &f : *filas)
        lineas.append(f.text(QStringLiteral("VALORCAMPO")));
    // A parse failure and a wrong root element share this message, and the detail tells them
    // apart.
    const auto malo = [](const QString &detalle) {
        return Error{ErrorKind::Validation, QStringLiteral("cfdi.detallista"),
                     QStringLiteral("La addenda Liverpool del documento no es un XML válido"), detalle};
    };
    // The stored lines rely on the document's root for the schema-instance prefix.
    auto nodos = platform::xml::parseFragment(lineas.join(QLatin1Char('\n')),
                                              {{QStringLiteral("xmlns:xsi"), ns::kXsi}});
    if (!nodos)
        return malo(nodos.error().detail);
    // Exactly one element is accepted, and it must declare the detallista namespace itself. The
    // name is compared as text with its prefix, so the same namespace under another prefix is
    // refused.
    if (nodos->size() != 1 || nodos->first().name != QLatin1String("detallista:detallista") ||
        nodos->first().attributeValue(QStringLiteral("xmlns:detallista")) != ns::kDetallista)
        return malo(QStringLiteral("se esperaba un solo elemento detallista:detallista"));
    return std::optional<platform::xml::Element>(nodos->first());
}

// c.tipoDeComprobante must be filled before this call, because comercioExterior uses it to decide
// whether a transfer has an owner.
platform::Status complementos(Db &db, const QString &serie, int folio, const QString &guardado,
                              const QString &rfcEmisor, const QString &versionCce, Comprobante &c)
{
    auto locales = impuestosLocales(db, serie, folio);
    if (!locales)
        return locales.error();
    c.impuestosLocales = *locales;
    // This comparison ignores blanks around the stored code, while the other two codes have to
    // match exactly.
    if (guardado.trimmed() == complemento::kIne) {
        auto i = ine(db, serie, folio);
        if (!i)
            return i.error();
        c.ine = *i;
    }
    if (guardado == complemento::kComercioExterior) {
        // No address rule is passed, so the default of the declaration applies.
        auto ce = comercioExterior(db, serie, folio, rfcEmisor, c.tipoDeComprobante, versionCce);
        if (!ce)
            return ce.error();
        c.comercioExterior = *ce;
    }
    auto notarios = notariosPublicos(db, serie, folio);
    if (!notarios)
        return notarios.error();
    c.notariosPublicos = *notarios;
    if (guardado == complemento::kServicioParcial) {
        auto spc = servicioParcial(db, serie, folio);
        if (!spc)
            return spc.error();
        c.servicioParcial = *spc;
    }
    // The addenda is read whatever guardado says, so one that is not valid XML fails the document
    // even when another complement is named.
    auto d = detallista(db, serie, folio);
    if (!d)
        return d.error();
    c.detallista = *d;
    return {};
}

} // namespace cfdi::lectura
