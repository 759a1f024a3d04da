#pragma once

#include <atomic>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace learnkit {

namespace detail {

// The counted block behind Shared values; the value lives in the derived block.
struct SharedBlock {
    std::atomic<long> owners{1};
    void (*destroy)(SharedBlock*) = nullptr;
};

template <class T>
struct SharedValueBlock : SharedBlock {
    template <class... Args>
    explicit SharedValueBlock(Args&&... args) : value(std::forward<Args>(args)...)
    {
        destroy = [](SharedBlock* block) { delete static_cast<SharedValueBlock*>(block); };
    }
    T value;
};

} // namespace detail

// An optional value kept on the heap and shared between copies, for large parts of records that are
// copied often or held twice (a question kept in the archive and in each answer to it): a copy costs a
// count, and a change copies the value first when anyone else holds it. It reads like a const
// std::optional; changes go through edit(), so no reading path can copy by accident.
template <class T>
class Shared {
    template <class U>
    static constexpr bool assignable
        = std::conjunction_v<std::negation<std::is_same<std::remove_cvref_t<U>, Shared>>,
                             std::negation<std::is_same<std::remove_cvref_t<U>, std::nullopt_t>>, std::is_constructible<T, U>>;

public:
    using value_type = T;

    Shared() noexcept = default;
    Shared(std::nullopt_t) noexcept {}
    template <class U = T>
    requires assignable<U> Shared(U&& value) { make(std::forward<U>(value)); }
    Shared(const std::optional<T>& value)
    {
        if (value) make(*value);
    }
    Shared(std::optional<T>&& value)
    {
        if (value) make(std::move(*value));
    }
    Shared(const Shared& other) noexcept : block_(other.block_), value_(other.value_)
    {
        if (block_) block_->owners.fetch_add(1, std::memory_order_relaxed);
    }
    Shared(Shared&& other) noexcept : block_(std::exchange(other.block_, nullptr)), value_(std::exchange(other.value_, nullptr))
    {
    }
    ~Shared() { release(); }

    Shared& operator=(const Shared& other) noexcept
    {
        Shared(other).swap(*this);
        return *this;
    }
    Shared& operator=(Shared&& other) noexcept
    {
        Shared(std::move(other)).swap(*this);
        return *this;
    }
    Shared& operator=(std::nullopt_t) noexcept
    {
        reset();
        return *this;
    }
    template <class U = T>
    requires assignable<U> Shared& operator=(U&& value)
    {
        Shared(std::forward<U>(value)).swap(*this);
        return *this;
    }

    bool has_value() const noexcept { return value_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }

    const T& operator*() const noexcept { return *value_; }
    const T* operator->() const noexcept { return value_; }
    const T& value() const
    {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }
    template <class U>
    T value_or(U&& fallback) const
    {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }

    // The value to change, copied first when another holder shares it. The value must be present.
    T& edit()
    {
        if (block_->owners.load(std::memory_order_acquire) != 1) Shared(std::as_const(*value_)).swap(*this);
        return *value_;
    }

    void reset() noexcept
    {
        release();
        block_ = nullptr;
        value_ = nullptr;
    }
    template <class... Args>
    T& emplace(Args&&... args)
    {
        Shared fresh;
        auto& value = fresh.make(std::forward<Args>(args)...);
        fresh.swap(*this);
        return value;
    }

    // A part of the value, held with it: the whole value stays alive while the part is held.
    template <class M>
    Shared<M> part(M T::*member) const
    {
        Shared<M> result;
        if (block_) {
            block_->owners.fetch_add(1, std::memory_order_relaxed);
            result.block_ = block_;
            result.value_ = &(value_->*member);
        }
        return result;
    }

    void swap(Shared& other) noexcept
    {
        std::swap(block_, other.block_);
        std::swap(value_, other.value_);
    }

    friend bool operator==(const Shared& a, const Shared& b) { return a.value_ == b.value_ || (a && b && *a == *b); }
    friend bool operator==(const Shared& a, std::nullopt_t) noexcept { return !a; }
    friend bool operator==(const Shared& a, const T& b) { return a && *a == b; }

private:
    template <class>
    friend class Shared;

    template <class... Args>
    T& make(Args&&... args)
    {
        auto* block = new detail::SharedValueBlock<T>(std::forward<Args>(args)...);
        block_ = block;
        value_ = &block->value;
        return block->value;
    }
    void release() noexcept
    {
        if (block_ && block_->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) block_->destroy(block_);
    }

    detail::SharedBlock* block_ = nullptr;
    T* value_ = nullptr;
};

} // namespace learnkit
