/*
 * Turns a tree of Element values into XML bytes and reads XML back into such trees. write() checks
 * the whole tree before it produces output, then adds the byte-order mark and CRLF line ends to
 * the finished body. The parse functions first pass the input through boundsViolation, then share
 * readElements, which builds the elements bottom-up on a stack; readRoot stops at the root's start
 * tag instead. An element holds either text or children, a rule kept in both directions. Failures
 * come back as Error values with Spanish messages.
 */
#include "platform/xml/XmlWriter.h"

#include "platform/xml/Bounds.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace platform::xml {

// Names are compared as written, prefix included, and the first match wins. An absent attribute
// and an empty one both give an empty string; hasAttribute tells them apart.
QString Element::attributeValue(const QString &attrName) const
{
    for (const auto &a : attributes)
        if (a.name == attrName)
            return a.value;
    return {};
}

bool Element::hasAttribute(const QString &attrName) const
{
    for (const auto &a : attributes)
        if (a.name == attrName)
            return true;
    return false;
}

std::vector<const Element *> Element::childrenNamed(const QString &qualifiedName) const
{
    // The pointers lead into this element's own children, so they hold only while the element
    // lives and its children are not changed.
    std::vector<const Element *> out;
    for (const auto &c : children)
        if (c.name == qualifiedName)
            out.push_back(&c);
    return out;
}

QString Element::stringValue() const
{
    // The text of a leaf is its value; otherwise the leaves are joined in document order with
    // nothing between them, so <a><b>1</b><c>2</c></a> gives "12".
    if (children.empty())
        return text;
    QString s;
    for (const auto &c : children)
        s += c.stringValue();
    return s;
}

namespace {

Error invalid(const QString &message, const QString &detail)
{
    return Error{ErrorKind::Validation, QStringLiteral("xml.invalid"), message, detail};
}

// XML 1.0 Char: tab, LF, CR, and everything from U+0020 up except the surrogate block (which
// must come in pairs), U+FFFE and U+FFFF.
bool validChars(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        if (u == 0x9 || u == 0xA || u == 0xD)
            continue;
        if (u < 0x20 || u == 0xFFFE || u == 0xFFFF)
            return false;
        // A valid pair takes two positions, so the extra ++i steps over its second half, which
        // would be refused below as a lone low surrogate. A high surrogate at the very end is
        // refused because nothing follows it.
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= s.size() || !QChar::isLowSurrogate(s.at(i + 1).unicode()))
                return false;
            ++i;
            continue;
        }
        if (QChar::isLowSurrogate(u))
            return false;
    }
    return true;
}

bool nameStart(QChar c)
{
    // The colon is accepted so that qualified names such as "cfdi:Concepto" pass. Each QChar is
    // judged alone, so a letter written as a surrogate pair is refused.
    return c.isLetter() || c == u'_' || c == u':';
}

bool validName(const QString &n)
{
    if (n.isEmpty() || !nameStart(n.at(0)))
        return false;
    for (const QChar c : n)
        if (!(nameStart(c) || c.isDigit() || c == u'-' || c == u'.'))
            return false;
    return true;
}

Status checkOne(const Element &e)
{
    if (!validName(e.name))
        return invalid(QStringLiteral("Nombre de elemento XML no válido"), e.name);
    for (const auto &a : e.attributes) {
        if (!validName(a.name))
            return invalid(QStringLiteral("Nombre de atributo XML no válido"),
                           e.name + QLatin1Char('/') + a.name);
        if (!validChars(a.value))
            return invalid(QStringLiteral("El valor contiene caracteres que no pueden ir en un XML"),
                           e.name + QStringLiteral("/@") + a.name);
    }
    // readElements refuses the same mixture, so a tree that passes here keeps to what can be read
    // back.
    if (!e.children.empty() && !e.text.isEmpty())
        return invalid(QStringLiteral("Un elemento XML no puede tener texto y elementos a la vez"), e.name);
    if (!validChars(e.text))
        return invalid(QStringLiteral("El valor contiene caracteres que no pueden ir en un XML"), e.name);
    return {};
}

// Walks the tree with a stack of its own, so a tree of any depth is refused cleanly; the writer
// below recurses only over trees this check let through.
Status check(const Element &root)
{
    // The default limit of the readers, so the writer does not produce nesting that they would
    // refuse. The root is level 1: with 256, a child of a level 256 element is refused.
    const int maxDepth = Bounds{}.maxDepth;
    std::vector<std::pair<const Element *, int>> pending{{&root, 1}};
    while (!pending.empty()) {
        // The pair is copied before pop_back destroys the original. The Element pointers stay
        // valid because the tree is const and is not changed during the walk.
        const auto [e, depth] = pending.back();
        pending.pop_back();
        if (depth > maxDepth)
            return invalid(QStringLiteral("El XML tiene más de %1 niveles de anidamiento").arg(maxDepth),
                           e->name);
        if (auto s = checkOne(*e); !s)
            return s;
        // Children are pushed last to first so that they are popped in document order, and the
        // fault reported is the first in the document.
        for (auto c = e->children.rbegin(); c != e->children.rend(); ++c)
            pending.emplace_back(&*c, depth + 1);
    }
    return {};
}

void writeElement(QXmlStreamWriter &w, const Element &e)
{
    // An element with neither text nor children is written as <a/>. writeEmptyElement needs no
    // matching writeEndElement, hence the early return after the attributes.
    if (e.children.empty() && e.text.isEmpty()) {
        w.writeEmptyElement(e.name);
    } else {
        w.writeStartElement(e.name);
    }
    // Attributes must follow the start tag at once, before text or children close it. Namespace
    // declarations are ordinary entries of this list and go out in its order.
    for (const auto &a : e.attributes)
        w.writeAttribute(a.name, a.value);
    if (e.children.empty() && e.text.isEmpty())
        return;
    if (!e.text.isEmpty())
        w.writeCharacters(e.text);
    for (const auto &c : e.children)
        writeElement(w, c);
    w.writeEndElement();
}

} // namespace

Result<QByteArray> write(const Element &root, const WriteOptions &options)
{
    // The check comes first because writeElement recurses once per level and does not test names
    // or characters itself.
    if (auto s = check(root); !s)
        return s.error();
    QByteArray body;
    QXmlStreamWriter w(&body);
    w.setAutoFormatting(options.indent);
    w.setAutoFormattingIndent(options.indentWidth);
    w.writeStartDocument();
    writeElement(w, root);
    w.writeEndDocument();
    if (w.hasError())
        return invalid(QStringLiteral("No se pudo escribir el XML"), root.name);

    QByteArray out;
    // Three bytes for the mark and a sixteenth of the body for added carriage returns: 16000 bytes
    // reserve 17003. It is a hint; the array still grows if there are more lines.
    out.reserve(body.size() + body.size() / 16 + 3);
    if (options.byteOrderMark)
        out.append("\xEF\xBB\xBF", 3);
    if (!options.crlf) {
        out.append(body);
        return out;
    }
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body.at(i);
        // A '\r' is added only where none precedes the '\n', so "a\nb" becomes "a\r\nb" and an
        // existing "\r\n" is not doubled. Line breaks inside element text are changed as well as
        // those of the indentation.
        if (c == '\n' && (i == 0 || body.at(i - 1) != '\r'))
            out.append('\r');
        out.append(c);
    }
    return out;
}

namespace {

// A fragment may hold several elements side by side, while the reader requires a single root;
// parseFragment puts this element around them.
const QString kWrapper = QStringLiteral("fragmento-envoltura");

Error fragmentError(const QXmlStreamReader &r, const QString &why)
{
    // The wrapper's start tag stands on the same line as the start of the fragment, so the line
    // number fits the caller's text unless a declaration's value contains a line break.
    return Error{ErrorKind::Parse, QStringLiteral("xml.fragment"),
                 QStringLiteral("El fragmento XML no es válido"),
                 QStringLiteral("línea %1: %2").arg(r.lineNumber()).arg(why)};
}

// A template so that QString and QByteArray each reach their own overload of boundsViolation. what
// is the subject of the sentence: "el documento " and "declara un DTD" are joined as they are.
template <typename Text> Status withinBounds(const Text &text, const QString &what)
{
    if (const auto why = boundsViolation(text))
        return Error{ErrorKind::Parse, QStringLiteral("xml.fragment"),
                     QStringLiteral("El fragmento XML no es válido"), what + *why};
    return {};
}

} // namespace

namespace {

// The elements below `outer` levels of nesting (1 skips the wrapper of a fragment, 0 reads a
// document's root).
Result<QList<Element>> readElements(QXmlStreamReader &r, int outer)
{
    // With namespace processing on, a prefix without a declaration is an error of the reader,
    // which is why parseFragment takes the declarations in scope.
    r.setNamespaceProcessing(true);
    QList<Element> top;
    std::vector<Element> stack; // open elements below the outer levels
    // Holds the text gathered for each open element. It grows and shrinks together with stack, so
    // back() of both refers to the same element.
    std::vector<QString> pending;
    int depth = 0;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement: {
            ++depth;
            if (depth <= outer)
                break; // the wrapper
            // A child begins, so the text gathered so far in its parent must be blank. It is then
            // dropped as indentation; kept, it would make the parent hold both text and children.
            if (!pending.empty() && !pending.back().trimmed().isEmpty())
                return fragmentError(r, QStringLiteral("texto junto a elementos en ") + stack.back().name);
            if (!pending.empty())
                pending.back().clear();
            Element e(r.qualifiedName().toString());
            // The reader lists declarations apart from attributes, so they are put back as xmlns
            // entries. They end up first: <a b="1" xmlns:c="u"> gives xmlns:c and then b.
            for (const auto &d : r.namespaceDeclarations()) {
                const QString prefix = d.prefix().toString();
                e.attributes.append(
                    {prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                     d.namespaceUri().toString()});
            }
            for (const auto &a : r.attributes())
                e.attributes.append({a.qualifiedName().toString(), a.value().toString()});
            stack.push_back(std::move(e));
            pending.emplace_back();
            break;
        }
        case QXmlStreamReader::EndElement: {
            --depth;
            // True only for the wrapper's end tag, which has no entry on the stack. With outer 1,
            // the end of a top element brings depth to 1 and goes on; the wrapper's brings it to 0
            // and stops here.
            if (depth < outer)
                break;
            Element e = std::move(stack.back());
            stack.pop_back();
            QString t = std::move(pending.back());
            pending.pop_back();
            // A leaf keeps its text exactly, blanks included, so <a> </a> has a text of one space.
            if (e.children.empty())
                e.text = t;
            else if (!t.trimmed().isEmpty())
                return fragmentError(r, QStringLiteral("texto junto a elementos en ") + e.name);
            // An element is handed over once complete: to the result if no other is open,
            // otherwise to its parent, now at the back of the stack.
            if (stack.empty())
                top.append(std::move(e));
            else
                stack.back().children.push_back(std::move(e));
            break;
        }
        case QXmlStreamReader::Characters:
            // At this depth the text lies between top elements or around the root, where only
            // blanks are accepted.
            if (depth == outer) {
                if (!r.isWhitespace())
                    return fragmentError(r, QStringLiteral("texto fuera de un elemento"));
            } else if (!pending.empty()) {
                if (!stack.back().children.empty() && !r.isWhitespace())
                    return fragmentError(r,
                                         QStringLiteral("texto junto a elementos en ") + stack.back().name);
                // Text is appended because one value can arrive in several tokens, as when a
                // comment or a CDATA section divides it.
                pending.back() += r.text();
            }
            break;
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::DTD:
            return fragmentError(r, QStringLiteral("referencias a entidades no admitidas"));
        case QXmlStreamReader::Invalid: return fragmentError(r, r.errorString());
        default: break; // comments and processing instructions are not kept
        }
    }
    if (r.hasError())
        return fragmentError(r, r.errorString());
    return top;
}

Result<Element> unaRaiz(QXmlStreamReader &r)
{
    auto elementos = readElements(r, 0);
    if (!elementos)
        return elementos.error();
    // An empty result and several elements are both refused, so first() below has an element to
    // move out.
    if (elementos->size() != 1)
        return fragmentError(r, QStringLiteral("se esperaba un solo elemento raíz"));
    return std::move(elementos->first());
}

} // namespace

Result<QList<Element>> parseFragment(const QString &text, const QList<Attribute> &inScope)
{
    QString doc = QLatin1Char('<') + kWrapper;
    for (const auto &a : inScope) {
        // Only declarations may stand here; the wrapper itself is never returned.
        if (!a.name.startsWith(QLatin1String("xmlns")) || !validName(a.name))
            return invalid(QStringLiteral("Declaración de espacio de nombres no válida"), a.name);
        QString v = a.value;
        // The ampersand is replaced first; done later, it would escape the entities just written.
        // a"b&c becomes a&quot;b&amp;c.
        v.replace(QLatin1Char('&'), QLatin1String("&amp;"))
            .replace(QLatin1Char('"'), QLatin1String("&quot;"));
        v.replace(QLatin1Char('<'), QLatin1String("&lt;"));
        doc += QLatin1Char(' ') + a.name + QStringLiteral("=\"") + v + QLatin1Char('"');
    }
    doc += QLatin1Char('>') + text + QStringLiteral("</") + kWrapper + QLatin1Char('>');
    // The limits apply to the wrapped text: the wrapper uses up one element and one level of
    // nesting, and the declarations count as its attributes.
    if (auto s = withinBounds(doc, QStringLiteral("el fragmento ")); !s)
        return s.error();

    QXmlStreamReader r(doc);
    return readElements(r, 1);
}

Result<Element> parseDocument(const QByteArray &bytes)
{
    // The bounds are checked over the whole input before the reader is created, so text that
    // exceeds them costs no tree.
    if (auto s = withinBounds(bytes, QStringLiteral("el documento ")); !s)
        return s.error();
    QXmlStreamReader r(bytes);
    return unaRaiz(r);
}

Result<Element> parseDocument(const QString &text)
{
    if (auto s = withinBounds(text, QStringLiteral("el documento ")); !s)
        return s.error();
    QXmlStreamReader r(text);
    return unaRaiz(r);
}

Result<Element> readRoot(const QByteArray &bytes)
{
    if (auto s = withinBounds(bytes, QStringLiteral("el documento ")); !s)
        return s.error();
    QXmlStreamReader r(bytes);
    // Without namespace processing, xmlns declarations arrive as ordinary attributes in document
    // order, and an undeclared prefix is not an error.
    r.setNamespaceProcessing(false);
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            Element e(r.qualifiedName().toString());
            for (const auto &a : r.attributes())
                e.attributes.append({a.qualifiedName().toString(), a.value().toString()});
            // Returns at the first start tag, with text and children empty. The rest is not
            // parsed, so malformed content after this tag goes unreported, though the bounds check
            // has covered the full text.
            return e;
        }
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::DTD:
            return fragmentError(r, QStringLiteral("referencias a entidades no admitidas"));
        case QXmlStreamReader::Invalid: return fragmentError(r, r.errorString());
        default: break;
        }
    }
    return fragmentError(r, QStringLiteral("se esperaba un elemento raíz"));
}

} // namespace platform::xml
