#include "learnkit/insights/course_trend.hpp"

#include "learnkit/insights/course_mastery.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/parallel_for.hpp"

#include <algorithm>
#include <optional>

namespace learnkit {

std::vector<TrendPoint> courseTrend(const LearningStore& store, const StudentProfile& student, std::string_view courseCode,
                                    Date now, std::stop_token stop)
{
    constexpr std::size_t days = 30;
    const auto calendar = student.calendar();
    const auto today = calendar.startOfDay(now);
    const LearningInsights::StudentAttempts studentAttempts(attempts(store, student.id));
    std::vector<Date> starts;
    for (std::size_t i = 0; i < days; ++i)
        starts.push_back(calendar.addingDays(today, static_cast<int>(i) + 1 - static_cast<int>(days)));
    // How each answer spreads its marks is the same on every day the goal is: worked out once.
    std::optional<LearningInsights::AnswerMarks> marks;
    if (const auto* goal = store.goal(student.id, courseCode, now))
        marks.emplace(LearningInsights::answerMarks(*goal, studentAttempts));
    // Each day is a pass over the course's history: the days go to several threads, which only read
    // (each with a calendar of its own: one calendar is not for two threads).
    std::vector<std::optional<double>> scores(days);
    forEachOnThreads(days, 1, [&](std::size_t i) {
        if (stop.stop_requested()) return;
        const auto calendarOfThread = student.calendar();
        const auto asOf = std::min(now, calendarOfThread.addingDays(starts[i], 1) - 0.001);
        if (const auto* goal = store.goal(student.id, courseCode, asOf))
            scores[i] = LearningInsights::scoreAt(*goal, calendarOfThread, asOf, studentAttempts, marks ? &*marks : nullptr);
    });
    std::vector<TrendPoint> trend;
    for (std::size_t i = 0; i < days; ++i)
        if (scores[i]) trend.push_back({starts[i], *scores[i]});
    return trend;
}

} // namespace learnkit
