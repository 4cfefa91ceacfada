// A provider's answer, as the web-service clients read it.
#include "platform/net/SoapAnswer.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The size is passed explicitly, so zero bytes in the input do not cut it short.
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto answer = platform::net::SoapAnswer::parse(text);
    // The lookups run only on answers that parse; their results are dropped.
    if (answer) {
        (void)answer->rootName();
        (void)answer->text(QStringLiteral("soap:Envelope/soap:Body/soap:Fault/faultstring"));
        (void)answer->has(answer->rootName() + QStringLiteral("/a/b"));
    }
    return 0;
}
