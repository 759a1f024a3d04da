#include "learnkit/records/study_report.hpp"

#include "learnkit/support/numbers.hpp"

namespace learnkit {

namespace {

using numbers::integer;

ReportFact activityFact(const StudyReport& r)
{
    return {"activity", "完成 " + integer(r.independentCount()) + " 道独立作答、" + integer(r.corrections) + " 次订正；已批改 "
                            + integer(r.graded) + " 道，待批改 " + integer(r.pending) + " 道。"};
}

ReportFact dailyGoalFact(const DailyCourseProgress& p)
{
    return {"daily-goal-" + p.courseCode, p.title() + "：每日目标 " + integer(p.target) + " 道；本期独立新题 "
                                              + integer(p.independentCount) + " 道，达到本科每日目标的日期共 "
                                              + integer(p.completedDays) + " 天。各科分别达标，不以其他科题数抵扣。"};
}

ReportFact courseFact(const ReportCourseSummary& c)
{
    const auto& insight = c.insight;
    const auto score = insight.score ? numbers::fixed(*insight.score, 1) + " / 100" : std::string("尚未测评");
    // The target count comes from today's catalogue; the report does not store it.
    const auto targets = static_cast<std::int64_t>(insight.goal.targets().size());
    return {insight.goal.courseCode, insight.title + "：已测范围得分 " + score + "，覆盖 "
                                         + integer(static_cast<std::int64_t>(insight.points.size())) + " / " + integer(targets)
                                         + " 个考点；本期新增 " + integer(c.newCoverage) + " 个已测考点。"};
}

} // namespace

std::vector<ReportFact> StudyReport::facts() const
{
    std::vector<ReportFact> result{activityFact(*this)};
    if (dailyCourseProgress)
        for (const auto& p : *dailyCourseProgress) result.push_back(dailyGoalFact(p));
    for (const auto& c : courses)
        if (c.submitted > 0) result.push_back(courseFact(c));
    return result;
}

} // namespace learnkit
