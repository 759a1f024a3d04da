/*
 * Checks that figures kept for a student equal the ones computed directly from the records, and
 * that they are dropped when their inputs change. One helper compares each kept figure with a
 * fresh computation at several moments, and is run after every step of a table of record changes.
 * The last test covers course figures handed over through a shared future, which are used only
 * when the future is ready, holds a value and was computed for the inputs now asked about.
 */
#include "learnapp/controller/views/student_figures.hpp"
#include "learnkit/insights/answer_selection.hpp"
#include "learnkit/insights/course_trend.hpp"
#include "learnkit/insights/student_records.hpp"
#include "support/changing_records.hpp"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <vector>

namespace {

using namespace learnkit;
using testsupport::ChangingRecords;

// Every kept figure against the same computed afresh, for each student, at moments before, at and
// after the records' latest (the same day, the next day).
void expectFresh(learnapp::StudentFigures& figures, ChangingRecords& c, const std::string& after)
{
    // Store and index are fetched anew on each call, so both describe the records after the latest
    // change.
    const auto& s = c.records.store();
    const auto& index = c.records.studentIndex();
    const auto now = testsupport::changingRecordsNow;
    for (const auto& student : s.students) {
        EXPECT_EQ(figures.latestGradingDate(s, index, student),
                  StudentRecords::latestGradingDate(learnkit::attempts(s, student.id)))
            << after;
        // The same figures object answers for all these moments in turn, so a figure kept for one
        // must not be served for another where it would differ. 86'400 seconds is one day, which
        // makes the third moment fall on the next day.
        for (const auto moment : {now, now + 60, now + 86'400, Date(700'000'045)}) {
            const auto at = after + " at " + std::to_string(moment.secondsSinceReferenceDate());
            EXPECT_EQ(figures.courseInsights(s, index, student, moment), StudentRecords::courseInsights(s, student, moment))
                << at;
            EXPECT_EQ(figures.insight(s, index, student, "0580", moment), StudentRecords::insight(s, student, "0580", moment))
                << at;
            EXPECT_EQ(figures.todayProgress(s, index, student, moment), StudentRecords::todayProgress(s, student, moment)) << at;
            EXPECT_EQ(figures.courseTrend(s, index, student, "0580", moment), courseTrend(s, student, "0580", moment)) << at;
        }
    }
}

TEST(StudentFigures, EqualAFreshComputationAfterEachChangeOfADay)
{
    ChangingRecords c;
    // One object lives through the whole table and the changes add up, so a figure kept from an
    // earlier step that should have been dropped shows up under the name of the change that made
    // it stale.
    learnapp::StudentFigures figures;
    expectFresh(figures, c, "launch");
    for (const auto& change : ChangingRecords::table()) {
        change.apply(c);
        expectFresh(figures, c, change.name);
    }
}

// The case the keys exist for: asked again with nothing changed, the kept figure comes back; one
// new answer and the figure moves with it.
TEST(StudentFigures, KeptUntilTheRecordsChange)
{
    ChangingRecords c;
    learnapp::StudentFigures figures;
    // A copy, so it stays usable after the records change below.
    const auto student = c.records.store().students.front();
    const auto now = testsupport::changingRecordsNow;
    const auto first = figures.insight(c.records.store(), c.records.studentIndex(), student, "0580", now);
    ASSERT_TRUE(first);
    const auto again = figures.insight(c.records.store(), c.records.studentIndex(), student, "0580", now + 5);
    EXPECT_EQ(again, first);

    c.records.change([](learnapp::RecordsEdit& r) {
        auto a = ChangingRecords::answer(r.records(), 0, Date(700'090'000));
        // A question id of its own marks this as an answer to a different question, and the count
        // of independent answers rises by exactly one.
        a.questionID = "fresh";
        r.attempts.push_back(a);
    });
    const auto later = figures.insight(c.records.store(), c.records.studentIndex(), student, "0580", now + 10);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->independentAnswers, first->independentAnswers + 1);
}

// Course figures computed ahead elsewhere serve the inputs they were computed for, and only those;
// a computation that was stopped leaves them to be computed here.
TEST(StudentFigures, FiguresComputedAheadServeOnlyTheirOwnInputs)
{
    ChangingRecords c;
    const auto& s = c.records.store();
    const auto student = s.students.front();
    const auto now = testsupport::changingRecordsNow;
    // The promise is fulfilled before its future is handed over, so the result is ready at once.
    // The inputs are taken from the records as they stand when this is called, and an empty
    // optional stands for a stopped computation.
    const auto coming = [&](std::optional<std::vector<CourseInsight>> insights) {
        std::promise<std::optional<std::vector<CourseInsight>>> promise;
        promise.set_value(std::move(insights));
        return learnapp::StudentFigures::ComingInsights{
            learnapp::StudentFigures::courseInsightsInputs(s, c.records.studentIndex(), student, now),
            promise.get_future().share()};
    };
    const std::vector<CourseInsight> marked(1); // not what computing them here gives
    const auto here
        = [&](learnapp::StudentFigures& figures) { return figures.courseInsights(s, c.records.studentIndex(), student, now); };

    // Asks only whether the figures could be given without computing them; the object is const
    // here.
    const auto atHand = [&](const learnapp::StudentFigures& figures) {
        return figures.courseInsightsAtHand(s, c.records.studentIndex(), student, now);
    };

    learnapp::StudentFigures taken;
    EXPECT_FALSE(atHand(taken));
    taken.expectCourseInsights(coming(marked));
    EXPECT_TRUE(atHand(taken));
    // Getting the marked value back proves that the handed-over result was used, since computing
    // here would give something else.
    EXPECT_EQ(here(taken), marked);
    EXPECT_TRUE(atHand(taken)) << "kept";

    learnapp::StudentFigures pending;
    std::promise<std::optional<std::vector<CourseInsight>>> unanswered;
    pending.expectCourseInsights({learnapp::StudentFigures::courseInsightsInputs(s, c.records.studentIndex(), student, now),
                                  unanswered.get_future().share()});
    EXPECT_FALSE(atHand(pending)) << "still being computed";
    // Fulfilling the promise is enough: the figures count as at hand without being announced
    // again.
    unanswered.set_value(marked);
    EXPECT_TRUE(atHand(pending));

    learnapp::StudentFigures stopped;
    stopped.expectCourseInsights(coming(std::nullopt));
    // The future is ready but empty, so nothing is at hand and the next request computes the
    // figures itself.
    EXPECT_FALSE(atHand(stopped));
    EXPECT_EQ(here(stopped), StudentRecords::courseInsights(s, student, now));

    learnapp::StudentFigures overtaken;
    // Handed over before the new answer is added, so its inputs describe the old records. After
    // the change they no longer match, and the marked value must not appear.
    overtaken.expectCourseInsights(coming(marked));
    c.records.change([](learnapp::RecordsEdit& r) {
        auto a = ChangingRecords::answer(r.records(), 0, Date(700'090'000));
        a.questionID = "fresh";
        r.attempts.push_back(a);
    });
    EXPECT_FALSE(atHand(overtaken));
    EXPECT_EQ(here(overtaken), StudentRecords::courseInsights(s, student, now));
}

} // namespace
