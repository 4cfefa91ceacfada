/*
 * Gives the fixed field patterns by number and tests texts against a pattern. The two functions
 * meet only in the pattern's text: an entry outside the table gives "", which covers no
 * characters, so ValidaPatron then refuses whatever is not empty.
 */
#include "cancellation/Patrones.h"

#include <QHash>
#include <QRegularExpression>

namespace cancellation {

QString PatronSAT(int entrada)
{
    // Callers pick entries by position, so the order must stay. The bytes C3 91 are Ñ in UTF-8,
    // which is why the return below decodes with fromUtf8.
    static const char *const kPatrones[kNumeroPatrones] = {
        "^([A-Z&\xC3\x91]{3,4}[0-9]{2}(0[1-9]|1[012])(0[1-9]|[12][0-9]|3[01])[A-Z0-9]{2}[0-9A])$",
        "^(OR[0-9]{6})$",
        "^([^|]{1,254})$",
        "^([^|]{6,40})$",
        "^([^|]{1,50})$",
        "^(DE[0-9]{6})$",
        "^([^|]{1,100})$",
        "^([^|]{1,55})$",
        "^([^|]{1,120})$",
        "^([^|]{1,250})$",
        "^([^|]{1,120})$",
        "^([^|]{1,30})$",
        "^([^|]{1,50})$",
        "^([^|]{3,50})$",
        "^([^|]{3,30})$",
        "^([^(?!.*\\s)-]{6,7})$",
        "^((19[0-9]{2}|20[0-9]{2}))$",
        "^([^(?!.*\\s)-]{6,7})$",
        "^([^|]{11,15})$",
        "^([^|]{5,20})$",
        "^([a-f0-9A-F]{8}-[a-f0-9A-F]{4}-[a-f0-9A-F]{4}-[a-f0-9A-F]{4}-[a-f0-9A-F]{12})$",
    };
    if (entrada < 0 || entrada >= kNumeroPatrones)
        return {};
    return QString::fromUtf8(kPatrones[entrada]);
}

bool ValidaPatron(const QString &patron, const QString &texto)
{
    if (texto.isEmpty())
        return true;
    // The patterns are few and fixed: each is compiled once.
    static thread_local QHash<QString, QRegularExpression> compiladas;
    // The cache belongs to one thread, so it is searched and filled without a lock.
    auto it = compiladas.find(patron);
    if (it == compiladas.end())
        it = compiladas.insert(patron, QRegularExpression(patron));
    if (!it->isValid())
        return false;
    // "$" of these patterns means the end of the text, never the place before a final line feed.
    const auto m = it->match(texto);
    // With entry 1, "OR123456" plus a line feed matches 8 of 9 characters and is refused.
    return m.hasMatch() && m.capturedLength(0) == texto.size();
}

} // namespace cancellation
