/*
 * Checks the profile of a course that LearningInsights computes from stored answers: a percentage
 * and due date per target, chapter means, a course score, answer counts, mock results and whether
 * the evidence suffices. Most tests add answers to a Records, often through observe, then ask for
 * the insight at a stated moment, which decides which answers and grades are known. Two tests
 * compare the faster route, courseEnds with a CourseHistory, against a full pass by course, which
 * serves as the reference. Dates that depend on days come from the calendar of the Records, so
 * that they follow the student's time zone.
 */
#include "learnkit/insights/course_mastery.hpp"

#include "learnkit/records/learning_store.hpp"
#include "support/insight_fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace learnkit {
namespace {

using namespace insightfixtures;

// Shanghai keeps one offset throughout the year while New York changes its clocks, so day
// arithmetic done in fixed 24-hour steps passes in the first zone and fails in the second.
const char* const zones[] = {"Asia/Shanghai", "America/New_York"};

std::string chapterTitle(const std::string& id)
{
    for (const auto& chapter : CambridgeCurriculum::chapters())
        if (chapter.id == id) return chapter.title;
    // An unknown id gives an empty title rather than a failure here, so the mismatch shows up in
    // the comparison that uses it.
    return {};
}

// A written question worth `marks` on one knowledge key, answered at `date` with `earned` marks.
Attempt& observe(Records& r, const std::string& questionID, const std::string& key, double earned, double marks, Date date)
{
    // One criterion carries the full marks and names a single key, so the answer yields one
    // observation of earned out of marks on that target.
    return r.written(mathsWritten(questionID, {criterion("A", marks, {{key}})}), date, {award("A", earned)});
}

// Keeps just id and percentage, sorted by id. Target order, counts and dates are lost and have to
// be tested on the insight itself.
std::map<std::string, double> percentages(const CourseInsight& insight)
{
    std::map<std::string, double> result;
    for (const auto& point : insight.points) result[point.id] = point.percentage;
    return result;
}

TEST(CourseMastery, WithoutAnswersEveryChapterAwaitsEvidence)
{
    Records records;
    const auto goal = mathsGoal();
    const auto insight = LearningInsights::course(records.store, goal, records.calendar(), Date(800000000));

    EXPECT_EQ(insight.goal, goal);
    EXPECT_EQ(insight.title, "数学");
    EXPECT_TRUE(insight.points.empty());
    EXPECT_FALSE(insight.score);
    // Chapters without evidence are still listed, with no percentage instead of 0. The last
    // numbers are their targets, 4 and 2, and the sum of 6 is the denominator of the coverage in
    // the tests below.
    EXPECT_EQ(insight.chapters,
              (std::vector<ChapterInsight>{{numberChapter, chapterTitle(numberChapter), std::nullopt, 0, 4},
                                           {algebraChapter, chapterTitle(algebraChapter), std::nullopt, 0, 2}}));
    // mappedAnswers is optional, and an absent value would not equal 0. A computed insight
    // therefore has to set it even when there are no answers.
    EXPECT_EQ(insight.mappedAnswers, 0);
    for (const auto count : {insight.independentAnswers, insight.corrections, insight.pending, insight.voided, insight.unmapped,
                             insight.learningDays})
        EXPECT_EQ(count, 0);
    EXPECT_FALSE(insight.provisional);
    EXPECT_TRUE(insight.mockScores.empty());
    EXPECT_EQ(insight.coverage(), 0);
    EXPECT_FALSE(insight.sufficient());
    EXPECT_EQ(insight.evidenceLabel(), "画像建立中 · 已测范围得分");
}

TEST(CourseMastery, NewestFiveObservationsWeighOneToFive)
{
    Records records;
    const auto calendar = records.calendar();
    const double earned[] = {0, 2, 0, 2, 1, 2}; // of 2 each, oldest first
    // Each answer has its own question and day. With a shared question, the later answers would be
    // dropped as repetitions and fewer than six observations would remain.
    for (int i = 0; i < 6; ++i)
        observe(records, "q" + std::to_string(i), typesCore1, earned[i], 2, calendar.date(2026, 3, 2 + i, 10));
    records.store.attempts.front().gradingStatus = "aiProvisional"; // the oldest is not weighed

    const auto asOf = calendar.date(2026, 4, 1);
    auto insight = LearningInsights::course(records.store, mathsGoal(), calendar, asOf);
    ASSERT_EQ(insight.points.size(), 1u);
    const auto& point = insight.points.front();
    EXPECT_EQ(point.id, typesCore1);
    EXPECT_EQ(point.chapterID, numberChapter);
    EXPECT_EQ(point.title, "C1.1 · Types of number");
    // Each weight multiplies both the marks earned and the marks possible: 2 + 0 + 6 + 4 + 10 = 22
    // of 30, or 73.3 %. Weighing all six from 1 to 6 would give 29 of 42, about 69 %.
    EXPECT_DOUBLE_EQ(point.percentage, 100.0 * (2 * 1 + 0 * 2 + 2 * 3 + 1 * 4 + 2 * 5) / (2 * 15));
    // The count covers the sixth answer too, although it has no weight in the percentage.
    EXPECT_EQ(point.independentCount, 6);
    EXPECT_EQ(point.lastAnsweredAt, calendar.date(2026, 3, 7, 10));
    EXPECT_EQ(point.dueAt, calendar.date(2026, 3, 10, 10)); // 73 %: three days
    // Only the weighed observations decide this: the provisional grade of the oldest answer leaves
    // both flags unset.
    EXPECT_FALSE(point.provisional);
    EXPECT_FALSE(insight.provisional);

    // The same status on the newest answer, which is weighed, marks the point as provisional, and
    // one such point marks the whole insight.
    records.store.attempts.back().gradingStatus = "aiProvisional";
    insight = LearningInsights::course(records.store, mathsGoal(), calendar, asOf);
    EXPECT_TRUE(insight.points.front().provisional);
    EXPECT_TRUE(insight.provisional);
}

TEST(CourseMastery, ReviewIsDueCalendarDaysAfterTheLastAnswer)
{
    struct Case {
        double earned;
        double possible;
        int days;
    };
    // The pairs sit on either side of the limits: 59.9 % gives one day and 60 % three, 79.9 %
    // gives three and 80 % seven. A percentage on the limit belongs to the longer interval.
    const Case cases[] = {{0, 5, 1}, {599, 1000, 1}, {3, 5, 3}, {799, 1000, 3}, {4, 5, 7}, {5, 5, 7}};
    for (const char* zone : zones) {
        for (const auto& c : cases) {
            Records records(zone);
            const auto calendar = records.calendar();
            // New York moves its clocks forward on 8 March 2026: a due date there is not a multiple of 24 hours away.
            const auto answered = calendar.date(2026, 3, 7, 9, 15);
            observe(records, "q", sets, c.earned, c.possible, answered);
            const auto insight = LearningInsights::course(records.store, mathsGoal(), calendar, calendar.date(2026, 4, 1));
            ASSERT_EQ(insight.points.size(), 1u) << zone;
            // The time of day stays 9:15. In New York the first of these intervals, from 7 to 8
            // March, therefore lasts only 23 hours.
            EXPECT_EQ(insight.points.front().dueAt, calendar.date(2026, 3, 7 + c.days, 9, 15)) << zone << " " << c.earned;
        }
    }
    // Two observations, 1 of 2 then 2 of 2: (1×1 + 2×2) ÷ (2×1 + 2×2) = 83.3 %, a week after the newer one.
    for (const char* zone : zones) {
        Records records(zone);
        const auto calendar = records.calendar();
        observe(records, "q1", sets, 1, 2, calendar.date(2026, 3, 1, 20));
        observe(records, "q2", sets, 2, 2, calendar.date(2026, 3, 5, 8));
        const auto insight = LearningInsights::course(records.store, mathsGoal(), calendar, calendar.date(2026, 4, 1));
        const auto& point = insight.points.front();
        EXPECT_NEAR(point.percentage, 83.333, 0.001);
        EXPECT_EQ(point.dueAt, calendar.date(2026, 3, 12, 8)) << zone;
        // The week from 5 to 12 March contains the New York clock change, so it is 601200 seconds
        // long there and 604800 in Shanghai.
        EXPECT_EQ(point.dueAt - point.lastAnsweredAt, std::string(zone) == "America/New_York" ? 7 * 86400 - 3600 : 7 * 86400);
    }
}

// Each row stores a single answer and states which targets its marks reach. The rows run through
// the order of sources: the ids of a criterion, those of the question with the requirement in
// first place, and finally the whole answer on one target.
TEST(CourseMastery, CriterionMarksGoToTheTargetsTheyName)
{
    const Date day(800000000);
    struct Case {
        const char* what;
        std::function<void(Records&)> answer;
        std::map<std::string, double> expected;
        std::int64_t mapped;
        bool english = false;
    };
    const std::vector<Case> cases = {
        {"a criterion without award contributes nothing",
         [&](Records& r) {
             // A has no award, so typesCore1 gets no point at all. Treating the gap as 0 of 2
             // would add a false 0 % for it.
             r.written(mathsWritten("q", {criterion("A", 2, {{typesCore1}}), criterion("B", 2, {{sets}})}), day, {award("B", 1)});
         },
         {{sets, 50}},
         1},
        {"a criterion naming two points gives both its full marks",
         [&](Records& r) {
             // Marks on the same target are added up within the answer: sets gets 1 + 4 of 4 + 4,
             // or 62.5 %. Two separate observations weighed 1 and 2 would give 75 %.
             r.written(mathsWritten("q", {criterion("A", 4, {{typesCore1, sets}}), criterion("B", 4, {{sets}})}), day,
                       {award("A", 1), award("B", 4)});
         },
         {{typesCore1, 25}, {sets, 62.5}},
         1},
        {"no criterion maps: the whole answer counts on the requirement",
         [&](Records& r) {
             // Neither criterion names a known target, so the total of 3 of 4 goes to the
             // requirement. The question's own id, sets, is used only when there is no
             // requirement, as in the next row.
             r.written(mathsWritten("q", {criterion("A", 2, {{"0580-9.9"}}), criterion("B", 2, {{"0580-9.8"}})}, {sets},
                                    typesExtended2),
                       day, {award("A", 2), award("B", 1)});
         },
         {{typesExtended2, 75}},
         1},
        {"no requirement: the whole answer counts on the first knowledge id",
         [&](Records& r) { r.written(mathsWritten("q", {criterion("A", 2, {{"0580-9.9"}})}, {sets}), day, {award("A", 1)}); },
         {{sets, 50}},
         1},
        {"a criterion without ids takes the question's, the first replaced by the requirement",
         [&](Records& r) {
             // The requirement takes the place of the point id 0580-1.1, while sets stays in the
             // list, so both targets receive the full 2 of 2.
             r.written(mathsWritten("q", {criterion("A", 2, std::nullopt)}, {"0580-1.1", sets}, typesCore3), day,
                       {award("A", 2)});
         },
         {{typesCore3, 100}, {sets, 100}},
         1},
        {"a reviewed total replacing the AI grade: no criterion awards, the whole answer counts",
         [&](Records& r) {
             auto& a = r.written(mathsWritten("q", {criterion("A", 4, {{typesCore1}})}, {}, sets), day, {award("A", 3)});
             // The awards are copied into the AI grade before criterionMarks is cleared; the other
             // way round there would be nothing to copy. The total of 1 then differs from the AI's
             // 3, so the AI awards no longer explain it and 1 of 4 goes to the requirement.
             a.aiGrade = AIGrade{*a.criterionMarks, "feedback", 0.9, false, "model", day};
             a.criterionMarks.reset();
             a.earnedPoints = 1;
         },
         {{sets, 25}},
         1},
        {"a reviewed total equal to the AI grade keeps the AI awards",
         [&](Records& r) {
             auto& a = r.written(mathsWritten("q", {criterion("A", 4, {{typesCore1}})}, {}, sets), day, {award("A", 3)});
             a.aiGrade = AIGrade{*a.criterionMarks, "feedback", 0.9, false, "model", day};
             // Here the total is still 3, equal to the sum of the AI awards, so these stand in for
             // the missing criterion marks: 3 of 4 on typesCore1, not on sets.
             a.criterionMarks.reset();
         },
         {{typesCore1, 75}},
         1},
        {"criteria worth nothing give no observation",
         [&](Records& r) { r.written(mathsWritten("q", {criterion("A", 0, {{typesCore1}})}, {}, sets), day, {award("A", 0)}); },
         {},
         0},
        {"a choice answer gives no observation", [&](Records& r) { r.choice(mathsChoice("q"), day); }, {}, 0},
        {"0500: a criterion without ids counts on its objective",
         [&](Records& r) {
             // R1 earns 3 of 4. The goal lists the R chapter alone, so the marks for W1 produce no
             // point, yet the answer still counts as mapped.
             r.written(mathsWritten("q", {criterion("A", 4, std::nullopt, "R1"), criterion("B", 2, std::nullopt, "W1")}), day,
                       {award("A", 3), award("B", 2)});
         },
         {{"0500-R1", 75}},
         1,
         true},
        {"0500: no whole-answer fallback",
         [&](Records& r) {
             // The criterion has a list, though its id is unknown, so its objective is not used.
             // Neither the question's ids nor the requirement take over, as they would for 0580,
             // and the answer stays unmapped.
             r.written(mathsWritten("q", {criterion("A", 4, {{"0500-X9"}}, "R1")}, {"0500-R1"}, "0500-R1"), day, {award("A", 3)});
         },
         {},
         0,
         true},
    };
    for (const auto& c : cases) {
        Records records;
        c.answer(records);
        auto goal = mathsGoal();
        if (c.english) {
            goal.courseCode = "0500";
            goal.tier.reset();
            goal.chapterIDs = {"cambridge-2027-0500-R"};
            // The fixtures build 0580 answers. Course, tier and chapter have to be changed on each
            // answer as well as on the goal, or the answers would not match it and the row would
            // have nothing to count.
            for (auto& a : records.store.attempts) {
                a.chapterID = "cambridge-2027-0500-R";
                a.questionSnapshot->context->courseCode = "0500";
                a.questionSnapshot->context->tier.reset();
            }
        }
        const auto insight = LearningInsights::course(records.store, goal, records.calendar(), day + 1);
        EXPECT_EQ(percentages(insight), c.expected) << c.what;
        EXPECT_EQ(insight.mappedAnswers, c.mapped) << c.what;
        // Each row has one independent answer, which is either mapped or unmapped, so the two
        // counts add up to 1.
        EXPECT_EQ(insight.unmapped, 1 - c.mapped) << c.what;
        EXPECT_EQ(insight.independentAnswers, 1) << c.what;
    }
}

TEST(CourseMastery, AnswerCountsAtAPastMoment)
{
    Records records;
    const Date asOf(800000000);
    const auto later = mathsWritten("later", {criterion("A", 2, {{sets}})});
    // Given before the moment but marked after it. As the first answer to its question it keeps
    // its place, and the marked repetition on the next line may not replace it.
    records.written(later, asOf - 500, {award("A", 2)}, asOf + 100); // marked after asOf: pending
    records.written(later, asOf - 400, {award("A", 1)});             // a repetition of it
    records.choice(mathsChoice("choice"), asOf - 300);               // graded, maps to nothing
    records.choice(mathsChoice("choice"), asOf - 200).purpose = "correction";
    records.choice(mathsChoice("voided"), asOf - 100).voidedAt = asOf - 50;
    // This answer enters none of the counts below, neither pending nor voided nor independent.
    records.choice(mathsChoice("skipped"), asOf - 100).gradingStatus = "unanswered";
    observe(records, "mapped", typesCore1, 1, 2, asOf - 50);
    records.choice(mathsChoice("choice"), asOf + 10);                                // after the moment
    records.choice(mathsChoice("core", numberChapter, CourseTier::core), asOf - 10); // another goal's answer
    records.choice(mathsChoice("other"), asOf - 10, true, records.addSession(testsupport::fixedID(2), Date(0)));

    const auto insight = LearningInsights::course(records.store, mathsGoal(), records.calendar(), asOf);
    EXPECT_EQ(insight.independentAnswers, 2); // "choice" and "mapped"
    EXPECT_EQ(insight.mappedAnswers, 1);
    EXPECT_EQ(insight.unmapped, 1);
    // Repetitions count here as well as answers marked as corrections: the second answer to
    // "later" and the correction of "choice".
    EXPECT_EQ(insight.corrections, 2);
    EXPECT_EQ(insight.pending, 1);
    EXPECT_EQ(insight.voided, 1);
    EXPECT_EQ(insight.learningDays, 1);
    // sets has no point yet: its first answer is pending, and the 1 of 2 from the repetition is
    // not taken instead.
    EXPECT_EQ(percentages(insight), (std::map<std::string, double>{{typesCore1, 50}}));

    // Once marked, the written answer is independent evidence; its repetition and the later answer are not.
    const auto now = LearningInsights::course(records.store, mathsGoal(), records.calendar(), asOf + 200);
    EXPECT_EQ(now.independentAnswers, 3);
    EXPECT_EQ(now.pending, 0);
    // The third is the answer to "choice" at asOf + 10, which has now been given and repeats a
    // question answered before.
    EXPECT_EQ(now.corrections, 3);
    EXPECT_EQ(percentages(now), (std::map<std::string, double>{{typesCore1, 50}, {sets, 100}}));
}

// Answers around `start`, stored out of date order, with repetitions, corrections, voided and
// unanswered answers, marks given after the answer and regrades.
void addMixedHistory(Records& records, Date start)
{
    const std::string keys[] = {typesCore1, typesCore3, typesExtended2, sets, differentiation};
    // A fixed seed and a generator of its own make the same history in each run, so a failure can
    // be repeated. Adding, removing or reordering a draw changes everything that follows.
    unsigned seed = 12345;
    const auto next = [&](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat with short periods, so they are shifted out
        // before the remainder is taken.
        return (seed >> 8) % bound;
    };
    for (int i = 0; i < 300; ++i) {
        const Date date = start + (static_cast<double>(next(20 * 86400)) - 12 * 86400); // before, in and after the period
        // 300 answers share 40 questions, so at least 260 of them go to a question that some other
        // answer also uses, which brings in the repetitions.
        const auto question = "q" + std::to_string(next(40));
        const auto& key = keys[next(5)];
        const auto marks = 1.0 + next(4);
        std::optional<Date> gradedAt;
        if (next(3) == 0) gradedAt = date + next(10 * 86400); // marked later: after the start or after now
        // About one answer in five is a choice answer, which maps to no target. For the written
        // ones the draw of 0 to 4 is capped at the marks, so that no answer earns more than it is
        // worth.
        auto& a = next(5) == 0 ? records.choice(mathsChoice(question), date, next(2) == 0)
                               : observe(records, question, key, std::min<double>(next(5), marks), marks, date);
        // A separate marking date is applied only to answers with a text. The draw itself is made
        // for each answer, whichever kind it turns out to be.
        if (gradedAt && a.responseText) a.gradedAt = gradedAt;
        switch (next(12)) {
        case 0: a.purpose = "correction"; break;
        case 1: a.voidedAt = date + 60; break;
        case 2: a.gradingStatus = "unanswered"; break;
        case 3:
        case 4:
            if (a.responseText) {
                const Date regradedAt = date + next(12 * 86400);
                // The revision stores the marks, awards, date and status it replaces, so it has to
                // be built before the lines below overwrite them. Otherwise the earlier state
                // could not be recovered from it.
                a.gradeRevisions = std::vector<GradeRevision>{
                    {a.earnedPoints, 0.5, "regraded", regradedAt, a.criterionMarks, std::nullopt, a.gradedAt, a.gradingStatus}};
                a.earnedPoints = 0.5;
                a.criterionMarks.reset();
                a.gradedAt = regradedAt;
            }
            break;
        default: break;
        }
    }
}

// Both ends of a period from one pass give what two passes from scratch give: over a history stored
// out of date order, with repetitions, corrections, voided and unanswered answers, marks given after
// the answer, after the period start or after now, and regrades on either side of the start.
TEST(CourseMastery, BothEndsOfAPeriodEqualEachEndFromScratch)
{
    Records records;
    const Date start(800000000);
    const Date now = start + 7 * 86400;
    addMixedHistory(records, start);
    const auto goal = mathsGoal();
    const auto calendar = records.calendar();
    // A moment just before now, so the filters leave out an answer given exactly at the end of the
    // period.
    const auto reference = now - 0.001;
    const RecordFilter end{{}, [&](const Attempt& a) { return a.date <= reference; }};
    // The first condition repeats the filter of the end, so the start sees a subset of the same
    // answers.
    const RecordFilter atStart{{}, [&](const Attempt& a) { return a.date <= reference && a.date < start; }};

    // The attempts are collected once, under the filter of the end, and serve both ends as well as
    // the history.
    const LearningInsights::StudentAttempts studentAttempts(attempts(records.store, records.student.id, end));
    const auto ends = LearningInsights::courseEnds(records.store, goal, calendar, now, end, start, studentAttempts,
                                                   LearningInsights::CourseHistory(goal, now, studentAttempts));
    const auto fromScratch = LearningInsights::course(records.store, goal, calendar, now, end);
    EXPECT_EQ(ends.end, fromScratch);
    // The reference for the start also uses now as its moment; just the answers are limited to
    // dates before start. Marks given during the period therefore count in the start points too.
    EXPECT_EQ(ends.startPoints, LearningInsights::course(records.store, goal, calendar, now, atStart).points);
    // Two empty lists would compare equal without testing anything, so this makes sure the history
    // reaches back before the start. The next line does the same for the end.
    EXPECT_FALSE(ends.startPoints.empty());
    EXPECT_GT(fromScratch.points.size(), ends.startPoints.size() / 2);
}

// A history kept from one moment serves another only when no answer of the course was given or
// graded between the two, and then gives what a pass from scratch gives.
TEST(CourseMastery, AKeptHistoryServesOnlyMomentsThatKnowTheSameAnswers)
{
    Records records;
    const Date start(800000000);
    addMixedHistory(records, start);
    const auto goal = mathsGoal();
    // The same course with its first chapter removed, to show that a history is bound to the
    // goal's chapters and not just to its course.
    auto otherChapters = goal;
    otherChapters.chapterIDs.erase(otherChapters.chapterIDs.begin());
    const auto calendar = records.calendar();
    Date latest = start;
    // Grading dates count too, because marks given after the last answer still change the result.
    // For an ungraded answer its own date stands in.
    for (const auto& a : records.store.attempts) latest = std::max({latest, a.date, a.gradedAt.value_or(a.date)});
    const LearningInsights::StudentAttempts all(attempts(records.store, records.student.id, {}));
    const LearningInsights::CourseHistory amid(goal, start, all);
    const LearningInsights::CourseHistory afterAll(goal, latest, all);

    struct Case {
        // The rows refer to the histories above and do not copy them, so these must outlive the
        // table.
        const LearningInsights::CourseHistory& history;
        const StudyGoal& goal;
        Date at;
        bool holds;
    };
    const Case cases[] = {
        {amid, goal, start, true},                    // its own moment
        {amid, goal, start + 86400, false},           // answers came in between
        {afterAll, goal, latest, true},               // its own moment
        {afterAll, goal, latest + 400 * 86400, true}, // nothing came since
        {afterAll, goal, latest - 1, false},          // the last answer or grade not yet known
        {afterAll, otherChapters, latest, false},     // another goal
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.history.holdsAt(c.goal, c.at), c.holds) << c.at.secondsSinceReferenceDate();
        // A history that does not hold may not be passed on as if it did; the last check of this
        // test shows that the result would then be wrong.
        if (!c.holds) continue;
        const auto kept = LearningInsights::courseEnds(records.store, c.goal, calendar, c.at, {}, start, all, c.history);
        EXPECT_EQ(kept.end, LearningInsights::course(records.store, c.goal, calendar, c.at));
    }
    // The moment the history would be wrong for does differ.
    EXPECT_NE(LearningInsights::courseEnds(records.store, goal, calendar, start + 86400, {}, start, all, amid).end,
              LearningInsights::course(records.store, goal, calendar, start + 86400));
}

TEST(CourseMastery, LearningDaysAreTheStudentsDays)
{
    for (const char* zone : zones) {
        Records records(zone);
        const auto calendar = records.calendar();
        // Both in one local day (New York falls back that night), on two days in UTC.
        observe(records, "q1", sets, 1, 1, calendar.date(2026, 11, 1, 0, 30));
        observe(records, "q2", sets, 1, 1, calendar.date(2026, 11, 1, 23, 30));
        // A choice answer maps to no target, so 3 November adds no learning day.
        records.choice(mathsChoice("unmapped"), calendar.date(2026, 11, 3, 12));
        const auto asOf = calendar.date(2026, 12, 1);
        EXPECT_EQ(LearningInsights::course(records.store, mathsGoal(), calendar, asOf).learningDays, 1) << zone;
        // Half an hour after local midnight. In both zones this falls on the same UTC day as q2,
        // so counting by UTC would miss the second local day.
        observe(records, "q3", sets, 1, 1, calendar.date(2026, 11, 2, 0, 30));
        EXPECT_EQ(LearningInsights::course(records.store, mathsGoal(), calendar, asOf).learningDays, 2) << zone;
    }
}

TEST(CourseMastery, ChapterMeansAndCourseScore)
{
    Records records;
    const Date day(800000000);
    // Each target gets one observation, so its percentage is simply earned over marks: 100, 0, 50
    // and 25. sets is added before typesCore3 so that the order of the points cannot come from the
    // order of the answers.
    observe(records, "q1", typesCore1, 1, 1, day);
    observe(records, "q2", sets, 0, 1, day);
    observe(records, "q3", typesCore3, 1, 2, day);
    observe(records, "q4", differentiation, 1, 4, day);
    const auto insight = LearningInsights::course(records.store, mathsGoal(), records.calendar(), day + 1);
    ASSERT_EQ(insight.chapters.size(), 2u);
    EXPECT_DOUBLE_EQ(*insight.chapters[0].percentage, 50); // (100 + 0 + 50) ÷ 3
    EXPECT_EQ(insight.chapters[0].assessed, 3);
    EXPECT_EQ(insight.chapters[1].percentage, 25);
    EXPECT_EQ(insight.chapters[1].assessed, 1);
    // (50 + 25) ÷ 2. Averaging the four targets directly would give 43.75, because the number
    // chapter has three of them.
    EXPECT_DOUBLE_EQ(*insight.score, 37.5); // chapters weigh the same
    EXPECT_EQ(std::vector<std::string>({insight.points[0].id, insight.points[1].id, insight.points[2].id, insight.points[3].id}),
              (std::vector<std::string>{typesCore1, typesCore3, sets, differentiation})); // target order

    // Only the goal's chapters are listed.
    const auto narrow = LearningInsights::course(records.store, mathsGoal({algebraChapter}), records.calendar(), day + 1);
    ASSERT_EQ(narrow.chapters.size(), 1u);
    EXPECT_EQ(narrow.chapters[0].id, algebraChapter);
}

// Builds a mock session on a paper with one question of 10 marks, so the marks earned times ten
// are the score in percent. A session without completedAt is still running.
MockSession mock(std::string course, std::optional<CourseTier> tier, Date startedAt, std::optional<Date> completedAt,
                 bool abandoned = false, bool daily = false)
{
    PaperBlueprint blueprint;
    // The id is built from course before the next line moves the string away; swapped, the id
    // could lose its course code.
    blueprint.id = course + "-P2";
    blueprint.courseCode = std::move(course);
    blueprint.tier = tier;
    blueprint.title = "Paper 2";
    blueprint.minutes = 60;
    blueprint.marks = 10;
    blueprint.slots = {ExamSlot{"Q1", 10, "written", "Answer.", std::nullopt, {}}};
    // Having a list of daily chapters is what sets a daily paper apart; the rest of the blueprint
    // is the same.
    if (daily) blueprint.dailyChapterIDs = std::vector<std::string>{numberChapter};
    ExamPaper paper;
    paper.blueprint = blueprint;
    // The key has to equal the id of the slot, which links the question to its place in the paper.
    paper.questions["Q1"] = mathsWritten("mock-q", {criterion("A", 10, {{typesCore1}})});
    MockSession session(paper, startedAt);
    session.completedAt = completedAt;
    session.abandoned = abandoned;
    return session;
}

TEST(CourseMastery, MockResultsHandedInByTheMoment)
{
    Records records;
    const Date asOf(800000000);
    const auto extended = CourseTier::extended;
    const auto scored = records.addSession(records.student.id, asOf - 900, mock("0580", extended, asOf - 900, asOf - 800));
    // Uses the question stored in the session's own paper, and the next line moves the answer into
    // that session. Only with both does the answer belong to the mock, giving 7 of 10, or 70.
    records.written(records.store.sessions.back().mock->paper.questions["Q1"], asOf - 850, {award("A", 7)});
    records.store.attempts.back().sessionID = scored;
    const auto abandoned
        = records.addSession(records.student.id, asOf - 700, mock("0580", extended, asOf - 700, asOf - 600, true));
    // Handed in without an answer: it is expected with no score, not with 0.
    const auto unscored = records.addSession(records.student.id, asOf - 650, mock("0580", extended, asOf - 650, asOf - 640));
    // From here on, each session breaks one condition and must be missing from the result: the
    // time, the kind of paper, the tier, the course or the student.
    records.addSession(records.student.id, asOf - 500, mock("0580", extended, asOf - 500, asOf + 10));    // handed in later
    records.addSession(records.student.id, asOf - 500, mock("0580", extended, asOf - 500, std::nullopt)); // still running
    records.addSession(records.student.id, asOf + 5, mock("0580", extended, asOf + 5, asOf + 6));         // started later
    records.addSession(records.student.id, asOf - 500, mock("0580", extended, asOf - 500, asOf - 400, false, true)); // daily
    records.addSession(records.student.id, asOf - 500, mock("0580", CourseTier::core, asOf - 500, asOf - 400));
    records.addSession(records.student.id, asOf - 500, mock("0455", std::nullopt, asOf - 500, asOf - 400));
    records.addSession(testsupport::fixedID(2), asOf - 500, mock("0580", extended, asOf - 500, asOf - 400));

    const auto insight = LearningInsights::course(records.store, mathsGoal(), records.calendar(), asOf);
    // The order follows the start, not the handing in: the abandoned mock ended at asOf - 600,
    // after the unscored one at asOf - 640, but is listed before it. Abandoned mocks stay in the
    // list and carry the flag.
    EXPECT_EQ(insight.mockScores, (std::vector<MockScoreRecord>{{scored, "Paper 2", asOf - 800, 70, false},
                                                                {abandoned, "Paper 2", asOf - 600, std::nullopt, true},
                                                                {unscored, "Paper 2", asOf - 640, std::nullopt, false}}));
}

TEST(CourseMastery, SufficientEvidenceNeedsAnswersDaysCoverageAndEveryChapter)
{
    struct Case {
        const char* what;
        int answers;
        int days;
        std::vector<std::string> keys; // rotated over the answers
        bool sufficient;
    };
    // The first row just meets the demands on answers and days, and each later row falls short in
    // one respect. Three of 6 targets are too few while 4 of 6 suffice; the last row has 4
    // targets, but they all lie in the number chapter.
    const std::vector<Case> cases = {
        {"20 answers, 3 days, 4 of 6 targets over both chapters",
         20,
         3,
         {typesCore1, typesExtended2, sets, differentiation},
         true},
        {"2 days", 20, 2, {typesCore1, typesExtended2, sets, differentiation}, false},
        {"19 answers", 19, 3, {typesCore1, typesExtended2, sets, differentiation}, false},
        {"half the targets", 20, 3, {typesCore1, sets, differentiation}, false},
        {"a chapter unassessed", 20, 3, {typesCore1, typesExtended2, typesCore3, sets}, false},
    };
    for (const auto& c : cases) {
        Records records("America/New_York");
        const auto calendar = records.calendar();
        // Keys and days both rotate with the index, so even the row of 19 answers uses each of its
        // keys and days, and just the number of answers falls short.
        for (int i = 0; i < c.answers; ++i)
            observe(records, "q" + std::to_string(i), c.keys[static_cast<std::size_t>(i) % c.keys.size()], 1, 1,
                    calendar.date(2026, 5, 1 + i % c.days, 12));
        const auto insight = LearningInsights::course(records.store, mathsGoal(), calendar, calendar.date(2026, 6, 1));
        EXPECT_EQ(insight.sufficient(), c.sufficient) << c.what;
        EXPECT_EQ(insight.evidenceLabel(), c.sufficient ? "范围已达到初步评级要求" : "画像建立中 · 已测范围得分") << c.what;
        // Each key is one target of the goal, so coverage is the number of keys over the 4 + 2
        // targets of both chapters.
        EXPECT_DOUBLE_EQ(insight.coverage(), static_cast<double>(c.keys.size()) / 6) << c.what;
    }
}

TEST(CourseMastery, StoredProfilesWithoutMappedAnswersUseTheIndependentCount)
{
    // Filled by hand because course sets mappedAnswers, and the case at issue is a profile in
    // which it is absent.
    CourseInsight insight;
    insight.goal = mathsGoal({numberChapter});
    // Three of the chapter's four targets have a point, a coverage of 0.75, so the number of
    // answers alone decides the first two checks.
    for (const auto& key : {typesCore1, typesExtended2, typesCore3})
        insight.points.push_back({key, numberChapter, "", 100, 1, Date(0), Date(0), false});
    insight.chapters = {{numberChapter, "", 100, 3, 4}};
    insight.learningDays = 3;
    insight.independentAnswers = 20;
    // With no mapped count, the 20 independent answers are used and are just enough.
    EXPECT_TRUE(insight.sufficient());
    // Once present, the mapped count takes precedence: 19 is too few, although independentAnswers
    // is still 20.
    insight.mappedAnswers = 19;
    EXPECT_FALSE(insight.sufficient());
    // Without targets the share would be a division by zero, so the coverage has to be 0 by rule,
    // even though three points exist.
    insight.goal.chapterIDs = {"not-a-chapter"}; // no targets: no coverage
    // Clearing the mapped count brings back the 20 answers that sufficed before, so the last check
    // cannot fail on their number; the goal without targets is what makes the evidence
    // insufficient.
    insight.mappedAnswers.reset();
    EXPECT_EQ(insight.coverage(), 0);
    EXPECT_FALSE(insight.sufficient());
}

} // namespace
} // namespace learnkit
