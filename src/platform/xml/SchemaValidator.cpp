/*
 * Compiles XML schemas with libxml2, from disk or from Qt resources, and checks documents against
 * them. load() prepares libxml2, compiles a schema under a lock and keeps it by path; validate()
 * parses the document into a tree of its own and runs the shared schema over it. In both, libxml2
 * reports through recordError, which fills a Finding on the caller's stack with the first error.
 * classify() then sorts that error by its code, and findingMessage() turns it into Spanish text
 * once the tree is gone, so the Finding holds copies and no pointers into the document.
 */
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
constexpr char kResourceScheme[] = "qrc:/";

int matchesResource(const char *uri)
{
    // sizeof counts the terminating zero, so exactly the 5 characters of "qrc:/" are compared; a
    // plain path gives 0 and is left to the other input handlers.
    return uri && qstrncmp(uri, kResourceScheme, sizeof(kResourceScheme) - 1) == 0;
}

// The QFile returned becomes the context of the read and close callbacks, and closeResource
// deletes it. A file that does not open is deleted here, because a null context gets no close
// call.
void *openResource(const char *uri)
{
    // "qrc:/a/b.xsd" is the resource ":/a/b.xsd".
    auto *f = new QFile(QLatin1Char(':') + QString::fromUtf8(uri + sizeof(kResourceScheme) - 2));
    if (!f->open(QIODevice::ReadOnly)) {
        delete f;
        return nullptr;
    }
    return f;
}

int readResource(void *context, char *buffer, int length)
{
    // QFile::read and libxml2 agree on the result: the bytes read, 0 at the end, -1 on failure.
    return int(static_cast<QFile *>(context)->read(buffer, length));
}

int closeResource(void *context)
{
    delete static_cast<QFile *>(context);
    return 0;
}

void initialise()
{
    // The input handlers and the entity loader are process-wide, and registering again would add
    // another entry to libxml2's table. Both load() and validate() pass through here; threads that
    // arrive during the first call wait until it has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlRegisterInputCallbacks(matchesResource, openResource, readResource, closeResource);
        // Schemas and documents alike: nothing comes from the network.
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    });
}

QString qualifiedName(const xmlChar *name, const xmlNs *ns)
{
    const QString local = QString::fromUtf8(reinterpret_cast<const char *>(name));
    if (ns && ns->prefix)
        return QString::fromUtf8(reinterpret_cast<const char *>(ns->prefix)) + QLatin1Char(':') + local;
    return local;
}

QString parentName(const xmlNode *node)
{
    const xmlNode *p = node->parent;
    // The root's parent is the document node, not an element, so the root gets an empty name.
    return p && p->type == XML_ELEMENT_NODE ? qualifiedName(p->name, p->ns) : QString();
}

// The first violation, with its place read while the document is still alive.
struct Finding {
    bool found = false;
    int code = 0;
    QString message;
    SchemaFinding place;
};

void classify(Finding *h);

void recordError(void *data, xmlError *error)
{
    auto *h = static_cast<Finding *>(data);
    // libxml2 may report several errors in one run. Keeping the first makes the code, message and
    // place belong to the same error.
    if (h->found || !error)
        return;
    h->found = true;
    h->code = error->code;
    h->message = QString::fromUtf8(error->message).trimmed();
    h->place.line = error->line;
    const auto *node = static_cast<const xmlNode *>(error->node);
    if (node && node->type == XML_ATTRIBUTE_NODE) {
        const auto *attr = reinterpret_cast<const xmlAttr *>(node);
        h->place.attribute = qualifiedName(attr->name, attr->ns);
        if (attr->parent) {
            h->place.element = qualifiedName(attr->parent->name, attr->parent->ns);
            h->place.parent = parentName(attr->parent);
        }
        xmlChar *value = xmlNodeGetContent(node);
        h->place.value = QString::fromUtf8(reinterpret_cast<const char *>(value));
        xmlFree(value);
        // An attribute node has no line of its own, so its element's line is used.
        if (attr->parent)
            h->place.line = int(xmlGetLineNo(attr->parent));
    } else if (node && node->type == XML_ELEMENT_NODE) {
        h->place.element = qualifiedName(node->name, node->ns);
        h->place.parent = parentName(node);
        h->place.line = int(xmlGetLineNo(node));
    }
    // libxml2 names the attribute only in its text when the attribute is missing or not allowed.
    static const QRegularExpression attributePattern(QStringLiteral("attribute '([^']+)'"));
    // For example, "The attribute 'Total' is required but missing" gives Total. This comes before
    // the lookup of the value, which needs the name.
    if (h->place.attribute.isEmpty()) {
        const auto m = attributePattern.match(h->message);
        if (m.hasMatch())
            h->place.attribute = m.captured(1);
    }
    // The value as the document holds it, when the fault is an attribute of the element.
    if (h->place.value.isEmpty() && !h->place.attribute.isEmpty() && node && node->type == XML_ELEMENT_NODE &&
        !h->place.attribute.contains(QLatin1Char(':'))) {
        // Names with ':' were passed over because xmlGetNoNsProp finds only attributes without a
        // namespace. Its result is a copy to be released here; null means the element lacks the
        // attribute, as when a required one is missing.
        xmlChar *v =
            xmlGetNoNsProp(node, reinterpret_cast<const xmlChar *>(h->place.attribute.toUtf8().constData()));
        if (v) {
            h->place.value = QString::fromUtf8(reinterpret_cast<const char *>(v));
            xmlFree(v);
        }
    }
    // The last source for the value is the message itself: "The value 'ABC' is not accepted" fills
    // group 1, while ": 'ABC' is not a valid value" fills group 2. The group that took no part is
    // empty, so the other one is taken.
    static const QRegularExpression value(QStringLiteral("The value '([^']*)'|: '([^']*)' is not"));
    if (h->place.value.isEmpty()) {
        const auto m = value.match(h->message);
        if (m.hasMatch())
            h->place.value = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    }
    // classify() decides partly by whether attribute and value are empty, so it has to run after
    // the fallbacks above.
    classify(h);
}

// Why a value is refused, in the operator's words.
QString valueReason(int code)
{
    // Each code listed stands for one restriction of the schema on a value. The default covers the
    // remaining codes, such as letters where a number is required.
    switch (code) {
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

void classify(Finding *h)
{
    using Fault = SchemaFinding::Fault;
    SchemaFinding &l = h->place;
    // These codes settle the fault by themselves. With another code, the fault is a refused value
    // if an attribute or a value was found, and Other if neither was; reason is filled for refused
    // values alone.
    switch (h->code) {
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
    l.reason = valueReason(h->code);
}

QString findingMessage(const Finding &h)
{
    using Fault = SchemaFinding::Fault;
    const SchemaFinding &l = h.place;
    // The element is empty when libxml2 gave no element or attribute node with the error.
    const QString element = l.element.isEmpty() ? QStringLiteral("el documento") : l.element;
    switch (l.fault) {
    case Fault::Missing: return QStringLiteral("Falta el atributo %1 en %2").arg(l.attribute, element);
    case Fault::NotAllowed:
        return QStringLiteral("El atributo %1 no está permitido en %2").arg(l.attribute, element);
    case Fault::Value:
        // arg() with several arguments replaces the markers in one pass, so a document value that
        // contains "%4" is printed as it stands; chained calls would substitute inside it.
        if (!l.attribute.isEmpty())
            return QStringLiteral("El atributo %1 de %2 no es válido: el valor \"%3\" %4")
                .arg(l.attribute, element, l.value, l.reason);
        return QStringLiteral("El contenido de %1 no es válido: el valor \"%2\" %3")
            .arg(element, l.value, l.reason);
    case Fault::Other: break;
    }
    // classify() files these codes under Other, so the code is what tells a misplaced or
    // incomplete element from the remaining faults.
    if (h.code == XML_SCHEMAV_ELEMENT_CONTENT || h.code == XML_SCHEMAV_CVC_COMPLEX_TYPE_2_4 ||
        h.code == XML_SCHEMAV_CVC_ELT_1)
        return QStringLiteral(
                   "El elemento %1 no está permitido ahí o le falta un elemento que el esquema del "
                   "SAT pide")
            .arg(element);
    return QStringLiteral("%1 no cumple con el esquema del SAT").arg(element);
}

} // namespace

// Owns the compiled schema and keeps libxml2's types out of the header.
struct SchemaValidator::Impl {
    xmlSchemaPtr schema = nullptr;
    ~Impl()
    {
        if (schema)
            xmlSchemaFree(schema);
    }
};

SchemaValidator::SchemaValidator(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
SchemaValidator::~SchemaValidator() = default;

Result<std::shared_ptr<const SchemaValidator>> SchemaValidator::load(const QString &entry)
{
    initialise();
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<const SchemaValidator>> loaded;
    // The lock is held through the compilation: a second thread asking for the same path waits and
    // then finds it in the table. Failures are not stored, so a later call tries again.
    std::lock_guard<std::mutex> guard(lock);
    if (const auto it = loaded.constFind(entry); it != loaded.constEnd())
        return *it;

    // ":/a/b.xsd" becomes "qrc:/a/b.xsd", which matchesResource claims, and a relative import in
    // it resolves to another qrc:/ location.
    const QByteArray location = entry.startsWith(QStringLiteral(":/")) ? QByteArray("qrc") + entry.toUtf8()
                                                                       : QFile::encodeName(entry);
    Finding h;
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(location.constData());
    if (!pc)
        return Error{ErrorKind::Internal,
                     QStringLiteral("xml.esquema.memoria"),
                     QStringLiteral("No se pudo preparar el esquema %1").arg(entry),
                     {}};
    // Errors of the compilation land in h, whose message becomes the detail if no schema comes
    // out.
    xmlSchemaSetParserStructuredErrors(pc, recordError, &h);
    xmlSchemaPtr schema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!schema)
        return Error{ErrorKind::Io, QStringLiteral("xml.esquema.carga"),
                     QStringLiteral("No se pudo leer el esquema %1").arg(entry), h.message};
    auto impl = std::make_unique<Impl>();
    impl->schema = schema;
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<const SchemaValidator> v(new SchemaValidator(std::move(impl)));
    loaded.insert(entry, v);
    return v;
}

Status SchemaValidator::validate(const QByteArray &document, SchemaFinding *finding) const
{
    initialise();
    xmlParserCtxtPtr pc = xmlNewParserCtxt();
    if (!pc)
        return Error{ErrorKind::Internal,
                     QStringLiteral("xml.esquema.memoria"),
                     QStringLiteral("No se pudo preparar la validación del XML"),
                     {}};
    xmlDocPtr doc = xmlCtxtReadMemory(pc, document.constData(), int(document.size()), "documento.xml",
                                      nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A document with a DTD can parse without error and still be refused here, so doc may need
    // freeing. The detail is built first because lastError belongs to the context freed below.
    if (!doc || doc->intSubset) {
        const QString detail = doc ? QStringLiteral("declara un DTD")
                                   : QString::fromUtf8(pc->lastError.message).trimmed() +
                                         QStringLiteral(" (línea %1)").arg(pc->lastError.line);
        if (doc)
            xmlFreeDoc(doc);
        xmlFreeParserCtxt(pc);
        return Error{ErrorKind::Parse, QStringLiteral("xml.esquema.formato"),
                     QStringLiteral("El XML no está bien formado"), detail};
    }
    xmlFreeParserCtxt(pc);

    Finding h;
    // The validation context belongs to this call and holds its state, so threads can share the
    // compiled schema.
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(m_impl->schema);
    if (!vc) {
        xmlFreeDoc(doc);
        return Error{ErrorKind::Internal,
                     QStringLiteral("xml.esquema.memoria"),
                     QStringLiteral("No se pudo preparar la validación del XML"),
                     {}};
    }
    xmlSchemaSetValidStructuredErrors(vc, recordError, &h);
    const int r = xmlSchemaValidateDoc(vc, doc);
    // The tree is freed after the validation, since recordError reads its nodes while
    // xmlSchemaValidateDoc runs.
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    // libxml2 returns 0 for a valid document, a positive code for a violation and a negative one
    // for a failure of its own. On success the caller's finding is left untouched.
    if (r == 0)
        return {};
    if (finding)
        *finding = h.place;
    // A negative result with a recorded error goes on to the return below, which can say more
    // about it.
    if (r < 0 && !h.found)
        return Error{ErrorKind::Internal,
                     QStringLiteral("xml.esquema.interno"),
                     QStringLiteral("No se pudo validar el XML contra el esquema"),
                     {}};
    return Error{ErrorKind::Validation, QStringLiteral("xml.esquema"), findingMessage(h),
                 QStringLiteral("línea %1: %2").arg(h.place.line).arg(h.message)};
}

} // namespace platform::xml
