#pragma once

namespace platform::xml {

// Frees what libxml2 hands over to be freed (xmlGetProp, xmlNodeGetContent, a dump's buffer)
// with the library's own deallocator. That deallocator, xmlFree, is a variable of the library
// rather than a function, so the trampolines that reach libxml2 cannot stand for it.
void freeXml(void *p);

} // namespace platform::xml
