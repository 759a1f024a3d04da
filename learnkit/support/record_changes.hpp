#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// What changed in a record made of named fields (mostly long lists) since a reader last looked,
// told by the code that changes it, so that a writer or a cache need not compare every element.
// Each change takes the next stamp; a reader keeps the mark of what it saw and asks which stamps
// are newer. A copied or copy-assigned record is another record: it gets a new identity, and to a
// reader that saw the old one everything in it is new. A moved record keeps its identity and changes.
namespace learnkit {

class RecordChanges {
public:
    using Stamp = std::uint64_t;

    // One field: stamps of its elements changed in place or appended, and of its last replacement.
    // Only the span from the first element told of is kept: a list of years of history changed at
    // its end costs what changed, not a stamp per element before it.
    struct Field {
        Stamp whole = 0;  // replaced, reordered or shortened: every element counts as changed
        Stamp latest = 0; // the newest stamp of the field or any element

        Stamp of(std::size_t index) const
        {
            const bool stamped = index >= first && index - first < elements.size();
            return std::max(whole, stamped ? elements[index - first] : Stamp{0});
        }
        // Calls `visit(index)` for each index below `count` changed after `since`, in order, while it
        // returns true; false when it stopped.
        template <class Visit>
        bool forEachChanged(Stamp since, std::size_t count, Visit&& visit) const
        {
            if (whole > since) {
                for (std::size_t i = 0; i < count; ++i)
                    if (!visit(i)) return false;
                return true;
            }
            const auto end = std::min(count, first + elements.size());
            for (auto i = first; i < end; ++i)
                if (elements[i - first] > since && !visit(i)) return false;
            return true;
        }
        // The lowest index below `count` changed after `since`; `count` when none.
        std::size_t firstChanged(Stamp since, std::size_t count) const
        {
            auto found = count;
            forEachChanged(since, count, [&](std::size_t i) {
                found = i;
                return false;
            });
            return found;
        }

    private:
        friend class RecordChanges;
        void stamp(std::size_t index, Stamp at)
        {
            if (elements.empty()) {
                first = index;
            } else if (index < first) {
                elements.insert(elements.begin(), first - index, Stamp{0});
                first = index;
            }
            if (index - first >= elements.size()) elements.resize(index - first + 1, 0);
            elements[index - first] = latest = at;
        }

        std::size_t first = 0; // the index of elements[0]
        std::vector<Stamp> elements;
    };

    // What a reader saw: the record's identity and the newest stamp at the time.
    struct Mark {
        std::uint64_t identity = 0;
        Stamp stamp = 0;
        bool operator==(const Mark&) const = default;
    };

    // A handle on one field for the code that changes it; `field` names a field for as long as
    // the handle lives (the names of the record's field list do).
    class Tracker {
    public:
        Tracker(RecordChanges& changes, std::string_view field) : changes_(&changes), name_(field) {}
        void element(std::size_t index) { changes_->at(name_).stamp(index, changes_->next()); }
        void whole()
        {
            auto& f = changes_->at(name_);
            f.whole = f.latest = changes_->next();
        }

    private:
        RecordChanges* changes_;
        std::string_view name_;
    };

    RecordChanges() : identity_(newIdentity()) {}
    RecordChanges(const RecordChanges&) : RecordChanges() {}
    // A move hands the record over whole: the changes go with it, and what is left behind is another record.
    RecordChanges(RecordChanges&& other) noexcept
        : identity_(other.identity_), clock_(other.clock_), fields_(std::move(other.fields_))
    {
        other.everything();
    }
    RecordChanges& operator=(const RecordChanges&)
    {
        everything();
        return *this;
    }
    RecordChanges& operator=(RecordChanges&& other) noexcept
    {
        if (this == &other) return *this;
        identity_ = other.identity_;
        clock_ = other.clock_;
        fields_ = std::move(other.fields_);
        other.everything();
        return *this;
    }

    Tracker tracker(std::string_view field) { return {*this, field}; }
    // Changed without being told how: the record counts as another one.
    void everything()
    {
        identity_ = newIdentity();
        fields_.clear();
        clock_ = 0;
    }

    Mark mark() const { return {identity_, clock_}; }
    // The field's stamps; null when nothing was told of it since the record was made.
    const Field* field(std::string_view name) const
    {
        const auto found = fields_.find(name);
        return found == fields_.end() ? nullptr : &found->second;
    }

private:
    static std::uint64_t newIdentity()
    {
        static std::atomic<std::uint64_t> identities{0};
        return ++identities;
    }
    Stamp next() { return ++clock_; }
    Field& at(std::string_view name)
    {
        const auto found = fields_.find(name);
        return found != fields_.end() ? found->second : fields_[std::string(name)];
    }

    std::uint64_t identity_;
    Stamp clock_ = 0;
    std::map<std::string, Field, std::less<>> fields_;
};

} // namespace learnkit
