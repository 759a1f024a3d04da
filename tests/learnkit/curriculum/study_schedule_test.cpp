/*
 * Pins down which papers a student is given on a date and how far each one has got. Goals and a
 * student profile go into StudySchedule, which returns tasks in a fixed course order, daily papers
 * before full ones; several tests rely on that order when they index the list. Days are counted in
 * a calendar's time zone, so many cases sit at the edges of a day, a week or a daylight-saving
 * change. Progress is then worked out from the sessions and attempts in a LearningStore, built
 * here from short Sitting descriptions.
 */
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/curriculum/study_schedule.hpp"
#include "learnkit/records/learning_store.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/student_fixtures.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace learnkit {
namespace {

using testsupport::studentProfile;
using testsupport::studyGoal;

// Goals in all six courses, with the bootstrap's tiers.
std::vector<StudyGoal> allGoals(const StudentProfile& student)
{
    // The goals follow the order of the curriculum's course list, which differs from the order of
    // the scheduled tasks: 0653 is goals[4] but comes third among the daily papers.
    std::vector<StudyGoal> goals;
    for (const auto& course : CambridgeCurriculum::courses()) {
        std::optional<CourseTier> tier;
        if (course.tiered) tier = course.id == "0580" ? CourseTier::extended : CourseTier::core;
        goals.push_back(studyGoal(student.id, course.id, tier));
    }
    return goals;
}

// "<course>-<kind>" per task, in order.
std::vector<std::string> summary(const std::vector<ScheduledPaperTask>& tasks)
{
    std::vector<std::string> out;
    for (const auto& t : tasks) out.push_back(t.blueprint.courseCode + "-" + std::string(rawValue(t.kind)));
    return out;
}

std::vector<std::string> blueprintIDs(const std::vector<ScheduledPaperTask>& tasks)
{
    std::vector<std::string> out;
    for (const auto& t : tasks) out.push_back(t.blueprint.id);
    return out;
}

const std::vector<std::string> sixDaily{"0580-daily", "0500-daily", "0653-daily", "0455-daily", "0264-daily", "0452-daily"};

TEST(StudySchedule, DailyPapersEveryDayAndFullPapersAtWeekends)
{
    // An unset option must behave like false, which the plain Saturday case covers with nullopt.
    const auto withSetting = [](std::optional<bool> replace) {
        auto s = studentProfile();
        s.replaceWeekendMiniPapers = replace;
        return s;
    };
    const auto cal = studentProfile().calendar(); // Asia/Shanghai
    // The first list is taken by value, so the shared sixDaily stays as it is.
    auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> saturdayFull{"0580-full", "0500-full", "0653-full"};
    const std::vector<std::string> sundayFull{"0455-full", "0264-full", "0452-full"};
    // Replacing drops the daily paper only for courses that sit a full paper that day: Saturday
    // keeps 0455, 0264 and 0452 as daily papers and adds 0580, 0500 and 0653 as full ones. On a
    // Wednesday the setting changes nothing.
    const struct {
        const char* name;
        Date on;
        std::optional<bool> replace;
        std::vector<std::string> expected;
    } cases[] = {
        {"Wednesday", cal.date(2026, 1, 7, 15), true, sixDaily},
        {"Saturday", cal.date(2026, 1, 10, 23, 59, 59), std::nullopt, plus(sixDaily, saturdayFull)},
        {"Saturday without replacing", cal.date(2026, 1, 10), false, plus(sixDaily, saturdayFull)},
        {"Saturday replacing", cal.date(2026, 1, 10, 8), true, plus({"0455-daily", "0264-daily", "0452-daily"}, saturdayFull)},
        {"Sunday", cal.date(2026, 1, 11, 8), false, plus(sixDaily, sundayFull)},
        {"Sunday replacing", cal.date(2026, 1, 11, 8), true, plus({"0580-daily", "0500-daily", "0653-daily"}, sundayFull)},
    };
    for (const auto& c : cases) {
        const auto student = withSetting(c.replace);
        const auto tasks = StudySchedule::tasks(c.on, student, allGoals(student));
        EXPECT_EQ(summary(tasks), c.expected) << c.name;
        // Whatever the time of day asked about, a task carries the start of that day in the
        // student's calendar.
        for (const auto& t : tasks) EXPECT_EQ(t.day, cal.startOfDay(c.on)) << c.name;
    }
}

TEST(StudySchedule, DailyPapersFollowTheGoalAndTheChosenLength)
{
    auto student = studentProfile();
    // The chosen minutes do not map directly to a paper: 20 for 0580 comes out as 0580-D30-v2, 60
    // for 0264 as 0264-D60, and 45 for 0500 leaves that course out of the list. 0653 and 0452 have
    // no entry and get their D30 papers.
    student.dailyPaperMinutes = CourseIntegers{{"0580", 20}, {"0500", 45}, {"0264", 60}};
    auto goals = allGoals(student);
    goals[3].studentID = testsupport::fixedID(7); // 0455 belongs to another student
    goals[4].tier = std::nullopt;                 // 0653 without a tier counts as core
    goals[4].chapterIDs = {"cambridge-2027-0653-EXP"};
    const auto wednesday = student.calendar().date(2026, 1, 7, 12);
    const auto tasks = StudySchedule::tasks(wednesday, student, goals);
    EXPECT_EQ(blueprintIDs(tasks), (std::vector<std::string>{"0580-D30-v2", "0653-D30", "0264-D60", "0452-D30"}));
    EXPECT_EQ(tasks[0].blueprint.tier, CourseTier::extended);
    EXPECT_EQ(tasks[1].blueprint.tier, CourseTier::core);
    EXPECT_EQ(tasks[1].blueprint.dailyChapterIDs, std::vector<std::string>{"cambridge-2027-0653-EXP"});
    // The goal is handed on as given, still without a tier, although the blueprint made from it
    // says core.
    EXPECT_EQ(tasks[1].goal, goals[4]);
}

TEST(StudySchedule, TheGoalInForceIsTheLatestCreatedAndTheFirstAmongEquals)
{
    const auto student = studentProfile();
    const auto early = studyGoal(student.id, "0580", CourseTier::core, Date(100));
    auto first = studyGoal(student.id, "0580", CourseTier::extended, Date(200));
    auto second = studyGoal(student.id, "0580", CourseTier::core, Date(200));
    first.chapterIDs = {"cambridge-2027-0580-1"};
    const auto wednesday = student.calendar().date(2026, 1, 7);
    // The early goal stands first in the list but was created at 100, so it loses to the two from
    // 200. List position decides only between those two, and the course still yields a single
    // task.
    const auto tasks = StudySchedule::tasks(wednesday, student, {early, first, second});
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].goal, first);
    EXPECT_EQ(tasks[0].blueprint.tier, CourseTier::extended);
    EXPECT_TRUE(StudySchedule::tasks(wednesday, student, {}).empty());
}

TEST(StudySchedule, FullPapersRotateWeeklyFromTheAnchorWeek)
{
    for (const char* zone : {"Asia/Shanghai", "America/New_York"}) {
        const auto student = studentProfile("小明", zone);
        const auto cal = student.calendar();
        const auto goals = allGoals(student);
        // Each course cycles through its own components, counted in weeks from 10 January. The
        // 31st is week 3: with two components 0580 is at 3 mod 2 = 1, P4, and with three 0653 is
        // at 3 mod 3 = 0, P1. The 3rd is week -1 and must wrap to the last component, which a
        // plain C++ remainder of -1 would not give. In New York, 14 March is an hour short of 63
        // full days on, so counting 24-hour blocks would yield 62 days, week 8 and 0580-P2.
        const struct {
            Date saturday;
            std::vector<std::string> ids;
        } cases[] = {
            {cal.date(2026, 1, 10), {"0580-P2", "0500-P1", "0653-P1"}},
            {cal.date(2026, 1, 17), {"0580-P4", "0500-P2", "0653-P3"}},
            {cal.date(2026, 1, 24), {"0580-P2", "0500-P1", "0653-P6"}},
            {cal.date(2026, 1, 31), {"0580-P4", "0500-P2", "0653-P1"}},
            {cal.date(2026, 1, 3), {"0580-P4", "0500-P2", "0653-P6"}},  // the week before the anchor: last component
            {cal.date(2026, 3, 14), {"0580-P4", "0500-P2", "0653-P1"}}, // nine weeks on, just past a daylight-saving change
        };
        for (const auto& c : cases) {
            const auto tasks = StudySchedule::tasks(c.saturday, student, goals);
            // Skips the six daily papers to leave the full ones. This needs at least six tasks, or
            // the start iterator would run past the end.
            const std::vector<ScheduledPaperTask> full(tasks.begin() + 6, tasks.end());
            EXPECT_EQ(blueprintIDs(full), c.ids) << zone << " " << cal.format(c.saturday, "yyyy-MM-dd");
        }
    }
}

TEST(StudySchedule, TheWeekendIsTheSameFromAnyDayOfTheWeek)
{
    const auto student = studentProfile("小明", "America/New_York");
    const auto cal = student.calendar();
    const auto goals = allGoals(student);
    const auto expected = StudySchedule::weekend(cal.date(2026, 3, 2), student, goals); // Monday of a DST week
    EXPECT_EQ(summary(expected),
              (std::vector<std::string>{"0580-full", "0500-full", "0653-full", "0455-full", "0264-full", "0452-full"}));
    EXPECT_EQ(expected[0].day, cal.date(2026, 3, 7));
    EXPECT_EQ(expected[3].day, cal.date(2026, 3, 8));
    // Weeks run from Monday to Sunday, so 23:30 on Sunday the 8th still belongs to the weekend
    // then ending. The clocks change in New York that same day.
    for (int day = 2; day <= 8; ++day)
        EXPECT_EQ(StudySchedule::weekend(cal.date(2026, 3, day, 23, 30), student, goals), expected) << day;
    // The setting concerns daily papers, and weekend returns only full ones, so the result must
    // not change.
    auto replacing = student;
    replacing.replaceWeekendMiniPapers = true;
    EXPECT_EQ(StudySchedule::weekend(cal.date(2026, 3, 4), replacing, goals), expected);
}

TEST(StudySchedule, TaskIdsAndTitles)
{
    const auto utc = studentProfile("小明", "UTC");
    // The time is 01:00 UTC, and the id uses the Unix second at which the day starts for the
    // student. In Shanghai it is already 09:00 and the day began 8 hours before midnight UTC:
    // 1767830400 - 28800 = 1767801600.
    const auto tasks = StudySchedule::tasks(Date::fromUnix(1767830400 + 3600), utc, allGoals(utc));
    EXPECT_EQ(tasks[0].id(), "1767830400-0580-daily");
    EXPECT_EQ(tasks[0].title(), "数学");
    const auto shanghai = studentProfile();
    const auto there = StudySchedule::tasks(Date::fromUnix(1767830400 + 3600), shanghai, allGoals(shanghai));
    EXPECT_EQ(there[0].id(), "1767801600-0580-daily");

    // A course code the curriculum does not know is shown as its own title, and the id follows the
    // changed code and kind.
    auto unknown = tasks[0];
    unknown.blueprint.courseCode = "0999";
    unknown.kind = ScheduledPaperKind::full;
    EXPECT_EQ(unknown.title(), "0999");
    EXPECT_EQ(unknown.id(), "1767830400-0999-full");
}

TEST(StudySchedule, ProgressLabels)
{
    // A blank hand-in does not count as submitted, in line with its label asking for the paper to
    // be done again. A pending one does, although its marks are still open.
    const struct {
        ScheduledPaperProgress progress;
        const char* label;
        bool submitted;
    } cases[] = {
        {ScheduledPaperProgress::notStarted, "待完成", false},
        {ScheduledPaperProgress::blank, "空白/作废交卷 · 需补做", false},
        {ScheduledPaperProgress::pending, "已交卷 · 待批改/复核", true},
        {ScheduledPaperProgress::graded, "已交卷 · 已评分", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(label(c.progress), c.label);
        EXPECT_EQ(isSubmitted(c.progress), c.submitted);
    }
}

// A store holding one sitting of a paper per entry, each with its attempts.
struct Sitting {
    PaperBlueprint paper;
    std::optional<Date> completedAt;
    std::vector<std::function<void(Attempt&)>> answers; // one attempt each, changed as given
    bool abandoned = false;
    // Must equal the id studentProfile() gives by default, or the sittings below would belong to
    // somebody else and come out as notStarted.
    Uuid student = testsupport::fixedID(1);
};

LearningStore storeWith(const std::vector<Sitting>& sittings)
{
    LearningStore store;
    for (const auto& s : sittings) {
        // The title calls even a full paper a daily one, yet the full-paper case below is still
        // recognised, so progress must go by the blueprint and not by this text.
        SessionRecord session({}, "每日小卷 · " + s.paper.id, "focus", std::nullopt);
        session.studentID = s.student;
        MockSession mock(testsupport::filledPaper(s.paper), Date(0));
        mock.completedAt = s.completedAt;
        mock.abandoned = s.abandoned;
        for (const auto& change : s.answers) {
            // Starts as an answered choice on the paper's first question; the change then turns it
            // into the kind of answer the case needs. Attempts live in the store and are tied to
            // their sitting only by the session id.
            auto attempt = Attempt::choice(session.id, mock.paper.questions.begin()->second, 0, Date(0));
            change(attempt);
            store.attempts.push_back(attempt);
        }
        session.mock = mock;
        store.sessions.push_back(session);
    }
    return store;
}

TEST(StudySchedule, ProgressFollowsTheLastSittingWithAnAnswer)
{
    const auto student = studentProfile();
    const auto cal = student.calendar();
    const auto tasks = StudySchedule::tasks(cal.date(2026, 1, 10, 9), student, allGoals(student)); // a Saturday
    // These are references into tasks, and the case table refers to them in turn, so tasks must
    // outlive both.
    const auto& daily = tasks[0];                                                                  // 0580, extended, all chapters
    const auto& full = tasks[6];                                                                   // 0580-P2
    ASSERT_EQ(full.blueprint.id, "0580-P2");
    const Date lastSecond = cal.date(2026, 1, 10, 23, 59, 59);
    const Date nextDay = cal.date(2026, 1, 11);

    const auto graded = [](Attempt&) {};
    // An index of -1 means that no option was chosen. Text without earned points is what keeps a
    // sitting pending.
    const auto unmarked = [](Attempt& a) { a.selectedIndex = -1, a.responseText = "an answer"; };
    const auto voided = [](Attempt& a) { a.voidedAt = Date(1); };
    // The choice at index 0 is still set here, so the status alone must make the answer count as
    // blank.
    const auto blank = [](Attempt& a) { a.gradingStatus = "unanswered"; };
    // This has neither text nor points. Beside a marked answer it leaves the sitting graded,
    // whereas unmarked would make it pending.
    const auto drawingOnly = [](Attempt& a) { a.selectedIndex = -1, a.drawingPNG = json::Bytes{{1}}; };
    const auto marked = [](Attempt& a) { a.selectedIndex = -1, a.responseText = "", a.earnedPoints = 2; };

    auto outsideChapters = daily.blueprint;
    // Dereferences an optional, which relies on the daily blueprint carrying a chapter list even
    // when the goal covers the whole course.
    outsideChapters.dailyChapterIDs->push_back("cambridge-2027-0500-R");
    auto coreDaily = daily.blueprint;
    coreDaily.tier = CourseTier::core;
    // Index 1 has to be a component other than 0580-P2, or the "another component" case would
    // match the task.
    const auto otherComponent = ExamBlueprints::papers("0580", CourseTier::extended)[1];

    // A sitting counts only if it was handed in on the task's day, not abandoned, by the same
    // student and on a matching paper. Among those, the last one with an answer that is neither
    // voided nor blank decides. With unmarked at 23:58:59 and only a voided answer at 23:59:59,
    // the earlier one wins and the result is pending; if no sitting has such an answer, the result
    // is blank.
    const struct {
        const char* name;
        const ScheduledPaperTask& task;
        std::vector<Sitting> sittings;
        ScheduledPaperProgress expected;
    } cases[] = {
        {"nothing sat", daily, {}, ScheduledPaperProgress::notStarted},
        {"handed in in the last second", daily, {{daily.blueprint, lastSecond, {graded}}}, ScheduledPaperProgress::graded},
        {"handed in at the next day's start", daily, {{daily.blueprint, nextDay, {graded}}}, ScheduledPaperProgress::notStarted},
        {"still running", daily, {{daily.blueprint, std::nullopt, {graded}}}, ScheduledPaperProgress::notStarted},
        {"abandoned", daily, {{daily.blueprint, lastSecond, {graded}, true}}, ScheduledPaperProgress::notStarted},
        {"another student's",
         daily,
         {{daily.blueprint, lastSecond, {graded}, false, testsupport::fixedID(2)}},
         ScheduledPaperProgress::notStarted},
        {"chapter outside the goal", daily, {{outsideChapters, lastSecond, {graded}}}, ScheduledPaperProgress::notStarted},
        {"other tier", daily, {{coreDaily, lastSecond, {graded}}}, ScheduledPaperProgress::notStarted},
        {"no answers", daily, {{daily.blueprint, lastSecond, {}}}, ScheduledPaperProgress::blank},
        {"all voided or blank", daily, {{daily.blueprint, lastSecond, {voided, blank}}}, ScheduledPaperProgress::blank},
        {"written answer awaiting marks",
         daily,
         {{daily.blueprint, lastSecond, {graded, unmarked}}},
         ScheduledPaperProgress::pending},
        {"drawing and marked written answers",
         daily,
         {{daily.blueprint, lastSecond, {drawingOnly, marked}}},
         ScheduledPaperProgress::graded},
        {"a later graded sitting wins",
         daily,
         {{daily.blueprint, lastSecond - 60, {unmarked}}, {daily.blueprint, lastSecond, {graded}}},
         ScheduledPaperProgress::graded},
        {"a later blank sitting passes to the earlier",
         daily,
         {{daily.blueprint, lastSecond - 60, {unmarked}}, {daily.blueprint, lastSecond, {voided}}},
         ScheduledPaperProgress::pending},
        {"the full paper", full, {{full.blueprint, lastSecond, {graded}}}, ScheduledPaperProgress::graded},
        {"a daily paper is no full paper", full, {{daily.blueprint, lastSecond, {graded}}}, ScheduledPaperProgress::notStarted},
        {"another component", full, {{otherComponent, lastSecond, {graded}}}, ScheduledPaperProgress::notStarted},
    };
    for (const auto& c : cases) EXPECT_EQ(c.task.progress(storeWith(c.sittings), cal), c.expected) << c.name;

    // The day is counted in the calendar given: the task's day starts on the 9th in New York, where
    // 20:00 of the 9th in Shanghai is still that morning.
    const auto early = storeWith({{daily.blueprint, cal.date(2026, 1, 9, 20), {graded}}});
    EXPECT_EQ(daily.progress(early, cal), ScheduledPaperProgress::notStarted);
    // In New York the task's day starts at 11:00 on the 9th and the sitting ended at 07:00, so
    // both fall on the same date.
    EXPECT_EQ(daily.progress(early, Calendar("America/New_York")), ScheduledPaperProgress::graded);
}

} // namespace
} // namespace learnkit
