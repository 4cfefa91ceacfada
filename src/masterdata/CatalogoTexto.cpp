/*
 * Turns cells of a catalog workbook into clean texts and whole numbers for the import. Texts pass
 * through a per-character filter, after a check that lets unchanged ones through as they are.
 * Numbers are parsed into a sign, decimal digits and a power of ten, and the rounding, truncating
 * and printing routines work on that digit string rather than on a double. Parsing drops leading
 * zeros and leaves zero with an empty digit string, a form the later steps count on.
 */
#include "masterdata/CatalogoTexto.h"

#include <cmath>

namespace masterdata {

namespace {

// What cleaning makes of one character: -1 when it is deleted, else the character kept or the
// plain letter that takes its place.
int limpiaLetra(char16_t c, bool comercioExterior)
{
    // The result is an int so that -1 cannot collide with a character. Control characters are
    // deleted, not turned into a blank: a tab between "a" and "b" leaves "ab".
    switch (c) {
    case 13:
    case 10:
    case 9:
    case 11:
    case 8:
    case u'`':
    case 0x00F8:
    case u'\'':
    case 0x00B4:
    case 0x2019:
    case 0x201C:
    case 0x201D: return -1;
    case 0x00C1:
    case 0x00C0: return u'A';
    case 0x00C9:
    case 0x00C8: return u'E';
    case 0x00CD:
    case 0x00CC: return u'I';
    case 0x00D3:
    case 0x00D2: return u'O';
    case 0x00DA:
    case 0x00D9: return u'U';
    case 0x00B0:
    case 0x00BA: return comercioExterior ? u'o' : c;
    case 0x00AA: return comercioExterior ? u'a' : c;
    default: return c;
    }
}

// True when cleaning would give the text back as it is: most catalog cells, which then cost no
// copy.
bool yaLimpio(const QString &texto, bool comercioExterior)
{
    if (texto.isEmpty() || texto.front() == QLatin1Char(' ') || texto.back() == QLatin1Char(' '))
        return false;
    char16_t anterior = 0;
    for (const QChar ch : texto) {
        const char16_t c = ch.unicode();
        // Has to agree with limpia on what counts as a change. A rule added to limpia alone would
        // be skipped for the texts that pass here.
        if (limpiaLetra(c, comercioExterior) != int(c) || (c == u' ' && anterior == u' '))
            return false;
        anterior = c;
    }
    return true;
}

QString limpia(const QString &texto, bool comercioExterior)
{
    if (yaLimpio(texto, comercioExterior))
        return texto;
    QString s = recortaBlancos(texto);
    QString out;
    out.reserve(s.size());
    for (const QChar ch : std::as_const(s)) {
        const int c = limpiaLetra(ch.unicode(), comercioExterior);
        if (c < 0)
            continue;
        // Looks at the end of the output, not at the previous input character, so blanks that meet
        // after a deletion merge too: "a ' b" gives "a b".
        if (c == u' ' && out.endsWith(QLatin1Char(' ')))
            continue;
        out.append(QChar(char16_t(c)));
    }
    // Deletions can bring a blank to either end after the first trim: "' abc" is " abc" by now.
    return recortaBlancos(out);
}

bool esDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads blanks, a sign, digits with an optional point and an exponent, and refuses anything left
// over. "-2.50" gives negativo, digitos "250" and exponente -2; "1E3" gives "1" and 3. ".5" and
// "5." are numbers, "." alone is not.
std::optional<NumeroExacto> leeTextoNumerico(const QString &s)
{
    qsizetype i = 0, n = s.size();
    while (i < n && s[i] == QLatin1Char(' '))
        ++i;
    while (n > i && s[n - 1] == QLatin1Char(' '))
        --n;
    NumeroExacto r;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        r.negativo = s[i++] == QLatin1Char('-');
    QString digitos;
    int decimales = 0;
    bool alguno = false;
    while (i < n && esDigito(s[i])) {
        digitos.append(s[i++]);
        alguno = true;
    }
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && esDigito(s[i])) {
            digitos.append(s[i++]);
            ++decimales;
            alguno = true;
        }
    }
    if (!alguno)
        return std::nullopt;
    int exponente = 0;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        bool negativo = false;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            negativo = s[i++] == QLatin1Char('-');
        int cifras = 0;
        while (i < n && esDigito(s[i])) {
            // A fifth exponent digit, leading zeros included, ends the reading, so exponente
            // cannot overflow.
            if (++cifras > 4)
                return std::nullopt;
            exponente = exponente * 10 + s[i++].digitValue();
        }
        if (!cifras)
            return std::nullopt;
        if (negativo)
            exponente = -exponente;
    }
    if (i != n)
        return std::nullopt;
    qsizetype ceros = 0;
    while (ceros < digitos.size() && digitos[ceros] == QLatin1Char('0'))
        ++ceros;
    r.digitos = digitos.mid(ceros);
    r.exponente = exponente - decimales;
    // Zero gets one single form, so "-0.00" ends with no sign and exponent 0, and an empty digitos
    // is the test for zero.
    if (r.digitos.isEmpty()) {
        r.negativo = false;
        r.exponente = 0;
    }
    // Beyond any catalog value; keeps the digit strings small.
    if (r.digitos.size() + r.exponente > 400 || r.exponente < -400)
        return std::nullopt;
    return r;
}

// Integer digits (no sign) after rounding to no decimals; "" for zero.
QString redondea(const NumeroExacto &n, bool mitadPar)
{
    if (n.digitos.isEmpty())
        return {};
    if (n.exponente >= 0)
        return n.digitos + QString(n.exponente, QLatin1Char('0'));
    // k digits lie behind the point. 12.5 (digitos "125", k 1) splits into "12" and "5"; 0.05
    // (digitos "5", k 2) has an empty entero and a fraccion padded to "05", so its first digit is
    // the tenths.
    const qsizetype k = -n.exponente;
    QString entero = k >= n.digitos.size() ? QString() : n.digitos.left(n.digitos.size() - k);
    const QString fraccion = k >= n.digitos.size()
                                 ? QString(k - n.digitos.size(), QLatin1Char('0')) + n.digitos
                                 : n.digitos.right(k);
    const int primera = fraccion[0].digitValue();
    bool sube = primera > 5 || (primera == 5 && !mitadPar);
    // An exact half goes to the even neighbour: 12.5 gives 12 and 13.5 gives 14. A nonzero digit
    // after the 5 makes it more than a half, so 12.51 gives 13.
    if (primera == 5 && mitadPar) {
        bool resto = false;
        for (qsizetype i = 1; i < fraccion.size(); ++i)
            resto = resto || fraccion[i] != QLatin1Char('0');
        const int ultima = entero.isEmpty() ? 0 : entero.back().digitValue();
        sube = resto || (ultima % 2 == 1);
    }
    if (sube) {
        // Carries through trailing nines: "199" becomes "200", and "99" turns into "00" and gets a
        // 1 in front. An empty entero becomes "1".
        qsizetype i = entero.size() - 1;
        while (i >= 0 && entero[i] == QLatin1Char('9'))
            entero[i--] = QLatin1Char('0');
        if (i < 0)
            entero.prepend(QLatin1Char('1'));
        else
            entero[i] = QChar(entero[i].unicode() + 1);
    }
    qsizetype ceros = 0;
    while (ceros < entero.size() && entero[ceros] == QLatin1Char('0'))
        ++ceros;
    return entero.mid(ceros);
}

std::optional<qint64> aEntero(bool negativo, const QString &digitos)
{
    // Any 18 digits fit a qint64, so neither the conversion nor the sign change can overflow.
    if (digitos.size() > 18)
        return std::nullopt;
    const qint64 v = digitos.isEmpty() ? 0 : digitos.toLongLong();
    return negativo ? -v : v;
}

} // namespace

QString LimpiaTextoCatalogo(const QString &texto)
{
    return limpia(texto, false);
}

QString LimpiaTextoCatalogoCE(const QString &texto)
{
    return limpia(texto, true);
}

QString valorPlano(const Celda &c)
{
    return c.toText();
}

std::optional<NumeroExacto> leeNumero(const Celda &c)
{
    switch (c.type) {
    case Celda::Type::Number: return leeTextoNumerico(platform::workbook::plainNumber(c.number));
    case Celda::Type::Text: return leeTextoNumerico(c.text);
    default: return std::nullopt;
    }
}

QString textoDecimal(const NumeroExacto &n)
{
    if (n.digitos.isEmpty())
        return QStringLiteral("0");
    QString s;
    if (n.exponente >= 0) {
        s = n.digitos + QString(n.exponente, QLatin1Char('0'));
    } else {
        const qsizetype k = -n.exponente;
        QString d = n.digitos;
        // Leaves one digit before the point: "5" with k 2 becomes "005" and then "0.05".
        if (d.size() <= k)
            d.prepend(QString(k - d.size() + 1, QLatin1Char('0')));
        s = d.left(d.size() - k) + QLatin1Char('.') + d.right(k);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return n.negativo ? QLatin1Char('-') + s : s;
}

QString conMascara(const Celda &c, const QString &mascara)
{
    // Most keys arrive as whole numbers: no need to go through their digits.
    if (c.type == Celda::Type::Number && c.number == std::trunc(c.number) && std::fabs(c.number) < 1e15) {
        // Below 1e15 a double holds whole numbers exactly, so the cast loses nothing. NaN and
        // infinity fail the condition above and go the longer way.
        const qint64 v = qint64(c.number);
        const int ceros = int(mascara.count(QLatin1Char('0')));
        QString s = QString::number(v < 0 ? -v : v);
        if (s.size() < ceros)
            s.prepend(QString(ceros - s.size(), QLatin1Char('0')));
        return v < 0 ? QLatin1Char('-') + s : s;
    }
    const auto n = leeNumero(c);
    if (!n)
        return valorPlano(c);
    const int ceros = int(mascara.count(QLatin1Char('0')));
    const QString entero = redondea(*n, false);
    QString s = entero.size() < ceros ? QString(ceros - entero.size(), QLatin1Char('0')) + entero : entero;
    if (s.isEmpty())
        s = QStringLiteral("0");
    // Tests entero, not s, so a negative value that rounds to zero, such as -0.4, carries no sign.
    return n->negativo && !entero.isEmpty() ? QLatin1Char('-') + s : s;
}

std::optional<qint64> enteroMitadPar(const NumeroExacto &n)
{
    return aEntero(n.negativo, redondea(n, true));
}

std::optional<qint64> enteroTruncado(const NumeroExacto &n)
{
    NumeroExacto t = n;
    if (t.exponente < 0) {
        const qsizetype k = -t.exponente;
        // -12.7 (digitos "127", k 1) keeps "12" and gives -12; with no whole part the string is
        // empty, which aEntero reads as 0.
        t.digitos = k >= t.digitos.size() ? QString() : t.digitos.left(t.digitos.size() - k);
        t.exponente = 0;
    }
    return aEntero(t.negativo, t.digitos + QString(t.exponente, QLatin1Char('0')));
}

platform::Result<Celda> porcentajeVariacion(const Celda &c)
{
    if (c.type == Celda::Type::Empty || (c.type == Celda::Type::Text && c.text.isEmpty()))
        return Celda::ofText(QStringLiteral("0"));
    auto n = leeNumero(c);
    const auto falla = [&](const QString &por) {
        return platform::Error{platform::ErrorKind::Validation, QStringLiteral("catalogo.porcentaje"),
                               QStringLiteral("PORCENTAJEVARIACION no válido: %1").arg(valorPlano(c)), por};
    };
    if (!n)
        return falla(QStringLiteral("no es un número"));
    // Digit count plus exponent is the number of digits before the point, so it is at least 1
    // exactly when a positive value is 1 or more.
    const bool unoOMas = !n->negativo && !n->digitos.isEmpty() && n->digitos.size() + n->exponente >= 1;
    // Adding 2 to the exponent multiplies by 100: 0.16 is "16" with exponent -2, which becomes 0
    // and gives 16. Negative values are scaled too: -2 gives -200.
    if (!unoOMas)
        n->exponente += 2;
    const auto v = enteroMitadPar(*n);
    if (!v || *v < -32768 || *v > 32767)
        return falla(QStringLiteral("fuera del intervalo de un entero de 16 bits"));
    return Celda::ofNumber(double(*v));
}

} // namespace masterdata
