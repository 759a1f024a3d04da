/*
 * Builds study reports from a small store and checks their counts, goals, times, versions and
 * source digest. Two moments shape each report: the period picks the records it is about, and now
 * limits what is known of them. The first fixture makes reports for the 10th, and the second adds
 * fixed records whose list positions its tests use. The digest has to change with the inputs of
 * the report and stay the same otherwise. Reports made with a ReportMemory must equal those made
 * without one, provided that in-place changes are told to the store's trackers.
 */
#include "learnkit/insights/learning_reports.hpp"
#include "learnkit/insights/report_memory.hpp"
#include "learnkit/support/json.hpp"
#include "support/report_store_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace learnkit {
namespace {

using testsupport::ReportStore;

const std::string sets = "0580-1.2";
// The target recommended when the goal has no evidence yet, as the test of an empty period
// expects.
const std::string first = "0580-1.1:Core:Content:1";

struct ReportBuilding : ::testing::Test {
    ReportStore f;
    // Built from f, so it must stay declared after it: members are initialised in the order of
    // declaration. It runs from midnight to midnight, with the end exclusive.
    DateInterval tenth = f.calendar.day(f.at(10, 12));

    StudyReport dayReport(Date now) const { return LearningReports::make(f.store, f.student, ReportPeriod::day, tenth, now); }
};

TEST_F(ReportBuilding, CountsAnswersOfThePeriod)
{
    f.goal();
    // The session begins on the 9th, but the period takes answers by their own date, so q4 on the
    // 9th stays out and the rest are judged one by one.
    const auto s = f.session(f.at(9, 8), f.at(10, 20)).id;
    f.answer(s, "q4", sets, f.at(9, 10));   // before the period
    f.answer(s, "q1", sets, tenth.start);   // the start belongs to the period
    f.answer(s, "q2", sets, tenth.end);     // the end does not
    f.answer(s, "q3", first, f.at(10, 9));  // first ever answer to q3
    f.answer(s, "q3", first, f.at(10, 10)); // repetition
    f.answer(s, "q3", first, f.at(10, 11)).purpose = "correction";
    f.answer(s, "q4", sets, f.at(10, 12)); // q4 was answered before the period
    // A voided answer adds to voided alone, and the unanswered q6 below adds to none of the
    // counts.
    f.answer(s, "q5", sets, f.at(10, 13)).voidedAt = f.at(10, 14);
    f.answer(s, "q6", sets, f.at(10, 13)).gradingStatus = "unanswered";
    f.answer(s, "q7", sets, f.at(10, 14)).responseText = ""; // waits for marks
    f.answer(s, "q8", sets, f.at(12, 13));                   // after now

    const auto r = dayReport(f.at(12, 12));
    // The six are q1, q3 three times, q4 and q7. The second and third q3 and the repeated q4 are
    // the 3 corrections, which leaves q1, q3 and q7 as independent. Only q7 is ungraded, hence 5
    // graded and 1 pending.
    EXPECT_EQ(r.submitted, 6);
    EXPECT_EQ(r.corrections, 3);
    EXPECT_EQ(r.independentCount(), 3);
    EXPECT_EQ(r.graded, 5);
    EXPECT_EQ(r.pending, 1);
    EXPECT_EQ(r.voided, 1);
    EXPECT_EQ(r.learningDays, 1);
    ASSERT_EQ(r.courses.size(), 1u);
    EXPECT_EQ(r.courses[0].submitted, 6);
    EXPECT_EQ(r.courses[0].graded, 5);
    EXPECT_EQ(r.courses[0].pending, 1);
    EXPECT_EQ(r.courses[0].rawPercentage, 100);
    EXPECT_EQ(r.start, tenth.start);
    EXPECT_EQ(r.end, tenth.end);
    EXPECT_EQ(r.generatedAt, f.at(12, 12));
    EXPECT_EQ(r.timeZoneID, "Asia/Shanghai");
    EXPECT_EQ(r.rulesVersion, 2);
    // 120 equals six course rows with a target of 20 each.
    EXPECT_EQ(r.dailyTarget, 120);
    EXPECT_EQ(r.weeklyDays, 7);
    ASSERT_TRUE(r.dailyCourseProgress);
    EXPECT_EQ(r.dailyCourseProgress->size(), 6u);
    // The pending q7 counts as an independent answer here, so the row shows 3 although only two of
    // those are graded.
    EXPECT_EQ(r.dailyCourseProgress->front(), (DailyCourseProgress{"0580", 20, 3, 0}));
    EXPECT_FALSE(r.aiExplanation || r.aiModel || r.aiExplainedAt);
}

TEST_F(ReportBuilding, TodaysReportStopsAtNow)
{
    f.goal();
    f.goal(f.at(10, 16)); // not yet in force at 15:00
    const auto s = f.session(f.at(10, 8), std::nullopt).id;
    f.answer(s, "q1", sets, f.at(10, 9), false);
    // Inside the 10th but after 15:00, so the report must not know of it.
    f.answer(s, "q2", sets, f.at(10, 16), false);
    const auto r = dayReport(f.at(10, 15));
    EXPECT_EQ(r.submitted, 1);
    ASSERT_EQ(r.courses.size(), 1u);
    EXPECT_EQ(r.courses[0].insight.goal.id, f.store.studyGoals[0].id);
    EXPECT_EQ(r.courses[0].insight.points.at(0).independentCount, 1);
    // One wrong answer gives 0, which differs from the absent percentage of a course without
    // marks.
    EXPECT_EQ(r.courses[0].rawPercentage, 0);
}

TEST_F(ReportBuilding, PastDaySummariesLeaveOutWhatCameAfterIt)
{
    f.goal();
    const auto s = f.session(f.at(10, 8), f.at(10, 9)).id;
    f.answer(s, "q1", sets, f.at(10, 8, 30));
    // Both additions fall outside what was known at the end of the 10th. The second is the subtle
    // one: its answer is dated the 10th at 10:30, but the mock is handed in on the 12th, and until
    // then its answers do not affect mastery.
    const std::pair<const char*, std::function<void(ReportStore&)>> later[] = {
        {"answer of a later day", [&](ReportStore& r) { r.answer(s, "q2", sets, f.at(15, 0)); }},
        {"answer of a mock handed in later",
         [&](ReportStore& r) {
             auto& mock = r.session(f.at(10, 10), std::nullopt);
             mock.mock.emplace().completedAt = f.at(12, 0);
             r.answer(mock.id, "q3", sets, f.at(10, 10, 30));
         }},
    };
    // The mastery at the end of the period, of each course.
    const auto insights = [](const ReportStore& r, const DateInterval& period) {
        std::vector<CourseInsight> result;
        // The loop binds directly to a member of the temporary report, which keeps the whole
        // report alive until the loop ends. Passing the report through a function that returns a
        // reference would lose that.
        for (const auto& course : LearningReports::make(r.store, r.student, ReportPeriod::custom, period, r.at(20, 0)).courses)
            result.push_back(course.insight);
        return result;
    };
    const DateInterval everything{f.at(1, 0), f.at(30, 0)};
    for (const auto& [name, add] : later) {
        // Each case changes its own copy, so the two additions are never combined and f stays the
        // baseline.
        auto changed = f;
        add(changed);
        EXPECT_EQ(insights(changed, tenth), insights(f, tenth)) << name;
        // The counterpart of the check above: it shows that the addition really carries weight, so
        // equality for the 10th does not come from an answer that is ignored everywhere.
        EXPECT_NE(insights(changed, everything), insights(f, everything)) << name << ": a period holding them counts them";
    }
}

TEST_F(ReportBuilding, PastDayGoalsAreThoseInForceAtItsLastMillisecond)
{
    f.goal();
    const auto lastInstant = tenth.end - 0.001;
    // Half a millisecond past the last instant is still before midnight, yet already too late for
    // the report of the 10th.
    f.goal(lastInstant + 0.0005); // too late
    EXPECT_EQ(dayReport(f.at(20, 0)).courses.at(0).insight.goal.id, f.store.studyGoals[0].id);
    f.goal(lastInstant);
    // A goal dated exactly at the last instant is in force and, being later than the first,
    // replaces it. Index 2 is right because the goal that came too late holds index 1.
    EXPECT_EQ(dayReport(f.at(20, 0)).courses.at(0).insight.goal.id, f.store.studyGoals[2].id);
}

TEST_F(ReportBuilding, AnEmptyPeriodStillSummarisesEveryGoal)
{
    f.goal();
    const auto r = dayReport(f.at(20, 0));
    EXPECT_EQ(r.submitted, 0);
    ASSERT_EQ(r.courses.size(), 1u);
    EXPECT_EQ(r.courses[0].submitted, 0);
    // Without graded marks there is nothing to divide, so the percentage is absent, not 0.
    EXPECT_FALSE(r.courses[0].rawPercentage);
    EXPECT_EQ(r.courses[0].progress, std::vector<PointProgress>{});
    EXPECT_EQ(r.encouragement, "这段时间没有新的有效作答记录。休息日不计零分；下次从一个小目标开始。");
    ASSERT_EQ(r.recommendations.size(), 1u);
    EXPECT_EQ(r.recommendations[0].knowledgeID, first);
    EXPECT_EQ(r.sourceDigest.size(), 64u);

    // Courses come from the goals, so without goals the report has none.
    f.store.studyGoals.clear();
    EXPECT_TRUE(dayReport(f.at(20, 0)).courses.empty());
}

TEST_F(ReportBuilding, ZeroMarkTotalsLeaveTheRawPercentageAbsent)
{
    f.goal();
    const auto s = f.session(f.at(10, 8), std::nullopt).id;
    // The answer is graded but worth no marks, so a percentage would be 0 / 0. It has to stay
    // absent, because NaN has no form in JSON and the report must still encode.
    f.answer(s, "q1", sets, f.at(10, 9)).points = 0;
    const auto r = dayReport(f.at(20, 0));
    EXPECT_EQ(r.courses.at(0).graded, 1);
    EXPECT_FALSE(r.courses.at(0).rawPercentage);
    EXPECT_NO_THROW(json::encode(r));
}

TEST_F(ReportBuilding, TimeIsProratedIntoTheIntervalAndUnmeasuredSessionsCounted)
{
    // The id is copied and not held by reference, since the sessions added below may move the
    // stored ones.
    const auto lateNight = f.session(f.at(10, 23, 50), f.at(11, 0, 10)).id;
    f.span(lateNight, StudyPhase::answering, f.at(10, 23, 50), f.at(11, 0, 10), 600);
    f.span(lateNight, StudyPhase::reviewing, f.at(10, 20), f.at(10, 20), 50); // no extent
    f.span(lateNight, StudyPhase::paused, f.at(10, 21), f.at(10, 21, 30), 40);
    f.session(f.at(10, 8), f.at(10, 9));                                  // no span at all: unmeasured
    const auto elsewhere = f.session(f.at(10, 10), std::nullopt).id;      // lastSeenAt absent: its start counts
    f.span(elsewhere, StudyPhase::waiting, f.at(12, 8), f.at(12, 9), 30); // measured, but outside
    f.session(f.at(9, 8), f.at(9, 9));                                    // before the period
    f.session(f.at(10, 8), f.at(10, 9), testsupport::numberedID(9, 9));   // another student's

    const auto r = dayReport(f.at(20, 0));
    // The span lasts 20 minutes and holds 600 measured seconds. Ten of its minutes fall before
    // midnight, so half of the seconds, 300, belong to the 10th.
    EXPECT_DOUBLE_EQ(r.answerSeconds, 300);
    // A span without extent has no share to work out, so its 50 seconds are left out instead of
    // being divided by zero.
    EXPECT_EQ(r.reviewSeconds, 0);
    EXPECT_EQ(r.waitingSeconds, 0);
    // The pause lies wholly inside the day, so all 40 seconds count, although its extent is half
    // an hour.
    EXPECT_EQ(r.pauseSeconds, 40);
    // Only the session at 8:00 on the 10th counts. One span anywhere makes a session measured,
    // even a span outside the period, and the others are of an earlier day or another student.
    EXPECT_EQ(r.unmeasuredSessions, 1);
}

TEST_F(ReportBuilding, VersionsCountPerStudentPeriodAndInterval)
{
    const auto v1 = dayReport(f.at(20, 0));
    EXPECT_EQ(v1.version, 1);
    f.keep(v1);
    const auto v2 = dayReport(f.at(20, 0));
    EXPECT_EQ(v2.version, 2);
    EXPECT_NE(v2.id, v1.id);
    f.keep(v2);
    // Versions follow the kept reports of the same student, kind of period and interval. The
    // moment of making is not part of that, so a report made a day later is still the third.
    EXPECT_EQ(dayReport(f.at(21, 0)).version, 3);
    // The same interval under another kind of period starts its own numbering.
    EXPECT_EQ(LearningReports::make(f.store, f.student, ReportPeriod::custom, tenth, f.at(20, 0)).version, 1);
    auto other = f.student;
    other.id = testsupport::numberedID(9, 9);
    EXPECT_EQ(LearningReports::make(f.store, other, ReportPeriod::day, tenth, f.at(20, 0)).version, 1);
}

// A store with something of every kind the digest reads.
struct ReportDigest : ReportBuilding {
    void SetUp() override
    {
        // Later tests go by position: attempts 0, 1 and 2 are q1 on the 9th, q2 waiting for marks
        // and q3; session 0 is the practice and session 1 the mock. Adding records in between
        // would point those tests at other ones.
        f.goal();
        const auto s = f.session(f.at(10, 8), f.at(10, 9)).id;
        f.answer(s, "q1", sets, f.at(9, 9));
        f.answer(s, "q2", first, f.at(10, 8, 30)).responseText = "x";
        f.answer(s, "q3", sets, f.at(10, 8, 40));
        f.span(s, StudyPhase::answering, f.at(10, 8), f.at(10, 8, 30), 1800);
        // This span is wholly before the 10th, while the one above lies inside it.
        f.span(s, StudyPhase::answering, f.at(9, 8), f.at(9, 8, 30), 1800);
        auto& mock = f.session(f.at(10, 10), std::nullopt).mock.emplace();
        mock.paper.blueprint.title = "Paper 2";
        mock.selectedOptions = {"b", "a"};
    }

    std::string digest() const { return dayReport(f.at(20, 0)).sourceDigest; }

    std::string digestAfter(const std::function<void(ReportStore&)>& change) const
    {
        // The change is made on a copy, so each call starts from the same store and the digests
        // stay comparable with the one taken before.
        auto changed = f;
        change(changed);
        const auto plain
            = LearningReports::make(changed.store, changed.student, ReportPeriod::day, tenth, f.at(20, 0)).sourceDigest;
        // Hash states kept through every report of the test (changes undone and made) give the same digest.
        EXPECT_EQ(
            LearningReports::make(changed.store, changed.student, ReportPeriod::day, tenth, f.at(20, 0), &kept).sourceDigest,
            plain);
        return plain;
    }

    // Mutable because digestAfter is const but passes it on to be filled. It goes from one copied
    // store to the next, so states left from one change must not leak into the digest of another.
    mutable LearningReports::ReportMemory kept;
};

TEST_F(ReportDigest, SameInputsSameDigestWhenMadeLater)
{
    const auto before = digest();
    // The moment of making is not part of the digest, as long as no record becomes known between
    // the two moments.
    EXPECT_EQ(dayReport(f.at(25, 0)).sourceDigest, before);
    // The order of the lists in the store carries no meaning, so reversing them must not show in
    // the digest.
    std::reverse(f.store.attempts.begin(), f.store.attempts.end());
    std::reverse(f.store.timeSpans.begin(), f.store.timeSpans.end());
    EXPECT_EQ(digest(), before);
}

TEST_F(ReportDigest, ChangesWithEveryInputOfTheReport)
{
    // Some inputs are not dated inside the period: the answer of the 9th still feeds mastery, and
    // the mock of the 15th still alters the digest, unlike a plain practice session of that day.
    // The span from 23:00 to 1:00 is only partly inside.
    const std::pair<const char*, std::function<void(ReportStore&)>> changes[] = {
        {"new answer", [](ReportStore& s) { s.answer(s.store.sessions[0].id, "q9", sets, s.at(10, 12)); }},
        {"new grade", [](ReportStore& s) { s.store.attempts[1].earnedPoints = 1; }},
        {"earlier answer regraded", [](ReportStore& s) { s.store.attempts[0].correct = false; }},
        {"voided", [](ReportStore& s) { s.store.attempts[2].voidedAt = s.at(10, 9); }},
        {"session end", [](ReportStore& s) { s.store.sessions[0].endedAt = s.at(10, 9, 1); }},
        {"mock handed in", [](ReportStore& s) { s.store.sessions[1].mock->completedAt = s.at(10, 11); }},
        {"span in the interval",
         [](ReportStore& s) { s.span(s.store.sessions[0].id, StudyPhase::paused, s.at(10, 23), s.at(11, 1), 5); }},
        {"profile name", [](ReportStore& s) { s.student.name = "小红"; }},
        {"daily target",
         [](ReportStore& s) {
             s.student.dailyCourseTargets = CourseIntegers{{"0580", 30}};
         }},
        {"new goal in force", [](ReportStore& s) { s.goal(s.at(2, 0)); }},
        {"mock started after the interval", [](ReportStore& s) { s.session(s.at(15, 8), std::nullopt).mock.emplace(); }},
    };
    const auto before = digest();
    for (const auto& [name, change] : changes) EXPECT_NE(digestAfter(change), before) << name;
}

// One store changed in place, each change told as the records component tells it, report after
// report: the kept answers' bytes always give the digest taken from scratch.
TEST_F(ReportDigest, KeptHashStatesFollowTheChangesToldOfTheStore)
{
    // This reference stays valid when the store is replaced below, since assignment keeps the same
    // member and changes its contents.
    auto& attempts = f.store.attempts;
    // Every change made in place has to be told with its position, so that the kept state of that
    // answer is worked out again.
    const auto told = [&](std::size_t index) { f.store.changes.tracker("attempts").element(index); };
    // Compares the digest made from scratch with the one using kept states, then returns it so
    // that the caller can check that the change had an effect.
    const auto both = [&] {
        const auto plain = digest();
        EXPECT_EQ(LearningReports::make(f.store, f.student, ReportPeriod::day, tenth, f.at(20, 0), &kept).sourceDigest, plain);
        return plain;
    };
    // Hides the knowledge id of the same name for the rest of this test.
    const auto first = both();
    f.answer(f.store.sessions[0].id, "q9", sets, f.at(10, 12));
    told(attempts.size() - 1);
    const auto added = both();
    EXPECT_NE(added, first);
    attempts[0].correct = false; // an old answer regraded
    told(0);
    const auto regraded = both();
    EXPECT_NE(regraded, added);
    // Infinity cannot be written as a JSON number, yet the digest must still tell it apart from
    // the value before.
    attempts[1].earnedPoints = std::numeric_limits<double>::infinity();
    told(1);
    EXPECT_NE(both(), regraded);
    // Kept states found by id alone would mix up the two attempts, so the copy gets another date
    // and is told by its own position.
    attempts.push_back(attempts[2]); // the same id twice
    attempts.back().date = f.at(10, 13);
    told(attempts.size() - 1);
    const auto duplicated = both();
    // Nothing is told to the trackers here. Replacing the store has to be noticed by itself, or
    // the removed attempt would still be part of the digest.
    auto restored = f.store; // a restore replaces the store: nothing kept counts
    restored.attempts.pop_back();
    f.store = std::move(restored);
    EXPECT_NE(both(), duplicated);
}

// What a memory keeps (the digest's states, the student's answers, the courses' histories) through
// changes told of the store, work ahead and reports at other moments: each whole report is the one made from scratch.
TEST_F(ReportDigest, MemoryKeptThroughChangesGivesTheReportsMadeFromScratch)
{
    const auto told = [&](const char* list, std::size_t index) { f.store.changes.tracker(list).element(index); };
    // Added last, so that the step which hands it to the student finds it with back(). No later
    // step may add a session before that one.
    const auto other = f.session(f.at(10, 7), f.at(10, 8), testsupport::numberedID(9, 9)).id;
    f.answer(other, "q5", sets, f.at(10, 7, 30));
    const auto answerAt = [&](const char* question, Date date) {
        // Question and date are captured by value because the returned function runs after
        // answerAt has finished and its parameters are gone.
        return [&, question, date] {
            f.answer(f.store.sessions[0].id, question, sets, date);
            told("attempts", f.store.attempts.size() - 1);
        };
    };
    // The steps build on one another in a single store, unlike the copied stores of the other
    // tests, so their order matters.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"first report", [] {}},
        {"new answer", answerAt("q9", f.at(10, 12))},
        {"voided",
         [&] {
             f.store.attempts[1].voidedAt = f.at(10, 13);
             told("attempts", 1);
         }},
        {"another student's session becomes theirs",
         [&] {
             // Gives the student q5 without any change to the list of attempts. The memory has to
             // pick up that answer from the session alone.
             f.store.sessions.back().studentID = f.student.id;
             told("sessions", f.store.sessions.size() - 1);
         }},
        {"answer after the day", answerAt("q7", f.at(15, 0))},
        {"answer after now", answerAt("q8", f.at(21, 0))},
        {"marked between two moments asked for",
         [&] {
             f.store.attempts[0].gradedAt = f.at(21, 30);
             told("attempts", 0);
         }},
        {"mock handed in",
         [&] {
             // Falls between two of the moments asked for below: the mock is still open on the
             // 20th and handed in on the 22nd.
             f.store.sessions[1].mock->completedAt = f.at(21, 0);
             told("sessions", 1);
         }},
        {"restored", [&] { f.store = LearningStore(f.store); }},
    };
    LearningReports::ReportMemory memory;
    const DateInterval everything{f.at(1, 0), f.at(30, 0)};
    for (const auto& [name, step] : steps) {
        step();
        // The work ahead after the change, at a moment some answers may come after.
        memory.digestStates().follow(f.store.attempts, f.store.changes);
        // These calls run after the step has told its change, so that they take it in before the
        // first report is made.
        memory.sessionBytes().follow(f.store.sessions, f.store.changes);
        memory.prepare(f.store, f.student.id, f.at(20, 0), {});
        // After every answer, before one of them, and again before the next step; of one day, and of
        // a period holding every record.
        for (const auto now : {f.at(20, 0), f.at(22, 0), f.at(10, 8, 35), f.at(20, 0)})
            for (const auto& interval : {tenth, everything}) {
                // The moments go forward, back to 8:35 on the 10th, between q2 and q3, and forward
                // again. The memory therefore must not hold on to answers that an earlier now does
                // not know.
                auto kept = LearningReports::make(f.store, f.student, ReportPeriod::custom, interval, now, &memory);
                auto fresh = LearningReports::make(f.store, f.student, ReportPeriod::custom, interval, now);
                // A new report gets an id of its own, so that is made equal first. Everything else
                // is compared, the digest and the version included.
                fresh.id = kept.id;
                EXPECT_EQ(kept, fresh) << name << " at " << now.secondsSinceReferenceDate();
            }
    }
}

TEST_F(ReportDigest, IgnoresWhatCannotChangeTheReport)
{
    // The edges matter most here: an answer at the first instant of the 11th and a span ending at
    // the first instant of the 10th only touch the interval, and touching is not being inside.
    const std::pair<const char*, std::function<void(ReportStore&)>> changes[] = {
        {"answer after the interval", [](ReportStore& s) { s.answer(s.store.sessions[0].id, "q9", sets, s.at(11, 0)); }},
        {"span wholly before",
         [](ReportStore& s) { s.span(s.store.sessions[0].id, StudyPhase::paused, s.at(8, 1), s.at(8, 2), 5); }},
        {"span ending at the start",
         [](ReportStore& s) { s.span(s.store.sessions[0].id, StudyPhase::paused, s.at(9, 23), s.at(10, 0), 5); }},
        {"span wholly after",
         [](ReportStore& s) { s.span(s.store.sessions[0].id, StudyPhase::paused, s.at(11, 0), s.at(11, 2), 5); }},
        {"practice started after the interval", [](ReportStore& s) { s.session(s.at(15, 8), std::nullopt); }},
        {"another student's answer",
         [](ReportStore& s) {
             // The question and day match an answer the student could have given, and the
             // session's owner alone keeps it out.
             const auto other = s.session(s.at(10, 8), std::nullopt, testsupport::numberedID(9, 9)).id;
             s.answer(other, "q1", sets, s.at(10, 9));
         }},
    };
    const auto before = digest();
    for (const auto& [name, change] : changes) EXPECT_EQ(digestAfter(change), before) << name;
    // An answer after now plays no part either.
    auto changed = f;
    // At 23:00 this answer is inside the 10th, so only the now of 22:00 keeps it out. Both digests
    // are taken at that moment.
    changed.answer(changed.store.sessions[0].id, "q9", sets, f.at(10, 23));
    EXPECT_EQ(LearningReports::make(changed.store, changed.student, ReportPeriod::day, tenth, f.at(10, 22)).sourceDigest,
              LearningReports::make(f.store, f.student, ReportPeriod::day, tenth, f.at(10, 22)).sourceDigest);
}

} // namespace
} // namespace learnkit
