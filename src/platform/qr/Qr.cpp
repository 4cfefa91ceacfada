/*
 * Turns bytes into a QR symbol with libqrencode and paints it as a one-bit image. The library's
 * functions are reached through a table loaded on first use and shared by later calls, and a load
 * that fails comes back from encode as its error. encodeFile runs encode and then imageBytes, and
 * stops at the first failure.
 */
#include "platform/qr/Qr.h"

#include "platform/sys/LazyLibrary.h"

#include <QBuffer>

#include <qrencode.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace platform::qr {

namespace {

Error qrError(const QString &detail)
{
    return Error{ErrorKind::Validation, QStringLiteral("qr"),
                 QStringLiteral("No se pudo generar el código QR"), detail};
}

QRecLevel recLevel(Level level)
{
    switch (level) {
    case Level::L: return QR_ECLEVEL_L;
    case Level::Q: return QR_ECLEVEL_Q;
    case Level::H: return QR_ECLEVEL_H;
    case Level::M: break;
    }
    return QR_ECLEVEL_M;
}

// One list serves both the members of QrEncode and their loading below, so a library function
// called through the table has to be named here.
#define QRENCODE_FUNCTIONS(X)                                                                                \
    X(QRcode_encodeData)                                                                                     \
    X(QRcode_encodeInput)                                                                                    \
    X(QRcode_free)                                                                                           \
    X(QRinput_new2)                                                                                          \
    X(QRinput_appendECIheader)                                                                               \
    X(QRinput_append)                                                                                        \
    X(QRinput_free)

struct QrEncode {
    QRENCODE_FUNCTIONS(PLATFORM_LAZY_MEMBER)
};

const Result<QrEncode> &qrencode()
{
    // Initialised once, at the first call, even with several threads; a failed load is kept too
    // and is not tried again.
    static const Result<QrEncode> api =
        PLATFORM_LAZY_LOAD(QrEncode, TELORINA_SONAME_QRENCODE, QRENCODE_FUNCTIONS);
    return api;
}

} // namespace

Result<QImage> encode(const QByteArray &text, const QrOptions &options)
{
    if (text.isEmpty())
        return qrError(QStringLiteral("texto vacío"));
    // The limits also keep the pixel arithmetic small: the largest symbol, 177 modules, gives at
    // most (177 + 128) * 64 = 19520 pixels a side.
    if (options.moduleSize < 1 || options.moduleSize > 64 || options.margin < 0 || options.margin > 64)
        return qrError(QStringLiteral("tamaño de módulo o margen fuera de rango"));
    const Result<QrEncode> &loaded = qrencode();
    if (!loaded)
        return loaded.error();
    const QrEncode &api = *loaded;
    // Cleared after the library is loaded, since loading may set it; a value found after a failure
    // then comes from the encoding.
    errno = 0;
    const auto freeCode = [&api](QRcode *c) { api.QRcode_free(c); };
    std::unique_ptr<QRcode, decltype(freeCode)> code(nullptr, freeCode);
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.constData());
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        // Version 0 lets the library pick the smallest that fits; the length is explicit, so a
        // zero byte is data and not an end.
        code.reset(api.QRcode_encodeData(int(text.size()), bytes, 0, recLevel(options.level)));
    } else {
        // Readers guess the character set of 8-bit data (often Shift JIS): a designator of UTF-8
        // (ECI 26) in front makes them read "Ñ" as Ñ.
        std::unique_ptr<QRinput, decltype(api.QRinput_free)> input(
            api.QRinput_new2(0, recLevel(options.level)), api.QRinput_free);
        // The designator has to precede the bytes it describes. A failure of any step leaves
        // `code` null for the check below.
        if (input && api.QRinput_appendECIheader(input.get(), 26) == 0 &&
            api.QRinput_append(input.get(), QR_MODE_8, int(text.size()), bytes) == 0)
            code.reset(api.QRcode_encodeInput(input.get()));
    }
    if (!code) {
        // Copied before the strings are built, whose allocations could change it.
        const int e = errno;
        return qrError(e == ERANGE ? QStringLiteral("el texto no cabe en un código QR")
                                   : QStringLiteral("libqrencode: error %1").arg(e));
    }
    const int width = code->width;
    // With the defaults a 21-module symbol gives (21 + 2 * 4) * 4 = 116 pixels.
    const int side = (width + 2 * options.margin) * options.moduleSize;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // A new QImage holds undefined pixels; this whitens them, margin included, so the loop has to
    // set the dark modules alone.
    image.fill(0);
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            // The lowest bit of each module says whether it is dark.
            if ((code->data[y * width + x] & 1) == 0)
                continue;
            const int px = (x + options.margin) * options.moduleSize;
            const int py = (y + options.margin) * options.moduleSize;
            for (int dy = 0; dy < options.moduleSize; ++dy)
                for (int dx = 0; dx < options.moduleSize; ++dx)
                    image.setPixel(px + dx, py + dy, 1);
        }
    }
    return image;
}

Result<QByteArray> imageBytes(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A null image is turned away before Qt is asked to write it, and gets the same error as a
    // failed write.
    if (image.isNull() || !image.save(&buffer, format))
        return Error{ErrorKind::Io, QStringLiteral("qr-save"),
                     QStringLiteral("No se pudo guardar la imagen del código QR"),
                     QStringLiteral("formato %1").arg(QString::fromLatin1(format))};
    return bytes;
}

Result<QByteArray> encodeFile(const QByteArray &text, const char *format, const QrOptions &options)
{
    auto image = encode(text, options);
    if (!image)
        return image.error();
    return imageBytes(*image, format);
}

} // namespace platform::qr
