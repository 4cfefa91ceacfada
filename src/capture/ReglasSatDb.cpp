/*
 * Checks a receipt's header fields and addendum rows against the database catalogs and the
 * addendum builder, and reports the first objection as a field name with a message.
 * RevisaReglasSat is the entry: it packs the header for revisaEncabezadoSat, which runs its checks
 * in a fixed order, and it turns to revisaAddenda when the header raises nothing. The header
 * checks keep three outcomes apart: an error when a lookup fails, an empty Revision when there is
 * no objection, and a filled one for a finding. A value that is missing, or that the catalog
 * cannot judge, mostly passes.
 */
#include "capture/ReglasSat.h"

#include "addenda/Liverpool.h"
#include "capture/EncabezadoFiscal.h"
#include "cfdi/ResuelveValores.h"
#include "cfdi/XmlTimbrado40.h"
#include "platform/db/Db.h"

#include <QRegularExpression>

namespace capture {

using platform::Error;
using platform::ErrorKind;
using platform::Result;
using platform::db::Db;

namespace {

// Compared with the whole trimmed value, so callers must pass the bare code: a combo text such as
// "02 - Definitiva" would not count as 02.
const QString kExportacionDefinitiva = QStringLiteral("02");

// A filled Revision is what the callers test as a finding. The field name is read as Latin-1, so
// accented text belongs in the message, which arrives already converted.
shell::Revision hallazgoSat(const char *campo, const QString &mensaje)
{
    return shell::Aviso{QString::fromLatin1(campo), mensaje, QStringLiteral("TELORINRH")};
}

// The regimes a use's catalog row lists ("601, 603, 606"), as codes.
QStringList regimenesDeLista(const QString &lista)
{
    // Commas, semicolons and blanks all separate, so "601, 603;606" gives three codes. Empty parts
    // are dropped, so a blank cell gives an empty list, which revisaUsoRegimen takes as no
    // restriction.
    static const QRegularExpression kSeparador(QStringLiteral("[,;\\s]+"));
    return lista.split(kSeparador, Qt::SkipEmptyParts);
}

// The row of the stored fragment the parser stopped at: the lines are joined one per row, and the
// parser names the line ("línea 3: ...").
int filaDelFragmento(const QString &detalle)
{
    // "línea 12: ..." gives 12. A text without a line number gives 0, which revisaAddenda reads as
    // row unknown.
    static const QRegularExpression kLinea(QStringLiteral("l\u00ednea (\\d+)"));
    const auto m = kLinea.match(detalle);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Builds the node just to learn whether the builder accepts these rows, then discards it.
// revisaAddenda uses it to try a title, a label and a content separately.
bool seConstruye(const QList<cfdi::FilaAddenda> &filas)
{
    return cfdi::NodoAddenda(filas).ok();
}

// The code of a catalog's entry named by its code or by its description (letter case aside); the
// text itself, trimmed, when the catalog names nothing by it. Table and column are the program's.
Result<QString> claveDe(Db &db, const QString &tabla, const QString &columna, const QString &valor)
{
    const QString texto = valor.trimmed();
    // An empty value is returned as it is, without a query and without an error.
    if (texto.isEmpty())
        return texto;
    auto codigo = cfdi::claveCatalogo(db, tabla, columna, texto);
    if (!codigo)
        return codigo.error();
    // Two levels are tested here: the Result says whether the lookup ran, and the value inside it
    // whether a code was found.
    if (*codigo)
        return **codigo;
    // The table and column names are spliced into the SQL because a placeholder cannot stand for
    // an identifier, so they must never come from user input; the value itself is bound. rtrim
    // removes the padding of stored descriptions.
    auto porNombre =
        db.query(db.limit(QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(columna, tabla) +
                              db.ciEquals(QStringLiteral("rtrim(DESCRIPCION)"), QStringLiteral("?")),
                          1),
                 {texto});
    if (!porNombre)
        return porNombre.error();
    // Falling back to the text lets the callers' comparisons still work on a code the catalog
    // lacks: "PUE" without a row is still compared as PUE.
    return porNombre->isEmpty() ? texto : porNombre->first().value(0).toString().trimmed();
}

// Shared ending of the title and label messages; it starts in lower case because it follows their
// colon.
const QString kNombreXml = QString::fromUtf8(
    "use letras, n\u00fameros, guiones, guiones bajos o puntos, sin espacios, y empiece con "
    "una letra.");

} // namespace

// The rule binds both ways: the complement needs 02, and 02 needs the complement. With neither,
// the check passes at once; with both, it goes on to ask whether the complement's data were
// staged.
Result<shell::Revision> revisaExportacion(Db &db, const QString &exportacion, const QString &complemento,
                                          const complements::ClaveCaptura &captura)
{
    const bool definitiva = exportacion.trimmed() == kExportacionDefinitiva;
    const bool comercioExterior = complemento == kComercioExterior;
    if (comercioExterior && !definitiva)
        return hallazgoSat("Exportacion",
                           QString::fromUtf8("El complemento de Comercio Exterior solo se incluye con la "
                                             "Exportaci\u00f3n 02 (definitiva): elija la Exportaci\u00f3n 02 "
                                             "o quite el complemento."));
    // The complement with another export code was reported above, so a value other than 02 here
    // means there is no foreign trade at all.
    if (!definitiva)
        return shell::Revision();
    if (!comercioExterior)
        return hallazgoSat("Exportacion",
                           QString::fromUtf8("La Exportaci\u00f3n 02 (definitiva) requiere el complemento de "
                                             "Comercio Exterior: elija \"COMERCIO EXTERIOR\" en Complementos "
                                             "y capture sus datos, o elija otra Exportaci\u00f3n."));
    bool guardado = false;
    // Without a valid capture key there is nothing to look up, so guardado stays false and the
    // complement is reported as having no saved data.
    if (captura.valida()) {
        auto hay = complements::hayStaging(db, QStringLiteral("TEMP_COMERCIOEXTERIOR"), captura);
        if (!hay)
            return hay.error();
        guardado = *hay;
    }
    if (!guardado)
        return hallazgoSat(
            "Complementos",
            QString::fromUtf8("El complemento de Comercio Exterior no tiene datos guardados en "
                              "esta captura: \u00e1bralo en Complementos, capture sus datos y "
                              "pulse Aceptar."));
    return shell::Revision();
}

Result<shell::Revision> revisaUsoRegimen(Db &db, const QString &rfc, const QString &usoCfdi,
                                         const QString &regimen)
{
    // Upper-cased so that a generic RFC typed in small letters is still recognised. Receipts to
    // the two generic RFCs are exempt from this rule.
    const QString receptor = rfc.trimmed().toUpper();
    if (receptor == cfdi::kRfcPublicoGeneral || receptor == cfdi::kRfcExtranjero)
        return shell::Revision();
    const QString uso = usoCfdi.trimmed();
    const QString clave = regimen.trimmed();
    // This rule judges the pair, not the presence of either value, so a missing one passes.
    if (uso.isEmpty() || clave.isEmpty())
        return shell::Revision();
    auto filas = db.query(db.limit(QStringLiteral("SELECT C_REGIMENFISCALRECEPTOR FROM CAT_USOCFDI WHERE ") +
                                       db.ciEquals(QStringLiteral("rtrim(C_USOCFDI)"), QStringLiteral("?")),
                                   1),
                          {uso});
    if (!filas)
        return filas.error();
    // A use without a catalog row has no list to compare with and is not reported here.
    if (filas->isEmpty())
        return shell::Revision();
    const QStringList permitidos =
        regimenesDeLista(filas->first().text(QStringLiteral("C_REGIMENFISCALRECEPTOR")));
    // Whole codes are compared: with "601, 603, 606" in the catalog, 603 passes, while 605 or a
    // partial "60" is reported.
    if (permitidos.isEmpty() || permitidos.contains(clave))
        return shell::Revision();
    return hallazgoSat(
        "UsoCFDI", QString::fromUtf8("El Uso CFDI %1 no corresponde al R\u00e9gimen Fiscal del Receptor %2: "
                                     "el cat\u00e1logo lo admite solo con los reg\u00edmenes %3. Elija otro "
                                     "Uso CFDI o corrija el r\u00e9gimen.")
                       .arg(uso, clave, permitidos.join(QStringLiteral(", "))));
}

Result<shell::Revision> revisaUsoPagos(Db &db, const QString &tipoComprobante, const QString &usoCfdi)
{
    // Tested first because it needs no database: a receipt with another use leaves before the
    // catalog is read.
    if (usoCfdi.trimmed().compare(kUsoPagos, Qt::CaseInsensitive) != 0)
        return shell::Revision();
    // The type may arrive as a code or as a description; claveDe reduces both to the code, so the
    // comparison with "P" holds either way.
    auto tipo = claveDe(db, QStringLiteral("CAT_TIPODECOMPROBANTE"), QStringLiteral("C_TIPODECOMPROBANTE"),
                        tipoComprobante);
    if (!tipo)
        return tipo.error();
    if (tipo->compare(QLatin1String("P"), Qt::CaseInsensitive) == 0)
        return shell::Revision();
    return hallazgoSat("UsoCFDI",
                       QString::fromUtf8("El Uso CFDI CP01 (Pagos) es solo de los recibos de pago: "
                                         "elija el Uso CFDI que el receptor da a este recibo."));
}

Result<shell::Revision> revisaRegimenEmisor(Db &db, const QString &regimen)
{
    const QString clave = regimen.trimmed();
    // Unlike the other header checks, an empty value is itself a finding here.
    if (clave.isEmpty())
        return hallazgoSat("Regimen",
                           QString::fromUtf8("El R\u00e9gimen Fiscal del emisor est\u00e1 vac\u00edo: "
                                             "el\u00edjalo en los datos del Contribuyente (Formato "
                                             "de Impresi\u00f3n) y abra de nuevo la captura."));
    // An empty catalog table cannot judge a regime. Without this count, each regime would be
    // reported as unknown when the table has no rows.
    auto hay = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CAT_REGIMENFISCAL"));
    if (!hay)
        return hay.error();
    if (hay->toInt() == 0)
        return shell::Revision();
    // Found as the writer finds it, so what passes here is what the file carries.
    auto enCatalogo = cfdi::claveCatalogo(db, QStringLiteral("CAT_REGIMENFISCAL"),
                                          QStringLiteral("C_REGIMENFISCAL"), clave);
    if (!enCatalogo)
        return enCatalogo.error();
    // claveCatalogo is used directly because claveDe hands back the text itself when nothing
    // matches, which would hide an unknown regime.
    if (*enCatalogo)
        return shell::Revision();
    return hallazgoSat(
        "Regimen", QString::fromUtf8("El R\u00e9gimen Fiscal del emisor %1 no est\u00e1 en el cat\u00e1logo "
                                     "de reg\u00edmenes del SAT: corr\u00edjalo en los datos del "
                                     "Contribuyente (Formato de Impresi\u00f3n) y abra de nuevo la captura.")
                       .arg(clave));
}

Result<shell::Revision> revisaMetodoFormaPago(Db &db, const QString &tipoComprobante,
                                              const QString &metodoPago, const QString &formaPago)
{
    // Both values are needed to judge the combination; a lone one passes here.
    if (metodoPago.trimmed().isEmpty() || formaPago.trimmed().isEmpty())
        return shell::Revision();
    auto tipo = claveDe(db, QStringLiteral("CAT_TIPODECOMPROBANTE"), QStringLiteral("C_TIPODECOMPROBANTE"),
                        tipoComprobante);
    if (!tipo)
        return tipo.error();
    // A transfer or a payment voucher carries neither attribute.
    if (tipo->compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 ||
        tipo->compare(QLatin1String("P"), Qt::CaseInsensitive) == 0)
        return shell::Revision();
    // Method and form are reduced to codes before comparing, so a captured description is judged
    // like its code.
    auto metodo = claveDe(db, QStringLiteral("CAT_METODOPAGO"), QStringLiteral("C_METODOPAGO"), metodoPago);
    if (!metodo)
        return metodo.error();
    auto forma = claveDe(db, QStringLiteral("CAT_FORMAPAGO"), QStringLiteral("C_FORMAPAGO"), formaPago);
    if (!forma)
        return forma.error();
    // 99 must go with PPD and with nothing else that is PUE: PUE with 99 and PPD with 03 are
    // reported, PUE with 03 and PPD with 99 pass. A method that is neither PUE nor PPD falls
    // through to the empty result.
    const bool porDefinir = *forma == QLatin1String("99");
    if (metodo->compare(QLatin1String("PUE"), Qt::CaseInsensitive) == 0 && porDefinir)
        return hallazgoSat(
            "FormaPago",
            QString::fromUtf8("Con el M\u00e9todo de Pago PUE (Pago en una sola exhibici\u00f3n) "
                              "la Forma de Pago no puede ser 99 (Por definir): elija la forma "
                              "en que se pag\u00f3, o el M\u00e9todo de Pago PPD."));
    if (metodo->compare(QLatin1String("PPD"), Qt::CaseInsensitive) == 0 && !porDefinir)
        return hallazgoSat("FormaPago",
                           QString::fromUtf8("Con el M\u00e9todo de Pago PPD (Pago en parcialidades o "
                                             "diferido) la Forma de Pago debe ser 99 (Por definir): la "
                                             "forma en que se pague la dir\u00e1 el recibo de pago. La "
                                             "Forma de Pago %1 va con el M\u00e9todo de Pago PUE.")
                               .arg(*forma));
    return shell::Revision();
}

Result<shell::Revision> revisaRegistroTributario(Db &db, const QString &residencia,
                                                 const QString &numRegIdTrib)
{
    const QString pais = residencia.trimmed();
    const QString numero = numRegIdTrib.trimmed();
    if (pais.isEmpty() || numero.isEmpty())
        return shell::Revision();
    // The country is matched without regard to letter case, so "usa" finds the row of "USA".
    auto filas = db.query(db.limit(QStringLiteral("SELECT FORMATOREGIDTRIB FROM CAT_PAIS WHERE ") +
                                       db.ciEquals(QStringLiteral("rtrim(C_PAIS)"), QStringLiteral("?")),
                                   1),
                          {pais});
    if (!filas)
        return filas.error();
    // A country without a row and a row without a pattern both end as an empty formato, which
    // means there is no shape to demand.
    const QString formato =
        filas->isEmpty() ? QString() : filas->first().text(QStringLiteral("FORMATOREGIDTRIB")).trimmed();
    if (formato.isEmpty())
        return shell::Revision();
    // The whole number must match, as the authority reads its patterns.
    const QRegularExpression patron(QRegularExpression::anchoredPattern(formato));
    // The pattern is catalog data, not program text. One that does not compile cannot judge the
    // number, so the number passes.
    if (!patron.isValid())
        return shell::Revision();
    // With the pattern "[0-9]{9}", 123456789 passes and 1234567890 is reported, because anchoring
    // keeps a match on nine of its ten digits from counting.
    if (patron.match(numero).hasMatch())
        return shell::Revision();
    // The arg call with three values fills the markers in one pass, so a percent sequence inside
    // the number or the pattern is not expanded again.
    return hallazgoSat(
        "NumIdentificadorReceptor",
        QString::fromUtf8("El Registro Fiscal Receptor (NumRegIdTrib) %1 no tiene la forma que "
                          "el cat\u00e1logo de pa\u00edses del SAT da para la Residencia Fiscal "
                          "%2 (%3): corr\u00edjalo como lo da el registro tributario de ese "
                          "pa\u00eds.")
            .arg(numero, pais.toUpper(), formato));
}

// The order decides which finding the user sees first when several rules fail, since the first one
// ends the run.
Result<shell::Revision> revisaEncabezadoSat(Db &db, const EncabezadoSat &e)
{
    auto emisor = revisaRegimenEmisor(db, e.regimenEmisor);
    // Returns an error and a finding alike, unchanged. The failed case must be tested first,
    // because the second operand reads the Result's value. The same test follows each of the next
    // checks.
    if (!emisor || *emisor)
        return emisor;
    auto pago = revisaMetodoFormaPago(db, e.tipoComprobante, e.metodoPago, e.formaPago);
    if (!pago || *pago)
        return pago;
    auto exportacion = revisaExportacion(db, e.exportacion, e.complementos, e.captura);
    if (!exportacion || *exportacion)
        return exportacion;
    auto pagos = revisaUsoPagos(db, e.tipoComprobante, e.usoCfdi);
    if (!pagos || *pagos)
        return pagos;
    auto uso = revisaUsoRegimen(db, e.rfc, e.usoCfdi, e.regimenReceptor);
    if (!uso || *uso)
        return uso;
    return revisaRegistroTributario(db, e.residenciaFiscal, e.numRegIdTrib);
}

// Tries the addendum as a whole first and looks for the culprit only if that fails. It needs no
// database, so it returns a bare Revision and not a Result.
shell::Revision revisaAddenda(const QString &titulo, const QList<CampoAddenda> &campos)
{
    // Without a title the addendum is switched off: its rows stay with the receipt, not in its file.
    if (campos.isEmpty() || titulo.trimmed().isEmpty() || titulo == addenda::kPalabraLiverpool)
        return shell::Revision();
    QList<cfdi::FilaAddenda> filas;
    for (const CampoAddenda &c : campos)
        filas.append({titulo, c.etiqueta, c.contenido});
    // From here on a failure is certain; the remaining steps only choose the field and row to
    // name.
    auto nodo = cfdi::NodoAddenda(filas);
    if (nodo)
        return shell::Revision();

    // A customer's word takes every row as a line of its fragment.
    if (cfdi::EsAddendaDeCliente(titulo)) {
        // Every line of a fragment is markup; the first that is not is the one to mend, else the
        // line the parser stopped at.
        int fila = 0;
        // fila counts from 1 so that 0 can mean none found, and setting it ends the loop. Rows
        // "<a>", "text", "</a>" give row 2; an empty row counts as bad too.
        for (qsizetype i = 0; i < campos.size() && fila == 0; ++i) {
            const QString linea = campos.at(i).contenido.trimmed();
            if (!linea.startsWith(QLatin1Char('<')) || !linea.endsWith(QLatin1Char('>')))
                fila = int(i + 1);
        }
        // Rows can each look like markup and still not fit together, as in "<a>", "<b>", "</a>";
        // then the line in the parser's message is used.
        if (fila == 0)
            fila = filaDelFragmento(nodo.error().detail);
        // The row is named only if it lies within the grid; a 0 or a line number past the last row
        // gives the message without one.
        return hallazgoSat(
            "addenda", fila > 0 && fila <= campos.size()
                           ? QString::fromUtf8("La Addenda %1 no es un XML v\u00e1lido: revise el Contenido "
                                               "de la fila %2 (cada fila es una l\u00ednea del XML del "
                                               "cliente).")
                                 .arg(titulo)
                                 .arg(fila)
                           : QString::fromUtf8("La Addenda %1 no es un XML v\u00e1lido: revise el Contenido "
                                               "de sus filas (cada fila es una l\u00ednea del XML del "
                                               "cliente).")
                                 .arg(titulo));
    }
    // The title is tried with a plain label and no content, so a failure points to the title.
    if (!seConstruye({{titulo, QStringLiteral("Campo"), QString()}}))
        return hallazgoSat(
            "Titulo", QString::fromUtf8("El T\u00edtulo de la Addenda \"%1\" no es v\u00e1lido en el XML: ")
                              .arg(titulo) +
                          kNombreXml);
    for (qsizetype i = 0; i < campos.size(); ++i) {
        const CampoAddenda &c = campos.at(i);
        // The title has already passed and the content is left empty, so a failure points to this
        // label.
        if (!seConstruye({{titulo, c.etiqueta, QString()}}))
            return hallazgoSat("addenda",
                               QString::fromUtf8("La Etiqueta \"%1\" de la fila %2 de la Addenda no es "
                                                 "v\u00e1lida en el XML: ")
                                       .arg(c.etiqueta)
                                       .arg(i + 1) +
                                   kNombreXml);
        // Title and label have passed by now, so what fails here is the content. Reversing the two
        // probes would blame the content for a bad label.
        if (!seConstruye({{titulo, c.etiqueta, c.contenido}}))
            return hallazgoSat("addenda", QString::fromUtf8("El Contenido de la fila %1 de la Addenda tiene "
                                                            "caracteres que el XML no admite.")
                                              .arg(i + 1));
    }
    // Reached when each row builds alone but all of them together do not, so there is no single
    // row to name.
    return hallazgoSat("addenda", QString::fromUtf8("La Addenda %1 no es un XML v\u00e1lido.").arg(titulo));
}

// Callers receive a Status: a failed lookup comes back as its own error, a finding as a Validation
// error with the code "capture.sat", the message and the field to point at.
platform::Status RevisaReglasSat(Db &db, const DocumentoCaptura &doc)
{
    const EncabezadoDocumento &e = doc.encabezado;
    // partidas may be null; the key is then a default one, and revisaExportacion decides through
    // valida() whether to look for staged data.
    const complements::ClaveCaptura captura =
        doc.partidas ? complements::ClaveCaptura{doc.partidas->usuario(), doc.partidas->captura()}
                     : complements::ClaveCaptura{};
    // Filled by position: the values must follow the field order of EncabezadoSat. Many are plain
    // strings, so two swapped ones would still compile and be checked under the wrong rule.
    auto encabezado = revisaEncabezadoSat(db, {e.regimen, e.tipoComprobante, e.metodoPago, e.formaPago,
                                               e.exportacion, e.complementos, captura, e.rfc, e.usoCfdi,
                                               e.regimenFiscalReceptor, e.residenciaFiscal, e.numRegIdTrib});
    if (!encabezado)
        return encabezado.error();
    shell::Revision hallazgo = *encabezado;
    if (!hallazgo)
        hallazgo = revisaAddenda(e.addenda, doc.addenda);
    if (!hallazgo)
        return {};
    return Error{ErrorKind::Validation, QStringLiteral("capture.sat"), hallazgo->mensaje, hallazgo->campo};
}

} // namespace capture
