#include "platform/xml/XmlFree.h"

#include "platform/sys/Trampolines.h"

#include <libxml/globals.h>

namespace platform::xml {

void freeXml(void *p)
{
#ifdef TELORINA_TRAMPOLINES
    // The variable's address, found once; its value is read at each call, since xmlMemSetup may
    // change it.
    static auto *const variable =
        static_cast<xmlFreeFunc *>(sys::requiredTrampolineSymbol(TELORINA_SONAME_XML2, "xmlFree"));
    (*variable)(p);
#else
    xmlFree(p);
#endif
}

} // namespace platform::xml
