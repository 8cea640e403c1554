#pragma once
// The value of a fallible call, or why there is none. The members carry the names of
// std::expected, so that the type can give way to it once the compilers have it; unlike
// std::expected, every access to a missing value throws instead of being undefined.
//
//     Expected<SocketHandle> s = CreateTcpSocket();
//     if (!s)
//         return Unexpected(s.error());
//     Use(*s);

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace ravelo {

// Why a call failed: the system's error number (0 when the failure is not one of the system's)
// and a text for logs (may be empty).
struct SError {
    int code = 0;
    std::string text;
};

// The failure side, as std::unexpected: return Unexpected(errno);
class Unexpected {
public:
    explicit Unexpected(int code, std::string text = {}) : m_error{code, std::move(text)} {}
    explicit Unexpected(std::string text) : m_error{0, std::move(text)} {}
    explicit Unexpected(SError error) : m_error(std::move(error)) {}

    const SError& error() const& { return m_error; }
    SError&& error() && { return std::move(m_error); }

private:
    SError m_error;
};

// Thrown by value() (and * and ->) when there is no value.
class BadExpectedAccess : public std::logic_error {
public:
    explicit BadExpectedAccess(const SError& error)
        : std::logic_error("no value: " + (error.text.empty() ? "error " + std::to_string(error.code) : error.text))
    {
    }
};

template <typename T>
class [[nodiscard]] Expected {
    static_assert(!std::is_reference_v<T> && !std::is_same_v<std::remove_cv_t<T>, SError>);

public:
    using value_type = T;
    using error_type = SError;

    Expected() requires std::is_default_constructible_v<T> : m_state(std::in_place_index<0>) {}
    template <typename U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Expected> &&
             !std::is_same_v<std::remove_cvref_t<U>, Unexpected>) Expected(U&& value)
        : m_state(std::in_place_index<0>, std::forward<U>(value))
    {
    }
    Expected(Unexpected failure) : m_state(std::in_place_index<1>, std::move(failure).error()) {}

    bool has_value() const noexcept { return m_state.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    T& value() &
    {
        Check();
        return *std::get_if<0>(&m_state);
    }
    const T& value() const&
    {
        Check();
        return *std::get_if<0>(&m_state);
    }
    T&& value() && { return std::move(value()); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(value()); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <typename U>
    T value_or(U&& otherwise) const&
    {
        return has_value() ? *std::get_if<0>(&m_state) : static_cast<T>(std::forward<U>(otherwise));
    }
    template <typename U>
    T value_or(U&& otherwise) &&
    {
        return has_value() ? std::move(*std::get_if<0>(&m_state)) : static_cast<T>(std::forward<U>(otherwise));
    }

    // An empty SError while there is a value.
    const SError& error() const& { return has_value() ? NoError() : *std::get_if<1>(&m_state); }

private:
    static const SError& NoError()
    {
        static const SError none;
        return none;
    }
    void Check() const
    {
        if (!has_value())
            throw BadExpectedAccess(*std::get_if<1>(&m_state));
    }

    std::variant<T, SError> m_state;
};

// Success without a value, or why not.
template <>
class [[nodiscard]] Expected<void> {
public:
    using value_type = void;
    using error_type = SError;

    Expected() = default;
    Expected(Unexpected failure) : m_failed(true), m_error(std::move(failure).error()) {}

    bool has_value() const noexcept { return !m_failed; }
    explicit operator bool() const noexcept { return has_value(); }
    // Throws when the call failed.
    void value() const
    {
        if (m_failed)
            throw BadExpectedAccess(m_error);
    }
    void operator*() const { value(); }

    // An empty SError after success.
    const SError& error() const& { return m_error; }

private:
    bool m_failed = false;
    SError m_error;
};

}  // namespace ravelo
