#include "platform/xml/XmlFree.h"

#include "platform/sys/Trampolines.h"

#include <libxml/globals.h>

#include <cstdio>
#include <cstdlib>

namespace platform::xml {

void freeXml(void *p)
{
#ifdef TELORINA_TRAMPOLINES
    // The variable's address, found once; its value is read at each call, since xmlMemSetup may
    // change it.
    static auto *const variable = [] {
        const Result<void *> a = sys::trampolineSymbol(TELORINA_SONAME_XML2, "xmlFree");
        if (!a) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(a.error().text()));
            std::abort();
        }
        return static_cast<xmlFreeFunc *>(*a);
    }();
    (*variable)(p);
#else
    xmlFree(p);
#endif
}

} // namespace platform::xml
