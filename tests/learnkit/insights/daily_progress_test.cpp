/*
 * Checks how answers become daily progress rows: which answers count, for which course, and on how
 * many days the target was reached. A test fills a fresh Records with answers at chosen instants,
 * then reads the rows for an interval as known at a given now. Counting goes through three filters
 * shown here: the interval and now, the first independent answer to a question, and the course the
 * answer belongs to. The rows must also agree with those made from an already selected list of
 * independent answers.
 */
#include "learnkit/insights/daily_progress.hpp"

#include "learnkit/insights/answer_selection.hpp"
#include "learnkit/records/learning_store.hpp"
#include "support/insight_fixtures.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace learnkit {
namespace {

using namespace insightfixtures;

const char* const zones[] = {"Asia/Shanghai", "America/New_York"};

// The result refers into the rows passed in, so they must outlive it. A course without a row
// throws, which fails the test at once instead of comparing a made-up row.
const DailyCourseProgress& row(const std::vector<DailyCourseProgress>& rows, const std::string& course)
{
    for (const auto& r : rows)
        if (r.courseCode == course) return r;
    throw std::out_of_range(course);
}

// Course and chapter are separate arguments so that a test can make them disagree and see which
// one decides.
Question courseQuestion(std::string id, std::string course, std::string chapter)
{
    auto q = testsupport::choiceQuestion(std::move(id), std::move(chapter));
    q.context = CurriculumContext(std::move(course), "2027", std::nullopt, "1", "原创练习");
    return q;
}

TEST(DailyProgress, OneRowPerCourseWithTheStudentsTargets)
{
    Records records;
    const DateInterval day{Date(800000000), Date(800086400)};
    auto rows = dailyCourseProgress(records.store, records.student, day, day.end);
    std::vector<std::string> codes;
    for (const auto& r : rows) {
        codes.push_back(r.courseCode);
        EXPECT_EQ(r, (DailyCourseProgress{r.courseCode, 20, 0, 0}));
    }
    // Every course has a row even without answers, and the order is part of the result.
    EXPECT_EQ(codes, (std::vector<std::string>{"0580", "0500", "0264", "0455", "0653", "0452"}));

    // Targets set for some courses replace the 20 for those alone: 0500 is not listed and keeps
    // it.
    records.student.dailyCourseTargets = CourseIntegers{{"0580", 35}, {"0653", 60}};
    rows = dailyCourseProgress(records.store, records.student, day, day.end);
    EXPECT_EQ(row(rows, "0580").target, 35);
    EXPECT_EQ(row(rows, "0653").target, 60);
    EXPECT_EQ(row(rows, "0500").target, 20);
}

TEST(DailyProgress, CountsNewIndependentAnswersInsideTheInterval)
{
    const DateInterval interval{Date(800000000), Date(800086400)};
    // Each case gets its own Records. The answers function fills it, and counted is the expected
    // number of new independent answers for 0580 when the report is read at now.
    struct Case {
        const char* what;
        std::function<void(Records&)> answers;
        Date now;
        std::int64_t counted;
    };
    const std::vector<Case> cases = {
        {"at the start: inside", [&](Records& r) { r.choice(mathsChoice("q"), interval.start); }, interval.end, 1},
        {"at the end: outside", [&](Records& r) { r.choice(mathsChoice("q"), interval.end); }, interval.end + 10, 0},
        {"after now, though inside", [&](Records& r) { r.choice(mathsChoice("q"), interval.start + 200); }, interval.start + 100,
         0},
        {"first answered before the interval",
         [&](Records& r) {
             r.choice(mathsChoice("q"), interval.start - 1);
             r.choice(mathsChoice("q"), interval.start + 1);
         },
         interval.end, 0},
        {"first answered before the interval, that answer voided",
         [&](Records& r) {
             // The entry is changed through the reference that choice returns. A voided first
             // answer no longer uses up the question, so the answer one second into the interval
             // becomes the first and counts.
             r.choice(mathsChoice("q"), interval.start - 1).voidedAt = interval.start - 1;
             r.choice(mathsChoice("q"), interval.start + 1);
         },
         interval.end, 1},
        {"a correction of it before the interval",
         [&](Records& r) {
             // A correction is not an independent answer, so it does not make the question an old
             // one either.
             r.choice(mathsChoice("q"), interval.start - 1).purpose = "correction";
             r.choice(mathsChoice("q"), interval.start + 1);
         },
         interval.end, 1},
        {"a repetition the same day",
         [&](Records& r) {
             r.choice(mathsChoice("q"), interval.start + 1);
             r.choice(mathsChoice("q"), interval.start + 2, false);
         },
         interval.end, 1},
        {"a correction",
         [&](Records& r) {
             r.choice(mathsChoice("q"), interval.start + 1);
             r.choice(mathsChoice("c"), interval.start + 2).purpose = "correction";
         },
         interval.end, 1},
        {"another student's session",
         [&](Records& r) {
             // An answer belongs to the student of its session, so the same question and time
             // count for nothing here.
             r.choice(mathsChoice("q"), interval.start + 1, true, r.addSession(testsupport::fixedID(2), Date(0)));
         },
         interval.end, 0},
    };
    for (const auto& c : cases) {
        Records records;
        c.answers(records);
        const auto rows = dailyCourseProgress(records.store, records.student, interval, c.now);
        EXPECT_EQ(row(rows, "0580").independentCount, c.counted) << c.what;
        // As sorting the whole history up to now gives.
        std::vector<const Attempt*> upToNow;
        for (const auto* attempt : attempts(records.store, records.student.id))
            if (attempt->date <= c.now) upToNow.push_back(attempt);
        // The overload taking selected answers skips the choice of what is new. Whole rows are
        // compared, so every course, target and day count has to match, not just the count for
        // 0580.
        EXPECT_EQ(rows, dailyCourseProgress(records.store, records.student, interval, LearningInsights::independent(upToNow)))
            << c.what;
    }
}

TEST(DailyProgress, AnswersCountForTheirCourse)
{
    Records records;
    const DateInterval interval{Date(800000000), Date(800086400)};
    const Date at = interval.start + 60;
    PaperBlueprint blueprint;
    blueprint.courseCode = "0653";
    blueprint.slots = {ExamSlot{"Q1", 1, "written", "", std::nullopt, {}}};
    // The mock's paper carries course 0653, while the question answered in it below has a 0580
    // chapter, so the result tells which of the two was used.
    const auto mockSession = records.addSession(records.student.id, at, MockSession(ExamPaper{{}, blueprint, {}, {}, at}, at));

    records.choice(courseQuestion("context", "0455", "cambridge-2027-0580-1"), at); // the context decides
    auto bare = testsupport::choiceQuestion("in-mock", "cambridge-2027-0580-1");
    records.choice(bare, at, true, mockSession); // no context: the mock paper's course
    // Each use needs a new id, since a second answer to the same question would be a repetition
    // and not be counted.
    bare.id = "by-chapter";
    bare.chapterID = "cambridge-2027-0264-1";
    records.choice(bare, at); // outside a mock: the course owning the chapter
    bare.id = "nowhere";
    bare.chapterID = "demo-chapter";
    records.choice(bare, at); // no course at all

    const auto rows = dailyCourseProgress(records.store, records.student, interval, interval.end);
    std::map<std::string, std::int64_t> counts;
    for (const auto& r : rows) counts[r.courseCode] = r.independentCount;
    // Four answers give a total of three: the one without a course is dropped. 0580 stays at 0
    // although two of the questions have its chapter, because context and mock paper come before
    // the chapter.
    EXPECT_EQ(counts, (std::map<std::string, std::int64_t>{
                          {"0580", 0}, {"0500", 0}, {"0264", 1}, {"0455", 1}, {"0653", 1}, {"0452", 0}}));
}

TEST(DailyProgress, ATargetIsMetOnADayOfTheStudentsCalendar)
{
    for (const char* zone : zones) {
        Records records(zone);
        const auto calendar = records.calendar();
        // Twenty answers at either end of 8 March (23 hours long in New York) complete that day; the
        // nineteen late on 9 March do not. Grouped by UTC days, no day would have twenty.
        for (int i = 0; i < 10; ++i) {
            // Minutes 0:30 to 0:39 and 23:30 to 23:39 put 20 answers on 8 March. By UTC days the
            // whole set would split into 10, 10 and 19 in either zone, none reaching 20.
            records.choice(mathsChoice("early" + std::to_string(i)), calendar.date(2026, 3, 8, 0, 30 + i));
            records.choice(mathsChoice("late" + std::to_string(i)), calendar.date(2026, 3, 8, 23, 30 + i));
        }
        for (int i = 0; i < 19; ++i) records.choice(mathsChoice("next" + std::to_string(i)), calendar.date(2026, 3, 9, 23, i));

        // The end is exclusive, so midnight of the 10th takes in the whole of the 9th.
        const DateInterval days{calendar.date(2026, 3, 8), calendar.date(2026, 3, 10)};
        const auto rows = dailyCourseProgress(records.store, records.student, days, days.end);
        // The count adds up the interval, 20 + 19 = 39, while the last field counts days that
        // reached the target by themselves. Dividing 39 by 20 would also give 1, but the days are
        // judged one by one.
        EXPECT_EQ(row(rows, "0580"), (DailyCourseProgress{"0580", 20, 39, 1})) << zone;
    }
}

} // namespace
} // namespace learnkit
