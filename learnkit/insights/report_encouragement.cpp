#include "learnkit/insights/report_numbers.hpp"
#include "learnkit/insights/report_parts.hpp"

namespace learnkit::LearningReports {

std::string encouragement(const std::vector<ReportCourseSummary>& courses, std::int64_t submitted, std::int64_t independent)
{
    using numbers::integer;
    if (submitted == 0) return "这段时间没有新的有效作答记录。休息日不计零分；下次从一个小目标开始。";
    for (const auto& course : courses) {
        if (!course.progress) continue;
        for (const auto& row : *course.progress)
            if (row.after > row.before)
                return row.title + " 的独立复测得分从 " + wholeNumberText(row.before) + " 提高到 " + wholeNumberText(row.after)
                       + " / 100。你正在用新题积累掌握证据；下一步继续巩固一个薄弱点。";
    }
    std::int64_t newCoverage = 0;
    for (const auto& course : courses) newCoverage += course.newCoverage;
    if (newCoverage < 1)
        return "你完成了 " + integer(independent) + " 道独立新题和 " + integer(submitted - independent)
               + " 次订正。每次复测都在积累证据；优先处理下方最需要巩固的一项。";
    return "你完成了 " + integer(independent) + " 道独立新题，新增 " + integer(newCoverage)
           + " 个已测考点。下一步从下方一个具体目标开始，把练过的内容再巩固一次。";
}

} // namespace learnkit::LearningReports
