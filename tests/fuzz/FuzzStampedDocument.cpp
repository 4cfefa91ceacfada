// A stamped document read back from disk: the whole tree, its root alone, and the tree written
// again.
#include "platform/xml/XmlWriter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)platform::xml::readRoot(bytes);
    const auto root = platform::xml::parseDocument(bytes);
    if (root) {
        (void)root->stringValue();
        (void)platform::xml::write(*root);
    }
    return 0;
}
