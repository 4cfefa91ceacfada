/*
 * Checks the filters that decide what a typed key leaves in a box. Each takes a character code and
 * returns the code to keep, which may be another character, or 0 to drop it. One table lists what
 * each filter accepts and changes, and the tests run every filter in it over Latin-1 and over
 * codes outside it.
 */
#include "shell/FiltrosTecla.h"

#include <gtest/gtest.h>

namespace {

struct FiltroCaso {
    const char *nombre;
    int (*filtro)(int);
    // Every character of Latin-1 that must pass; all others must become 0.
    const char *acepta;
    // Characters that pass but come back changed: pairs of (typed, kept).
    const char *cambia;
};

// Where Ñ stands in both strings, the change wins: SoloDominio and SoloMail turn Ñ into N but keep
// the small ñ as it is.
const FiltroCaso kFiltros[] = {
    {"SoloDigitos", &shell::SoloDigitos, "0123456789", ""},
    {"CaracteresValidos", &shell::CaracteresValidos,
     "0123456789abcdefghijklmnñopqrstuvwxyzABCDEFGHIJKLMNÑOPQRSTUVWXYZ\"/-+*.:_,()[]$%áéíóúÁÉÍÓÚ&#' ", ""},
    {"SoloAlfanumericos", &shell::SoloAlfanumericos,
     "0123456789abcdefghijklmnñopqrstuvwxyzABCDEFGHIJKLMNÑOPQRSTUVWXYZ&", ""},
    {"SoloLetrasDigitos", &shell::SoloLetrasDigitos,
     "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", ""},
    {"SoloDominio", &shell::SoloDominio,
     "0123456789abcdefghijklmñnopqrstuvwxyzABCDEFGHIJKLMNÑOPQRSTUVWXYZ-./", "ÑN"},
    {"SoloMail", &shell::SoloMail,
     "@abcdefghijklmnñopqrstuvwxyzABCDEFGHIJKLMNÑOPQRSTUVWXYZ0123456789!#$%&'*+-/=?^_{}~.", "ÑN"},
};

TEST(FiltrosTecla, eachFilterKeepsExactlyItsSetOverLatin1)
{
    for (const auto &c : kFiltros) {
        const QString acepta = QString::fromUtf8(c.acepta);
        const QString cambia = QString::fromUtf8(c.cambia);
        // Starts at 1 because 0 is also the answer for a dropped key; the next test covers it.
        for (int code = 1; code <= 0xFF; ++code) {
            const QChar ch{char16_t(code)};
            int esperado = acepta.contains(ch) ? code : 0;
            for (qsizetype i = 0; i + 1 < cambia.size(); i += 2)
                if (cambia.at(i) == ch)
                    esperado = cambia.at(i + 1).unicode();
            // Comes last so that Backspace and Enter pass although no list names them.
            if (code == 8 || code == 13)
                esperado = code;
            EXPECT_EQ(c.filtro(code), esperado) << c.nombre << " U+" << std::hex << code;
        }
    }
}

TEST(FiltrosTecla, enterAndBackspaceAlwaysPassAndOthersOutsideLatin1AreDropped)
{
    for (const auto &c : kFiltros) {
        EXPECT_EQ(c.filtro(8), 8) << c.nombre;
        EXPECT_EQ(c.filtro(13), 13) << c.nombre;
        EXPECT_EQ(c.filtro(0x20AC), 0) << c.nombre << " euro sign";
        EXPECT_EQ(c.filtro(0), 0) << c.nombre;
        EXPECT_EQ(c.filtro(-5), 0) << c.nombre;
        EXPECT_EQ(c.filtro(0x1F600), 0) << c.nombre;
    }
}

TEST(FiltrosTecla, propertyAccountsTakeNoLookAlikeLetter)
{
    // The long s becomes S in upper case and the Kelvin sign becomes k in lower case, so a
    // comparison that ignores case would let both in.
    EXPECT_EQ(shell::SoloLetrasDigitos(0x017F), 0) << "long s";
    EXPECT_EQ(shell::SoloLetrasDigitos(0x212A), 0) << "Kelvin sign";
    EXPECT_EQ(shell::SoloLetrasDigitos('k'), 'k');
}

TEST(FiltrosTecla, upperCaseOfTypedKeys)
{
    // Accented letters change too: 0xF1, ñ, becomes 0xD1, Ñ. Control codes and signs come back as
    // they were.
    const struct {
        int tecla;
        int esperado;
    } casos[] = {{'a', 'A'}, {0xF1, 0xD1}, {0xE1, 0xC1}, {'Z', 'Z'},
                 {'5', '5'}, {13, 13},     {8, 8},       {'@', '@'}};
    for (const auto &c : casos)
        EXPECT_EQ(shell::Mayusculas(c.tecla), c.esperado) << c.tecla;
}

} // namespace
