/*
 * Decides, one typed character at a time, which keys an entry field keeps. Most filters pass the
 * code through one shared routine that looks it up in a fixed character set, and two of them then
 * replace a kept Ñ. The pass-through and upper-case filters skip that lookup. No state is kept
 * between keys.
 */
#include "shell/FiltrosTecla.h"

namespace shell {

namespace {

constexpr int kEnter = 13;
constexpr int kRetroceso = 8;

const QString &digitos()
{
    // A static local, so the reference handed out stays valid after the call; the other sets work
    // the same way.
    static const QString s = QStringLiteral("0123456789");
    return s;
}

const QString &validos()
{
    // The double quote appears twice in the set as it has always been stored.
    static const QString s = QStringLiteral("0123456789abcdefghijklmnñopqrstuvwxyzABCDEFGHIJKLMNÑOPQRSTUVWXYZ"
                                            "\"\"/-+*.:_,()[]$%áéíóú&#' ");
    return s;
}

const QString &alfanumericos()
{
    static const QString s =
        QStringLiteral("0123456789abcdefghijklmnñopqrstuvwxyzABCDEFGHIJKLMNÑOPQRSTUVWXYZ&");
    return s;
}

const QString &letrasDigitos()
{
    static const QString s = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return s;
}

const QString &dominio()
{
    static const QString s =
        QStringLiteral("0123456789abcdefghijklmñnopqrstuvwxyzABCDEFGHIJKLMNÑOPQRSTUVWXYZ-./");
    return s;
}

const QString &mail()
{
    static const QString s =
        QStringLiteral("@abcdefghijklmnñopqrstuvwxyzABCDEFGHIJKLMNÑOPQRSTUVWXYZ0123456789!#$%&'*+-/=?^_{}~.");
    return s;
}

bool esCaracter(int tecla)
{
    return tecla > 0 && tecla <= 0xFFFF;
}

int filtra(int tecla, const QString &conjunto, Qt::CaseSensitivity cs)
{
    // Tested before the set, since no set holds these two control codes and both keys would be
    // dropped.
    if (tecla == kEnter || tecla == kRetroceso)
        return tecla;
    // Must come before the cast below, which keeps only 16 bits: 0x10041 would be cut to 0x0041
    // and pass as A.
    if (!esCaracter(tecla))
        return 0;
    return conjunto.contains(QChar(char16_t(tecla)), cs) ? tecla : 0;
}

int sinEnye(int tecla)
{
    // Only the capital is replaced; ñ (0x00F1) and a dropped key's 0 come back as they are.
    return tecla == 0x00D1 ? int('N') : tecla;
}

} // namespace

int SoloDigitos(int tecla)
{
    return filtra(tecla, digitos(), Qt::CaseInsensitive);
}

int CaracteresValidos(int tecla)
{
    return filtra(tecla, validos(), Qt::CaseInsensitive);
}

int TextoSat(int tecla)
{
    return tecla;
}

int SoloAlfanumericos(int tecla)
{
    return filtra(tecla, alfanumericos(), Qt::CaseInsensitive);
}

int SoloLetrasDigitos(int tecla)
{
    // Exact comparison: case-insensitive matching would let the long s (ſ) through as s.
    return filtra(tecla, letrasDigitos(), Qt::CaseSensitive);
}

int SoloDominio(int tecla)
{
    // The filter sees the Ñ as typed, so the set must hold it for an N to come out.
    return sinEnye(filtra(tecla, dominio(), Qt::CaseSensitive));
}

int SoloMail(int tecla)
{
    return sinEnye(filtra(tecla, mail(), Qt::CaseSensitive));
}

int Mayusculas(int tecla)
{
    // Unlike the filters above, a code outside the character range is handed back, not turned into
    // 0.
    if (!esCaracter(tecla))
        return tecla;
    return QChar(char16_t(tecla)).toUpper().unicode();
}

} // namespace shell
