#pragma once

#include "learnkit/support/record_changes.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace learnkit {

// Which places of one list of the records are as they were when last seen, by the records' changes:
// what a cache kept by place must make again. Elements are found by address in the list as followed.
template <class T>
class FollowedList {
public:
    static constexpr std::uint32_t elsewhere = UINT32_MAX;

    // The list as it is now and what changed in it since. False when it starts afresh (another
    // record, or one replaced since): then no place counts as unchanged.
    bool follow(const std::vector<T>& list, const RecordChanges& changes, std::string_view field)
    {
        const auto mark = changes.mark();
        const bool afresh = mark.identity != seen_.identity;
        if (afresh) {
            unchanged_.clear();
        } else if (const auto* f = changes.field(field); f && f->latest > seen_.stamp) {
            f->forEachChanged(seen_.stamp, std::min(unchanged_.size(), list.size()), [this](std::size_t j) {
                unchanged_[j] = false;
                return true;
            });
        }
        unchanged_.resize(list.size(), false);
        base_ = list.data();
        seen_ = mark;
        return !afresh;
    }

    std::size_t size() const { return unchanged_.size(); }
    // The place of an element of the followed list; `elsewhere` for any other.
    std::uint32_t indexOf(const T& element) const
    {
        const auto* end = base_ + unchanged_.size();
        if (!base_ || std::less<const T*>{}(&element, base_) || !std::less<const T*>{}(&element, end)) return elsewhere;
        return static_cast<std::uint32_t>(&element - base_);
    }
    bool unchanged(std::uint32_t place) const { return place != elsewhere && unchanged_[place]; }
    // What the cache holds for these places is made from them as they are now.
    void seen(std::uint32_t place) { unchanged_[place] = true; }
    void seenAll() { std::fill(unchanged_.begin(), unchanged_.end(), true); }

private:
    const T* base_ = nullptr;
    std::vector<char> unchanged_; // by place
    RecordChanges::Mark seen_;
};

} // namespace learnkit
