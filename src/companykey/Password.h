#pragma once

#include "platform/Result.h"

#include <QString>

namespace companykey {

// The password rule the sign-in, the operators' editor and the company key share: how a password
// is stored and checked, and how a typed one is kept out of memory once used.

// The longest password the editor and the sign-in take. The editor never limited what it stored,
// so the sign-in takes as much as a text box can hold: every stored password stays typeable.
inline constexpr int kLargoPassword = 32767;

// Whether the typed password is the operator's. Letter case does not matter (logins and
// passwords are typed in capitals); a stored value that is not one of our hashes never matches.
bool PasswordValido(const QString &tecleado, const QString &guardado);

// The stored form of a password: a salted hash of its upper-case form.
platform::Result<QString> HashPassword(const QString &password);

// A copy of `texto` in a buffer of its own, so that BorraTexto() clears that very buffer and no
// other copy shares it.
QString CopiaPrivada(const QString &texto);
// Fills the text's characters with zeros in its own buffer. A buffer shared with another copy is
// left to that copy (Qt gives no way to reach it), so passwords are taken with CopiaPrivada().
void BorraTexto(QString &texto);

} // namespace companykey
