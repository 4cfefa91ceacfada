/*
 * Cleans, compares and checks short texts through free functions that keep no state and return new
 * values instead of changing their argument. Both cleaning functions share one routine, which
 * trims, applies a substitution table in order and then merges blanks. The RFC check picks one of
 * three character tests by position. A number that cannot be read, or a completion with no match,
 * comes back as an empty optional.
 */
#include "shell/TextoUtil.h"
#include "shell/CompletaLista.h"

namespace shell {

namespace {

struct Sustitucion {
    char16_t busca;
    const char16_t *pon;
    bool enXml; // also applied by LimpiaTextoXML
};

// In the order they are applied; every one matches regardless of case, so the rule for Ñ also
// catches ñ and the rules for capital vowels catch small ones.
constexpr Sustitucion kSustituciones[] = {
    {u'\r', u"", true},           {u'\t', u"", true},
    {u'\v', u"", true},           {u'\u00F8', u"", true}, // ø, and Ø
    {u'\b', u"", true},           {u'`', u"", true},
    {u'\n', u"", true},           {u'\u00D1', u"\u00D1", false}, // ñ becomes Ñ
    {u'\u00C0', u"\u00C0", true},                                // à becomes À, and so on
    {u'\u00C8', u"\u00C8", true}, {u'\u00CC', u"\u00CC", true},
    {u'\u00D2', u"\u00D2", true}, {u'\u00D9', u"\u00D9", true},
    {u'\u00AA', u"a", true},      {u'\u00BA', u"o", true},
    {u'\u00B4', u"'", true},      {u'\u2019', u"'", true},
    {u'\u201C', u"\"", true},     {u'\u2013', u"-", false},
};

// Blanks only, as the callers' data has always been trimmed; a tab at an end goes later.
QString limpia(const QString &texto, bool xml)
{
    QString s = recortaBlancos(texto);
    for (const auto &r : kSustituciones) {
        if (xml && !r.enXml)
            continue;
        s.replace(QChar(r.busca), QString::fromUtf16(r.pon), Qt::CaseInsensitive);
    }
    // Runs of blanks are merged after the substitutions because a removal can bring blanks
    // together: "A", blank, tab, blank, "B" loses the tab, holds two blanks and ends as "A B".
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (c == u' ' && out.endsWith(u' '))
            continue;
        out.append(c);
    }
    return out;
}

bool esLetra(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'&' || u == u'\u00D1' ||
           u == u'\u00F1';
}

bool esDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Accepts & but not Ñ, unlike esLetra.
bool esHomoclave(QChar c)
{
    const char16_t u = c.unicode();
    return esDigito(c) || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'&';
}

} // namespace

QString recortaBlancos(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto[inicio] == u' ')
        ++inicio;
    // Stopping at inicio matters for a text of blanks only: both indexes meet and the result is
    // empty.
    while (fin > inicio && texto[fin - 1] == u' ')
        --fin;
    return texto.mid(inicio, fin - inicio);
}

QString LimpiaTexto(const QString &texto)
{
    return limpia(texto, false);
}

QString LimpiaTextoXML(const QString &texto)
{
    return limpia(texto, true);
}

QString SoloNumerosComas(const QString &texto)
{
    QString out;
    for (const QChar c : texto) {
        if (c == u',' || esDigito(c))
            out.append(c);
    }
    return out.isEmpty() ? texto : out;
}

QString PliegaTexto(const QString &texto)
{
    // Form D splits Ñ into N and a combining tilde, so the loop can drop the mark and keep the
    // letter.
    const QString d = texto.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toCaseFolded();
}

std::optional<QString> CompletaDeLista(const QStringList &items, const QString &texto)
{
    // Every item starts with an empty text, so without this test the first item would be offered.
    if (texto.isEmpty())
        return std::nullopt;
    for (const QString &i : items)
        if (i.startsWith(texto, Qt::CaseInsensitive))
            return i;
    return std::nullopt;
}

QString DuplicaComillas(const QString &texto)
{
    QString out = texto;
    return out.replace(QLatin1Char('\''), QStringLiteral("''"));
}

bool ValidaRFC(const QString &rfc)
{
    qsizetype letras = 0;
    if (rfc.size() == 12)
        letras = 3;
    else if (rfc.size() == 13)
        letras = 4;
    else
        return true;

    // With 12 characters, positions 0 to 2 go through esLetra, 3 to 8 through esDigito and 9 to 11
    // through esHomoclave; with 13, each limit after the first moves up by one.
    for (qsizetype i = 0; i < rfc.size(); ++i) {
        const QChar c = rfc[i];
        const bool bien = i < letras ? esLetra(c) : i < letras + 6 ? esDigito(c) : esHomoclave(c);
        if (!bien)
            return true;
    }
    return false;
}

std::optional<int> leeEntero(const QString &texto)
{
    bool ok = false;
    // ok tells a written 0 from a text that is no number or overflows.
    const int n = texto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace shell
