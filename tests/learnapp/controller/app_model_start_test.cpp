/*
 * Covers starting a practice session: when a start is refused, what it writes and in which order,
 * and how late or failed questions are handled. A start asks the provider for a question, then
 * writes the session record and the waiting time, and only then engages the lock. In focus mode
 * the session runs at once; in strict mode it waits until the lock reports the assessment. The
 * tests hold back or release the provider's answers and set the clock by hand, waiting for a
 * condition where something must happen and spinning for a short while where nothing may.
 */
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/member_cloud.hpp"
#include "support/practice_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::demoChoice;
using testsupport::PracticeFixture;
using testsupport::waitUntil;

namespace {

// The first text is shown to the user, the second goes into the audit event; both come from the
// same refusal.
const std::string strictRefused = "正式评估模式需要系统自动评估模式，Linux 不提供。当前版本可使用专注模式进行功能试用。";
const std::string strictRefusedDetail = "当前构建未配置自动评估权限，未开始练习。";

} // namespace

TEST(AppModelStart, IsRefusedWithoutAWordWhileAnythingElseGoesOn)
{
    testsupport::FakeCloudServer cloud(testsupport::FakeCloudServer::Scheme::http);
    // Lives outside the loop because the cloud case fills it through a reference capture and it
    // must last until the checks are done.
    std::unique_ptr<testsupport::HeldCloudOperation> held;
    const std::vector<std::pair<std::string, std::function<void(AppModel&)>>> cases{
        {"no chapter", [](AppModel& m) { m.selection().chooseChapters({}); }},
        {"busy", [](AppModel& m) { testsupport::holdBankFetch(m); }},
        {"profile sheet", [](AppModel& m) { m.navigation().present(AppModel::Sheet::studentProfile); }},
        {"storage", [](AppModel& m) { m.records().markUnhealthy(); }},
        {"cloud", [&](AppModel& m) { held = std::make_unique<testsupport::HeldCloudOperation>(m, cloud); }},
        {"session", [](AppModel& m) { testsupport::AppModelTestBed::lockDown(m); }},
    };
    for (const auto& [name, prepare] : cases) {
        PracticeFixture practice;
        prepare(*practice);
        // An answer lies ready, so a start that wrongly went ahead could complete and leave a
        // record for the checks to find.
        practice.provider->answer(demoChoice());
        practice->sessionFlow().start();
        // There is no event to wait for when nothing happens, so the loop gets a short time to run
        // whatever was queued.
        testsupport::spin(30);
        EXPECT_FALSE(practice->session().starting()) << name;
        EXPECT_FALSE(practice->navigation().message()) << name;
        EXPECT_EQ(practice.provider->callCount(), 0u) << name;
        EXPECT_TRUE(practice->records().store().sessions.empty()) << name;
        EXPECT_TRUE(practice->records().store().auditEvents.empty()) << name;
        // The held operation was built on this round's model, so it is released before the fixture
        // goes out of scope.
        held.reset();
    }

    // A member whose records were never restored on this machine.
    PracticeFixture restoring([](testsupport::AppModelTestBed& bed) {
        bed.credentials = std::make_shared<testsupport::ScriptedCredentials>();
        bed.credentials->session = CloudSession{{Uuid::random(), "mei"}, "token", 1.9e9};
    });
    // Signed in, but with no local cache put in place: the model counts as restoring, and that
    // alone blocks the start.
    ASSERT_TRUE(restoring->cloud().cloudRestoring());
    restoring->sessionFlow().start();
    testsupport::spin(30);
    EXPECT_FALSE(restoring->session().starting());
    EXPECT_TRUE(restoring->records().store().sessions.empty());
}

TEST(AppModelStart, StrictModeWithoutTheAssessmentFacilityIsRefusedWithOneEventAndNoRecord)
{
    // A practice start and a mock start are refused alike.
    const auto paper = testsupport::filledPaper(ExamBlueprints::papers("0455", CourseTier::core).at(0));
    // Pairs of withLock and mock. They cover a lock that reports itself unavailable and no lock at
    // all, each for practice and for a mock exam.
    const std::vector<std::pair<bool, bool>> cases{{true, false}, {false, false}, {true, true}, {false, true}};
    for (const auto& [withLock, mock] : cases) {
        PracticeFixture practice;
        testsupport::saveStrictMode(*practice, true);
        practice.lock.available = false;
        if (!withLock) practice->setLock(nullptr);
        if (mock) {
            // The paper belongs to a curriculum course, and a course can be selected only on the
            // curriculum source, so the source comes first, then the course, then the paper.
            if (!practice->selection().usingCambridge()) practice->selection().useCambridge();
            practice->selection().selectCourse("0455");
            practice->records().change([&](learnapp::RecordsEdit& records) { records.examPapers.push_back(paper); });
            practice->papers().useSavedPaper(paper.id);
            ASSERT_TRUE(practice->papers().preparedPaper());
            practice->mockExam().startMock(practice->papers().preparedPaper());
        } else {
            practice->sessionFlow().start();
        }

        EXPECT_EQ(practice->navigation().message(), strictRefused);
        EXPECT_FALSE(practice->session().starting());
        EXPECT_TRUE(practice->records().store().sessions.empty());
        ASSERT_EQ(practice->records().store().auditEvents.size(), 1u);
        EXPECT_EQ(practice.lastEvent().kind, AuditKind::assessmentStartFailed);
        EXPECT_EQ(practice.lastEvent().detail, strictRefusedDetail);
        // The refusal is saved at once, not just kept in memory.
        EXPECT_EQ(practice.bed.readRecords()->auditEvents.size(), 1u);
        EXPECT_EQ(practice.provider->callCount(), 0u);
    }
}

TEST(AppModelStart, FocusStartSavesTheRecordBeforeLockingAndBecomesActive)
{
    PracticeFixture practice;
    auto& model = *practice;
    auto& clock = *practice.bed.clock;
    // Given out of alphabetical order, so the sorted list expected in the record and in the
    // settings proves something.
    model.selection().chooseChapters({"physics-motion", "math-geometry", "chemistry-atoms"});
    // date is the wall clock and awake the uptime. They are set apart so the test can tell which
    // one each value comes from.
    clock.date = Date(1000);
    clock.awake = 50;
    model.sessionFlow().start();
    EXPECT_TRUE(model.session().starting());
    EXPECT_TRUE(model.sessionFlow().startPending());
    ASSERT_TRUE(waitUntil([&] { return practice.provider->callCount() == 1; }));
    EXPECT_EQ(practice.provider->call(0).chapterIDs, model.selection().selected());
    // A first question has no earlier one to exclude or reject.
    EXPECT_EQ(practice.provider->call(0).excluding, std::nullopt);
    EXPECT_EQ(practice.provider->call(0).rejecting, std::nullopt);

    // The question arrives 3 s later by the wall clock, 2.5 s of uptime.
    clock.date = Date(1003);
    clock.awake = 52.5;
    practice.provider->answer(demoChoice());
    // The record is written only after the question has arrived, so the checks on it must wait
    // until the start is no longer pending.
    ASSERT_TRUE(waitUntil([&] { return !model.sessionFlow().startPending(); }));

    const auto& record = practice.record();
    const std::vector<std::string> sorted{"chemistry-atoms", "math-geometry", "physics-motion"};
    EXPECT_EQ(record.chapterIDs, sorted);
    // The session begins when the question arrives, not at the button press at 1000; the time
    // before it goes into the waiting span.
    EXPECT_EQ(record.startedAt, Date(1003));
    EXPECT_EQ(record.lastSeenAt, Date(1003));
    EXPECT_FALSE(record.endedAt);
    EXPECT_EQ(record.source, "内置演示题库");
    EXPECT_EQ(record.mode, "focus");
    EXPECT_FALSE(record.interrupted);
    EXPECT_EQ(record.practiceCheckpoint, PracticeCheckpoint::unanswered(demoChoice()));
    EXPECT_EQ(record.studentID, model.views().student().id);
    ASSERT_TRUE(model.views().currentGoal());
    EXPECT_EQ(record.goalID, model.views().currentGoal()->id);
    EXPECT_EQ(record.bootSessionID, practice.bed.bootIdentifier);
    EXPECT_EQ(practice.bed.settings->texts("selectedChapters"), sorted);

    ASSERT_EQ(model.records().store().timeSpans.size(), 1u);
    const auto& waiting = model.records().store().timeSpans[0];
    EXPECT_EQ(waiting.sessionID, record.id);
    // No question was on screen during the wait, so the span belongs to the session alone.
    EXPECT_EQ(waiting.questionID, std::nullopt);
    EXPECT_EQ(waiting.phase, StudyPhase::waiting);
    EXPECT_EQ(waiting.startedAt, Date(1000));
    EXPECT_EQ(waiting.endedAt, Date(1003));
    // Taken from uptime, 52.5 - 50 = 2.5, although the start and end dates are 3 s apart.
    EXPECT_EQ(waiting.seconds, 2.5);

    EXPECT_EQ(practice.lock.calls, std::vector<std::string>{"enterFocus"});
    EXPECT_TRUE(model.session().running());
    EXPECT_FALSE(model.session().starting());
    EXPECT_EQ(model.practice().sessionID(), record.id);
    EXPECT_EQ(model.practice().question(), demoChoice());
    EXPECT_EQ(model.practice().phase(), StudyPhase::answering);
    EXPECT_EQ(model.practice().questionShownAt(), Date(1003));
    EXPECT_TRUE(model.sessionFlow().heartbeatRunning());
    // The event belongs to the lock taking effect; the record itself was written earlier.
    EXPECT_EQ(practice.auditKinds(), std::vector<AuditKind>{AuditKind::sessionStarted});
    EXPECT_EQ(practice.lastEvent().detail, "刷题界面已启用。");
    EXPECT_EQ(practice.lastEvent().sessionID, record.id);

    const auto saved = practice.bed.readRecords();
    ASSERT_EQ(saved->sessions.size(), 1u);
    EXPECT_EQ(saved->sessions[0].id, record.id);
    EXPECT_EQ(saved->auditEvents.size(), 1u);
}

TEST(AppModelStart, StrictStartWaitsWithItsRecordForTheAssessmentSession)
{
    PracticeFixture practice;
    auto& model = *practice;
    testsupport::saveStrictMode(model, true);
    // True here means that the question was handled, not that the session runs: it is still
    // starting.
    ASSERT_TRUE(practice.startWith(demoChoice()));

    EXPECT_EQ(practice.record().mode, "assessment");
    EXPECT_EQ(practice.lock.calls, std::vector<std::string>{"beginAssessment"});
    EXPECT_TRUE(model.session().starting());
    EXPECT_FALSE(model.session().running());
    // No sessionStarted event may exist before the assessment has really begun.
    EXPECT_TRUE(practice.auditKinds().empty());

    // Neither a cancel nor a quit stops a start whose record is written.
    model.sessionFlow().cancelStarting();
    model.sessionGuard().requestExit(true);
    EXPECT_TRUE(model.session().starting());
    EXPECT_EQ(*practice.bed.terminations, 0);

    practice.lock.reportBegan();
    EXPECT_TRUE(model.session().running());
    EXPECT_FALSE(model.session().starting());
    EXPECT_EQ(practice.auditKinds(), std::vector<AuditKind>{AuditKind::sessionStarted});

    // A second report of the same lock starts nothing again.
    model.sessionGuard().didLock();
    EXPECT_EQ(practice.eventsOf(AuditKind::sessionStarted), 1u);
}

TEST(AppModelStart, ACancelledStartDropsItsLateQuestion)
{
    PracticeFixture practice;
    auto& model = *practice;
    const auto before = practice.recordsText();
    model.sessionFlow().start();
    ASSERT_TRUE(waitUntil([&] { return practice.provider->callCount() == 1; }));
    // The generation number marks which request an answer belongs to. Cancelling changes it, and
    // that is how the late answer is recognised as stale.
    const auto token = model.practice().generation();

    model.sessionFlow().cancelStarting();
    EXPECT_FALSE(model.session().starting());
    EXPECT_FALSE(model.sessionFlow().startPending());
    EXPECT_NE(model.practice().generation(), token);
    const auto renewed = model.practice().generation();
    model.sessionFlow().cancelStarting(); // nothing left to cancel
    // Without a pending start the number must stay, or a needless cancel would invalidate other
    // work in progress.
    EXPECT_EQ(model.practice().generation(), renewed);

    practice.provider->answer(demoChoice());
    testsupport::spin(50);
    // Compares the whole store as text, so any trace of the cancelled start would show, not just a
    // session.
    EXPECT_EQ(practice.recordsText(), before);
    EXPECT_FALSE(model.session().starting());
    EXPECT_FALSE(model.navigation().message());
    EXPECT_FALSE(model.practice().sessionID());
    EXPECT_TRUE(practice.lock.calls.empty());
}

TEST(AppModelStart, ASupersededStartNeitherEndsNorFeedsTheNewerOne)
{
    PracticeFixture practice;
    auto& model = *practice;
    model.sessionFlow().start();
    ASSERT_TRUE(waitUntil([&] { return practice.provider->callCount() == 1; }));
    // Cancelling doesn't withdraw the first request. Its answer is still owed, so two requests are
    // open once the second start has asked.
    model.sessionFlow().cancelStarting();
    model.sessionFlow().start();
    ASSERT_TRUE(waitUntil([&] { return practice.provider->callCount() == 2; }));

    // The first start's question arrives while the second still waits.
    practice.provider->answer(demoChoice("late"));
    testsupport::spin(50);
    // The stale answer must not clear the flags of the second start, which would let a third one
    // begin beside it.
    EXPECT_TRUE(model.session().starting());
    EXPECT_TRUE(model.sessionFlow().startPending());
    EXPECT_TRUE(model.records().store().sessions.empty());

    practice.provider->answer(demoChoice("fresh"));
    ASSERT_TRUE(waitUntil([&] { return model.session().running(); }));
    ASSERT_EQ(model.records().store().sessions.size(), 1u);
    EXPECT_EQ(model.practice().question()->id, "fresh");
}

TEST(AppModelStart, AFailedFetchOrSaveLeavesTheRecordsAsTheyWere)
{
    {
        PracticeFixture practice;
        // The failure is queued before the start, so the request meets it without further help.
        practice.provider->fail(StudyError::service("题库暂时不可用。"));
        practice->sessionFlow().start();
        ASSERT_TRUE(waitUntil([&] { return !practice->session().starting(); }));
        EXPECT_EQ(practice->navigation().message(), "题库暂时不可用。");
        EXPECT_TRUE(practice->records().store().sessions.empty());
        EXPECT_FALSE(practice->sessionFlow().startPending());
    }
    {
        PracticeFixture practice;
        auto& model = *practice;
        const auto before = practice.recordsText();
        // Broken only after the snapshot and before the start, so the first write to fail is the
        // one with the new session.
        practice.bed.breakWrites(practice.bed.recordsFile());
        // An AI-written question would be archived; the rollback takes that back too.
        ASSERT_TRUE(practice.startWith(testsupport::generatedQuestion()));
        // The rollback covers the session, the waiting span and the archived question together.
        EXPECT_EQ(practice.recordsText(), before);
        EXPECT_FALSE(model.session().starting());
        EXPECT_FALSE(model.session().running());
        EXPECT_FALSE(model.practice().sessionID());
        EXPECT_EQ(model.navigation().message(), practice.writeError());
        // A lock without a saved record must not happen, so the save has to succeed before the
        // lock is touched.
        EXPECT_TRUE(practice.lock.calls.empty());
    }
}

TEST(AppModelStart, AWaitMeasuredBackwardsIsStoredAsNoTime)
{
    PracticeFixture practice;
    practice.bed.clock->awake = 500;
    practice->sessionFlow().start();
    ASSERT_TRUE(waitUntil([&] { return practice.provider->callCount() == 1; }));
    // The uptime goes from 500 back to 400, which would give -100 s. The start still succeeds and
    // stores its span with 0, so totals never shrink.
    practice.bed.clock->awake = 400;
    practice.provider->answer(demoChoice());
    ASSERT_TRUE(waitUntil([&] { return practice->session().running(); }));
    ASSERT_EQ(practice->records().store().timeSpans.size(), 1u);
    EXPECT_EQ(practice->records().store().timeSpans[0].seconds, 0);
}

TEST(AppModelStart, OnlyAIWrittenQuestionsAreArchivedAndEachOnce)
{
    PracticeFixture practice;
    ASSERT_TRUE(practice.startWith(testsupport::generatedQuestion()));
    ASSERT_EQ(practice->records().store().questionArchive.size(), 1u);
    // The archive holds the complete question, not just its id.
    EXPECT_EQ(practice->records().store().questionArchive[0], testsupport::generatedQuestion());

    PracticeFixture plain;
    ASSERT_TRUE(plain.startWith(demoChoice()));
    EXPECT_TRUE(plain->records().store().questionArchive.empty());
}

TEST(AppModelStart, TargetedPracticeOutsideTheTierIsRefusedWhenAIWritesTheQuestions)
{
    testsupport::AppModelTestBed bed; // the curriculum source of the saved course
    auto model = bed.launch();
    ASSERT_TRUE(model->selection().usingCambridge());
    // Works on a copy; the change takes effect when the configuration is handed back below.
    auto ai = model->ai().configuration();
    ai.enabled = true;
    model->ai().useConfiguration(ai);
    model->selection().setPracticeTarget("0580-none:Extended:Content:1");
    model->sessionFlow().start();
    // Checked right after the call without waiting, so the refusal must come before any request is
    // sent.
    EXPECT_EQ(model->navigation().message(), "推荐考点与当前练习层级不一致，请重新选择。");
    EXPECT_FALSE(model->session().starting());
    EXPECT_TRUE(model->records().store().sessions.empty());
}
