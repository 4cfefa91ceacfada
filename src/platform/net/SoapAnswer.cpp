/*
 * Turns a service's XML answer into a tree of named nodes and looks up texts in it by path.
 * parse() checks the bounds, then reads token by token and gives out a tree only when the whole
 * document was read without error. text() and has() share one search, and copies of an answer
 * share the same tree, which is no longer changed.
 */
#include "platform/net/SoapAnswer.h"

#include "platform/xml/Bounds.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <vector>

namespace platform::net {

struct SoapAnswer::Node {
    QString name;
    QString text;
    std::vector<Node> children;
};

namespace {

// Depth-first search that goes back when a branch fails. For "a/b/c" where a has two b children
// and only the second holds a c, the first b yields null and the loop moves on to the second.
const SoapAnswer::Node *find(const SoapAnswer::Node &node, const QStringList &steps, int i)
{
    if (node.name != steps[i])
        return nullptr;
    if (i + 1 == steps.size())
        return &node;
    for (const auto &child : node.children) {
        if (const auto *hit = find(child, steps, i + 1))
            return hit;
    }
    return nullptr;
}

Error notXmlError(const QString &detail)
{
    return Error{ErrorKind::Parse, QStringLiteral("xml"),
                 QStringLiteral("La respuesta del servicio web no es un XML válido"), detail};
}

} // namespace

Result<SoapAnswer> SoapAnswer::parse(const QByteArray &text)
{
    // Bounded before parsing: the stream reader's cost grows with the square of one element's
    // attributes, and every element read becomes a node here.
    if (const auto why = xml::boundsViolation(text))
        return notXmlError(QStringLiteral("la respuesta ") + *why);
    QXmlStreamReader reader(text);
    auto root = std::make_shared<Node>();
    // The elements now open, outermost first. The pointers lead into the children vectors and stay
    // valid because a vector grows only while its owner is the innermost open element, when none
    // of its children is on the stack.
    std::vector<Node *> open;
    bool haveRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD: return notXmlError(QStringLiteral("la respuesta declara un DTD"));
        case QXmlStreamReader::EntityReference:
            return notXmlError(QStringLiteral("la respuesta usa una entidad no declarada"));
        case QXmlStreamReader::StartElement: {
            if (open.empty()) {
                if (haveRoot)
                    return notXmlError(QStringLiteral("la respuesta tiene más de un elemento raíz"));
                haveRoot = true;
                root->name = reader.qualifiedName().toString();
                open.push_back(root.get());
            } else {
                auto &children = open.back()->children;
                children.push_back(Node{reader.qualifiedName().toString(), {}, {}});
                open.push_back(&children.back());
            }
            break;
        }
        case QXmlStreamReader::EndElement: open.pop_back(); break;
        // Text can arrive in several pieces, so it is appended to the innermost element:
        // "<a>x<b>y</b>z</a>" gives "xz" for a and "y" for b.
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back()->text += reader.text();
            break;
        default: break;
        }
    }
    // A syntax error or a cut-off document also ends the loop, so the half-built tree must be
    // refused here.
    if (reader.hasError())
        return notXmlError(QStringLiteral("línea %1, columna %2: %3")
                               .arg(reader.lineNumber())
                               .arg(reader.columnNumber())
                               .arg(reader.errorString()));
    if (!haveRoot)
        return notXmlError(QStringLiteral("la respuesta está vacía"));
    SoapAnswer answer;
    answer.m_root = std::move(root);
    return answer;
}

std::optional<QString> SoapAnswer::text(const QString &path) const
{
    // Empty parts are skipped, so "/a/b" and "a/b" are the same path; the first step must be the
    // root itself.
    const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!m_root || steps.isEmpty())
        return std::nullopt;
    if (const auto *node = find(*m_root, steps, 0))
        return node->text;
    return std::nullopt;
}

// An element without text still counts as present, since text() then gives an empty string and not
// nullopt.
bool SoapAnswer::has(const QString &path) const
{
    return text(path).has_value();
}

QString SoapAnswer::rootName() const
{
    return m_root ? m_root->name : QString();
}

} // namespace platform::net
