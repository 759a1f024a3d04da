#pragma once

#include "learnkit/records/learning_store.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace learnkit {

// The state of the lists a figure computed from the records read, to tell whether it still holds:
// the records' identity, the newest change of each list read, and the lengths of the two long
// lists (an append a failed change rolled back leaves no stamp behind).
struct RecordsVersion {
    std::uint64_t identity = 0;
    std::vector<RecordChanges::Stamp> stamps;
    std::size_t sessions = 0;
    std::size_t attempts = 0;

    static RecordsVersion of(const LearningStore& store, std::initializer_list<std::string_view> fields);
    bool operator==(const RecordsVersion&) const = default;
};

} // namespace learnkit
