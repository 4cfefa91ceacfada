#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace platform::net {

// A web service's answer read as XML, safely: no DTD is accepted (so no entity is ever expanded
// and nothing is fetched) and nesting is bounded. Paths are matched by the qualified names as the
// answer writes them ("/soap:Envelope/soap:Body/soap:Fault/faultstring"), prefix and all, the way
// the services' clients have always read them.
class SoapAnswer {
public:
    // A Parse error when the text is not well-formed XML or carries a DTD.
    static Result<SoapAnswer> parse(const QByteArray &text);

    bool has(const QString &path) const;
    // The text directly inside the first element on the path, in document order.
    std::optional<QString> text(const QString &path) const;
    QString rootName() const;

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
};

} // namespace platform::net
