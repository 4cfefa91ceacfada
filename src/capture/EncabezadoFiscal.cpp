/*
 * Turns the texts and codes of a fiscal header into decisions: a replacement value, a warning to
 * show, a period or a key to accept. Each function works from its arguments and constant tables
 * built on first use, so the caller must apply whatever comes back. An empty optional means there
 * is nothing to change or say, or that the input matched no rule. The global-invoice functions
 * share one decoding of the months code, and the exchange-rate check relies on the test for
 * currencies fixed at 1.
 */
#include "capture/EncabezadoFiscal.h"

#include <QRegularExpression>

namespace capture {

QString FormatoMonedaDecimales(int decimales)
{
    QString mascara = QStringLiteral("$##,###,###,##0");
    // With 2 decimals the mask becomes "$##,###,###,##0.00"; zero or a negative count leaves it
    // without a point.
    if (decimales > 0)
        mascara += QStringLiteral(".") + QString(decimales, QLatin1Char('0'));
    return mascara;
}

bool TipoCambioUnitario(const QString &claveMoneda)
{
    // The match is exact, so callers must pass the code trimmed and in capitals, as
    // avisoTipoCambio does.
    return claveMoneda == QStringLiteral("MXN") || claveMoneda == QStringLiteral("XXX");
}

std::optional<QString> FormaPagoPorMetodo(const QString &claveMetodo, const QString &claveFormaPago)
{
    const QString metodo = claveMetodo.trimmed().toUpper();
    const bool porDefinir = claveFormaPago.trimmed() == QLatin1String("99");
    // The empty string returned here is a value, an order to clear the field, and differs from
    // nullopt, which leaves it alone.
    if (metodo == QLatin1String("PUE") && porDefinir)
        return QString();
    // A blank payment form also counts as "not 99", so choosing PPD fills it in.
    if (metodo == QLatin1String("PPD") && !porDefinir)
        return QStringLiteral("99");
    return std::nullopt;
}

std::optional<QString> avisoTipoCambio(const QString &claveMoneda, const QString &tecleado)
{
    if (TipoCambioUnitario(claveMoneda.trimmed().toUpper()))
        return std::nullopt;
    // Commas go first so that a rate typed with thousands separators, such as "1,234.5", is
    // measured as "1234.5".
    const QString texto = tecleado.trimmed().remove(QLatin1Char(','));
    const qsizetype punto = texto.indexOf(QLatin1Char('.'));
    // Zeros after the sixth decimal change nothing; any other digit there would be cut.
    const QString sobran = punto >= 0 ? texto.mid(punto + 1 + 6) : QString();
    // "17.1234567" leaves "7" beyond the sixth decimal and is refused; "17.12345600" leaves "00"
    // and passes. Whether the text is a number at all is not checked here.
    if (sobran.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        return QString::fromUtf8("El Tipo de Cambio %1 tiene m\u00e1s de 6 decimales: el SAT admite hasta 6. "
                                 "Escr\u00edbalo con 6 decimales o menos.")
            .arg(tecleado.trimmed());
    return std::nullopt;
}

QString claveRegimenElegido(const QString &textoRegimen)
{
    return textoRegimen.left(3);
}

QString claveUsoElegido(const QString &textoUso)
{
    // Trimming lets one cut serve codes of three and four characters: "G03 - ..." gives "G03 " and
    // then "G03", while "CP01" stays whole.
    return textoUso.left(4).trimmed();
}

ReglaPeriodicidad reglaPeriodicidad(const QString &textoPeriodicidad)
{
    if (textoPeriodicidad.left(2) == QStringLiteral("05"))
        return {QStringLiteral("05"), QStringLiteral("621"), false};
    return {QString(), QString(), true};
}

std::optional<MesesPeriodo> mesesPeriodo(const QString &claveMeses)
{
    bool numero = false;
    const int m = claveMeses.trimmed().toInt(&numero);
    // The length test refuses "1" and "001", which toInt alone would read as month 1.
    if (!numero || claveMeses.trimmed().size() != 2 || m < 1 || m > 18)
        return std::nullopt;
    if (m <= 12)
        return MesesPeriodo{m, m};
    // Each code past 12 advances two months: 13 gives 1 and 2, 18 gives 11 and 12.
    return MesesPeriodo{2 * (m - 12) - 1, 2 * (m - 12)};
}

int anioPeriodoGlobal(const QString &claveMeses, const QDate &fecha)
{
    const auto meses = mesesPeriodo(claveMeses);
    if (!meses || !fecha.isValid())
        return 0;
    // Meses 12 on a January 2025 date gives 2024, while 01 on that date stays in 2025 because the
    // comparison is strict.
    return meses->primero > fecha.month() ? fecha.year() - 1 : fecha.year();
}

bool periodoTerminado(const QString &clavePeriodicidad, const QString &claveMeses, int anio,
                      const QDate &fecha)
{
    const auto meses = mesesPeriodo(claveMeses);
    if (!meses || !fecha.isValid())
        return false;
    // Counting months as year * 12 + month makes periods comparable across a year change: December
    // 2024 is 24300 and January 2025 is 24301.
    const int hoy = fecha.year() * 12 + fecha.month();
    const QString p = clavePeriodicidad.trimmed();
    // The last month must be strictly earlier, so a bimonthly period is still open during its
    // second month.
    if (p == QLatin1String("04") || p == QLatin1String("05"))
        return anio * 12 + meses->ultimo < hoy;
    // Here the first month may equal the document's own; only a period that starts in a later
    // month is refused.
    return anio * 12 + meses->primero <= hoy;
}

std::optional<QString> avisoExportacion(const QString &textoExportacion, const QString &complemento)
{
    if (textoExportacion.left(2) != QStringLiteral("02") || complemento == kComercioExterior)
        return std::nullopt;
    return QStringLiteral("Para este Tipo de Exportación ") + textoExportacion +
           QStringLiteral(", debe de Incluir el Complemento de \"Comercio Exterior\" ");
}

std::optional<ReglaTipoComprobante> reglaTipoComprobante(const QString &texto)
{
    using M = ReglaTipoComprobante::Metodo;
    // These comparisons are exact, accents and capitals included, so "Nomina" or "ingreso" falls
    // through to nullopt.
    if (texto == QStringLiteral("Traslado") || texto == QStringLiteral("Nómina"))
        return ReglaTipoComprobante{
            M::UnaExhibicion, false, QString(), true, true, QStringLiteral("Por definir")};
    if (texto == QStringLiteral("Egreso") || texto == QStringLiteral("Ingreso"))
        return ReglaTipoComprobante{M::Catalogo, true, QString(), true, true, QString()};
    if (texto == QStringLiteral("Pago"))
        return ReglaTipoComprobante{M::Parcialidades, true, QStringLiteral("Por definir"), false, false,
                                    QString()};
    return std::nullopt;
}

const QList<ModuloCaptura> &addendasCaptura()
{
    static const QList<ModuloCaptura> l = [] {
        QList<ModuloCaptura> out;
        const char *const titulos[][2] = {
            {"FEMSA", "Femsa"},     {"GAMESA", "Gamesa"},     {"MABE", "Mabe"},
            {"DUPONT", "Dupont"},   {"PILGRIMS", "Pilgrims"}, {"LIVERPOOL", "Liverpool"},
            {"SANMINA", "Sanmina"}, {"PEPSICO", "Pepsico"},   {"ASOFARMA", "Asofarma"},
            {"SANOFI", "Sanofi"},   {"COMMSA", "Commsa"},
        };
        // Joins the prefix and the second column, so "FEMSA" opens "frmAddendaFemsa". Latin-1
        // conversion is enough while the table holds plain ASCII.
        for (const auto &t : titulos)
            out.append({QString::fromLatin1(t[0]), QStringLiteral("frmAddenda") + QString::fromLatin1(t[1])});
        return out;
    }();
    return l;
}

const QList<ModuloCaptura> &complementosCaptura()
{
    // The foreign-trade entry uses the same constant that avisoExportacion compares with, so
    // choosing it from this list silences that reminder.
    static const QList<ModuloCaptura> l = {
        {QStringLiteral("IMPLOCALES"), QStringLiteral("frmImpLocales")},
        {QStringLiteral("INE"), QStringLiteral("frmComplementoINE")},
        {kComercioExterior, QStringLiteral("frmComercioExterior")},
        {QStringLiteral("NOTARIOS PUBLICOS"), QStringLiteral("frmNotariosPublicos")},
        {QStringLiteral("SER. PAR. CONSTRUCCION"), QStringLiteral("frmServParConstruccion")},
        {QStringLiteral("IEDU"), QStringLiteral("frmComplementoIEDU")},
    };
    return l;
}

QString formaModulo(const QList<ModuloCaptura> &lista, const QString &texto)
{
    for (const auto &m : lista)
        if (m.texto == texto)
            return m.forma;
    return {};
}

int SoloLetras(int tecla, const QString &textoMetodo)
{
    // Tested before the length limit, so a full text can still be shortened or confirmed.
    if (tecla == 13 || tecla == 8)
        return tecla;
    if (textoMetodo.trimmed().size() >= 99)
        return 0;
    // The catalog's names are written with their accents ("exhibición").
    static const QString kPermitidas = QStringLiteral("ABCDEFGHIJKLMNÑOPQRSTUVWXYZÁÉÍÓÚÜ1234567890-., ");
    // The range test precedes the QChar conversion because a QChar holds 16 bits, and a larger key
    // code could be cut down to a permitted character. Lowercase letters are not in the set and
    // return 0, which drops the key.
    return tecla > 0 && tecla < 0x10000 && kPermitidas.contains(QChar(tecla)) ? tecla : 0;
}

std::optional<QString> avisoReceptorGenerico(const QString &rfc, const QString &claveRegimen,
                                             const QString &claveUso)
{
    const QString r = rfc.trimmed().toUpper();
    if (r != QLatin1String("XAXX010101000") && r != QLatin1String("XEXX010101000"))
        return std::nullopt;
    QStringList cambios;
    // A blank code is not reported, since the operator chose nothing that could be replaced.
    if (!claveRegimen.trimmed().isEmpty() && claveRegimen.trimmed() != QLatin1String("616"))
        cambios << QStringLiteral("el Régimen Fiscal Receptor %1 por 616").arg(claveRegimen.trimmed());
    if (!claveUso.trimmed().isEmpty() && claveUso.trimmed() != QLatin1String("S01"))
        cambios << QStringLiteral("el Uso CFDI %1 por S01").arg(claveUso.trimmed());
    if (cambios.isEmpty())
        return std::nullopt;
    // Regime 601 with use G03 lists both changes joined by " y ". Passing both texts in a single
    // arg call keeps a "%" sequence inside one from being taken as a placeholder for the other.
    return QStringLiteral(
               "El receptor genérico %1 se timbra con el Régimen Fiscal Receptor 616 y el Uso CFDI "
               "S01: se reemplazó %2.")
        .arg(r, cambios.join(QStringLiteral(" y ")));
}

} // namespace capture
