#include "learnkit/insights/course_trend.hpp"

#include "learnkit/insights/student_records.hpp"
#include "learnkit/records/learning_store.hpp"

#include <algorithm>

namespace learnkit {

std::vector<TrendPoint> courseTrend(const LearningStore& store, const StudentProfile& student, std::string_view courseCode,
                                    Date now)
{
    constexpr int days = 30;
    const auto calendar = student.calendar();
    const auto today = calendar.startOfDay(now);
    const LearningInsights::StudentAttempts studentAttempts(attempts(store, student.id));
    std::vector<TrendPoint> trend;
    for (int offset = 1 - days; offset <= 0; ++offset) {
        const auto day = calendar.addingDays(today, offset);
        const auto end = calendar.addingDays(day, 1) - 0.001;
        const auto insight = StudentRecords::insight(store, student, courseCode, std::min(now, end), studentAttempts);
        if (insight && insight->score) trend.push_back({day, *insight->score});
    }
    return trend;
}

} // namespace learnkit
