#include "learnkit/insights/report_parts.hpp"

#include <algorithm>
#include <cmath>

namespace learnkit::LearningReports {

namespace {

const PointEvidence* findPoint(const CourseInsight& insight, const std::string& id)
{
    const auto found
        = std::find_if(insight.points.begin(), insight.points.end(), [&](const PointEvidence& p) { return p.id == id; });
    return found == insight.points.end() ? nullptr : &*found;
}

} // namespace

std::vector<PointProgress> progressRows(const CourseInsight& start, const CourseInsight& end)
{
    std::vector<PointProgress> rows;
    for (const auto& after : end.points) {
        const auto* before = findPoint(start, after.id);
        // A single earlier observation is too thin to call a move; without new evidence nothing moved.
        if (!before || before->independentCount < progressMinimumEarlierObservations
            || after.independentCount <= before->independentCount
            || !(std::fabs(after.percentage - before->percentage) >= progressMinimumMove))
            continue;
        rows.push_back({after.id, after.title, before->percentage, after.percentage});
    }
    return rows;
}

std::int64_t newCoverage(const CourseInsight& start, const CourseInsight& end)
{
    return std::count_if(end.points.begin(), end.points.end(), [&](const PointEvidence& p) { return !findPoint(start, p.id); });
}

} // namespace learnkit::LearningReports
