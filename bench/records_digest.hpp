#pragma once

#include "learnkit/records/learning_store.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace benchfixture {

// The records list by list: each list's length and the SHA-256 of its stored JSON form, so that two
// installations' histories are compared without holding two encodings of them at once.
struct RecordsDigest {
    struct List {
        std::string name;
        std::size_t length = 0; // 1 or 0 for a single value, present or not
        std::string sha256;
    };
    std::vector<List> lists; // in the records file's order
};

RecordsDigest digestOf(const learnkit::LearningStore& records);

// One line per list that differs, such as "attempts (A: 90012, B: 90011)"; empty when none does.
std::vector<std::string> differences(const RecordsDigest& a, const RecordsDigest& b, const std::string& nameOfA,
                                     const std::string& nameOfB);

} // namespace benchfixture
