#pragma once

#include "learnkit/records/student_profile.hpp"
#include "learnkit/support/date.hpp"

#include <stop_token>
#include <string_view>
#include <vector>

namespace learnkit {

struct LearningStore;

struct TrendPoint {
    Date day; // start of the day in the student's calendar
    double score = 0;

    bool operator==(const TrendPoint&) const = default;
};

// The course score as it was known at the end of each of the last 30 days of the student's calendar
// (today: as known now), under the goal in force on that day; days without a score are left out.
// A stop asked for leaves a trend that must not be used.
std::vector<TrendPoint> courseTrend(const LearningStore& store, const StudentProfile& student, std::string_view courseCode,
                                    Date now, std::stop_token stop = {});

} // namespace learnkit
