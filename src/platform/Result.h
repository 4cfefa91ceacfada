#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace platform {

enum class ErrorKind { Database, Connection, Validation, Io, Crypto, Network, Parse, Internal };

// One error for every failure of the platform layer. `message` is Spanish text for the operator;
// `detail` is for the log and never holds a password or key material.
struct Error {
    ErrorKind kind = ErrorKind::Internal;
    QString code;    // stable code: a provider number ("-2147217900"), an SQLSTATE, a curl code...
    QString message; // what the operator is shown
    QString detail;  // what went wrong underneath

    QString text() const { return detail.isEmpty() ? message : message + QStringLiteral(": ") + detail; }
};

// A value or an Error. Small stand-in for std::expected, which C++20 lacks.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_v(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    T &value() & { return std::get<0>(m_v); }
    const T &value() const & { return std::get<0>(m_v); }
    T &&value() && { return std::get<0>(std::move(m_v)); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    const Error &error() const { return std::get<1>(m_v); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, Error> m_v;
};

// Success or an Error, for operations that return nothing.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : m_error(std::move(error)) {}
    static Status success() { return {}; }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error &error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

} // namespace platform
