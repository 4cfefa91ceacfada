#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace platform::xml {

// One attribute as written: a qualified name ("cfdi:Version", "xmlns:cfdi") and its value.
struct Attribute {
    QString name;
    QString value;
    bool operator==(const Attribute &) const = default;
};

// An element of a document built in memory and written in one go. Names are qualified names
// as they appear in the file; namespace declarations are attributes like any other, so the
// writer puts them exactly where the builder placed them. An element holds either children or
// text (character content), never both.
struct Element {
    QString name;
    QList<Attribute> attributes;
    std::vector<Element> children;
    QString text;

    Element() = default;
    explicit Element(QString qualifiedName) : name(std::move(qualifiedName)) {}

    Element &attribute(const QString &attrName, const QString &value)
    {
        attributes.append({attrName, value});
        return *this;
    }
    // The value of an attribute; an empty text when the element has none of that name.
    QString attributeValue(const QString &attrName) const;
    bool hasAttribute(const QString &attrName) const;
    // Appends a child and returns it for filling.
    Element &child(const QString &qualifiedName)
    {
        children.emplace_back(qualifiedName);
        return children.back();
    }
    Element &append(Element e)
    {
        children.push_back(std::move(e));
        return children.back();
    }
    // Direct children of that name, in document order.
    std::vector<const Element *> childrenNamed(const QString &qualifiedName) const;
    // The text of the element and of all its descendants, in document order (XPath's string value).
    QString stringValue() const;
};

struct WriteOptions {
    bool byteOrderMark = true; // EF BB BF before the declaration
    bool crlf = true;          // lines end in CR LF instead of LF
    bool indent = true;        // one element per line, one tab per level
    int indentWidth = -1;      // with indent: -1 one tab a level, n > 0 that many blanks
};

// The document as UTF-8: the declaration <?xml version="1.0" encoding="UTF-8"?>, then the tree.
// Attribute values and text are escaped by the writer (&, <, >, the double quote, and tab, CR
// and LF inside attributes as character references). Fails with a Validation error when a name
// is not a valid XML name or a value holds a character that XML 1.0 cannot carry (most control
// characters), naming the element and attribute: such a file would be malformed.
Result<QByteArray> write(const Element &root, const WriteOptions &options = {});

// Parses one or more elements given as text (a stored fragment of a larger document), with no
// DTD, no entity beyond the predefined ones and no network. Namespace prefixes must be declared
// inside the fragment or in `inScope` (declarations such as {"xmlns:xsi", uri} of the document
// that will hold it). Whitespace between elements is dropped; text inside an element is kept as
// it is. Mixed content (text beside child elements) is refused. Fails with a Parse error naming
// the line of the fragment.
Result<QList<Element>> parseFragment(const QString &text, const QList<Attribute> &inScope = {});

// Parses a whole document under the same rules and gives its root element: bytes in the encoding
// their byte-order mark or declaration names, or text already decoded. The prolog (declaration,
// comments) and comments or processing instructions anywhere are not kept.
Result<Element> parseDocument(const QByteArray &bytes);
Result<Element> parseDocument(const QString &text);

// Only the root element's name and attributes as written (no namespace processing, no children),
// for a look at a file that may not be ours; the whole text is still held to the readers' bounds.
// A Parse error under the same rules as parseDocument.
Result<Element> readRoot(const QByteArray &bytes);

} // namespace platform::xml
