#include "cfdi/EsquemaSat.h"

#include "cfdi/XmlComprobante40.h"
#include "platform/xml/SchemaValidator.h"

// The resource of a static library is registered by name, outside any namespace.
static void registraEsquemas()
{
    Q_INIT_RESOURCE(esquemas);
}

namespace cfdi {

namespace {

platform::Result<std::shared_ptr<const platform::xml::SchemaValidator>> esquema()
{
    registraEsquemas();
    return platform::xml::SchemaValidator::load(QStringLiteral(":/sat/cfd/all.xsd"));
}

} // namespace

platform::Status ValidaEsquemaSat(const QByteArray &xml)
{
    const auto v = esquema();
    if (!v)
        return v.error();
    return (*v)->validate(xml);
}

platform::Status ValidaEsquemaComprobante40(const Comprobante &c)
{
    const auto xml = GeneraXML40(c);
    if (!xml)
        return xml.error();
    return ValidaEsquemaSat(*xml);
}

} // namespace cfdi
