#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace platform::text {

// Two Base64 codecs with the behaviour stored data and peers expect of each, both over the
// standard RFC 4648 alphabet and neither breaking lines.

// Text codec: the characters stand for their Windows-1252 bytes.
// The encoder writes no "=" padding (abc -> YWJj, ab -> YWI, a -> YQ).
QString CodificaBase64(const QString &text);
// Never fails. Padded and unpadded input decode alike; white space (blank, tab, CR, LF) is
// skipped, since a peer may wrap lines. Any other character outside the alphabet counts as a
// missing one, and the bytes it touches come out as they fall.
QString DecodificaBase64(const QString &text);
// The alphabet character of an index; empty outside 0 to 63.
QString CaracterBase64(int index);
// The alphabet index of a one-character text; -1 for any other character or text.
int IndiceBase64(const QString &character);

// Byte codec: padded RFC 4648 Base64 of byte arrays, with a strict decoder.
// A text is taken one character a byte, code points U+0000 to U+00FF as they are, any other
// character as "?" (TextoABytes); BytesATexto is the inverse.
QByteArray TextoABytes(const QString &text);
QString BytesATexto(const QByteArray &bytes);
QString TextoABase64(const QString &text);
QString BytesABase64(const QByteArray &bytes);
// The first `n` bytes (all of them when n exceeds the count; none when it is below 1).
QString CodificaBytesBase64(const QByteArray &bytes, qsizetype n);
// Fails (code "-2147221504", i.e. 0x80040000) with "Length of Base64 encoded input string is not
// a multiple of 4." or "Illegal character in Base64 encoded data."; white space is not skipped.
// Also fails when the text holds no byte at all (empty, or only padding).
platform::Result<QByteArray> Base64ABytes(const QString &text);
// An empty text gives an empty text; anything else as Base64ABytes, one character a byte.
platform::Result<QString> Base64ATexto(const QString &text);

// Escapes &, >, <, " and ' as the XML predefined entities, the ampersand first. An entity
// already present has its ampersand escaped again.
QString EscapaXML(const QString &text);

// Hex and Base64 of digests, signatures, seals and serial numbers (hex digits in upper case).
// They never fail: a text that cannot be read gives no bytes.
QString CnvHexDeBytes(const QByteArray &bytes);
QByteArray CnvBytesDeHex(const QString &hex);
QString CnvBase64DeBytes(const QByteArray &bytes);
QByteArray CnvBytesDeBase64(const QString &base64);

} // namespace platform::text
