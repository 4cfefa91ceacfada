/*
 * Combines Cp1252 bytes with a running key by XOR. The key's changes depend only on position, so a
 * second pass with the same key restores the bytes.
 */
#include "shell/EncriptaTexto.h"

#include "platform/text/Cp1252.h"

namespace shell {

QString ClaveEncriptaTexto()
{
    return QStringLiteral("Zv4#Tl9q");
}

platform::Result<QString> EncriptaTexto(const QString &texto, const QString &clave)
{
    // An empty key would leave no table to index and make the modulo below divide by zero.
    if (clave.isEmpty())
        return platform::Error{platform::ErrorKind::Validation, QStringLiteral("5"),
                               QStringLiteral("Argumento no válido"),
                               QStringLiteral("EncriptaTexto: la clave está vacía")};

    QByteArray tabla = platform::text::toCp1252(clave);
    QByteArray bytes = platform::text::toCp1252(texto);
    qsizetype pos = 0;
    for (char &c : bytes) {
        const auto b = static_cast<uchar>(tabla[pos]);
        c = static_cast<char>(static_cast<uchar>(c) ^ b);
        // Each key byte moves on by 17 after use, wrapping at 256: 250 becomes 11 for the next
        // round.
        tabla[pos] = static_cast<char>((b + 17) & 0xFF);
        pos = (pos + 1) % tabla.size();
    }
    return platform::text::fromCp1252(bytes);
}

} // namespace shell
