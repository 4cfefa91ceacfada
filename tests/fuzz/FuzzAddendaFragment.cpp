// A stored addendum: a fragment of elements placed inside a document being written.
#include "platform/xml/XmlWriter.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // The fragment has no root to declare xsi, so the declaration is passed in for elements that
    // use the prefix.
    const auto nodes = platform::xml::parseFragment(
        text, {{QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")}});
    // Input that does not parse is a normal outcome; only parsed nodes are written, under a holder
    // that declares cfdi.
    if (nodes) {
        platform::xml::Element holder(QStringLiteral("cfdi:Addenda"));
        holder.attribute(QStringLiteral("xmlns:cfdi"), QStringLiteral("http://www.sat.gob.mx/cfd/4"));
        for (const auto &n : *nodes)
            holder.append(n);
        (void)platform::xml::write(holder);
    }
    return 0;
}
