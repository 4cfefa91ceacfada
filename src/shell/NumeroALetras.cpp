/*
 * Writes an amount as Spanish words for a printed total. The amount is rounded to whole cents and
 * split into integer part and cents; the integer part is cut into groups of three digits, and each
 * group that is not zero adds its words and its group word to one list, joined at the end.
 * 1234567.80 with PESOS gives "(UN MILLON DOSCIENTOS TREINTA Y CUATRO MIL QUINIENTOS SESENTA Y
 * SIETE PESOS 80/100 M.N.)".
 */
#include "shell/NumeroALetras.h"
#include "shell/TextoUtil.h"

#include <QStringList>

namespace shell {

namespace {

// The empty first entry lets a digit index its own word directly; a zero digit is handled before
// any lookup.
const char *const kUnidades[] = {"",      "UN",   "DOS",   "TRES", "CUATRO",
                                 "CINCO", "SEIS", "SIETE", "OCHO", "NUEVE"};
// Indexed by the units digit of 10 to 19.
const char *const kDiecis[] = {"DIEZ",   "ONCE",      "DOCE",       "TRECE",     "CATORCE",
                               "QUINCE", "DIECISEIS", "DIECISIETE", "DIECIOCHO", "DIECINUEVE"};
const char *const kDecenas[] = {"",          "DIEZ",    "VEINTE",  "TREINTA", "CUARENTA",
                                "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
const char *const kCentenas[] = {"",           "CIENTO",      "DOSCIENTOS",  "TRESCIENTOS", "CUATROCIENTOS",
                                 "QUINIENTOS", "SEISCIENTOS", "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};

constexpr qint64 kMil = 1000;
constexpr qint64 kMillon = 1000 * kMil;
constexpr qint64 kMilMillones = 1000 * kMillon;
constexpr qint64 kBillon = 1000 * kMilMillones;

QString w(const char *palabra)
{
    return QString::fromLatin1(palabra);
}

// Appends the words of one three-digit group (1 to 999) and its group word `grupo`, which
// follows the word that closes the group. `unMillon` writes a lone 1 as UN MILLON.
void palabrasGrupo(QStringList &out, int n, const QString &grupo, bool unMillon)
{
    const int h = n / 100;
    const int t = n / 10 % 10;
    const int u = n % 10;
    // Used for the word that ends the group, so the group word is added once and last; the units
    // group passes an empty one and gets none.
    const auto conGrupo = [&](const QString &palabra) {
        out << palabra;
        if (!grupo.isEmpty())
            out << grupo;
    };

    // Exactly 100 is CIEN; 101 to 199 open with CIENTO. A round hundred also closes the group
    // here, as no further word follows.
    if (h == 1 && t == 0 && u == 0)
        conGrupo(QStringLiteral("CIEN"));
    else if (h >= 1 && t == 0 && u == 0)
        conGrupo(w(kCentenas[h]));
    else if (h >= 1)
        out << w(kCentenas[h]);

    // 10 to 19 are one word that already includes the units, hence the return: 115 gives CIENTO
    // QUINCE, and going on would add CINCO.
    if (t == 1) {
        conGrupo(w(kDiecis[u]));
        return;
    }
    QString prefijo; // VEINTI takes the units word without a blank
    if (t == 2 && u == 0)
        conGrupo(QStringLiteral("VEINTE"));
    else if (t == 2)
        prefijo = QStringLiteral("VEINTI");
    else if (t >= 3 && u == 0)
        conGrupo(w(kDecenas[t]));
    else if (t >= 3)
        out << w(kDecenas[t]) << QStringLiteral("Y");

    // With no units, a branch above has already closed the group with its group word. Otherwise
    // the units word closes it: 21 gives VEINTIUN, 35 gives TREINTA Y CINCO.
    if (u == 0)
        return;
    if (unMillon && u == 1 && h == 0 && t == 0)
        out << QStringLiteral("UN MILLON");
    else
        conGrupo(prefijo + w(kUnidades[u]));
}

QString palabrasEntero(qint64 n)
{
    // The caller keeps n below 10^12, so this group is 999 at most and fits the three-digit
    // tables.
    const int milesDeMillones = static_cast<int>(n / kMilMillones);
    const int millones = static_cast<int>(n / kMillon % 1000);
    const int miles = static_cast<int>(n / kMil % 1000);
    const int unidades = static_cast<int>(n % 1000);
    const QString kMillones = QStringLiteral("MILLONES");

    QStringList out;
    // MILLONES closes both upper groups together: 2500000000 gives DOS MIL QUINIENTOS MILLONES.
    // When the millions are 0 it still has to be written, or 2000000000 would read DOS MIL.
    if (milesDeMillones > 0) {
        palabrasGrupo(out, milesDeMillones, QStringLiteral("MIL"), false);
        if (millones > 0)
            palabrasGrupo(out, millones, kMillones, false);
        else
            out << kMillones;
    } else if (millones > 0) {
        palabrasGrupo(out, millones, kMillones, true);
    }
    if (miles > 0)
        palabrasGrupo(out, miles, QStringLiteral("MIL"), false);
    if (unidades > 0)
        palabrasGrupo(out, unidades, QString(), false);
    if (out.isEmpty())
        return QString();

    // These openings have always been written without the leading blank, and printed layouts
    // and stored texts carry that form.
    const int hMillones = millones / 100;
    // For example 150000000 and 10500 open without the blank, while 11000 gives " ONCE MIL".
    const bool sinBlanco = milesDeMillones == 0 && ((millones > 0 && (hMillones == 1 || millones == 1)) ||
                                                    (millones == 0 && miles == 10));
    const QString texto = out.join(QLatin1Char(' '));
    return sinBlanco ? texto : QLatin1Char(' ') + texto;
}

} // namespace

QString NumeroALetras(const platform::Decimal &importe, const QString &moneda)
{
    if (!importe.isValid())
        return QString();
    // Counts on units() being millionths: 1234.56 is 1234560000 of them, which makes 123456 cents.
    // Rounding comes first because the division alone would cut off the fraction of a cent.
    const platform::Int128 centavosTotales = importe.abs().round(2).units() / 10000;
    // Tested on the rounded value and before the narrowing casts: 999999999999.995 rounds up to
    // 10^12 and is refused too.
    if (centavosTotales >= static_cast<platform::Int128>(kBillon) * 100)
        return QString();
    const auto entero = static_cast<qint64>(centavosTotales / 100);
    const int centavos = static_cast<int>(centavosTotales % 100);

    const QString letras = palabrasEntero(entero);
    // Padded to two digits, so 5 cents read 05/100.
    const QString cc = QStringLiteral("%1").arg(centavos, 2, 10, QLatin1Char('0'));
    const QString palabra = recortaBlancos(moneda).toUpper();
    // The blank after the parenthesis comes from the words themselves. With an integer part of 0
    // they are empty, and 0.50 gives "( PESOS 50/100 M.N.)".
    if (palabra == u"PESOS")
        return u'(' + letras + u" PESOS " + cc + u"/100 M.N.)";
    return letras + u' ' + cc + u"/100 " + palabra;
}

} // namespace shell
