#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace learnkit {

// An optional value kept on the heap: one pointer when absent, for large members that most records
// lack. It reads like std::optional; a copy copies the value and equality compares values.
template <class T>
class Boxed {
    // What a value may be set from (besides another box and nullopt).
    template <class U>
    static constexpr bool assignable = std::conjunction_v<std::negation<std::is_same<std::remove_cvref_t<U>, Boxed>>,
                                                          std::negation<std::is_same<std::remove_cvref_t<U>, std::nullopt_t>>,
                                                          std::is_constructible<T, U>, std::is_assignable<T&, U>>;

public:
    using value_type = T;

    Boxed() noexcept = default;
    Boxed(std::nullopt_t) noexcept {}
    Boxed(const T& value) : value_(std::make_unique<T>(value)) {}
    Boxed(T&& value) : value_(std::make_unique<T>(std::move(value))) {}
    Boxed(const std::optional<T>& value) : value_(value ? std::make_unique<T>(*value) : nullptr) {}
    Boxed(std::optional<T>&& value) : value_(value ? std::make_unique<T>(std::move(*value)) : nullptr) {}
    Boxed(const Boxed& other) : value_(other ? std::make_unique<T>(*other) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;
    ~Boxed() = default;

    Boxed& operator=(const Boxed& other)
    {
        if (this != &other) value_ = other ? std::make_unique<T>(*other) : nullptr;
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    Boxed& operator=(std::nullopt_t) noexcept
    {
        value_.reset();
        return *this;
    }
    template <class U = T>
    requires assignable<U> Boxed& operator=(U&& value)
    {
        if (value_)
            *value_ = std::forward<U>(value);
        else
            value_ = std::make_unique<T>(std::forward<U>(value));
        return *this;
    }

    bool has_value() const noexcept { return value_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }

    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }

    T& value() &
    {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }
    const T& value() const&
    {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }
    template <class U>
    T value_or(U&& fallback) const&
    {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() noexcept { value_.reset(); }
    template <class... Args>
    T& emplace(Args&&... args)
    {
        value_ = std::make_unique<T>(std::forward<Args>(args)...);
        return *value_;
    }

    friend bool operator==(const Boxed& a, const Boxed& b) { return a ? b && *a == *b : !b; }
    friend bool operator==(const Boxed& a, std::nullopt_t) noexcept { return !a; }
    friend bool operator==(const Boxed& a, const T& b) { return a && *a == b; }

private:
    std::unique_ptr<T> value_;
};

} // namespace learnkit
