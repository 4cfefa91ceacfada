#pragma once

#include <QString>

namespace shell {

// Key filters of the entry fields. Each takes the code of a typed character and returns the
// code to keep, or 0 to drop the key. Enter (13) and Backspace (8) always pass.

// Postal codes, folios: the digits 0 to 9.
int SoloDigitos(int tecla);
// Free text (names, addresses, descriptions): digits, letters with Ñ, the accented vowels, the
// blank and " ' / - + * . : _ , ( ) [ ] $ % & #. Letter case does not matter (Á passes as á).
int CaracteresValidos(int tecla);
// Texts whose pattern the tax authority gives as anything but "|" (the receiver's name, a line's
// description): every character passes as typed, "|" too, so that the checks refuse it naming the
// field instead of the key vanishing unseen.
int TextoSat(int tecla);
// RFC fields: digits, letters with Ñ, and &, in either case.
int SoloAlfanumericos(int tecla);
// Property-account numbers: digits and the letters A to Z in either case, as the tax authority's
// pattern for them; no Ñ, no accent, no blank, no hyphen.
int SoloLetrasDigitos(int tecla);
// Mail server and web address fields: digits, letters with ñ and Ñ, "-", "." and "/", compared
// exactly; a kept Ñ becomes N.
int SoloDominio(int tecla);
// Mail address fields: "@", digits, letters with ñ and Ñ and !#$%&'*+-/=?^_{}~. compared exactly;
// a kept Ñ becomes N.
int SoloMail(int tecla);
// The upper-case form of the character; characters without one (Enter and Backspace included)
// pass unchanged.
int Mayusculas(int tecla);

} // namespace shell
