/*
 * Checks a student's daily course score curve against scores worked out separately, and the
 * wording of a single score. The fixture sets a goal for 1 January 2025 before any answer, since a
 * course without a goal has no curve. The trend tests add sessions with one answer each, ask for
 * the curve at a chosen moment, then compare its points with each other or with the insight at the
 * same instant. The score text test needs no store.
 */
#include "learnkit/insights/course_trend.hpp"

#include "learnkit/insights/student_records.hpp"
#include "support/report_store_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

using namespace testsupport;

class CourseTrendTest : public testing::Test {
protected:
    CourseTrendTest()
    {
        f.store.students = {f.student};
        f.goal(f.calendar.date(2025, 1, 1));
    }

    void answer(int day, bool correct)
    {
        // The question id comes from the day, so two answers on one day are two attempts at the
        // same question, in separate sessions.
        const auto& s = f.session(f.at(day, 9), f.at(day, 10));
        f.answer(s.id, "q" + std::to_string(day), "0580-1.2", f.at(day, 9, 5), correct);
    }

    ReportStore f;
};

TEST_F(CourseTrendTest, OnePointPerDaySinceTheFirstScoreRestDaysRepeatIt)
{
    answer(5, true);
    answer(8, false);
    const auto now = f.at(10, 15);
    const auto trend = learnkit::courseTrend(f.store, f.student, "0580", now);
    ASSERT_EQ(trend.size(), 6u); // the 5th to the 10th
    EXPECT_EQ(trend.front().day, f.at(5, 0));
    EXPECT_EQ(trend.back().day, f.at(10, 0));
    EXPECT_EQ(trend[1].score, trend[0].score); // the 6th had no answers
    EXPECT_LT(trend[3].score, trend[2].score); // the wrong answer of the 8th
}

TEST_F(CourseTrendTest, TodayIsAsKnownNowAndNoGoalGivesNothing)
{
    answer(10, true);
    EXPECT_TRUE(learnkit::courseTrend(f.store, f.student, "0580", f.at(10, 8)).empty()); // before the answer
    EXPECT_EQ(learnkit::courseTrend(f.store, f.student, "0580", f.at(10, 12)).size(), 1u);
    EXPECT_TRUE(learnkit::courseTrend(f.store, f.student, "0455", f.at(10, 12)).empty());
}

TEST_F(CourseTrendTest, EachPointIsTheCourseScoreKnownAtTheEndOfItsDay)
{
    for (const auto& [day, correct] : {std::pair{3, true}, {4, false}, {4, true}, {7, false}, {9, true}}) answer(day, correct);
    f.goal(f.at(6, 12)); // another goal in force from the 6th
    const auto now = f.at(10, 15);
    const auto trend = learnkit::courseTrend(f.store, f.student, "0580", now);
    ASSERT_FALSE(trend.empty());
    for (const auto& point : trend) {
        // A past day is read one millisecond before the next midnight, so an answer at midnight
        // belongs to the following day. The 10th is cut at 15:00, the moment of the request.
        const auto end = std::min(now, f.calendar.addingDays(point.day, 1) - 0.001);
        const auto insight = learnkit::StudentRecords::insight(f.store, f.student, "0580", end);
        ASSERT_TRUE(insight && insight->score);
        EXPECT_EQ(point.score, *insight->score);
    }
}

TEST(StudentRecordsTest, ScoreTextsInBothStyles)
{
    const learnkit::GradeScale scale{{{"A", 80}, {"B", 60}}};
    EXPECT_EQ(learnkit::scoreText(std::nullopt, learnkit::GradeStyle::letters, scale), "尚未测评");
    EXPECT_EQ(learnkit::scoreText(80, learnkit::GradeStyle::percentage, scale), "80.0 / 100");
    EXPECT_EQ(learnkit::scoreText(80, learnkit::GradeStyle::letters, scale), "A · 80.0 / 100");
    // The letter follows the unrounded score: 59.96 is below the 60 that B needs, although the
    // text shows 60.0.
    EXPECT_EQ(learnkit::scoreText(59.96, learnkit::GradeStyle::letters, scale), "E · 60.0 / 100");
}

} // namespace
