#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform::xml {

// What the first violation of a schema is about, for a message that names the place.
struct SchemaFinding {
    enum class Fault {
        Value,      // the attribute's or element's value is refused
        Missing,    // a required attribute is absent
        NotAllowed, // the attribute does not belong to the element
        Other,      // the element's place or content
    };
    QString element;   // qualified name as written in the document ("cfdi:CuentaPredial")
    QString parent;    // the element's parent, likewise ("cfdi:Concepto"); empty at the root
    QString attribute; // empty when the fault is the element's own
    QString value;     // the refused value, when there is one
    Fault fault = Fault::Other;
    QString reason; // why a value is refused, in the operator's words; empty for other faults
    int line = 0;
};

// A compiled W3C XML schema (libxml2), loaded once and shared: validating a document never
// compiles again, and one validator serves several threads.
//
// The entry schema is a file path or a Qt resource path (":/..."); the schemas it imports or
// includes by relative location are read from the same place. Nothing is ever read from the
// network. Documents are parsed without DTD and without entity expansion.
class SchemaValidator {
public:
    ~SchemaValidator();
    SchemaValidator(const SchemaValidator &) = delete;
    SchemaValidator &operator=(const SchemaValidator &) = delete;

    // Compiles the schema at `entry`; the same path asked again gives the same compiled schema.
    // Fails with an Io error when the schema or one it imports cannot be read or compiled.
    static Result<std::shared_ptr<const SchemaValidator>> load(const QString &entry);

    // Validates a whole document. Fails with a Parse error when it is not well-formed XML (or
    // declares a DTD), and with a Validation error at its first violation: the message, in
    // Spanish, names the element and, when the fault lies in one, the attribute and its value;
    // the detail carries the line and libxml2's own text.
    Status validate(const QByteArray &document, SchemaFinding *finding = nullptr) const;

private:
    struct Impl;
    explicit SchemaValidator(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::xml
