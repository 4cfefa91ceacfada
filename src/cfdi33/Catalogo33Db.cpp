/*
 * Turns the catalog descriptions that a stored 3.3 document keeps into catalog codes, and fills
 * the parts that lease receipts and payment receipts share. porDescripcion resolves a single
 * description; codigos runs it over a list of header columns, and moneda adds the currency's
 * amount mask. comunes builds on them: the codes come first, because the issuer needs the resolved
 * regime, then the related documents, the issuer and the receiver. A database error goes straight
 * back to the caller, so the Comprobante handed in may be partly filled after a failure.
 */
#include "cfdi33/Catalogo33.h"

#include "cfdi/LecturaComun.h"
#include "cfdi/TextoXml.h"
#include "cfdi33/TextoXml33.h"
#include "shell/TextoUtil.h"

namespace cfdi::catalogo33 {

// Tries an exact comparison first and a looser one after it. The result tells a missing row from a
// row whose code is NULL, which callers treat differently. Table and column names go into the SQL
// text as they are, so they have to come from the code; only the description is bound.
Result<Busqueda> porDescripcion(Db &db, const QString &tabla, const QString &columnaCodigo,
                                const QString &descripcion, const QString &columnaDescripcion,
                                const QString &columnaExtra)
{
    // The code stays in position 0 and the extra column, when asked for, in position 1; the row is
    // read by these positions below.
    const QString columnas =
        columnaExtra.isEmpty() ? columnaCodigo : QStringLiteral("%1, %2").arg(columnaCodigo, columnaExtra);
    const QString buscado = sinBlancosFinales(descripcion);
    // Several rows may share a description. Ordering by code before the limit of one row makes the
    // choice stable: of "01" and "03" it is "01".
    const QString exacta = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                               .arg(columnas, tabla, columnaDescripcion, columnaCodigo);
    const QString parecida =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
            .arg(columnas, tabla,
                 db.ciEquals(QStringLiteral("rtrim(%1)").arg(columnaDescripcion), QStringLiteral("?")),
                 columnaCodigo);
    // The exact statement has to run first: where two descriptions differ only in letter case, it
    // picks the one that was stored, while the second statement would take the lower code of the
    // two.
    for (const QString &sql : {exacta, parecida}) {
        auto filas = db.query(db.limit(sql, 1), {buscado});
        if (!filas)
            return filas.error();
        if (filas->isEmpty())
            continue;
        const auto &r = filas->first();
        return Busqueda{true, r.value(0), columnaExtra.isEmpty() ? QVariant() : r.value(1)};
    }
    return Busqueda{};
}

// Each entry writes its code through its own pointer. The first failed lookup ends the loop, with
// the destinations of earlier entries already written.
platform::Status codigos(Db &db, const platform::db::Row &h, std::initializer_list<Codigo> consultas,
                         bool saltaNulos)
{
    for (const auto &q : consultas) {
        // A skipped column leaves its destination as the caller set it, not at porOmision: in
        // comunes a NULL REGIMEN then leaves an empty regime, not "601".
        if (saltaNulos && h.isNull(QString::fromLatin1(q.columna)))
            continue;
        auto b = porDescripcion(db, QString::fromLatin1(q.tabla), QString::fromLatin1(q.codigo),
                                h.text(QString::fromLatin1(q.columna)));
        if (!b)
            return b.error();
        *q.destino = b->codigoO(QString::fromLatin1(q.porOmision)).trimmed();
    }
    return {};
}

namespace {

// The amount mask of a currency row: `entero` and as many decimals as DECIMALES; `porOmision` when
// DECIMALES is NULL or no number.
QString mascara(const QVariant &decimales, const QString &entero, const QString &porOmision)
{
    // For a NULL value toInt is not called and ok stays false, so NULL and text that is no number
    // leave by the same return.
    bool ok = false;
    const int n = decimales.isNull() ? 0 : decimales.toInt(&ok);
    if (!ok)
        return porOmision;
    // With `entero` "#0" and 2 decimals the mask is "#0.00"; zero or a negative count gives "#0"
    // without a point.
    return n > 0 ? entero + QLatin1Char('.') + QString(n, QLatin1Char('0')) : entero;
}

} // namespace

Result<std::optional<Moneda>> moneda(Db &db, const QString &descripcion, const Mascara &mascaraMoneda)
{
    auto m = porDescripcion(db, QStringLiteral("CAT_MONEDA"), QStringLiteral("C_MONEDA"), descripcion,
                            QStringLiteral("DESCRIPCION"), QStringLiteral("DECIMALES"));
    if (!m)
        return m.error();
    if (!m->hay)
        return std::optional<Moneda>();
    // A row with a NULL code still counts as a currency: it becomes MXN in the default mask, and
    // its DECIMALES is not looked at.
    if (m->codigo.isNull())
        return std::optional<Moneda>(Moneda{QStringLiteral("MXN"), mascaraMoneda.porOmision});
    return std::optional<Moneda>(
        Moneda{m->codigo.toString(), mascara(m->extra, mascaraMoneda.entero, mascaraMoneda.porOmision)});
}

namespace {

// Gathers the related UUIDs of one document in a single group. The INNER JOIN leaves out rows
// whose relation description has no catalog row, and a document without matches gives an empty
// list.
Result<QList<CfdiRelacionados>> leeRelacionados(Db &db, const QString &serie, int folio)
{
    QList<CfdiRelacionados> out;
    auto filas = db.query(QStringLiteral("SELECT B.C_TIPORELACION, A.UUID FROM COMP_RELACIONADOS A "
                                         "INNER JOIN CAT_TIPORELACION B ON %1 "
                                         "WHERE A.SERIE = ? AND A.FOLIO = ?")
                              .arg(db.ciEquals(QStringLiteral("rtrim(A.TIPORELACION)"),
                                               QStringLiteral("rtrim(B.DESCRIPCION)"))),
                          {serie, folio});
    if (!filas)
        return filas.error();
    for (const auto &r : *filas) {
        // Only the first row opens the group and gives its relation type; three rows end as one
        // group with three UUIDs.
        if (out.isEmpty())
            out.append({r.text(QStringLiteral("C_TIPORELACION")).trimmed(), {}});
        out.first().uuids.append(r.text(QStringLiteral("UUID")).trimmed());
    }
    return out;
}

Result<Emisor> leeEmisor(Db &db, const QString &regimen)
{
    auto r = comun::contribuyente(kFamilia, db);
    if (!r)
        return r.error();
    Emisor e;
    e.rfc = r->text(QStringLiteral("RFC")).trimmed();
    // The apostrophes are doubled before the text is cleaned, so L'Or becomes L''Or, the form that
    // the sealed string carries.
    e.nombre =
        limpio(r->text(QStringLiteral("CONTRIBUYENTE")).replace(QLatin1Char('\''), QLatin1String("''")));
    e.regimenFiscal = regimen;
    return e;
}

} // namespace

platform::Status comunes(Db &db, const platform::db::Row &h, const QString &serie, int folio,
                         const Opciones33 &o, Comprobante &c)
{
    QString regimen, residencia, uso;
    if (auto s = codigos(db, h,
                         {
                             {"REGIMEN", "CAT_REGIMENFISCAL", "C_REGIMENFISCAL", "601", &regimen},
                             {"RESIDENCIAFISCAL", "CAT_PAIS", "C_PAIS", "", &residencia},
                             {"USOCFDI", "CAT_USOCFDI", "C_USOCFDI", "P01", &uso},
                         },
                         o.saltaNulos);
        !s)
        return s;
    c.lugarExpedicion = h.text(QStringLiteral("LUGAREXPEDICION")).trimmed();
    c.confirmacion = siHay(h.text(QStringLiteral("CONFIRMACION")).trimmed());
    // The related documents are queried only when the header's flag is 1; otherwise c.relacionados
    // stays as it came.
    if (h.integer(QStringLiteral("COMP_RELACIONADOS")) == 1) {
        auto rel = leeRelacionados(db, serie, folio);
        if (!rel)
            return rel.error();
        c.relacionados = *rel;
    }
    auto e = leeEmisor(db, regimen);
    if (!e)
        return e.error();
    c.emisor = *e;
    c.receptor.rfc = NormalizaValorXML(h.text(QStringLiteral("RFC"))).toUpper().trimmed();
    if (o.conNombre)
        c.receptor.nombre = shell::LimpiaTextoXML(h.text(QStringLiteral("NOMBRE"))).trimmed();
    const QString registro = limpio(h.text(QStringLiteral("NUMREGIDTRIB")));
    // Residence and registration number are set as a pair: when either is empty, neither is
    // written to the receiver.
    if (o.conResidencia && !limpio(residencia).isEmpty() && !registro.isEmpty()) {
        c.receptor.residenciaFiscal = limpio(residencia);
        c.receptor.numRegIdTrib = registro;
    }
    c.receptor.usoCFDI = limpio(uso);
    return {};
}

} // namespace cfdi::catalogo33
