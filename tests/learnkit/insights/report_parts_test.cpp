/*
 * The building blocks of a learning report are run here one at a time: the date interval, the mix
 * of recommendations, the progress rows with new coverage, and the closing encouragement. Dates,
 * zones and evidence are passed in as arguments, so the results don't depend on the clock of the
 * machine. The recommendation and encouragement tests compare order and full text, because
 * priority between candidates is what those functions decide.
 */
#include "learnkit/insights/learning_reports.hpp"
#include "learnkit/insights/report_parts.hpp"
#include "support/report_fixtures.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

using testsupport::evidence;
using testsupport::insightOf;
using testsupport::unitOneMathsGoal;

// An interval ends at midnight after its last day, in the zone of the calendar passed in. The
// fourth argument carries that zone, and the third matters for custom periods.
TEST(ReportInterval, DayWeekMonthAndCustomInTheStudentsZone)
{
    const Calendar shanghai("Asia/Shanghai");
    // This is a Sunday, the last day of a week that starts on Monday: the week runs from 3 March
    // to midnight on 10 March.
    const auto sunday = shanghai.date(2025, 3, 9, 15, 30);
    using LearningReports::interval;
    // A custom start in January is passed along on purpose; a day report must ignore it.
    EXPECT_EQ(interval(ReportPeriod::day, sunday, shanghai.date(2025, 1, 1), shanghai),
              (DateInterval{shanghai.date(2025, 3, 9), shanghai.date(2025, 3, 10)}));
    EXPECT_EQ(interval(ReportPeriod::week, sunday, std::nullopt, shanghai),
              (DateInterval{shanghai.date(2025, 3, 3), shanghai.date(2025, 3, 10)}));
    EXPECT_EQ(interval(ReportPeriod::month, shanghai.date(2024, 2, 29, 23, 59), std::nullopt, shanghai),
              (DateInterval{shanghai.date(2024, 2, 1), shanghai.date(2024, 3, 1)}));

    // Both chosen days count in full, so picking the 3rd and the 10th ends at midnight on the
    // 11th. The two calls below swap the dates and must agree.
    const DateInterval thirdToTenth{shanghai.date(2025, 3, 3), shanghai.date(2025, 3, 11)};
    EXPECT_EQ(interval(ReportPeriod::custom, shanghai.date(2025, 3, 10, 8), shanghai.date(2025, 3, 3, 20), shanghai),
              thirdToTenth);
    EXPECT_EQ(interval(ReportPeriod::custom, shanghai.date(2025, 3, 3, 20), shanghai.date(2025, 3, 10, 8), shanghai),
              thirdToTenth);
    // With no second date, a custom period shrinks to the one day given.
    EXPECT_EQ(interval(ReportPeriod::custom, sunday, std::nullopt, shanghai),
              interval(ReportPeriod::day, sunday, std::nullopt, shanghai));

    // The day daylight saving starts is one calendar day of 23 hours.
    const Calendar newYork("America/New_York");
    const auto shortDay = interval(ReportPeriod::custom, newYork.date(2025, 3, 9, 12), std::nullopt, newYork);
    // Adding 86400 seconds to midnight would end at 01:00 on the 10th; the end has to come from
    // the calendar.
    EXPECT_EQ(shortDay.duration(), 23 * 3600);
    EXPECT_EQ(shortDay.end, newYork.date(2025, 3, 10));
}

// The key doubles as knowledge id and title. No rank is passed, so the reason text is what tells a
// weak point from a due review or an unassessed topic.
PracticeRecommendation rec(const char* course, const char* key, const char* reason)
{
    return {unitOneMathsGoal().id, course, key, key, reason};
}

const char* weak = "薄弱点 · 已测得分 40 / 100，做一道新题检查失分步骤";
const char* due = "间隔复习到期 · 用一道独立新题重新检查";
const char* unassessed = "尚未测评 · 拓展考试范围";

std::vector<std::string> keys(const std::vector<PracticeRecommendation>& list)
{
    std::vector<std::string> result;
    for (const auto& r : list) result.push_back(r.knowledgeID);
    return result;
}

TEST(ReportRecommendations, CoursesRotateByUtcDayThenHeadsRankByReason)
{
    // A tenth of a second before the UTC day changes, the day number is still 20000, so the offset
    // is 2 and course C leads: c, a, b.
    const auto dayTwo = Date::fromUnix(20000.0 * 86400 + 86399.9); // 20000 % 3 == 2
    const auto dayThree = Date::fromUnix(20001.0 * 86400);
    EXPECT_EQ(LearningReports::rotationOffset(dayTwo, 3), 2u);
    // -172805 seconds is a little over two days before 1970. Cutting toward zero gives -2 and the
    // magnitude 2; rounding down would give -3 and an offset of 0.
    EXPECT_EQ(LearningReports::rotationOffset(Date::fromUnix(-2.0 * 86400 - 5), 3), 2u); // before 1970: magnitude
    // With no courses there is nothing to divide by, and the offset is defined as 0.
    EXPECT_EQ(LearningReports::rotationOffset(dayTwo, 0), 0u);

    const std::vector<std::vector<PracticeRecommendation>> plain{
        {rec("A", "a", unassessed)}, {rec("B", "b", unassessed)}, {rec("C", "c", unassessed)}};
    EXPECT_EQ(keys(LearningReports::combinedRecommendations(plain, dayTwo)), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(keys(LearningReports::combinedRecommendations(plain, dayThree)), (std::vector<std::string>{"a", "b", "c"}));

    // Two weak heads before the due head, in rotated order (D before A); tails only after every head.
    const std::vector<std::vector<PracticeRecommendation>> ranked{
        {rec("A", "a-weak", weak), rec("A", "a-tail", unassessed)}, {rec("B", "b-due", due)}, {}, {rec("D", "d-weak", weak)}};
    // Offset 1 turns the courses into B, the empty one, D, A. The weak heads d and a then move
    // ahead of b-due, and since the list stops at three, a-tail is left out.
    const auto dayOne = Date::fromUnix(20001.0 * 86400); // 20001 % 4 == 1
    EXPECT_EQ(keys(LearningReports::combinedRecommendations(ranked, dayOne)),
              (std::vector<std::string>{"d-weak", "a-weak", "b-due"}));
    // The first entry of a course is its head and stays in front, even though y is due and x
    // isn't. The limit of three drops w.
    const std::vector<std::vector<PracticeRecommendation>> oneCourse{
        {rec("A", "x", unassessed), rec("A", "y", due), rec("A", "z", unassessed), rec("A", "w", unassessed)}};
    EXPECT_EQ(keys(LearningReports::combinedRecommendations(oneCourse, dayOne)), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(ReportProgress, RowsNeedTwoEarlierObservationsNewEvidenceAndTenPoints)
{
    const Date d(0);
    // The last argument of evidence() is the number of observations. Each key is named after the
    // reason it does or doesn't become a row.
    const auto start
        = insightOf(unitOneMathsGoal(), {evidence("rise", 55, d, 3), evidence("small", 55, d, 3), evidence("thin", 20, d, 1),
                                         evidence("stale", 20, d, 3), evidence("fall", 80, d, 2)});
    // "small" moves by 9 points, "thin" had one earlier observation and "stale" gained none, so
    // they give no row. "rise" goes up by 13 and "fall" down by 20, and both directions count.
    const auto end
        = insightOf(unitOneMathsGoal(), {evidence("fall", 60, d, 3), evidence("rise", 68, d, 4), evidence("small", 64, d, 4),
                                         evidence("thin", 90, d, 4), evidence("stale", 90, d, 3), evidence("fresh", 10, d, 4)});
    const auto rows = LearningReports::progressRows(start, end);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (PointProgress{"fall", "T fall", 80, 60}));
    EXPECT_EQ(rows[1], (PointProgress{"rise", "T rise", 55, 68}));
    // "fresh" is missing from the start, so it counts as newly covered instead of as progress.
    EXPECT_EQ(LearningReports::newCoverage(start, end), 1);
}

TEST(ReportEncouragement, ChosenInOrder)
{
    // Each course gets fixed counts; the rows and the number of newly covered points are what the
    // tests vary.
    auto course = [](std::vector<PointProgress> rows, std::int64_t newCoverage) {
        return ReportCourseSummary{insightOf(unitOneMathsGoal()), 1, 1, 0, std::nullopt, newCoverage, std::move(rows)};
    };
    using LearningReports::encouragement;
    // No activity comes first: neither the rise from 10 to 90 nor the two new points may be
    // praised when both counts are zero.
    EXPECT_EQ(encouragement({course({{"p", "P", 10, 90}}, 2)}, 0, 0),
              "这段时间没有新的有效作答记录。休息日不计零分；下次从一个小目标开始。");
    // The first rising row is quoted, not the largest, so p wins over q. Its scores are rounded to
    // whole numbers, 59.5 to 60 and 70.4 to 70, and the fall in the other course isn't mentioned.
    EXPECT_EQ(
        encouragement({course({{"f", "F", 80, 60}}, 0), course({{"p", "C1.2 · Sets", 59.5, 70.4}, {"q", "Q", 1, 99}}, 3)}, 5, 4),
        "C1.2 · Sets 的独立复测得分从 60 提高到 70 / 100。你正在用新题积累掌握证据；下一步继续巩固一个薄弱点。");
    // Without a rise or new coverage the work itself is named: 7 submitted less 4 independent
    // leaves 3 corrections.
    EXPECT_EQ(encouragement({course({{"f", "F", 80, 60}}, 0), course({}, 0)}, 7, 4),
              "你完成了 4 道独立新题和 3 次订正。每次复测都在积累证据；优先处理下方最需要巩固的一项。");
    // New points are added up over the courses, 1 + 2 = 3, and take precedence over the
    // corrections.
    EXPECT_EQ(encouragement({course({}, 1), course({}, 2)}, 7, 4),
              "你完成了 4 道独立新题，新增 3 个已测考点。下一步从下方一个具体目标开始，把练过的内容再巩固一次。");
}

} // namespace
} // namespace learnkit
