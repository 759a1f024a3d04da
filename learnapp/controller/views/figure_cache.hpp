#pragma once

#include <optional>
#include <utility>

namespace learnapp {

// One figure computed from the records, kept until the inputs it was computed from change.
template <class Inputs, class Value>
class FigureCache {
public:
    template <class Compute>
    const Value& get(const Inputs& inputs, Compute&& compute)
    {
        if (!value_ || !(inputs_ == inputs)) {
            value_.reset(); // a failed computation keeps nothing
            value_.emplace(std::forward<Compute>(compute)());
            inputs_ = inputs;
        }
        return *value_;
    }
    // The value kept for `inputs`, if it is the one kept.
    const Value* kept(const Inputs& inputs) const { return value_ && inputs_ == inputs ? &*value_ : nullptr; }
    // Keeps a value computed elsewhere from `inputs`.
    void keep(const Inputs& inputs, Value value)
    {
        value_ = std::move(value);
        inputs_ = inputs;
    }

private:
    Inputs inputs_{};
    std::optional<Value> value_;
};

} // namespace learnapp
