#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QImage>

namespace platform::qr {

enum class Level { L, M, Q, H };

// How the symbol is drawn: every module a square of `moduleSize` pixels, a quiet zone of
// `margin` modules around it (the standard asks for four).
struct QrOptions {
    Level level = Level::M;
    int moduleSize = 4;
    int margin = 4;
};

// A QR symbol of the text's bytes (8-bit mode, the smallest version that holds them), black on
// white, one bit per pixel. A Validation error when the text is empty or too long for any symbol.
Result<QImage> encode(const QByteArray &text, const QrOptions &options = {});

// The image as the bytes of a file of that format; an Io error when Qt cannot write it.
Result<QByteArray> imageBytes(const QImage &image, const char *format = "PNG");

// The same symbol as the bytes of an image file; `format` is one that Qt writes ("PNG", "BMP").
Result<QByteArray> encodeFile(const QByteArray &text, const char *format = "PNG",
                              const QrOptions &options = {});

} // namespace platform::qr
