/*
 * Validates a notarial capture, stages it in three TEMP_ tables, reads it back, and keeps a
 * default notary in DATOSNOTARIO. The revisa functions write nothing: they return an error when
 * the database fails, a finding that names the control to correct, or an empty Revision. The
 * Guarda functions do not validate, so the matching check has to run before them. The length
 * checks and the save build their rows with the same helpers, so the text measured is the text
 * stored. Staged rows are kept apart by their ClaveCaptura.
 */
#include "complements/Campos.h"
#include "complements/Notarios.h"

#include "platform/db/Db.h"
#include "shell/TextoUtil.h"

namespace complements {

using platform::Result;
using platform::Status;
using platform::db::Db;
using platform::db::Row;
using platform::db::Transaction;
using shell::Aviso;
using shell::Revision;

namespace {

const QString kTitulo = QStringLiteral("TELORIN");
// GuardaTempNotarios spells this table name out again in its folio query, so both have to change
// together.
const QString kEncabezado = QStringLiteral("TEMP_NOTARIOSPUBLICOS");
const QString kInmuebles = QStringLiteral("TEMP_DESCINMUEBLES");
const QString kPersonas = QStringLiteral("TEMP_ENAJENANTESYADQUIRIENTES");

// Whether the trimmed text is a description of the catalog, exactly as the writers will match it.
Result<bool> enCatalogo(Db &db, const char *tabla, const QString &texto)
{
    // A table name cannot be a bound parameter, so it is put into the text; callers pass fixed
    // literals, and the typed text goes through the placeholder.
    auto n = db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DESCRIPCION = ?").arg(QString::fromLatin1(tabla)),
        {texto.trimmed()});
    if (!n)
        return n.error();
    return n->toLongLong() > 0;
}

// toInt gives 0 for text that is not a whole number or does not fit an int: "12" becomes 12, but
// "12a" and a blank become 0. Without the leeEntero checks run beforehand, that 0 would be stored
// unnoticed.
QVariant numeroEntero(const QString &texto)
{
    return texto.trimmed().toInt();
}

Fila filaEncabezado(const CapturaNotarios &c)
{
    // An invalid date falls back to today, so a capture saved without one is reloaded with the day
    // it was saved. The trip through yyyyMMdd text keeps the day, and the row takes it at
    // midnight.
    const QString fecha = (c.fechaInstNotarial.isValid() ? c.fechaInstNotarial : QDate::currentDate())
                              .toString(QStringLiteral("yyyyMMdd"));
    // Amounts travel as the decimal's own text, not as a double, which cannot hold a value such as
    // 0.10 exactly. The co-ownership flags become "1" or "0", and the loader takes only "1" as
    // true.
    return {{QStringLiteral("VERSION"), c.version.trimmed()},
            {QStringLiteral("NUMINSTRUMENTONOTARIAL"), numeroEntero(c.numInstNotarial)},
            {QStringLiteral("FECHAINSTNOTARIAL"),
             QDateTime(QDate::fromString(fecha, QStringLiteral("yyyyMMdd")), QTime(0, 0))},
            {QStringLiteral("MONTOOPERACION"), c.montoOperacion.toString()},
            {QStringLiteral("SUBTOTAL"), c.subtotal.toString()},
            {QStringLiteral("IVA"), c.iva.toString()},
            {QStringLiteral("CURP"), c.notario.curp.trimmed()},
            {QStringLiteral("NUMNOTARIA"), numeroEntero(c.notario.numNotaria)},
            {QStringLiteral("ENTIDADFEDERATIVA"), c.notario.entidadFederativa.trimmed()},
            {QStringLiteral("ADSCRIPCION"), c.notario.adscripcion.trimmed()},
            {QStringLiteral("COPROPIEDADENAJENANTE"),
             c.enajenantes.copropiedad ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("COPROPIEDADADQUIRIENTE"),
             c.adquirientes.copropiedad ? QStringLiteral("1") : QStringLiteral("0")}};
}

Fila filaInmueble(int partida, const InmuebleCaptura &i)
{
    return {{QStringLiteral("PARTIDA"), partida},
            {QStringLiteral("TIPOINMUEBLE"), i.tipo.trimmed()},
            {QStringLiteral("CALLE"), i.calle.trimmed()},
            {QStringLiteral("NOEXTERIOR"), i.noExterior.trimmed()},
            {QStringLiteral("NOINTERIOR"), i.noInterior.trimmed()},
            {QStringLiteral("COLONIA"), i.colonia.trimmed()},
            {QStringLiteral("LOCALIDAD"), i.localidad.trimmed()},
            {QStringLiteral("REFERENCIA"), i.referencia.trimmed()},
            {QStringLiteral("MUNICIPIO"), i.municipio.trimmed()},
            {QStringLiteral("ESTADO"), i.estado.trimmed()},
            {QStringLiteral("PAIS"), i.pais.trimmed()},
            {QStringLiteral("CODIGOPOSTAL"), i.codigoPostal.trimmed()}};
}

// Both sides share one table, told apart by the word in ENAJENANTEOADQUIRIENTE. CargaTempNotarios
// compares it with exactly "Enajenante", so that word has to change in both places.
Fila filaPersona(int partida, Parte parte, const PersonaCaptura &p)
{
    return {{QStringLiteral("PARTIDA"), partida},
            {QStringLiteral("ENAJENANTEOADQUIRIENTE"),
             parte == Parte::Enajenante ? QStringLiteral("Enajenante") : QStringLiteral("Adquiriente")},
            {QStringLiteral("NOMBRE"), p.nombre.trimmed()},
            {QStringLiteral("APELLIDOPATERNO"), p.apellidoPaterno.trimmed()},
            {QStringLiteral("APELLIDOMATERNO"), p.apellidoMaterno.trimmed()},
            {QStringLiteral("RFC"), p.rfc.trimmed()},
            {QStringLiteral("CURP"), p.curp.trimmed()},
            {QStringLiteral("PORCENTAJE"), p.porcentaje.toString()}};
}

// Adds the folio only when saving; the rows built for the length checks go without it, as no
// number has been assigned by then.
Fila conFolio(Fila f, int folio)
{
    f.append({QStringLiteral("FOLIO_TEMP"), folio});
    return f;
}

} // namespace

// Works in three stages and stops at the first finding: blank fields, catalog matches, column
// lengths. With blanks first, an empty type is reported as required, not as invalid, and costs no
// query.
Result<Revision> revisaInmueble(Db &db, const InmuebleCaptura &i)
{
    struct Requerido {
        const QString *valor;
        const char *control;
        const char *nombre;
    };
    const Requerido requeridos[] = {{&i.tipo, "txtTipoInmueble", "Tipo Inmueble"},
                                    {&i.calle, "txtCalle", "Calle"},
                                    {&i.municipio, "txtMunicipio", "Municipio"},
                                    {&i.estado, "txtEstado", "Estado"},
                                    {&i.pais, "txtPais", "Pais"},
                                    {&i.codigoPostal, "txtCodigoPostal", "Codigo Postal"}};
    for (const auto &r : requeridos)
        if (r.valor->trimmed().isEmpty())
            return aviso(QString::fromLatin1(r.control),
                         QStringLiteral("El campo %1 es requerido.").arg(QString::fromLatin1(r.nombre)));
    struct Catalogo {
        const QString *valor;
        const char *tabla;
        const char *control;
        const char *nombre;
    };
    const Catalogo catalogos[] = {{&i.tipo, "CAT_TIPOINMUEBLE", "txtTipoInmueble", "Tipo Inmueble"},
                                  {&i.estado, "CAT_ENTIDADESFEDERATIVAS", "txtEstado", "Estado"},
                                  {&i.pais, "CAT_PAIS", "txtPais", "Pais"}};
    for (const auto &c : catalogos) {
        auto hay = enCatalogo(db, c.tabla, *c.valor);
        // A failed query has to leave as an error; read as "not in the catalog", it would blame
        // the user's text.
        if (!hay)
            return hay.error();
        if (!*hay)
            return aviso(QString::fromLatin1(c.control),
                         QStringLiteral("El campo %1 no es válido.").arg(QString::fromLatin1(c.nombre)));
    }
    // Pairs each column with the control to name in a finding. Type, state and country are left
    // out because they have just matched a catalog description.
    return revisaLongitudes(db, kInmuebles, filaInmueble(1, i),
                            {{QStringLiteral("CALLE"), QStringLiteral("txtCalle")},
                             {QStringLiteral("NOEXTERIOR"), QStringLiteral("txtNoExterior")},
                             {QStringLiteral("NOINTERIOR"), QStringLiteral("txtNoInterior")},
                             {QStringLiteral("COLONIA"), QStringLiteral("txtColonia")},
                             {QStringLiteral("LOCALIDAD"), QStringLiteral("txtLocalidad")},
                             {QStringLiteral("REFERENCIA"), QStringLiteral("txtReferencia")},
                             {QStringLiteral("MUNICIPIO"), QStringLiteral("txtMunicipio")},
                             {QStringLiteral("CODIGOPOSTAL"), QStringLiteral("txtCodigoPostal")}});
}

// Reviews the header, then asks for at least one entry in each list, then measures the texts,
// returning at the first finding. The fields of the properties are not looked at here, which is
// the work of revisaInmueble; the persons' texts are.
Result<Revision> revisaNotarios(Db &db, const CapturaNotarios &c)
{
    if (c.version.trimmed().isEmpty())
        return aviso(QStringLiteral("txtVersion"), QStringLiteral("El campo Version es requerido."));
    if (c.numInstNotarial.trimmed().isEmpty())
        return aviso(QStringLiteral("txtNumInstNotarial"),
                     QStringLiteral("El campo Num. Instrumento Notarial es requerido."));
    if (c.notario.curp.trimmed().isEmpty())
        return aviso(QStringLiteral("txtCURP"), QStringLiteral("El campo CURP del Notario es requerido."));
    if (c.notario.numNotaria.trimmed().isEmpty())
        return aviso(QStringLiteral("txtNumNotaria"), QStringLiteral("El campo Num. Notaria es requerido."));
    if (c.notario.entidadFederativa.trimmed().isEmpty())
        return aviso(QStringLiteral("txtEntidadFederativa"),
                     QStringLiteral("El campo Entidad Federativa es requerido."));
    auto hay = enCatalogo(db, "CAT_ENTIDADESFEDERATIVAS", c.notario.entidadFederativa);
    if (!hay)
        return hay.error();
    if (!*hay)
        return aviso(QStringLiteral("txtEntidadFederativa"),
                     QStringLiteral("El campo Entidad Federativa no es válido."));
    // Both numbers go to integer columns: anything else is refused here instead of by the database.
    if (!shell::leeEntero(c.numInstNotarial))
        return aviso(QStringLiteral("txtNumInstNotarial"),
                     QStringLiteral("El campo Num. Instrumento Notarial debe ser un número entero."));
    if (!shell::leeEntero(c.notario.numNotaria))
        return aviso(QStringLiteral("txtNumNotaria"),
                     QStringLiteral("El campo Num. Notaria debe ser un número entero."));
    if (c.inmuebles.isEmpty())
        return aviso(QStringLiteral("txtTipoInmueble"),
                     QStringLiteral("No se han insertado partidas de Inmuebles."));
    if (c.enajenantes.personas.isEmpty())
        return aviso(QStringLiteral("txtNombreEnajenante"),
                     QStringLiteral("No se han insertado partidas de Enajenantes."));
    if (c.adquirientes.personas.isEmpty())
        return aviso(QStringLiteral("txtNombreAdquiriente"),
                     QStringLiteral("No se han insertado partidas de Adquirientes."));
    auto r = revisaLongitudes(db, kEncabezado, filaEncabezado(c),
                              {{QStringLiteral("VERSION"), QStringLiteral("txtVersion")},
                               {QStringLiteral("CURP"), QStringLiteral("txtCURP")},
                               {QStringLiteral("ADSCRIPCION"), QStringLiteral("txtAdscripcion")}});
    // True both for a failed check and for one with a finding; either ends the review, and r
    // carries whichever it was.
    if (!r || *r)
        return r;
    for (const auto &[lista, parte] :
         {std::pair{&c.enajenantes, Parte::Enajenante}, std::pair{&c.adquirientes, Parte::Adquiriente}}) {
        // The word completes the control names, as each side has its own set: "txtNombre" plus
        // "Enajenante" gives txtNombreEnajenante, the control already named above when that list
        // is empty.
        const QString s =
            parte == Parte::Enajenante ? QStringLiteral("Enajenante") : QStringLiteral("Adquiriente");
        // Row number 1 is a filler, since PARTIDA is not among the columns listed. The first
        // person with an error or a finding ends both loops.
        for (const PersonaCaptura &p : lista->personas) {
            auto l =
                revisaLongitudes(db, kPersonas, filaPersona(1, parte, p),
                                 {{QStringLiteral("NOMBRE"), QStringLiteral("txtNombre") + s},
                                  {QStringLiteral("APELLIDOPATERNO"), QStringLiteral("txtApellidoPat") + s},
                                  {QStringLiteral("APELLIDOMATERNO"), QStringLiteral("txtApellidoMat") + s},
                                  {QStringLiteral("RFC"), QStringLiteral("txtRfc") + s},
                                  {QStringLiteral("CURP"), QStringLiteral("txtCurp") + s}});
            if (!l || *l)
                return l;
        }
    }
    return Revision();
}

Result<QStringList> descripciones(Db &db, CatalogoNotarios catalogo)
{
    QString sql;
    switch (catalogo) {
    case CatalogoNotarios::TipoInmueble:
        sql = QStringLiteral("SELECT DESCRIPCION FROM CAT_TIPOINMUEBLE");
        break;
    case CatalogoNotarios::Entidades:
        sql = QStringLiteral("SELECT DESCRIPCION FROM CAT_ENTIDADESFEDERATIVAS");
        break;
    case CatalogoNotarios::Paises:
        sql = QStringLiteral("SELECT DESCRIPCION FROM CAT_PAIS ORDER BY DESCRIPCION ASC");
        break;
    }
    auto filas = db.query(sql);
    if (!filas)
        return filas.error();
    QStringList out;
    for (const Row &r : *filas)
        out << r.text(QStringLiteral("DESCRIPCION"));
    return out;
}

Result<QString> paisPorOmision(Db &db)
{
    // Looks the country up by its key, so the default follows whatever spelling the catalog gives
    // the description.
    auto d = db.scalar(db.limit(QStringLiteral("SELECT DESCRIPCION FROM CAT_PAIS WHERE C_PAIS = 'MEX'"), 1));
    if (!d)
        return d.error();
    return d->toString();
}

Result<DatosNotario> CargaNotarioDefault(Db &db)
{
    // No order is needed to pick the row: GuardaDatosNotario empties the table before it inserts
    // one.
    auto filas = db.query(db.limit(QStringLiteral("SELECT * FROM DATOSNOTARIO"), 1));
    if (!filas)
        return filas.error();
    DatosNotario d;
    // Having no default notary yet is a normal state, not an error; the caller gets an empty
    // DatosNotario.
    if (filas->isEmpty())
        return d;
    const Row &r = filas->first();
    d.curp = r.text(QStringLiteral("CURP")).trimmed();
    d.numNotaria =
        r.isNull(QStringLiteral("NUMNOTARIA")) ? QString() : r.text(QStringLiteral("NUMNOTARIA")).trimmed();
    d.entidadFederativa = r.text(QStringLiteral("ENTIDADFEDERATIVA")).trimmed();
    d.adscripcion = r.text(QStringLiteral("ADSCRIPCION")).trimmed();
    return d;
}

// To be run before GuardaDatosNotario, which stores what it is given. A blank number has no
// message of its own, unlike in revisaNotarios, and ADSCRIPCION is measured but not required.
Result<Revision> revisaDatosNotario(Db &db, const DatosNotario &d)
{
    if (d.curp.trimmed().isEmpty())
        return aviso(QStringLiteral("txtCURP"), QStringLiteral("El campo CURP del Notario es requerido."));
    if (!shell::leeEntero(d.numNotaria))
        return aviso(QStringLiteral("txtNumNotaria"),
                     QStringLiteral("El campo Num. Notaria debe ser un número entero."));
    auto hay = enCatalogo(db, "CAT_ENTIDADESFEDERATIVAS", d.entidadFederativa);
    if (!hay)
        return hay.error();
    if (!*hay)
        return aviso(QStringLiteral("txtEntidadFederativa"),
                     QStringLiteral("El campo Entidad Federativa no es válido."));
    return revisaLongitudes(db, QStringLiteral("DATOSNOTARIO"),
                            {{QStringLiteral("CURP"), d.curp.trimmed()},
                             {QStringLiteral("ADSCRIPCION"), d.adscripcion.trimmed()}},
                            {{QStringLiteral("CURP"), QStringLiteral("txtCURP")},
                             {QStringLiteral("ADSCRIPCION"), QStringLiteral("txtAdscripcion")}});
}

// Replaces the default notary by emptying the table and inserting one row. Commit is reached only
// when both statements succeed, so a failed insert returns before the deletion becomes final.
Status GuardaDatosNotario(Db &db, const DatosNotario &d)
{
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    if (auto r = db.exec(QStringLiteral("DELETE FROM DATOSNOTARIO")); !r)
        return r.error();
    if (auto r = db.exec(
            QStringLiteral("INSERT INTO DATOSNOTARIO (CURP, NUMNOTARIA, ENTIDADFEDERATIVA, ADSCRIPCION) "
                           "VALUES (?, ?, ?, ?)"),
            {d.curp.trimmed(), numeroEntero(d.numNotaria), d.entidadFederativa.trimmed(),
             d.adscripcion.trimmed()});
        !r)
        return r.error();
    return tx.commit();
}

// Saves header, properties and persons in one transaction and returns the folio they all carry. A
// folioTemp of 0 asks for a new number; any other value is used as it is, so passing back the
// returned folio keeps the number on the next save.
Result<int> GuardaTempNotarios(Db &db, const ClaveCaptura &clave, const CapturaNotarios &c, int folioTemp)
{
    Transaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    int folio = folioTemp;
    if (folio == 0) {
        // The new number is one above the highest for this QUIEN over the whole table: 7 gives 8,
        // and with no rows COALESCE turns the null maximum into 0, giving 1. It is read before the
        // header is replaced, so an earlier header of the same capture still counts.
        auto siguiente =
            db.scalar(QStringLiteral("SELECT COALESCE(MAX(FOLIO_TEMP), 0) + 1 FROM TEMP_NOTARIOSPUBLICOS "
                                     "WHERE ") +
                          db.ciEquals(QStringLiteral("QUIEN"), QStringLiteral("?")),
                      {clave.quien});
        if (!siguiente)
            return siguiente.error();
        folio = siguiente->toInt();
    }
    if (auto s = staging::reemplaza(db, kEncabezado, clave, {conFolio(filaEncabezado(c), folio)}); !s)
        return s.error();
    QList<Fila> inmuebles;
    for (int i = 0; i < c.inmuebles.size(); ++i)
        inmuebles.append(conFolio(filaInmueble(i + 1, c.inmuebles.at(i)), folio));
    if (auto s = staging::reemplaza(db, kInmuebles, clave, inmuebles); !s)
        return s.error();
    // Each side numbers its persons from 1: two sellers and one buyer give 1, 2 and 1. PARTIDA
    // alone therefore does not identify a person within a capture; the side is needed too.
    QList<Fila> personas;
    for (const auto &[lista, parte] :
         {std::pair{&c.enajenantes, Parte::Enajenante}, std::pair{&c.adquirientes, Parte::Adquiriente}})
        for (int i = 0; i < lista->personas.size(); ++i)
            personas.append(conFolio(filaPersona(i + 1, parte, lista->personas.at(i)), folio));
    if (auto s = staging::reemplaza(db, kPersonas, clave, personas); !s)
        return s.error();
    if (auto s = tx.commit(); !s)
        return s.error();
    return folio;
}

// Rebuilds the capture from the three tables. Without a header row it returns an empty optional,
// which is not an error, and does not read the other two. The folio is not part of the result.
Result<std::optional<CapturaNotarios>> CargaTempNotarios(Db &db, const ClaveCaptura &clave)
{
    auto encabezado = staging::lee(db, kEncabezado, clave);
    if (!encabezado)
        return encabezado.error();
    if (encabezado->isEmpty())
        return std::optional<CapturaNotarios>();
    const QVariantMap &e = encabezado->first();
    CapturaNotarios c;
    c.version = txt(e, "VERSION");
    c.numInstNotarial = txt(e, "NUMINSTRUMENTONOTARIAL");
    c.fechaInstNotarial = e.value(QStringLiteral("FECHAINSTNOTARIAL")).toDateTime().date();
    c.montoOperacion = dec(e, "MONTOOPERACION");
    c.subtotal = dec(e, "SUBTOTAL");
    c.iva = dec(e, "IVA");
    c.notario = {txt(e, "CURP"), txt(e, "NUMNOTARIA"), txt(e, "ENTIDADFEDERATIVA"), txt(e, "ADSCRIPCION")};
    c.enajenantes.copropiedad = txt(e, "COPROPIEDADENAJENANTE") == QLatin1String("1");
    c.adquirientes.copropiedad = txt(e, "COPROPIEDADADQUIRIENTE") == QLatin1String("1");

    auto inmuebles = staging::lee(db, kInmuebles, clave, QStringLiteral("PARTIDA"));
    if (!inmuebles)
        return inmuebles.error();
    // Values are matched to InmuebleCaptura by position, not by name. The order differs from
    // filaInmueble: CODIGOPOSTAL comes before ESTADO and PAIS here, and last there.
    for (const QVariantMap &m : *inmuebles)
        c.inmuebles.append({txt(m, "TIPOINMUEBLE"), txt(m, "CALLE"), txt(m, "NOEXTERIOR"),
                            txt(m, "NOINTERIOR"), txt(m, "COLONIA"), txt(m, "LOCALIDAD"),
                            txt(m, "REFERENCIA"), txt(m, "MUNICIPIO"), txt(m, "CODIGOPOSTAL"),
                            txt(m, "ESTADO"), txt(m, "PAIS")});
    auto personas = staging::lee(db, kPersonas, clave, QStringLiteral("PARTIDA"));
    if (!personas)
        return personas.error();
    // As both sides number from 1, their rows can arrive mixed, such as seller 1, buyer 1, seller
    // 2; the column sends each to its own list. Any word other than "Enajenante" counts as a
    // buyer.
    for (const QVariantMap &m : *personas) {
        PersonaCaptura p{
            txt(m, "NOMBRE"), txt(m, "APELLIDOPATERNO"), txt(m, "APELLIDOMATERNO"), txt(m, "RFC"),
            txt(m, "CURP"),   dec(m, "PORCENTAJE")};
        (txt(m, "ENAJENANTEOADQUIRIENTE") == QLatin1String("Enajenante") ? c.enajenantes : c.adquirientes)
            .personas.append(p);
    }
    return std::optional<CapturaNotarios>(c);
}

} // namespace complements
