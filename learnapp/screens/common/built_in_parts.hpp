#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace learnapp {

// A screen that can be made a part at a time while nobody sees it, each part in a turn of the
// event loop of its own, so that making it ahead never holds input or painting up for long.
// Whatever is left is made at once before the screen is shown, or, when it is switched to in the
// running window before the records are there to show, a part per turn.
class BuiltInParts {
public:
    virtual ~BuiltInParts() = default;

    // Makes the next part; false when none was left.
    bool buildNextPart()
    {
        if (next_ == parts_.size()) return false;
        parts_[next_++]();
        return true;
    }
    void buildRest()
    {
        while (buildNextPart()) {}
    }

protected:
    // In the order the parts must be made: each may use what the ones before it made.
    void addPart(std::function<void()> part) { parts_.push_back(std::move(part)); }

private:
    std::vector<std::function<void()>> parts_;
    std::size_t next_ = 0;
};

} // namespace learnapp
