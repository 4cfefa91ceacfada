#include "cfdi/EsquemaSat.h"

#include "cfdi/XmlComprobante40.h"

// The resource of a static library is registered by name, outside any namespace.
static void registraEsquemas()
{
    Q_INIT_RESOURCE(esquemas);
}

namespace cfdi {

namespace {

// The foreign-trade catalogs make most of the compiling: a document without that complement is
// checked against the schemas without it, so that the first document of a session is not kept
// waiting for them.
platform::Result<std::shared_ptr<const platform::xml::SchemaValidator>> esquema(const QByteArray &xml)
{
    registraEsquemas();
    const bool comercioExterior = xml.contains("http://www.sat.gob.mx/ComercioExterior");
    return platform::xml::SchemaValidator::load(comercioExterior
                                                    ? QStringLiteral(":/sat/cfd/all.xsd")
                                                    : QStringLiteral(":/sat/cfd/sincomercioexterior.xsd"));
}

} // namespace

platform::Status ValidaEsquemaSat(const QByteArray &xml, platform::xml::SchemaFinding *hallazgo)
{
    const auto v = esquema(xml);
    if (!v)
        return v.error();
    return (*v)->validate(xml, hallazgo);
}

platform::Status ValidaEsquemaComprobante40(const Comprobante &c)
{
    const auto xml = GeneraXML40(c);
    if (!xml)
        return xml.error();
    return ValidaEsquemaSat(*xml);
}

} // namespace cfdi
