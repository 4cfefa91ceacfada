#pragma once

#include <QString>

namespace cancellation {

// The tax authority's field patterns, entries 0 to 20 (20 is the UUID). Each is anchored at both
// ends and matches case-sensitively; an entry outside the table is "".
inline constexpr int kNumeroPatrones = 21;
inline constexpr int kPatronUUID = 20;
QString PatronSAT(int entrada);

// True when `texto` is empty or matches `patron` whole; a text of blanks is tested as it is. An
// invalid pattern admits nothing but the empty text.
bool ValidaPatron(const QString &patron, const QString &texto);

} // namespace cancellation
