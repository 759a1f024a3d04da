/*
 * Exercises actions a student starts outside a running question: asking for the course trend,
 * exporting records, retrying AI marking, taking over the exam goal and opening the member
 * account. Each test launches a model on its own AppModelTestBed, puts state in through
 * records().change or a controller, calls the action and reads the result back from the
 * controllers, the store or the exported file. Refusals are checked by showing that the state
 * stayed as it was. The table of practising states is shared, and two of the tests copy it to add
 * refusals of their own.
 */
#include "learnapp/controller/students_controller.hpp"
#include "learnkit/curriculum/curriculum_source.hpp"
#include "learnkit/insights/course_trend.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/member_cloud.hpp"
#include "support/qt_wait.hpp"
#include "support/question_fixtures.hpp"
#include "support/student_fixtures.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::AppModelTestBed;

namespace {

using Arrange = void (*)(AppModel&);
// States in which a student is practising or about to, each paired with the call that brings it
// about. The lambdas capture nothing, so they convert to the plain function pointer Arrange; an
// entry that needs a local object cannot be written this way.
const std::vector<std::pair<const char*, Arrange>> practising = {
    {"active", [](AppModel& m) { m.sessionGuard().didLock(); }},
    {"starting", [](AppModel& m) { m.sessionFlow().start(); }},
};

// A finished session of the current student to hang answers on.
SessionRecord finishedSession(AppModel& model, std::optional<Uuid> student)
{
    // The store receives a copy and the caller gets the local record, so callers hold a value with
    // the same id and not a reference into the vector, which a later push_back could leave
    // dangling.
    SessionRecord session({"cambridge-2027-0580-1"}, "Cambridge", "focus", std::nullopt);
    session.endedAt = session.startedAt + 600;
    session.studentID = student;
    model.records().change([&](learnapp::RecordsEdit& s) { s.sessions.push_back(session); });
    return session;
}

Uuid addAttempt(AppModel& model, Attempt attempt)
{
    // The id is read from the parameter, which equals the stored copy, so a test can later look
    // for exactly this attempt in the grading queue.
    model.records().change([&](learnapp::RecordsEdit& s) { s.attempts.push_back(attempt); });
    return attempt.id;
}

} // namespace

// A course trend not known yet is computed off the main thread, once however often it is asked for
// meanwhile, and is known, equal to one computed at once, when that work has reported; changed
// records make it unknown again.
TEST(AppModelDashboardActions, ACourseTrendNotKnownIsComputedOnceOffTheMainThread)
{
    AppModelTestBed bed;
    const auto model = bed.launch();
    auto& students = model->students();
    int reported = 0;
    QObject::connect(&students, &learnapp::StudentsController::courseTrendKnown, [&] { ++reported; });
    // Taken once, so that the repeated questions and the directly computed trend below all concern
    // the same moment.
    const auto now = students.now();
    // Round 1 starts with nothing known; both questions get nullopt but lead to one report. The
    // session added at the end of the round changes the records, so round 2 must start from
    // nullopt again and bring the count to 2.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(students.knownCourseTrend("0580", now), std::nullopt);
        EXPECT_EQ(students.knownCourseTrend("0580", now), std::nullopt);
        ASSERT_TRUE(testsupport::waitUntil([&] { return reported == round; }, 60000));
        EXPECT_EQ(students.knownCourseTrend("0580", now), courseTrend(model->records().store(), students.student(), "0580", now));
        finishedSession(*model, students.student().id);
    }
    testsupport::spin(100); // a second computation would have reported by now
    EXPECT_EQ(reported, 2);
}

TEST(AppModelDashboardActions, RecordsAreExportedWholePrettyAndSorted)
{
    AppModelTestBed bed;
    const auto model = bed.launch();
    finishedSession(*model, model->views().student().id);
    model->appendAudit(AuditKind::focusLost, "切换到其他窗口");
    const auto file = bed.root.parent_path() / "export.json";
    bed.files->answer = file;
    testsupport::holdBankFetch(*model); // a running fetch does not stop the export

    model->exports().exportRecords();
    EXPECT_EQ(bed.files->suggestedNames, std::vector<std::string>{"FocusDesk-records.json"});
    EXPECT_FALSE(model->navigation().message());
    const auto text = learnapp::readFileIfPresent(file);
    ASSERT_TRUE(text);
    // Reading the export back and writing both stores in the same form shows that no record was
    // lost. The next check compares the text itself, so layout and key order must match the
    // exported form too.
    EXPECT_EQ(writeLearningStore(readLearningStore(*text)), writeLearningStore(model->records().store()));
    EXPECT_EQ(json::encode(readLearningStore(*text), json::Form::exported), *text);
}

TEST(AppModelDashboardActions, ARecordsExportIsRefusedOrCancelledWithoutAWord)
{
    for (const auto& [name, arrange] : practising) {
        AppModelTestBed bed;
        const auto model = bed.launch();
        // An answer is prepared although the chooser should not be asked: if the refusal failed,
        // the export would leave a file behind and the second check would notice.
        bed.files->answer = bed.root / "export.json";
        arrange(*model);
        model->exports().exportRecords();
        EXPECT_TRUE(bed.files->suggestedNames.empty()) << name;
        EXPECT_FALSE(std::filesystem::exists(bed.root / "export.json")) << name;
    }
    // A new bed with no prepared answer covers the cancelled case. Here the chooser is asked once,
    // unlike in the refusals above, and still no message appears.
    AppModelTestBed bed;
    const auto model = bed.launch();
    model->exports().exportRecords(); // the chooser answers nothing: cancelled
    EXPECT_EQ(bed.files->suggestedNames.size(), 1u);
    EXPECT_FALSE(model->navigation().message());
}

TEST(AppModelDashboardActions, AFailedRecordsExportLeavesTheChosenFileAsItWas)
{
    // Writing fails: the folder does not exist.
    AppModelTestBed bed;
    const auto model = bed.launch();
    bed.files->answer = bed.root / "missing" / "export.json";
    model->exports().exportRecords();
    // Must be an ASSERT, because the next line dereferences the message.
    ASSERT_TRUE(model->navigation().message());
    EXPECT_NE(model->navigation().message()->find("export.json"), std::string::npos) << *model->navigation().message();

    // Encoding fails (a number JSON cannot hold): the file that was there stays whole.
    const auto file = bed.root / "export.json";
    AppModelTestBed::writeFile(file, "earlier export");
    bed.files->answer = file;
    // Without this the message of the first failure would still be showing, and the check after
    // the second export would pass whatever that export did.
    model->navigation().dismissMessage();
    auto unwritable = model->records().store();
    // The span is built with a valid length of 1 and then made infinite, so the length is the one
    // thing in this store that cannot be encoded.
    unwritable.timeSpans.emplace_back(Uuid::random(), std::nullopt, StudyPhase::answering, Date(0), Date(1), 1);
    unwritable.timeSpans.back().seconds = std::numeric_limits<double>::infinity();
    model->records().load(unwritable);
    model->exports().exportRecords();
    EXPECT_TRUE(model->navigation().message());
    // The old text surviving shows that the target is not emptied before encoding has succeeded.
    EXPECT_EQ(learnapp::readFileIfPresent(file), "earlier export");
}

TEST(AppModelDashboardActions, RetryQueuesThePendingAnswersTheAICanMark)
{
    AppModelTestBed bed;
    bed.curriculumEnabled = false;
    const auto model = bed.launch();
    // Both switches are turned on here so that the attempts below differ only in their own state
    // and not in whether marking is allowed at all.
    auto configuration = model->ai().configuration();
    configuration.enabled = true;
    configuration.autoGrade = true;
    model->ai().useConfiguration(configuration);
    const auto mine = finishedSession(*model, model->views().student().id);
    const auto others = finishedSession(*model, Uuid::random());
    const auto question = testsupport::generatedQuestion();
    // The common starting point is a typed, unmarked answer. Each variant below changes one thing
    // about it, so a wrong queue points to the condition that failed.
    const auto written = [&](const SessionRecord& session) { return Attempt::typed(session.id, question, "17", Date(1000)); };

    // Seven attempts follow and two belong in the queue: this untouched one and the one whose
    // marking service failed. The others drop out because they need review, already have points,
    // are voided, have no generated part or belong to another student's session.
    const auto waiting = addAttempt(*model, written(mine));
    auto failed = written(mine);
    failed.gradingStatus = "serviceFailed";
    const auto retried = addAttempt(*model, failed);
    auto sentToReview = written(mine);
    sentToReview.gradingStatus = std::string(GradingStatus::needsReview);
    addAttempt(*model, sentToReview);
    auto graded = written(mine);
    graded.earnedPoints = 3;
    addAttempt(*model, graded);
    auto voided = written(mine);
    voided.voidedAt = Date(2000);
    addAttempt(*model, voided);
    auto bankQuestion = question;
    bankQuestion.generated = std::nullopt; // no marking scheme of its own: the administrator marks it
    addAttempt(*model, Attempt::typed(mine.id, bankQuestion, "17", Date(1000)));
    addAttempt(*model, written(others));

    // While a session is starting, the retry is refused and the queue stays empty, although two
    // attempts would qualify. Cancelling the start lets the same call go through.
    model->sessionFlow().start();
    model->ai().retryAIPending();
    EXPECT_TRUE(model->ai().gradingQueue().empty());

    model->sessionFlow().cancelStarting();
    model->ai().retryAIPending();
    // Compared as a deque, so the order counts as well: the attempts are queued in the order in
    // which they were added.
    EXPECT_EQ(model->ai().gradingQueue(), (std::deque<Uuid>{waiting, retried}));
    EXPECT_EQ(model->ai().gradingCount(), 2);
    model->ai().retryAIPending(); // queued ones are not queued twice
    EXPECT_EQ(model->ai().gradingCount(), 2);
}

TEST(AppModelDashboardActions, TheExamGoalChoosesTierAndChapters)
{
    AppModelTestBed bed;
    const auto model = bed.launch();
    auto goal = testsupport::studyGoal(model->views().student().id, "0580", CourseTier::core, bed.clock->date + 1);
    // One chapter is kept from the goal's set, so the selection can equal it only if the goal's
    // chapters are really taken over and not replaced by the whole course.
    const std::set<std::string> chosen{*goal.chapterIDs.begin()};
    goal.chapterIDs = chosen;
    model->records().change([&](learnapp::RecordsEdit& s) { s.studyGoals.push_back(goal); });
    // A practice target is set first to show that applying the goal clears it.
    model->selection().setPracticeTarget("0580-1.1");

    model->selection().useExamGoalForPractice();
    EXPECT_EQ(model->selection().courseTier(), CourseTier::core);
    // The cast is to a reference, so a provider of another type throws std::bad_cast and fails the
    // test instead of yielding a null pointer.
    EXPECT_EQ(dynamic_cast<const CambridgeQuestionProvider&>(*model->selection().provider()).tier(), CourseTier::core);
    EXPECT_EQ(model->selection().selected(), chosen);
    EXPECT_FALSE(model->selection().practiceTargetKey());

    // A goal without a tier practises Core.
    model->selection().selectTier(CourseTier::extended);
    // The tier was just switched to Extended, so Core below must come from the call and cannot be
    // left over from the first goal. The new goal is dated one step later than the first, which
    // stays in the store; the full chapter set expected below shows that the new one is applied.
    model->records().change([&](learnapp::RecordsEdit& s) {
        s.studyGoals.push_back(testsupport::studyGoal(model->views().student().id, "0580", std::nullopt, bed.clock->date + 2));
    });
    model->selection().useExamGoalForPractice();
    EXPECT_EQ(model->selection().courseTier(), CourseTier::core);
    EXPECT_EQ(model->selection().selected(), testsupport::courseChapterIDs("0580"));
}

TEST(AppModelDashboardActions, TheExamGoalIsRefusedWhenItCannotApply)
{
    auto states = practising;
    states.emplace_back("busy", [](AppModel& m) { testsupport::holdBankFetch(m); });
    states.emplace_back("bank in use", [](AppModel& m) { m.selection().useDemo(); });
    states.emplace_back("no goal",
                        [](AppModel& m) { m.records().change([](learnapp::RecordsEdit& s) { s.studyGoals.clear(); }); });
    for (const auto& [name, arrange] : states) {
        AppModelTestBed bed;
        const auto model = bed.launch();
        auto goal = testsupport::studyGoal(model->views().student().id, "0580", CourseTier::core, bed.clock->date + 1);
        goal.chapterIDs = {*goal.chapterIDs.begin()};
        model->records().change([&](learnapp::RecordsEdit& s) { s.studyGoals.push_back(goal); });
        model->selection().setPracticeTarget("0580-1.1");
        // Runs after the goal and the target are in place, because the "no goal" entry works by
        // clearing the goals again.
        arrange(*model);
        // Read after the arrangement, which may itself change the selection; only what
        // useExamGoalForPractice does is under test.
        const auto selected = model->selection().selected();

        model->selection().useExamGoalForPractice();
        // The goal asks for Core and a single chapter, so applying even part of it would show up
        // in one of these three checks.
        EXPECT_EQ(model->selection().courseTier(), CourseTier::extended) << name;
        EXPECT_EQ(model->selection().selected(), selected) << name;
        EXPECT_TRUE(model->selection().practiceTargetKey()) << name;
    }
}

TEST(AppModelDashboardActions, TheMemberAccountReplacesTheProfileSheet)
{
    auto states = practising;
    states.emplace_back("busy", [](AppModel& m) { testsupport::holdBankFetch(m); });
    testsupport::FakeCloudServer cloud(testsupport::FakeCloudServer::Scheme::http);
    // Declared outside the loop so that the branch without an arrangement can fill it. It is tied
    // to the model of one round and is therefore reset at the end of the body, before that model
    // is destroyed.
    std::unique_ptr<testsupport::HeldCloudOperation> held;
    // A null arrangement marks the case that needs the local cloud and held objects, which a plain
    // function pointer cannot reach.
    states.emplace_back("cloud busy", nullptr);
    for (const auto& [name, arrange] : states) {
        AppModelTestBed bed;
        const auto model = bed.launch();
        // Before the sheet, which would refuse a start.
        if (arrange)
            arrange(*model);
        else
            held = std::make_unique<testsupport::HeldCloudOperation>(*model, cloud);
        model->navigation().present(AppModel::Sheet::studentProfile);
        model->cloud().openCloudAccount();
        EXPECT_FALSE(model->cloud().cloudVisible()) << name;
        EXPECT_TRUE(model->navigation().presented(AppModel::Sheet::studentProfile)) << name;
        held.reset();
    }
    // With nothing in the way, the same two calls close the sheet and show the account, so the
    // refusals above are not just a call without effect.
    AppModelTestBed bed;
    const auto model = bed.launch();
    model->navigation().present(AppModel::Sheet::studentProfile);
    model->cloud().openCloudAccount();
    EXPECT_TRUE(model->cloud().cloudVisible());
    EXPECT_FALSE(model->navigation().presented(AppModel::Sheet::studentProfile));
}
