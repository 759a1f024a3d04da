/*
 * Exercises StudentsController on a LearningTestBed that holds the records, the clock, the flags
 * for running work and open sheets, and counters for writes and announcements. The fixture loads
 * two profiles with Ann active; a test sets flags on the bed, calls the controller and reads the
 * outcome from memory or from onDisk(). Refusals take two forms: saving and choosing a profile
 * through the sheet or the settings throw StudyError, while switching students and starting
 * targeted practice leave a message or do nothing.
 */
#include "learnapp/controller/students_controller.hpp"

#include "learnkit/insights/student_records.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/learning_test_bed.hpp"
#include "support/report_store_fixture.hpp"
#include "support/student_fixtures.hpp"

#include <gtest/gtest.h>

namespace {

using namespace testsupport;
using learnkit::CourseTier;
using learnkit::LearningStore;
using learnkit::StudentProfile;
using learnkit::Uuid;

// The number gives a stable id, so a test can name a student as fixedID(n) without looking it up.
// Fields not set here keep the values of the shared fixture, which the editing test relies on when
// it compares createdAt.
StudentProfile named(int n, std::string name)
{
    auto p = studentProfile(std::move(name));
    p.id = fixedID(n);
    p.dailyCourseTargets = StudentProfile::defaultDailyCourseTargets();
    return p;
}

class StudentsControllerTest : public testing::Test {
protected:
    StudentsControllerTest()
    {
        LearningStore s;
        s.students = {named(1, "Ann"), named(2, "Bo")};
        s.activeStudentID = fixedID(1);
        // Runs before the load so that the records start with default goals; the goal and targeted
        // practice tests build on the 0580 goal of fixedID(1).
        s.bootstrapInsights(bed.clock);
        bed.load(s);
    }

    // Puts the session straight into the records in memory, past the controller. A closed one runs
    // from 100 to 50 before the clock; an open one has no end. The result is a copy, so changing
    // it does not change the records.
    learnkit::SessionRecord session(std::optional<Uuid> owner, bool open = false)
    {
        learnkit::SessionRecord r;
        r.id = Uuid::random();
        r.startedAt = bed.clock - 100;
        if (!open) r.endedAt = bed.clock - 50;
        r.studentID = owner;
        r.mode = "focus";
        bed.records.sessions.push_back(r);
        return r;
    }

    // The student's own sheet may save: nothing runs and the sheet is open.
    void openSheet()
    {
        bed.profileSheet = true;
        // Set together with the sheet so that a test can see a successful save clear both flags.
        bed.entryRequired = true;
    }

    LearningTestBed bed;
    // Refers into bed and therefore has to be declared after it, since members are initialised in
    // order of declaration.
    learnapp::StudentsController& students = bed.students;
};

TEST_F(StudentsControllerTest, SessionsWithoutStudentBelongToTheFirstProfile)
{
    const auto unowned = session(std::nullopt);
    const auto bos = session(fixedID(2));
    // With Ann active, the session without an owner counts as hers and Bo's is left out.
    ASSERT_EQ(students.studentSessions().size(), 1u);
    EXPECT_EQ(students.studentSessions()[0]->id, unowned.id);

    bed.records.activeStudentID = fixedID(2);
    // The unowned session does not follow the active student: it stays with the first profile, so
    // Bo sees only his own.
    ASSERT_EQ(students.studentSessions().size(), 1u);
    EXPECT_EQ(students.studentSessions()[0]->id, bos.id);

    bed.records.students.clear();
    // With no profiles there is no first one to inherit the unowned session, so even fixedID(1)
    // gets nothing.
    EXPECT_TRUE(learnkit::StudentRecords::sessions(bed.records, fixedID(1)).empty());
}

TEST_F(StudentsControllerTest, LatestReportIsTheLastStoredOfTheStudent)
{
    learnkit::StudyReport later, earlier, other;
    later.id = Uuid::random(), later.studentID = fixedID(1), later.start = learnkit::Date(900);
    earlier.id = Uuid::random(), earlier.studentID = fixedID(1), earlier.start = learnkit::Date(100);
    other.id = Uuid::random(), other.studentID = fixedID(2);
    // Storage order decides, not the start: the report starting at 100 stands after the one
    // starting at 900 and wins. The last entry belongs to another student and is passed over.
    bed.records.reportSnapshots = {later, earlier, other};
    EXPECT_EQ(students.latestReport()->id, earlier.id);
}

TEST_F(StudentsControllerTest, ScoreTextFollowsTheGradeStyle)
{
    EXPECT_EQ(students.scoreText(std::nullopt), "尚未测评");
    EXPECT_EQ(students.scoreText(80), "80.0 / 100");
    bed.style = learnkit::GradeStyle::letters;
    // A missing score is answered the same way in both styles, so no letter is looked up for it.
    EXPECT_EQ(students.scoreText(std::nullopt), "尚未测评");
    EXPECT_EQ(students.scoreText(80), bed.scale.letter(80) + " · 80.0 / 100");

    learnkit::CourseInsight insight;
    insight.score = 42.26;
    bed.style = learnkit::GradeStyle::percentage;
    // One decimal is kept, so 42.26 becomes 42.3; a course score also carries a suffix that the
    // plain score text lacks.
    EXPECT_EQ(students.courseScoreText(insight), "42.3 / 100 · 暂定");
    insight.score = std::nullopt;
    EXPECT_EQ(students.courseScoreText(insight), "尚未测评");
}

TEST_F(StudentsControllerTest, ProfilesCannotChangeWhileAnythingRunsOrAnySessionIsOpen)
{
    // The idle state is checked first, so each refusal below can be put down to the one thing that
    // was changed.
    EXPECT_TRUE(students.canManagePersonalProfile());
    // Pointers to members let one loop raise each flag alone, with running reset before each
    // round. A flag added to Activity has to be added to this list by hand.
    for (bool learnapp::Activity::*flag : {&learnapp::Activity::active, &learnapp::Activity::starting, &learnapp::Activity::busy,
                                           &learnapp::Activity::calibrating, &learnapp::Activity::cloudBusy}) {
        bed.running = {};
        bed.running.*flag = true;
        EXPECT_FALSE(students.canManagePersonalProfile());
    }
    bed.running = {};
    bed.healthy = false;
    EXPECT_FALSE(students.canManagePersonalProfile());
    bed.healthy = true;
    session(fixedID(2), true); // another student's
    EXPECT_FALSE(students.canManagePersonalProfile());
}

TEST_F(StudentsControllerTest, CreatingAProfileRefusesATakenNameAndActivatesTheNewOne)
{
    openSheet();
    // The inner catch checks the text and rethrows so that EXPECT_THROW can check the type; a call
    // that throws nothing fails there as well.
    EXPECT_THROW(
        {
            try {
                // Names are compared after trimming and without regard to case, so this one
                // collides with "Bo".
                students.savePersonalProfile("  bo \n", "Asia/Singapore", StudentProfile::defaultDailyCourseTargets(), 5, true);
            } catch (const learnkit::StudyError& e) {
                EXPECT_STREQ(e.what(), "已有同名资料，请选择已有资料或使用不同昵称。");
                throw;
            }
        },
        learnkit::StudyError);
    EXPECT_EQ(bed.writes, 0);

    students.savePersonalProfile("  Cai ", "Asia/Singapore", StudentProfile::defaultDailyCourseTargets(), 5, true);
    const auto added = bed.onDisk().students.back();
    EXPECT_EQ(added.name, "Cai");
    // The call passes no daily target; 60 is what a new profile starts with.
    EXPECT_EQ(added.dailyTarget, 60);
    EXPECT_EQ(added.weeklyDays, 5);
    EXPECT_EQ(added.createdAt, bed.clock);
    EXPECT_EQ(bed.onDisk().activeStudentID, added.id);
    EXPECT_EQ(students.student().id, added.id);
    EXPECT_EQ(bed.studentChanges, 1);
    EXPECT_FALSE(bed.profileSheet);
    EXPECT_FALSE(bed.entryRequired);
    // A new profile gets its default goals.
    EXPECT_NE(bed.records.goal(added.id, "0580", learnkit::StudentRecords::distantFuture), nullptr);
}

TEST_F(StudentsControllerTest, EditingKeepsOwnNameAndTheFieldsTheSheetDoesNotShow)
{
    // 45 differs from the 60 of a new profile, so a save that fell back to defaults would be
    // noticed.
    bed.records.students[0].dailyTarget = 45;
    bed.records.students[0].replaceWeekendMiniPapers = true;
    openSheet();
    // False as the last argument edits the active profile instead of adding one. "ANN" equals the
    // stored "Ann" apart from case, so the duplicate check has to leave out the profile being
    // edited.
    students.savePersonalProfile("ANN", "Europe/London", StudentProfile::defaultDailyCourseTargets(), 3, false);
    const auto saved = bed.onDisk().students[0];
    EXPECT_EQ(saved.name, "ANN");
    EXPECT_EQ(saved.timeZoneID, "Europe/London");
    EXPECT_EQ(saved.dailyTarget, 45);
    EXPECT_EQ(saved.replaceWeekendMiniPapers, true);
    EXPECT_EQ(saved.createdAt, studentProfile().createdAt);
    // An edit does not change who is active, so no change of student is announced.
    EXPECT_EQ(bed.studentChanges, 0);
}

TEST_F(StudentsControllerTest, OwnOperationsAreRefusedOutsideTheOpenSheet)
{
    EXPECT_THROW(students.savePersonalProfile("Cai", "Asia/Singapore", {}, 7, true), learnkit::StudyError);
    try {
        students.useStudentProfile(fixedID(2));
        // Reached only when nothing was thrown; it fails the test, which would otherwise pass
        // without checking the message.
        FAIL();
    } catch (const learnkit::StudyError& e) {
        EXPECT_STREQ(e.what(), "请先完成当前学习会话，再选择自己的资料。");
    }
    openSheet();
    // An unknown id is refused even with the sheet open, and the refusal leaves the sheet open for
    // the valid choice that follows.
    EXPECT_THROW(students.useStudentProfile(Uuid::random()), learnkit::StudyError);
    students.useStudentProfile(fixedID(2));
    EXPECT_EQ(bed.onDisk().activeStudentID, fixedID(2));
    EXPECT_FALSE(bed.profileSheet);
}

TEST_F(StudentsControllerTest, InvalidProfilesAreRefusedWithTheirOwnMessage)
{
    openSheet();
    auto targets = StudentProfile::defaultDailyCourseTargets();
    // Only this course is altered, so the refusal comes from 61; the second call restores the
    // targets and spoils the time zone instead.
    targets["0580"] = 61;
    EXPECT_THROW(students.savePersonalProfile("Cai", "Asia/Singapore", targets, 7, true), learnkit::StudyError);
    EXPECT_THROW(students.savePersonalProfile("Cai", "Nowhere/City", StudentProfile::defaultDailyCourseTargets(), 7, true),
                 learnkit::StudyError);
    EXPECT_EQ(bed.writes, 0);
    EXPECT_TRUE(bed.profileSheet);
}

TEST_F(StudentsControllerTest, AFailedWriteKeepsTheRecordsAsTheyWere)
{
    openSheet();
    // A full copy, because the comparison below needs the values from before the failed save.
    const auto before = bed.records;
    bed.breakWrites();
    EXPECT_ANY_THROW(students.savePersonalProfile("Cai", "Asia/Singapore", StudentProfile::defaultDailyCourseTargets(), 7, true));
    EXPECT_EQ(bed.records.students, before.students);
    EXPECT_EQ(bed.records.activeStudentID, before.activeStudentID);
    EXPECT_EQ(bed.studentChanges, 0);
    EXPECT_TRUE(bed.profileSheet);

    // The same write failure reaches the user differently here: switchStudent() catches it and
    // leaves a message, and the active student stays Ann.
    students.switchStudent(fixedID(2));
    ASSERT_EQ(bed.messages.size(), 1u);
    EXPECT_FALSE(bed.messages[0].empty());
    EXPECT_EQ(students.student().id, fixedID(1));
}

TEST_F(StudentsControllerTest, SwitchingIgnoresTheActiveAndUnknownProfiles)
{
    students.switchStudent(fixedID(1));
    students.switchStudent(Uuid::random());
    EXPECT_EQ(bed.writes, 0);
    EXPECT_EQ(bed.studentChanges, 0);
    bed.running.busy = true;
    // Bo is a valid choice, so it is the busy flag alone that stops this switch; the same call
    // goes through once running is reset.
    students.switchStudent(fixedID(2));
    EXPECT_EQ(bed.writes, 0);
    bed.running = {};
    students.switchStudent(fixedID(2));
    EXPECT_EQ(bed.onDisk().activeStudentID, fixedID(2));
    EXPECT_EQ(bed.studentChanges, 1);
    // None of the ignored switches left a message either, unlike a switch whose write fails.
    EXPECT_TRUE(bed.messages.empty());
}

TEST_F(StudentsControllerTest, AdministratorOperationsNeedTheOpenSettings)
{
    auto profile = named(3, "Ann");
    try {
        students.saveStudent(profile);
        FAIL();
    } catch (const learnkit::StudyError& e) {
        EXPECT_STREQ(e.what(), "请在存储正常时进入管理员设置管理学生。");
    }
    try {
        students.saveGoal("0455", std::nullopt, courseChapterIDs("0455"));
        FAIL();
    } catch (const learnkit::StudyError& e) {
        EXPECT_STREQ(e.what(), "请在存储正常时进入管理员设置管理考试目标。");
    }
    bed.settings = true;
    bed.running.cloudBusy = true;  // the administrator is not held back by a sync
    students.saveStudent(profile); // names are not compared here
    EXPECT_EQ(bed.onDisk().students.size(), 3u);
    // Saving a profile with a new id also makes it the active one.
    EXPECT_EQ(students.student().id, fixedID(3));
}

TEST_F(StudentsControllerTest, AGoalIsRecordedOnlyWhenTierOrChaptersChange)
{
    bed.settings = true;
    const auto all = courseChapterIDs("0580");
    students.saveGoal("0580", CourseTier::extended, all); // bootstrap's goal: Extended over every chapter
    EXPECT_EQ(bed.writes, 0);
    EXPECT_EQ(bed.goalRecords, 0);

    const std::set<std::string> first{*all.begin()};
    // The tier is unchanged, so the smaller set of chapters alone is enough to record a new goal.
    students.saveGoal("0580", CourseTier::extended, first);
    EXPECT_EQ(bed.goalRecords, 1);
    // Kept in a variable so that the store still exists when the pointer returned by goal() is
    // read.
    const auto disk = bed.onDisk();
    const auto* latest = disk.goal(fixedID(1), "0580", learnkit::StudentRecords::distantFuture);
    ASSERT_NE(latest, nullptr);
    EXPECT_EQ(latest->chapterIDs, first);

    // Both calls are refused with the settings open: the first gives 0455 a tier, the second gives
    // 0580 no chapters.
    EXPECT_THROW(students.saveGoal("0455", CourseTier::core, courseChapterIDs("0455")), learnkit::StudyError);
    EXPECT_THROW(students.saveGoal("0580", CourseTier::core, {}), learnkit::StudyError);
}

TEST_F(StudentsControllerTest, TargetedPracticeNeedsAIAndAPointOfTheLatestGoal)
{
    const auto goal = *bed.records.goal(fixedID(1), "0580", learnkit::StudentRecords::distantFuture);
    const auto targets = goal.targets();
    ASSERT_FALSE(targets.empty());
    // The key is taken from a target of the goal in force, so the controller can find the point
    // again; the copy below changes only that key.
    learnkit::PracticeRecommendation rec{Uuid::random(), "0580", targets.front().coverageKey(), "t", "r"};

    bed.ai.enabled = false;
    students.startTargeted(rec);
    EXPECT_EQ(bed.messages.back(), "针对细分考点练习需要启用远程模型服务。");

    bed.ai.enabled = true;
    auto gone = rec;
    gone.knowledgeID = "no-such-point";
    students.startTargeted(gone);
    EXPECT_EQ(bed.messages.back(), "该推荐已不在当前考试目标内，请生成最新报告。");
    EXPECT_TRUE(bed.practised.empty());

    bed.running.starting = true;
    // The recommendation is valid and AI is on, so only the starting flag holds this call back.
    students.startTargeted(rec);
    EXPECT_TRUE(bed.practised.empty());

    bed.running = {};
    students.startTargeted(rec);
    ASSERT_EQ(bed.practised.size(), 1u);
    EXPECT_EQ(bed.practised[0].courseCode, "0580");
    EXPECT_EQ(bed.practised[0].tier, CourseTier::extended);
    // The recommendation was given neither chapter nor tier, so the request has to take them from
    // the goal and the target matching its key.
    EXPECT_EQ(bed.practised[0].chapterID, targets.front().chapterID());
    EXPECT_EQ(bed.practised[0].coverageKey, rec.knowledgeID);
}

} // namespace
