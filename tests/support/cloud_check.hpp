#pragma once

#include "learnkit/cloud/cloud_records.hpp"

#include <string>

namespace testsupport {

// What the member's cloud check says of these records as a snapshot: empty when it takes them.
inline std::string cloudCheckFailure(const learnkit::LearningStore& records)
{
    try {
        learnkit::CloudSnapshot{1, records, std::nullopt}.validated();
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace testsupport
