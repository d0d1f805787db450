#pragma once

#include "kit/Error.h"

#include <utility>
#include <variant>

namespace kit {

// Either a value or the error that stands in its place; how fallible kit
// operations hand back their outcome. Reading value() of an error (or error()
// of a value) is a programming fault.
template <class T>
class Expected {
public:
    Expected(T value) : m_content(std::in_place_index<0>, std::move(value)) { }
    Expected(Error error) : m_content(std::in_place_index<1>, std::move(error)) { }

    bool hasValue() const { return m_content.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T& value() & { return std::get<0>(m_content); }
    const T& value() const& { return std::get<0>(m_content); }
    T&& value() && { return std::get<0>(std::move(m_content)); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const { return std::get<1>(m_content); }

private:
    std::variant<T, Error> m_content;
};

} // namespace kit
