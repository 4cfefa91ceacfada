#include "support/BibliotecasDiferidas.h"

#include <dlfcn.h>

namespace testsupport {

namespace {

QStringList alInicio()
{
    QStringList cargadas;
    for (const QString &s : bibliotecasDiferidas())
        if (cargada(s))
            cargadas << s;
    return cargadas;
}

// Filled while the process starts: static objects are built after the loader maps every linked
// library and before main().
const QStringList kAlInicio = alInicio();

} // namespace

QStringList bibliotecasDiferidas()
{
    return {QStringLiteral(TELORINA_SONAME_CURL),        QStringLiteral(TELORINA_SONAME_PQ),
            QStringLiteral(TELORINA_SONAME_XMLSEC),      QStringLiteral(TELORINA_SONAME_XMLSEC_OPENSSL),
            QStringLiteral(TELORINA_SONAME_XLSXWRITER),  QStringLiteral(TELORINA_SONAME_QRENCODE),
            QStringLiteral(TELORINA_SONAME_PRINTSUPPORT)};
}

QStringList diferidasAlInicio()
{
    return kAlInicio;
}

bool cargada(const QString &soname)
{
    void *h = dlopen(soname.toUtf8().constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (h)
        dlclose(h); // gives back the reference that the question took
    return h != nullptr;
}

} // namespace testsupport
