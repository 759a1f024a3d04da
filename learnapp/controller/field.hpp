#pragma once

#include <type_traits>
#include <utility>

namespace learnapp {

class AppModel;

// A controller field: anyone reads it by calling it, only the controller writes it. Screens,
// components and tests change it through AppModel's named operations.
template <class T>
class Field {
public:
    Field() = default;
    Field(T initial) : value_(std::move(initial)) {}
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const T& operator()() const { return value_; }

private:
    friend class AppModel;

    Field& operator=(T value)
    {
        value_ = std::move(value);
        return *this;
    }
    // In-place change of a part of the value.
    T& mut() { return value_; }

    T value_{};
};

} // namespace learnapp
