/*
 * Checks a captured fiscal document against its own fields, the database catalogs and the
 * authority's rules before it goes on. RevisaDocumento builds one Revisor and passes it through
 * the rules of kReglas in order; a rule shows its own message and returns true to stop, false to
 * let the next one run. Marked fields and focus gather in the Revisor's result, and continua is
 * set only after the last rule has passed. A failed query comes back as an error, apart from a
 * finding. revisaComercioExterior works differently: it returns its finding without showing it,
 * and the rule complementoComercioExterior marks and shows it.
 */
#include "capture/ValidaDocumento.h"

#include "capture/EncabezadoFiscal.h"
#include "capture/ReglasSat.h"

#include "cfdi/DomicilioCce.h"
#include "cfdi/ResuelveValores.h"
#include "complements/OtrosComplementos.h"
#include "masterdata/ArticuloDb.h"
#include "masterdata/CatalogosInicio.h"
#include "platform/db/Db.h"

#include <functional>
#include <tuple>

namespace capture {

using platform::Buttons;
using platform::Icon;
using platform::Message;
using platform::Result;
using platform::db::Db;

namespace {

const QString kTitulo = QStringLiteral("TELORINRH");
const QString kTituloPartidas = QStringLiteral("TELORINRH (validando partidas)");

Message requerido(const QString &campo)
{
    return {QStringLiteral("VARNEL (Validando  el campo ") + campo + QLatin1Char(')'),
            QStringLiteral("El campo ") + campo + QStringLiteral(" es requerido"), Icon::Warning,
            Buttons::Ok};
}

// Whether a row of the catalog holds the text in the column, as SQL Server's default collation
// compared it (letter case aside).
Result<bool> hayTexto(Db &db, const char *tabla, const char *columna, const QString &texto)
{
    // Table and column names become part of the SQL text, so they must be fixed names from the
    // code; the text being searched for travels as a bound parameter.
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ").arg(QString::fromLatin1(tabla)) +
                           db.ciEquals(QString::fromLatin1(columna), QStringLiteral("?")),
                       {texto});
    // A failed query must stay an error here: returned as false, it would tell the operator that a
    // good value is not in the catalog.
    if (!n)
        return n.error();
    return n->toLongLong() > 0;
}

} // namespace

// Reads the whole table and compares in memory, because both sides have to go through pliegaClave
// before they can be equal. The value never enters the SQL, but tabla and columna are concatenated
// into it and must be fixed names. With descripcion the table needs a DESCRIPCION column, and a
// match on either column counts.
Result<bool> enCatalogo(Db &db, const QString &tabla, const QString &columna, bool descripcion,
                        const QString &valor)
{
    auto filas = db.query(QStringLiteral("SELECT ") + columna +
                          (descripcion ? QStringLiteral(", DESCRIPCION") : QString()) +
                          QStringLiteral(" FROM ") + tabla);
    if (!filas)
        return filas.error();
    const QString buscado = masterdata::pliegaClave(valor);
    for (const auto &r : *filas) {
        if (masterdata::pliegaClave(r.text(columna)) == buscado)
            return true;
        if (descripcion && masterdata::pliegaClave(r.text(QStringLiteral("DESCRIPCION"))) == buscado)
            return true;
    }
    return false;
}

namespace {

// One check of a document: what it reads, where it speaks, what it has marked so far.
struct Revisor {
    // The database, the sink and the fields are held by reference, so a Revisor must not outlive
    // the call to RevisaDocumento that builds it.
    Db &db;
    platform::MessageSink &sink;
    const CamposDocumento &c;
    bool vistaPrevia;
    RevisionDocumento r;

    // The focus follows the latest mark: when a rule marks several fields, marcados keeps them in
    // order and foco ends on the last one.
    void marca(const QString &campo)
    {
        r.marcados << campo;
        r.foco = campo;
    }
    // Marks and announces an empty field; true when it was empty.
    bool falta(const QString &campo, const QString &texto)
    {
        // Text made of blanks counts as empty. Returning true does not stop anything by itself;
        // the calling rule collects the answers and decides.
        if (!texto.trimmed().isEmpty())
            return false;
        marca(campo);
        sink.show(requerido(campo));
        return true;
    }
    // Marks the field, shows the finding and stops the check.
    bool para(const QString &campo, const QString &titulo, const QString &texto)
    {
        marca(campo);
        sink.show({titulo, texto, Icon::Warning, Buttons::Ok});
        return true;
    }
    bool paraRequerido(const QString &campo)
    {
        const Message m = requerido(campo);
        return para(campo, m.title, m.text);
    }
};

// A rule of the document, in the order the operator meets them: true when it stopped the check,
// its finding already shown and its field marked.
using Regla = Result<bool> (*)(Revisor &);

// The exchange rate may be zero only for MXN: USD with a rate of 0 stops as a missing field, while
// MXN with 0 goes on. avisoTipoCambio then judges the rate as typed, which is a separate field
// from the numeric one.
Result<bool> sucursalYTipoCambio(Revisor &v)
{
    if (v.c.sucursal.isEmpty())
        return v.paraRequerido(QStringLiteral("Sucursal"));
    if (v.c.tipoCambio.isZero() && clave(v.c.moneda) != QStringLiteral("MXN"))
        return v.paraRequerido(QStringLiteral("TipoCambio"));
    if (const auto aviso = avisoTipoCambio(clave(v.c.moneda), v.c.tipoCambioTecleado))
        return v.para(QStringLiteral("TipoCambio"), kTitulo, *aviso);
    return false;
}

// The series registered for branch and kind, and the place of issue; all of them run.
Result<bool> serieYLugar(Revisor &v)
{
    const CamposDocumento &c = v.c;
    // Gathers the outcome of the checks below instead of returning at the first, so the operator
    // sees each missing field in one pass. A database error still returns at once.
    bool fallo = false;
    if (c.documento.isEmpty()) {
        fallo = v.falta(QStringLiteral("Documento"), c.documento);
    } else {
        auto serie =
            v.db.scalar(QStringLiteral("SELECT SERIE FROM CLAFIEL WHERE SUCURSAL = ? AND TIPO_DOCUMENTO = ? "
                                       "AND SERIE = ?"),
                        {c.sucursal, c.documento.trimmed(), c.serie.trimmed()});
        if (!serie)
            return serie.error();
        // An invalid variant means the query gave no series for this branch, document kind and
        // series together; a series registered for another branch does not count.
        if (!serie->isValid()) {
            fallo = true;
            v.marca(QStringLiteral("Serie"));
            v.sink.show({QStringLiteral("TELORINRH (validando folios)"),
                         QStringLiteral("No existe la serie seleccionada para la sucursal y el documento."),
                         Icon::Warning, Buttons::Ok});
        }
    }
    // The postal code is asked for here only in the preview. In this and the next check falta
    // stands to the left of ||, because on the right it would be skipped, message and mark
    // included, once fallo is true.
    if (v.vistaPrevia)
        fallo = v.falta(QStringLiteral("CodigoPostal"), c.codigoPostal) || fallo;
    fallo = v.falta(QStringLiteral("LugarExpedicion"), c.lugarExpedicion) || fallo;
    return fallo;
}

// The fiscal header, every empty field with its own message (not in the preview).
Result<bool> encabezadoFiscal(Revisor &v)
{
    const CamposDocumento &c = v.c;
    if (!v.vistaPrevia) {
        const QPair<QString, QString> campos[] = {
            {QStringLiteral("FormaPago"), c.formaPago},
            {QStringLiteral("TipoDeComprobante"), c.tipoComprobante},
            {QStringLiteral("MetodoPago"), c.metodoPago},
            {QStringLiteral("RegimenFiscalReceptor"), c.regimenFiscalReceptor},
            {QStringLiteral("UsoCFDI"), c.usoCfdi},
            {QStringLiteral("Moneda"), c.moneda},
        };
        bool fallo = false;
        // The same order of operands matters here: with FormaPago and Moneda both empty, two
        // messages appear, both fields are marked and the focus ends on Moneda.
        for (const auto &[campo, valor] : campos)
            fallo = v.falta(campo, valor) || fallo;
        if (fallo)
            return true;
    }
    // This check also runs in the preview. Without the related-documents switch the && ends early
    // and an empty TipoRelacion is neither marked nor announced.
    return c.conRelacionados && v.falta(QStringLiteral("TipoRelacion"), c.tipoRelacion);
}

// The empty RFC is handled before RfcValido so that it gets its own message. An empty MetodoPago
// has already stopped a full check in encabezadoFiscal, so the last test here takes effect in the
// preview, where that list is skipped.
Result<bool> rfcYMetodoPago(Revisor &v)
{
    const CamposDocumento &c = v.c;
    if (c.rfc.trimmed().isEmpty())
        return v.para(QStringLiteral("RFC"), kTitulo, QStringLiteral("El RFC es requerido,"));
    if (!RfcValido(c.rfc))
        return v.para(QStringLiteral("RFC"), QStringLiteral("VARNEL (validando RFC)"),
                      QString::fromUtf8("Configurac\u00edon del RFC no valida"));
    if (c.metodoPago.trimmed().isEmpty())
        return v.para(QStringLiteral("MetodoPago"), kTitulo,
                      QStringLiteral("El Metodo de PAgo es requerido,"));
    return false;
}

// A receipt to the public in general is a global invoice: the authority requires its period.
Result<bool> periodoGlobal(Revisor &v)
{
    // Other receivers leave here, so Periodicidad, Meses and Anio are not looked at for them, even
    // when filled in.
    if (!cfdi::EsPublicoEnGeneral(v.c.rfc, v.c.nombre))
        return false;
    const QString periodicidad = clave(v.c.periodicidad);
    const QString meses = clave(v.c.meses);
    bool fallo = v.falta(QStringLiteral("Periodicidad"), periodicidad);
    fallo = v.falta(QStringLiteral("Meses"), meses) || fallo;
    // Both fields are announced before stopping, and the code below can count on neither being
    // blank.
    if (fallo)
        return true;
    // The authority's catalogs and its rules between the two fields and the issuer's regime.
    for (const auto &[campo, valor, tabla, columna] :
         {std::tuple{QStringLiteral("Periodicidad"), periodicidad, QStringLiteral("CAT_PERIODICIDAD"),
                     QStringLiteral("C_PERIODICIDAD")},
          std::tuple{QStringLiteral("Meses"), meses, QStringLiteral("CAT_MESES"),
                     QStringLiteral("C_MESES")}}) {
        auto hay = enCatalogo(v.db, tabla, columna, false, valor);
        if (!hay)
            return hay.error();
        // Meses must also be understood by mesesPeriodo, not just be listed in the catalog. The
        // code after the loop dereferences mesesPeriodo(meses) without testing it and depends on
        // this refusal.
        if (!*hay || (campo == QLatin1String("Meses") && !mesesPeriodo(valor)))
            return v.para(
                campo, kTitulo,
                QString::fromUtf8("El campo %1 no es v\u00e1lido: elija uno de la lista.").arg(campo));
    }
    const bool bimestral = periodicidad == QLatin1String("05");
    // A first month different from the last means a period of several months, and that must
    // coincide with Periodicidad 05. Periodicidad 04 with Meses 13 gives false against true and
    // stops; so does 05 with a single month, as true against false; 05 with 13 passes.
    if (bimestral != (mesesPeriodo(meses)->primero != mesesPeriodo(meses)->ultimo))
        return v.para(QStringLiteral("Meses"), kTitulo,
                      QString::fromUtf8("Los Meses 13 a 18 (bimestres) van solo con la Periodicidad 05 "
                                        "(Bimestral), y la Periodicidad 05 solo con ellos."));
    if (bimestral && v.c.regimen.trimmed() != QLatin1String("621"))
        return v.para(QStringLiteral("Periodicidad"), kTitulo,
                      QString::fromUtf8("La Periodicidad 05 (Bimestral) es solo para el emisor del "
                                        "R\u00e9gimen Fiscal 621."));
    // A document without a date takes the database's clock, not the workstation's. The two minutes
    // can change the day and the year: at 00:01 on January 1 the receipt is dated 23:59 on
    // December 31, and the year checks below work from that earlier date.
    QDateTime fecha = v.c.fecha;
    if (!fecha.isValid()) {
        auto ahora = v.db.now();
        if (!ahora)
            return ahora.error();
        // The receipt is dated two minutes before its save.
        fecha = ahora->addSecs(-120);
    }
    const QDate dia = fecha.date();
    // The year derived from the months and the receipt's date stands when the operator leaves Anio
    // blank; a typed year replaces it. For a receipt dated in 2025 only 2025 and 2024 are
    // accepted, and text that is no number is refused with the same message.
    int anio = anioPeriodoGlobal(meses, dia);
    if (!v.c.anio.trimmed().isEmpty()) {
        bool numero = false;
        anio = v.c.anio.trimmed().toInt(&numero);
        if (!numero || (anio != dia.year() && anio != dia.year() - 1))
            return v.para(
                QStringLiteral("Anio"), kTitulo,
                QString::fromUtf8("El campo A\u00f1o debe ser el a\u00f1o en curso o el anterior."));
    }
    // Comes last because it needs the checked months and the final year, whether derived or typed.
    if (!periodoTerminado(periodicidad, meses, anio, dia))
        return v.para(QStringLiteral("Meses"), kTitulo,
                      QString::fromUtf8("El periodo de los Meses %1 del a\u00f1o %2 a\u00fan no termina: el "
                                        "comprobante global se emite al terminar su periodo.")
                          .arg(meses)
                          .arg(anio));
    return false;
}

// Looks up each coded field in its catalog and stops at the first one not found, unlike the
// required-field rules, which announce several at once. The order of the list is therefore the
// order in which the operator hears of wrong codes.
Result<bool> codigosCatalogo(Revisor &v)
{
    const CamposDocumento &c = v.c;
    struct Catalogo {
        QString campo;
        QString valor;
        QString tabla;
        QString columna;
        bool descripcion;
    };
    QList<Catalogo> catalogos = {
        {QStringLiteral("FormaPago"), c.formaPago, QStringLiteral("CAT_FORMAPAGO"),
         QStringLiteral("C_FORMAPAGO"), true},
        {QStringLiteral("TipoDeComprobante"), c.tipoComprobante, QStringLiteral("CAT_TIPODECOMPROBANTE"),
         QStringLiteral("C_TIPODECOMPROBANTE"), true},
        {QStringLiteral("MetodoPago"), c.metodoPago, QStringLiteral("CAT_METODOPAGO"),
         QStringLiteral("C_METODOPAGO"), true},
        {QStringLiteral("LugarExpedicion"), c.lugarExpedicion, QStringLiteral("CAT_CODIGOPOSTAL"),
         QStringLiteral("C_CODIGOPOSTAL"), false},
        {QStringLiteral("ResidenciaFiscal"), c.residenciaFiscal, QStringLiteral("CAT_PAIS"),
         QStringLiteral("C_PAIS"), true},
        {QStringLiteral("UsoCFDI"), c.usoCfdi, QStringLiteral("CAT_USOCFDI"), QStringLiteral("C_USOCFDI"),
         true},
        {QStringLiteral("Moneda"), c.moneda, QStringLiteral("CAT_MONEDA"), QStringLiteral("C_MONEDA"), true},
    };
    if (c.conRelacionados)
        catalogos.append({QStringLiteral("TipoRelacion"), c.tipoRelacion, QStringLiteral("CAT_TIPORELACION"),
                          QStringLiteral("C_TIPORELACION"), true});
    for (const Catalogo &k : catalogos) {
        // An empty value is no finding here. ResidenciaFiscal may be blank for a domestic
        // receiver, and required fields are the business of the earlier rules; in the preview some
        // of those, such as FormaPago, can reach this point empty and pass.
        if (k.valor.trimmed().isEmpty())
            continue;
        // The place of issue is compared as it stands, while the other fields are first reduced by
        // clave().
        const QString valor = k.campo == QStringLiteral("LugarExpedicion") ? k.valor : clave(k.valor);
        auto hay = enCatalogo(v.db, k.tabla, k.columna, k.descripcion, valor);
        if (!hay)
            return hay.error();
        if (!*hay)
            return v.para(k.campo, kTitulo, mensajeCatalogo(k.campo));
    }
    return false;
}

// A foreign receiver's registration number goes out only with its country of residence.
Result<bool> receptorExtranjero(Revisor &v)
{
    const CamposDocumento &c = v.c;
    // Applies to the generic foreign RFC alone. The residence is asked for before the registration
    // number, and only the first missing one is announced.
    if (c.rfc.trimmed() != QLatin1String("XEXX010101000"))
        return false;
    if (c.residenciaFiscal.trimmed().isEmpty())
        return v.para(QStringLiteral("ResidenciaFiscal"), kTitulo,
                      QStringLiteral("El campo Residencia Fiscal es requerido."));
    if (c.numRegIdTrib.trimmed().isEmpty())
        return v.para(QStringLiteral("NumIdentificadorReceptor"), kTitulo,
                      QStringLiteral("El campo Registro Fiscal Receptor es requerido."));
    return false;
}

// A foreign receiver's number is checked against its country's pattern (the save's rules); where
// the catalog has no patterns the operator is told that it was not, and chooses.
Result<bool> formatosRegistro(Revisor &v)
{
    const CamposDocumento &c = v.c;
    if (c.rfc.trimmed() != QLatin1String("XEXX010101000") || c.residenciaFiscal.trimmed().isEmpty() ||
        c.numRegIdTrib.trimmed().isEmpty())
        return false;
    auto faltan = masterdata::FaltanFormatosRegistro(v.db);
    if (!faltan)
        return faltan.error();
    // When the patterns are present this rule has nothing to ask; it does not itself compare the
    // number with a pattern.
    if (!*faltan)
        return false;
    const QString texto = masterdata::MensajeSinFormatosRegistro(c.numRegIdTrib, c.residenciaFiscal) +
                          QString::fromUtf8(" \u00bfDesea generar el recibo sin revisarlo?");
    // Only an explicit Yes goes on. Any other answer stops with the number marked, and no second
    // message follows because the question has already told the reason.
    if (v.sink.show({kTitulo, texto, Icon::Warning, Buttons::YesNo}) == platform::Answer::Yes)
        return false;
    v.marca(QStringLiteral("NumIdentificadorReceptor"));
    return true;
}

// Stops without marking a field, since the lack is in the rows and not in a box. The caller must
// be ready for a stopped result whose marcados is empty; sinImpuestos and faltanRelacionados stop
// the same way.
Result<bool> faltanPartidas(Revisor &v)
{
    if (v.c.partidas >= 1)
        return false;
    v.sink.show({kTituloPartidas, QStringLiteral("Debe insertar partidas en la factura"), Icon::Warning,
                 Buttons::Ok});
    return true;
}

// A document without taxes goes on only when the operator says so.
Result<bool> sinImpuestos(Revisor &v)
{
    // With at least one tax the && ends before the question is shown. Only an explicit No stops,
    // the reverse of formatosRegistro, where only Yes goes on.
    return v.c.impuestos < 1 &&
           v.sink.show(
               {kTituloPartidas,
                QString::fromUtf8("No se han agregado impuestos a la Factura, \u00bfDesea continuar?"),
                Icon::None, Buttons::YesNo}) == platform::Answer::No;
}

Result<bool> faltanRelacionados(Revisor &v)
{
    if (!v.c.conRelacionados || v.c.relacionados >= 1)
        return false;
    v.sink.show({kTituloPartidas, QStringLiteral("Debe insertar comprobantes relacionados en la factura"),
                 Icon::Warning, Buttons::Ok});
    return true;
}

// The foreign-trade complement's receiver.
Result<bool> complementoComercioExterior(Revisor &v)
{
    // Documents with another complement, or with none, skip the foreign-trade queries altogether.
    if (v.c.complementos != kComercioExterior)
        return false;
    auto ce = revisaComercioExterior(v.db, v.c, v.vistaPrevia);
    if (!ce)
        return ce.error();
    if (!*ce)
        return false;
    // Raised only for foreign-trade findings, and before para, so that the result returned after
    // the stop carries both the flag and the marked field.
    v.r.datosGenerales = true;
    return v.para((*ce)->campo, (*ce)->titulo, (*ce)->mensaje);
}

// The authority's rules beyond its schema that the save asks again before the folio.
Result<bool> reglasSat(Revisor &v)
{
    const CamposDocumento &c = v.c;
    // The values are matched by position, so their order must follow the structure
    // revisaEncabezadoSat takes. The coded ones go in reduced by clave(), while the RFC, the
    // residence and the registration number go in as captured.
    auto encabezado = revisaEncabezadoSat(
        v.db, {clave(c.regimen), clave(c.tipoComprobante), clave(c.metodoPago), clave(c.formaPago),
               clave(c.exportacion), c.complementos, c.captura, c.rfc, clave(c.usoCfdi),
               clave(c.regimenFiscalReceptor), c.residenciaFiscal, c.numRegIdTrib});
    if (!encabezado)
        return encabezado.error();
    // Holds the first finding of three checks: header, missing addendum title, addendum contents.
    // Each later check runs only while this is still empty, so a single message is shown.
    shell::Revision hallazgo = *encabezado;
    // Rows under the addendum's switch need the title the file names them by.
    if (!hallazgo && c.conAddenda && !c.addenda.isEmpty() && c.tituloAddenda.trimmed().isEmpty())
        hallazgo =
            shell::Aviso{QStringLiteral("Titulo"),
                         QString::fromUtf8("El T\u00edtulo de la Addenda es requerido cuando la Addenda "
                                           "tiene filas."),
                         kTitulo};
    if (!hallazgo)
        hallazgo = revisaAddenda(c.tituloAddenda.trimmed(), c.addenda);
    if (!hallazgo)
        return false;
    return v.para(hallazgo->campo, v.vistaPrevia ? QStringLiteral("VARNEL") : hallazgo->titulo,
                  hallazgo->mensaje);
}

// The order is part of the behaviour: it decides which message comes first, and later rules lean
// on earlier ones, as periodoGlobal does on an RFC already checked and codigosCatalogo on blanks
// already announced. A new rule runs only once it is listed here.
const Regla kReglas[] = {
    sucursalYTipoCambio, serieYLugar,     encabezadoFiscal,   rfcYMetodoPago,
    periodoGlobal,       codigosCatalogo, receptorExtranjero, formatosRegistro,
    faltanPartidas,      sinImpuestos,    faltanRelacionados, complementoComercioExterior,
    reglasSat,
};

} // namespace

Result<RevisionDocumento> RevisaDocumento(Db &db, platform::MessageSink &sink, const CamposDocumento &c,
                                          bool vistaPrevia)
{
    Revisor v{db, sink, c, vistaPrevia, {}};
    for (const Regla regla : kReglas) {
        auto paro = regla(v);
        // On an error the marks gathered so far are dropped and the caller gets only the error; on
        // a stop, below, it gets the result with its marks and focus.
        if (!paro)
            return paro.error();
        if (*paro)
            return v.r;
    }
    v.r.continua = true;
    return v.r;
}

namespace {

// A finding of the foreign-trade receiver; the preview titles them all "VARNEL".
shell::Revision avisoComercioExterior(bool vistaPrevia, const char *campo, const QString &mensaje,
                                      const QString &titulo = kTitulo)
{
    return shell::Revision(
        shell::Aviso{QString::fromLatin1(campo), mensaje, vistaPrevia ? QStringLiteral("VARNEL") : titulo});
}

// The receiver must be foreign, resident abroad, unless the document is a transfer whose motive is
// 02 (the goods stay the issuer's).
Result<shell::Revision> receptorComercioExterior(Db &db, const CamposDocumento &c, bool vistaPrevia)
{
    const auto aviso = [vistaPrevia](const char *campo, const QString &mensaje,
                                     const QString &titulo = kTitulo) {
        return avisoComercioExterior(vistaPrevia, campo, mensaje, titulo);
    };
    const QString varnel = QStringLiteral("VARNEL");
    if (c.rfc == cfdi::kRfcExtranjero) {
        if (c.residenciaFiscal.trimmed().isEmpty())
            return aviso("ResidenciaFiscal", QStringLiteral("El campo Residencia Fiscal es requerido."));
        // The residence is resolved to the catalog's key before it is compared with MEX, so the
        // comparison does not depend on how it was typed. A country that is not found becomes an
        // empty string, which differs from MEX and passes this test.
        auto pais = cfdi::claveCatalogo(db, QStringLiteral("CAT_PAIS"), QStringLiteral("C_PAIS"),
                                        clave(c.residenciaFiscal));
        if (!pais)
            return pais.error();
        if (pais->value_or(QString()).compare(QLatin1String("MEX"), Qt::CaseInsensitive) == 0)
            return aviso("ResidenciaFiscal",
                         QStringLiteral("La Residencia Fiscal debe ser distinta de '") +
                             c.residenciaFiscalTexto +
                             QStringLiteral("' cuando el receptor sea extranjero y se "
                                            "incluya el complemento de Comercio Exterior."));
        if (c.numRegIdTrib.trimmed().isEmpty())
            return aviso("NumIdentificadorReceptor",
                         QStringLiteral("El campo Registro Fiscal Receptor es requerido."));
        return shell::Revision();
    }
    // The kind of document may be recognised by its key T or by its description Traslado.
    const bool traslado = clave(c.tipoComprobante) == QLatin1String("T") ||
                          descripcion(c.tipoComprobante) == QLatin1String("Traslado");
    if (!traslado)
        return aviso(
            "RFC",
            QString::fromUtf8("Se debe registrar el RFC gen\u00e9rico extranjero cuando se incluye el "
                              "complemento de Comercio exterior y el Tipo de Comprobante no es "
                              "Traslado."),
            varnel);
    auto filas = complements::staging::lee(db, QStringLiteral("TEMP_COMERCIOEXTERIOR"), c.captura);
    if (!filas)
        return filas.error();
    // The motive is read from the first staged row of this capture. With no staged row there is
    // nothing to contradict, and the receiver is accepted.
    if (!filas->isEmpty() &&
        clave(filas->first().value(QStringLiteral("MOTIVOTRASLADO")).toString()) != QLatin1String("02"))
        return aviso(
            "RFC",
            QString::fromUtf8("Se debe registrar el RFC gen\u00e9rico extranjero cuando se incluye el "
                              "complemento de Comercio exterior y el Motivo Traslado no es igual a "
                              "la clave 02."),
            varnel);
    return shell::Revision();
}

// The receiver's address: required parts, a country of the catalog and, for a Mexican address,
// the catalogs' states, postal codes and places (the optional parts only when given).
Result<shell::Revision> domicilioComercioExterior(Db &db, const CamposDocumento &c, bool vistaPrevia)
{
    // The field's name and the name shown to the operator are kept apart: CodigoPostal is what
    // gets marked, Codigo Postal is what the message says. The texts are references into c, which
    // outlives the table.
    const struct {
        const char *campo;
        const QString &texto;
        const char *nombre;
    } requeridos[] = {{"Direccion", c.direccion, "Direccion"},
                      {"Estado", c.estado, "Estado"},
                      {"Pais", c.pais, "Pais"},
                      {"CodigoPostal", c.codigoPostal, "Codigo Postal"}};
    for (const auto &q : requeridos)
        if (q.texto.trimmed().isEmpty())
            return avisoComercioExterior(
                vistaPrevia, q.campo,
                QStringLiteral("El campo %1 del Receptor es requerido.").arg(QString::fromLatin1(q.nombre)));

    // The country is the catalog's key the form's list gives; a name is not one.
    auto enLista = enCatalogo(db, QStringLiteral("CAT_PAIS"), QStringLiteral("C_PAIS"), false, c.pais);
    if (!enLista)
        return enLista.error();
    if (!*enLista)
        return avisoComercioExterior(
            vistaPrevia, "Pais",
            QString::fromUtf8("El campo Pa\u00eds del Receptor (\"%1\") no es una clave del cat\u00e1logo de "
                              "pa\u00edses: elija el pa\u00eds de la lista.")
                .arg(c.pais.trimmed()));
    // An address abroad is finished here; its postal code, Colonia, Ciudad and Delegacion are not
    // looked up, since the tables below are used for MEX alone.
    if (c.pais.trimmed().compare(QLatin1String("MEX"), Qt::CaseInsensitive) != 0)
        return shell::Revision();

    const struct {
        const char *campo;
        const QString &texto;
        bool opcional;
        const char *tabla;
        const char *columna;
        const char *mensaje;
    } domicilio[] = {
        {"CodigoPostal", c.codigoPostal, false, "CAT_CODIGOPOSTAL", "C_CODIGOPOSTAL",
         "El C\u00f3digo Postal no es V\u00e1lido."},
        {"Colonia", c.colonia, true, "CAT_COLONIA", "DESCOLONIA", "El Campo Colonia no es V\u00e1lido."},
        {"Ciudad", c.ciudad, true, "CAT_LOCALIDAD", "C_DESCRIPCION",
         "El Campo Ciudad (Localidad) no es V\u00e1lido."},
        {"Delegacion", c.delegacion, true, "CAT_MUNICIPIO", "C_DESCRIPCION",
         "El Campo Delegacion (Municipio) no es V\u00e1lido."},
    };
    for (const auto &k : domicilio) {
        // A blank optional part is skipped, but once something is typed it must be in its table.
        // The postal code is not optional and was already found non-blank above.
        if (k.opcional && k.texto.trimmed().isEmpty())
            continue;
        auto hay = hayTexto(db, k.tabla, k.columna, k.texto);
        if (!hay)
            return hay.error();
        if (!*hay)
            return avisoComercioExterior(vistaPrevia, k.campo, QString::fromUtf8(k.mensaje));
    }
    return shell::Revision();
}

// In a country whose states the catalog lists (Mexico, the United States, Canada) the receiver's
// state is one of them, by key or by name as typed; elsewhere any name goes.
Result<shell::Revision> estadoReceptorComercioExterior(Db &db, const CamposDocumento &c, bool vistaPrevia)
{
    // A blank state is left to domicilioComercioExterior, which runs afterwards and reports it as
    // required.
    if (c.estado.trimmed().isEmpty())
        return shell::Revision();
    auto listados = cfdi::paisConEstados(db, c.pais);
    if (!listados)
        return listados.error();
    if (!*listados)
        return shell::Revision();
    auto estado = cfdi::claveEstadoCce(db, c.estado, c.pais);
    if (!estado)
        return estado.error();
    // A key that resolves to something is enough, whether it was typed as key or as name; an empty
    // one means the state is not among those of that country.
    if (!estado->isEmpty())
        return shell::Revision();
    return avisoComercioExterior(vistaPrevia, "Estado", QString::fromUtf8("El Estado no es V\u00e1lido."));
}

// The issuer's address staged by the foreign-trade form, checked again as the complement's rules
// take it: the capture may have changed since, or reloaded data staged before.
Result<shell::Revision> emisorComercioExterior(Db &db, const CamposDocumento &c, bool vistaPrevia)
{
    auto staged = complements::CargaTempCE(db, c.captura);
    if (!staged)
        return staged.error();
    // Without staged data for this capture there is no issuer address to check, and that is not a
    // finding.
    if (!*staged)
        return shell::Revision();
    auto r = complements::revisaDomicilioEmisorCE(db, **staged);
    // An error and a clean answer both go back unchanged. A finding is rebuilt below: only its
    // message is kept, marked on Complementos because the address is not a field of this form.
    if (!r || !*r)
        return r;
    return avisoComercioExterior(vistaPrevia, "Complementos", (*r)->mensaje);
}

} // namespace

Result<shell::Revision> revisaComercioExterior(Db &db, const CamposDocumento &c, bool vistaPrevia)
{
    auto receptor = receptorComercioExterior(db, c, vistaPrevia);
    // Each step ends the check on an error or on a finding, so at most one finding is returned.
    // The state goes before the rest of the address: with a wrong state and a wrong postal code,
    // the state is the one reported.
    if (!receptor || *receptor)
        return receptor;
    auto estado = estadoReceptorComercioExterior(db, c, vistaPrevia);
    if (!estado || *estado)
        return estado;
    auto domicilio = domicilioComercioExterior(db, c, vistaPrevia);
    if (!domicilio || *domicilio)
        return domicilio;
    return emisorComercioExterior(db, c, vistaPrevia);
}

} // namespace capture
