#include "learnkit/records/course_insight.hpp"

#include <algorithm>

namespace learnkit {

double CourseInsight::coverage() const
{
    const auto& targets = goal.targets(); // from the goal: a stored report carries no target count
    if (targets.empty()) return 0;
    return static_cast<double>(points.size()) / static_cast<double>(targets.size());
}

bool CourseInsight::sufficient() const
{
    const bool everyChapterAssessed
        = std::all_of(chapters.begin(), chapters.end(), [](const ChapterInsight& c) { return c.assessed >= 1; });
    return mappedAnswers.value_or(independentAnswers) >= sufficientAnswers && learningDays >= sufficientDays
           && coverage() >= sufficientCoverage && everyChapterAssessed;
}

std::string CourseInsight::evidenceLabel() const { return sufficient() ? "范围已达到初步评级要求" : "画像建立中 · 已测范围得分"; }

} // namespace learnkit
