#pragma once

#include <cstdint>
#include <string>

namespace learnkit {

// How one course's daily target of new independent answers went over a stretch of days.
struct DailyCourseProgress {
    std::string courseCode;
    std::int64_t target = 0;
    std::int64_t independentCount = 0;
    std::int64_t completedDays = 0;

    const std::string& id() const { return courseCode; }
    // The curriculum course's title, or the code itself for a code no course has.
    std::string title() const;
    bool isComplete() const { return independentCount >= target; }

    bool operator==(const DailyCourseProgress&) const = default;
};

template <class V>
void fields(V& v, DailyCourseProgress& p)
{
    v("courseCode", p.courseCode);
    v("target", p.target);
    v("independentCount", p.independentCount);
    v("completedDays", p.completedDays);
}

} // namespace learnkit
