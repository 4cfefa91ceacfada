#pragma once

// A streaming scanner for the XML parts of an .xlsx that hold most of its bytes (sheets, shared
// strings): UTF-8 only, no DTD, the five predefined entities and character references. It checks
// what keeps a damaged part from being taken for a good one (tags closed in order, one root,
// references and names well formed) and hands elements and text to a handler as they go by,
// without a tree and without an allocation per value. Parts in another encoding go to libxml2.

#include "platform/Result.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::workbook::detail {

struct XmlAttribute {
    const char *name; // local name, without its prefix
    std::string_view value;
};

// What the scan hands on. Names are local names; texts may come in several pieces.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(const char *name, const XmlAttribute *attributes, int count) = 0;
    virtual void end(const char *name) = 0;
    virtual void text(const char *s, size_t len) = 0;

    // Value of an attribute of the element being started ("" when absent).
    static std::string_view attribute(const XmlAttribute *attributes, int count, const char *name);

    void fail(platform::Error e)
    {
        if (!error)
            error = std::move(e);
        stop = true;
    }
    bool stop = false; // set by the handler: the rest of the part is not needed
    std::optional<platform::Error> error;
};

class XmlScanner {
public:
    // Bytes read into the buffer, 0 at the end, below 0 on failure.
    using Source = std::function<int(char *buffer, int len)>;
    enum class Outcome { Complete, Stopped, SourceFailed, Malformed, Dtd, TooLarge };

    // Whether a part that begins with these bytes is one this scanner reads: no UTF-16 mark and
    // no declared encoding other than UTF-8.
    static bool reads(std::string_view head);

    XmlScanner(Source source, XmlHandler &handler) : m_source(std::move(source)), m_handler(handler) {}
    Outcome run();
    // Why a part is malformed or too large, with where in the part.
    QString reason() const { return m_reason; }

private:
    enum class Need { Done, More };

    bool fill();
    Outcome fail(Outcome o, const char *why);
    Need markup(Outcome &outcome);
    Need startTag(Outcome &outcome);
    bool readAttributes(std::string_view tag, size_t k, Outcome &outcome);
    Need endTag(Outcome &outcome);
    bool chars(std::string_view raw, bool outsideRoot, Outcome &outcome);
    bool decode(std::string_view raw, bool attributeValue, std::string &out, Outcome &outcome);
    size_t find(size_t from, std::string_view what) const;

    struct PendingAttribute {
        std::string_view qname;
        size_t name, value, length; // offsets into m_names and m_values
    };

    Source m_source;
    XmlHandler &m_handler;
    std::unique_ptr<char[]> m_buf;
    size_t m_capacity = 0;
    size_t m_chunk = 0; // what the last read asked of the source
    size_t m_pos = 0, m_end = 0;
    bool m_eof = false;
    bool m_failed = false;
    bool m_tooLarge = false;
    qint64 m_dropped = 0; // bytes already dropped from the buffer
    std::vector<std::string> m_open;
    bool m_rootSeen = false;
    bool m_start = true; // nothing but the byte-order mark read yet
    std::string m_text, m_names, m_values;
    std::vector<PendingAttribute> m_pending;
    std::vector<XmlAttribute> m_attributes;
    QString m_reason;
};

} // namespace platform::workbook::detail
