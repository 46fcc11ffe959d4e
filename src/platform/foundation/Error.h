/*
 * Carries failures between functions as plain values. A callee builds an Error with make(), adds a
 * cause with withUnderlying(), and returns it through Result or Status; the caller tests ok()
 * before it reads value() or error(). Both are nodiscard, so the compiler warns when an outcome is
 * dropped.
 */
#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace platform {

// A failure as a value: nothing throws across the platform layer.
struct Error {
    QString domain;
    int code = 0;
    QString localizedDescription;
    QString failureReason;
    // Shared and const, so copies of an error share one chain of causes that cannot change.
    std::shared_ptr<const Error> underlying;
    QVariantMap userInfo;

    static Error make(QString domain, int code, QString description, QString reason = {})
    {
        Error e;
        e.domain = std::move(domain);
        e.code = code;
        e.localizedDescription = std::move(description);
        e.failureReason = std::move(reason);
        return e;
    }
    Error withUnderlying(Error cause) const
    {
        Error e = *this;
        e.underlying = std::make_shared<const Error>(std::move(cause));
        return e;
    }
    // "Domain code: description (reason) <- underlying", for logs.
    QString toString() const;
};

// Either a value or an Error.
template <typename T>
class [[nodiscard]] Result {
public:
    // Both constructors are implicit, so a function can return either a T or an Error directly.
    Result(T value) : m_v(std::move(value)) {}
    Result(Error error) : m_v(std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Needs ok(): on an error std::get throws std::bad_variant_access.
    T& value() { return std::get<0>(m_v); }
    const T& value() const { return std::get<0>(m_v); }
    const Error& error() const { return std::get<1>(m_v); }
    T* operator->() { return &value(); }
    T& operator*() { return value(); }

private:
    std::variant<T, Error> m_v;
};

// Success or an Error.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : m_error(std::move(error)) {}
    static Status success() { return {}; }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    // Call it only when ok() is false; a success holds no Error to refer to.
    const Error& error() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

} // namespace platform
