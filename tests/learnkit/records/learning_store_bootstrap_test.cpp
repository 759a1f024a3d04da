/*
 * Checks how bootstrapInsights brings a learning store up to date in place: it makes sure there is
 * a student, an active student, complete daily targets and a goal per course, and it gives
 * sessions without a student to the first one. Its return value tells whether anything was
 * changed. The tests run it on stores that lack some of these parts, and several run it again to
 * show that a completed store is left as it is.
 */
#include "learnkit/records/learning_store.hpp"
#include "support/student_fixtures.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

using testsupport::fixedID;
using testsupport::studentProfile;

// Lies far after the session starts used below, so a test can tell which of the two a createdAt
// came from.
const Date now = Date(820000000);

SessionRecord sessionAt(Date startedAt, std::optional<Uuid> student = std::nullopt)
{
    SessionRecord s({}, "课程练习", "focus", std::nullopt);
    s.startedAt = startedAt;
    s.studentID = student;
    return s;
}

// "<course>:<tier>" of each goal, in store order.
std::vector<std::string> goalSummary(const LearningStore& store, const Uuid& student)
{
    std::vector<std::string> out;
    for (const auto& g : store.studyGoals)
        if (g.studentID == student) out.push_back(g.courseCode + ":" + (g.tier ? std::string(rawValue(*g.tier)) : "-"));
    return out;
}

// Six goals in catalogue order. A dash stands for a goal without a tier; here 0580 and 0653 carry
// one.
const std::vector<std::string> defaultGoals{"0580:Extended", "0500:-", "0264:-", "0455:-", "0653:Core", "0452:-"};

TEST(RecordBootstrap, AnEmptyStoreGetsADefaultStudentWithAGoalPerCourse)
{
    LearningStore store;
    EXPECT_TRUE(store.bootstrapInsights(now, "America/New_York"));
    ASSERT_EQ(store.students.size(), 1u);
    const auto& student = store.students[0];
    EXPECT_EQ(student.name, "默认学生");
    EXPECT_EQ(student.timeZoneID, "America/New_York");
    EXPECT_EQ(student.dailyTarget, 60);
    EXPECT_EQ(student.dailyCourseTargets, StudentProfile::defaultDailyCourseTargets());
    EXPECT_EQ(student.weeklyDays, 7);
    EXPECT_EQ(student.createdAt, now);
    EXPECT_FALSE(student.dailyPaperMinutes || student.replaceWeekendMiniPapers);
    EXPECT_EQ(store.activeStudentID, student.id);
    EXPECT_EQ(goalSummary(store, student.id), defaultGoals);
    // Goals take their course's full chapter list and the student's creation time, and must pass
    // their own validation.
    for (const auto& goal : store.studyGoals) {
        EXPECT_EQ(goal.chapterIDs, testsupport::courseChapterIDs(goal.courseCode)) << goal.courseCode;
        EXPECT_EQ(goal.createdAt, student.createdAt);
        EXPECT_EQ(goal.examYear, 2027);
        EXPECT_NO_THROW(goal.validated());
    }
    EXPECT_NO_THROW(student.validated());

    const auto once = writeLearningStore(store);
    // A second run with a later time and another zone reports no change, and the stored text stays
    // the same byte for byte, so repeating the call leaves the profile alone.
    EXPECT_FALSE(store.bootstrapInsights(now + 1000, "Asia/Shanghai"));
    EXPECT_EQ(writeLearningStore(store), once);
}

TEST(RecordBootstrap, TheMachineZoneAndTheCurrentTimeByDefault)
{
    LearningStore store;
    // The clock is read before and after the call, so the creation time can be bounded without
    // being known exactly.
    const Date before = Date::now();
    EXPECT_TRUE(store.bootstrapInsights());
    EXPECT_EQ(store.students[0].timeZoneID, Calendar::currentTimeZoneID());
    EXPECT_LE(before, store.students[0].createdAt);
    EXPECT_LE(store.students[0].createdAt, Date::now());
}

TEST(RecordBootstrap, SessionsWithoutAStudentGoToTheFirstStudent)
{
    LearningStore store;
    // The starts are not sorted, so 500 has to be found as the smallest of them, not taken from
    // the first session.
    store.sessions = {sessionAt(Date(700)), sessionAt(Date(500)), sessionAt(Date(900), fixedID(99))};
    EXPECT_TRUE(store.bootstrapInsights(now, "UTC"));
    const auto& student = store.students.at(0);
    EXPECT_EQ(student.createdAt, Date(500)); // the earliest session start
    EXPECT_EQ(store.sessions[0].studentID, student.id);
    EXPECT_EQ(store.sessions[1].studentID, student.id);
    EXPECT_EQ(store.sessions[2].studentID, fixedID(99)); // a student who no longer exists is left alone

    // With a student already present no default one is added, and the unowned session goes to that
    // student, whose fixture id is fixedID(1).
    LearningStore known;
    known.students = {studentProfile()};
    known.sessions = {sessionAt(Date(1))};
    known.bootstrapInsights(now, "UTC");
    EXPECT_EQ(known.students.size(), 1u);
    EXPECT_EQ(known.sessions[0].studentID, fixedID(1));
}

TEST(RecordBootstrap, ProfilesGetCompleteTargetsAndCurrentPaperLengths)
{
    // Targets end up with the six courses, clamped to 20 to 60: 70 becomes 60, 10 becomes 20, 9999
    // is dropped and the missing courses get 20. Paper lengths are not completed: absent ones stay
    // absent, and in the legacy map 15 for 0580 and 20 for 0264 become 30, while 40 and 45 stay.
    const struct {
        const char* name;
        std::optional<CourseIntegers> targets;
        std::optional<CourseIntegers> minutes;
        CourseIntegers expectedTargets;
        std::optional<CourseIntegers> expectedMinutes;
    } cases[] = {
        {"absent targets", std::nullopt, std::nullopt, StudentProfile::defaultDailyCourseTargets(), std::nullopt},
        {"empty targets", CourseIntegers{}, std::nullopt, StudentProfile::defaultDailyCourseTargets(), std::nullopt},
        {"clamped, completed, unknown key dropped",
         CourseIntegers{{"0580", 70}, {"0500", 10}, {"9999", 40}},
         std::nullopt,
         {{"0580", 60}, {"0500", 20}, {"0264", 20}, {"0455", 20}, {"0653", 20}, {"0452", 20}},
         std::nullopt},
        {"legacy lengths", std::nullopt, CourseIntegers{{"0580", 15}, {"0500", 40}, {"0264", 20}, {"0455", 45}},
         StudentProfile::defaultDailyCourseTargets(), CourseIntegers{{"0580", 30}, {"0500", 40}, {"0264", 30}, {"0455", 45}}},
    };
    for (const auto& c : cases) {
        LearningStore store;
        auto student = studentProfile();
        student.dailyCourseTargets = c.targets;
        student.dailyPaperMinutes = c.minutes;
        store.students = {student};
        EXPECT_TRUE(store.bootstrapInsights(now, "UTC")) << c.name;
        EXPECT_EQ(store.students[0].dailyCourseTargets, c.expectedTargets) << c.name;
        EXPECT_EQ(store.students[0].dailyPaperMinutes, c.expectedMinutes) << c.name;
        // The converted values must themselves pass as current, or a repeated run would report a
        // change again.
        EXPECT_FALSE(store.bootstrapInsights(now, "UTC")) << c.name;
    }
}

TEST(RecordBootstrap, TheActiveStudentMustExist)
{
    auto second = studentProfile("小红");
    second.id = fixedID(2);
    // An active id that matches no student is replaced by the first student's; one that matches is
    // kept even when it is not the first.
    const struct {
        const char* name;
        std::optional<Uuid> active;
        Uuid expected;
    } cases[] = {
        {"absent", std::nullopt, fixedID(1)},
        {"deleted", fixedID(7), fixedID(1)},
        {"the second student", fixedID(2), fixedID(2)},
    };
    for (const auto& c : cases) {
        LearningStore store;
        store.students = {studentProfile(), second};
        store.activeStudentID = c.active;
        store.bootstrapInsights(now, "UTC");
        EXPECT_EQ(store.activeStudentID, c.expected) << c.name;
    }
}

TEST(RecordBootstrap, MissingGoalsAreAppendedPerStudentInCatalogueOrder)
{
    LearningStore store;
    auto second = studentProfile("小红");
    second.id = fixedID(2);
    second.createdAt = Date(123);
    store.students = {studentProfile(), second};
    store.activeStudentID = fixedID(1);
    auto own = testsupport::studyGoal(fixedID(1), "0580", std::nullopt, Date(5)); // any tier, chapters and date count
    own.chapterIDs = {"cambridge-2027-0580-1"};
    store.studyGoals = {own};
    EXPECT_TRUE(store.bootstrapInsights(now, "UTC"));
    // The existing goal is neither moved nor completed: its missing tier and its single chapter
    // stay as they were.
    EXPECT_EQ(store.studyGoals[0], own);
    EXPECT_EQ(goalSummary(store, fixedID(1)),
              (std::vector<std::string>{"0580:-", "0500:-", "0264:-", "0455:-", "0653:Core", "0452:-"}));
    EXPECT_EQ(goalSummary(store, fixedID(2)), defaultGoals);
    // One existing goal plus five added for the first student and six for the second makes twelve,
    // so the second student's goals begin at index 6.
    ASSERT_EQ(store.studyGoals.size(), 12u);
    EXPECT_EQ(store.studyGoals[1].studentID, fixedID(1)); // grouped by student
    EXPECT_EQ(store.studyGoals[6].studentID, fixedID(2));
    EXPECT_EQ(store.studyGoals[6].createdAt, Date(123));
    EXPECT_FALSE(store.bootstrapInsights(now, "UTC"));
}

} // namespace
} // namespace learnkit
