#include "platform/xml/SchemaValidator.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <mutex>

namespace platform::xml {

namespace {

// Schemas shipped as Qt resources are read through this scheme, so that libxml2 resolves their
// relative imports the way it does for files.
constexpr char kEsquemaRecurso[] = "qrc:/";

int coincideRecurso(const char *uri)
{
    return uri && qstrncmp(uri, kEsquemaRecurso, sizeof(kEsquemaRecurso) - 1) == 0;
}

void *abreRecurso(const char *uri)
{
    // "qrc:/a/b.xsd" is the resource ":/a/b.xsd".
    auto *f = new QFile(QLatin1Char(':') + QString::fromUtf8(uri + sizeof(kEsquemaRecurso) - 2));
    if (!f->open(QIODevice::ReadOnly)) {
        delete f;
        return nullptr;
    }
    return f;
}

int leeRecurso(void *contexto, char *buffer, int largo)
{
    return int(static_cast<QFile *>(contexto)->read(buffer, largo));
}

int cierraRecurso(void *contexto)
{
    delete static_cast<QFile *>(contexto);
    return 0;
}

void inicia()
{
    static std::once_flag una;
    std::call_once(una, [] {
        xmlInitParser();
        xmlRegisterInputCallbacks(coincideRecurso, abreRecurso, leeRecurso, cierraRecurso);
        // Schemas and documents alike: nothing comes from the network.
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    });
}

QString nombreCalificado(const xmlChar *nombre, const xmlNs *ns)
{
    const QString local = QString::fromUtf8(reinterpret_cast<const char *>(nombre));
    if (ns && ns->prefix)
        return QString::fromUtf8(reinterpret_cast<const char *>(ns->prefix)) + QLatin1Char(':') + local;
    return local;
}

QString padre(const xmlNode *nodo)
{
    const xmlNode *p = nodo->parent;
    return p && p->type == XML_ELEMENT_NODE ? nombreCalificado(p->name, p->ns) : QString();
}

// The first violation, with its place read while the document is still alive.
struct Hallazgo {
    bool hay = false;
    int codigo = 0;
    QString mensaje;
    SchemaFinding lugar;
};

void clasifica(Hallazgo *h);

void registraError(void *datos, xmlError *error)
{
    auto *h = static_cast<Hallazgo *>(datos);
    if (h->hay || !error)
        return;
    h->hay = true;
    h->codigo = error->code;
    h->mensaje = QString::fromUtf8(error->message).trimmed();
    h->lugar.line = error->line;
    const auto *nodo = static_cast<const xmlNode *>(error->node);
    if (nodo && nodo->type == XML_ATTRIBUTE_NODE) {
        const auto *attr = reinterpret_cast<const xmlAttr *>(nodo);
        h->lugar.attribute = nombreCalificado(attr->name, attr->ns);
        if (attr->parent) {
            h->lugar.element = nombreCalificado(attr->parent->name, attr->parent->ns);
            h->lugar.parent = padre(attr->parent);
        }
        xmlChar *valor = xmlNodeGetContent(nodo);
        h->lugar.value = QString::fromUtf8(reinterpret_cast<const char *>(valor));
        xmlFree(valor);
        if (attr->parent)
            h->lugar.line = int(xmlGetLineNo(attr->parent));
    } else if (nodo && nodo->type == XML_ELEMENT_NODE) {
        h->lugar.element = nombreCalificado(nodo->name, nodo->ns);
        h->lugar.parent = padre(nodo);
        h->lugar.line = int(xmlGetLineNo(nodo));
    }
    // libxml2 names the attribute only in its text when the attribute is missing or not allowed.
    static const QRegularExpression atributo(QStringLiteral("attribute '([^']+)'"));
    if (h->lugar.attribute.isEmpty()) {
        const auto m = atributo.match(h->mensaje);
        if (m.hasMatch())
            h->lugar.attribute = m.captured(1);
    }
    // The value as the document holds it, when the fault is an attribute of the element.
    if (h->lugar.value.isEmpty() && !h->lugar.attribute.isEmpty() && nodo && nodo->type == XML_ELEMENT_NODE &&
        !h->lugar.attribute.contains(QLatin1Char(':'))) {
        xmlChar *v =
            xmlGetNoNsProp(nodo, reinterpret_cast<const xmlChar *>(h->lugar.attribute.toUtf8().constData()));
        if (v) {
            h->lugar.value = QString::fromUtf8(reinterpret_cast<const char *>(v));
            xmlFree(v);
        }
    }
    static const QRegularExpression valor(QStringLiteral("The value '([^']*)'|: '([^']*)' is not"));
    if (h->lugar.value.isEmpty()) {
        const auto m = valor.match(h->mensaje);
        if (m.hasMatch())
            h->lugar.value = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    }
    clasifica(h);
}

// Why a value is refused, in the operator's words.
QString razonValor(int codigo)
{
    switch (codigo) {
    case XML_SCHEMAV_CVC_PATTERN_VALID:
        return QStringLiteral("tiene caracteres o una forma que el esquema del SAT no admite");
    case XML_SCHEMAV_CVC_LENGTH_VALID:
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID:
        return QStringLiteral("no tiene la longitud que admite el esquema del SAT");
    case XML_SCHEMAV_CVC_ENUMERATION_VALID:
        return QStringLiteral("no es uno de los valores que admite el esquema del SAT");
    case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
        return QStringLiteral("tiene más decimales de los que admite el esquema del SAT");
    case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
        return QStringLiteral("tiene más dígitos de los que admite el esquema del SAT");
    case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
        return QStringLiteral("está fuera del intervalo que admite el esquema del SAT");
    default: return QStringLiteral("no es del tipo que pide el esquema del SAT");
    }
}

void clasifica(Hallazgo *h)
{
    using Fault = SchemaFinding::Fault;
    SchemaFinding &l = h->lugar;
    switch (h->codigo) {
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_4: l.fault = Fault::Missing; return;
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2: l.fault = Fault::NotAllowed; return;
    case XML_SCHEMAV_ELEMENT_CONTENT:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_4:
    case XML_SCHEMAV_CVC_ELT_1: l.fault = Fault::Other; return;
    default: break;
    }
    if (l.attribute.isEmpty() && l.value.isEmpty()) {
        l.fault = Fault::Other;
        return;
    }
    l.fault = Fault::Value;
    l.reason = razonValor(h->codigo);
}

QString mensajeOperador(const Hallazgo &h)
{
    using Fault = SchemaFinding::Fault;
    const SchemaFinding &l = h.lugar;
    const QString elemento = l.element.isEmpty() ? QStringLiteral("el documento") : l.element;
    switch (l.fault) {
    case Fault::Missing: return QStringLiteral("Falta el atributo %1 en %2").arg(l.attribute, elemento);
    case Fault::NotAllowed:
        return QStringLiteral("El atributo %1 no está permitido en %2").arg(l.attribute, elemento);
    case Fault::Value:
        if (!l.attribute.isEmpty())
            return QStringLiteral("El atributo %1 de %2 no es válido: el valor \"%3\" %4")
                .arg(l.attribute, elemento, l.value, l.reason);
        return QStringLiteral("El contenido de %1 no es válido: el valor \"%2\" %3")
            .arg(elemento, l.value, l.reason);
    case Fault::Other: break;
    }
    if (h.codigo == XML_SCHEMAV_ELEMENT_CONTENT || h.codigo == XML_SCHEMAV_CVC_COMPLEX_TYPE_2_4 ||
        h.codigo == XML_SCHEMAV_CVC_ELT_1)
        return QStringLiteral(
                   "El elemento %1 no está permitido ahí o le falta un elemento que el esquema del "
                   "SAT pide")
            .arg(elemento);
    return QStringLiteral("%1 no cumple con el esquema del SAT").arg(elemento);
}

} // namespace

struct SchemaValidator::Impl {
    xmlSchemaPtr esquema = nullptr;
    ~Impl()
    {
        if (esquema)
            xmlSchemaFree(esquema);
    }
};

SchemaValidator::SchemaValidator(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

SchemaValidator::~SchemaValidator() = default;

Result<std::shared_ptr<const SchemaValidator>> SchemaValidator::load(const QString &entry)
{
    inicia();
    static std::mutex candado;
    static QHash<QString, std::shared_ptr<const SchemaValidator>> cargados;
    std::lock_guard<std::mutex> guarda(candado);
    if (const auto it = cargados.constFind(entry); it != cargados.constEnd())
        return *it;

    const QByteArray ubicacion = entry.startsWith(QStringLiteral(":/")) ? QByteArray("qrc") + entry.toUtf8()
                                                                        : QFile::encodeName(entry);
    Hallazgo h;
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(ubicacion.constData());
    if (!pc)
        return Error{ErrorKind::Internal,
                     QStringLiteral("xml.esquema.memoria"),
                     QStringLiteral("No se pudo preparar el esquema %1").arg(entry),
                     {}};
    xmlSchemaSetParserStructuredErrors(pc, registraError, &h);
    xmlSchemaPtr esquema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!esquema)
        return Error{ErrorKind::Io, QStringLiteral("xml.esquema.carga"),
                     QStringLiteral("No se pudo leer el esquema %1").arg(entry), h.mensaje};
    auto impl = std::make_unique<Impl>();
    impl->esquema = esquema;
    std::shared_ptr<const SchemaValidator> v(new SchemaValidator(std::move(impl)));
    cargados.insert(entry, v);
    return v;
}

Status SchemaValidator::validate(const QByteArray &document, SchemaFinding *finding) const
{
    inicia();
    xmlParserCtxtPtr pc = xmlNewParserCtxt();
    if (!pc)
        return Error{ErrorKind::Internal,
                     QStringLiteral("xml.esquema.memoria"),
                     QStringLiteral("No se pudo preparar la validación del XML"),
                     {}};
    xmlDocPtr doc = xmlCtxtReadMemory(pc, document.constData(), int(document.size()), "documento.xml",
                                      nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc || doc->intSubset) {
        const QString detalle = doc ? QStringLiteral("declara un DTD")
                                    : QString::fromUtf8(pc->lastError.message).trimmed() +
                                          QStringLiteral(" (línea %1)").arg(pc->lastError.line);
        if (doc)
            xmlFreeDoc(doc);
        xmlFreeParserCtxt(pc);
        return Error{ErrorKind::Parse, QStringLiteral("xml.esquema.formato"),
                     QStringLiteral("El XML no está bien formado"), detalle};
    }
    xmlFreeParserCtxt(pc);

    Hallazgo h;
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(m_impl->esquema);
    if (!vc) {
        xmlFreeDoc(doc);
        return Error{ErrorKind::Internal,
                     QStringLiteral("xml.esquema.memoria"),
                     QStringLiteral("No se pudo preparar la validación del XML"),
                     {}};
    }
    xmlSchemaSetValidStructuredErrors(vc, registraError, &h);
    const int r = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    if (r == 0)
        return {};
    if (finding)
        *finding = h.lugar;
    if (r < 0 && !h.hay)
        return Error{ErrorKind::Internal,
                     QStringLiteral("xml.esquema.interno"),
                     QStringLiteral("No se pudo validar el XML contra el esquema"),
                     {}};
    return Error{ErrorKind::Validation, QStringLiteral("xml.esquema"), mensajeOperador(h),
                 QStringLiteral("línea %1: %2").arg(h.lugar.line).arg(h.mensaje)};
}

} // namespace platform::xml
