#pragma once

#include "platform/Result.h"

#include <QString>

namespace shell {

// Default of the key that scrambles the connection password and the issuer's name, RFC and
// address in the per-user settings store. The key is a setting: callers read it from the
// settings with this value as the default, so values written by earlier installations still
// read back. Every caller must use the same key.
QString ClaveEncriptaTexto();

// Reversible scrambling of a settings value: the same call with the same key scrambles a clear
// text and restores a scrambled one. The result has as many characters as the text and may hold
// control characters. This hides a value from a casual look only; it is no protection.
//
// Each character is taken as its Windows-1252 byte ('?' when the code page lacks it) and XORed
// with the byte of key character p mod L, grown by 17 (mod 256) at each earlier use of it.
// Key characters count by their Windows-1252 byte too. An empty key is refused.
platform::Result<QString> EncriptaTexto(const QString &texto, const QString &clave);

} // namespace shell
