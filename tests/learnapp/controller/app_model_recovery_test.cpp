/*
 * Covers what happens to sessions a previous run left open, and the neighbouring questions of when
 * the app may quit, ask for a student profile or start syncing. Records are written to the bed
 * before launch; launch marks open sessions as interrupted, and recoverIfNeeded then reopens the
 * last one, restoring its course and chapters. The focus lock is taken at once, while the question
 * comes back in a later turn, so tests check the state in between and then wait. In strict mode
 * the session counts as resumed only after the lock reports that the assessment began.
 */
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/session/session_end_controller.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/records/course_catalog.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/practice_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::AppModelTestBed;
using testsupport::PracticeFixture;
using testsupport::waitUntil;

namespace {

// Compared only for equality after the round trip through the checkpoint, so it need not be a
// complete image.
const json::Bytes drawing{{0x89, 'P', 'N', 'G'}};

// A record without an end date, which is what makes launch treat the session as left open. It was
// last seen at its start, as if the app had stopped before any heartbeat.
SessionRecord openSession(std::vector<std::string> chapters, std::string mode = "focus")
{
    SessionRecord record(std::move(chapters), "内置演示题库", std::move(mode), "11111111-2222-4333-8444-555555555555");
    record.startedAt = Date(700'000'000);
    record.lastSeenAt = record.startedAt;
    return record;
}

// Launches on records holding `sessions` (after the default student and goals).
PracticeFixture launchedOn(std::vector<SessionRecord> sessions, std::function<void(LearningStore&)> change = {})
{
    return PracticeFixture([&](AppModelTestBed& bed) {
        LearningStore store;
        // The goals must exist before the callback below runs, because one test looks a goal up
        // there to attach it to the session.
        store.bootstrapInsights(Date(600'000'000), "Asia/Shanghai");
        store.sessions = std::move(sessions);
        // Runs last, so it sees both goals and sessions. The default is an empty function, which
        // would throw if it were called.
        if (change) change(store);
        bed.writeRecords(store);
    });
}

// Keeps the catalogue's order, so positions 0 and 1 stand for two chapters of the same course.
std::vector<std::string> chaptersOf(const std::string& course)
{
    std::vector<std::string> ids;
    for (const auto& chapter : CambridgeCurriculum::courseWithID(course)->chapters()) ids.push_back(chapter.id);
    return ids;
}

} // namespace

TEST(AppModelRecovery, ACrashedStrictSessionIsLockedAtOnceAndResumedFromItsCheckpoint)
{
    auto earlier = openSession({"math-algebra"});
    // Both records are open, but only the last is reopened. Its "assessment" mode is what turns
    // strict mode on during recovery, although the settings start with it off.
    auto later = openSession({"physics-motion", "math-geometry"}, "assessment");
    const auto attemptID = Uuid::random();
    // Each field differs from a blank screen, so a field left out of the restore shows up in the
    // checks after the wait.
    later.practiceCheckpoint = PracticeCheckpoint{testsupport::demoWritten(), 2, "v = s / t", drawing, true, attemptID};
    auto practice = launchedOn({earlier, later});
    auto& model = *practice;
    EXPECT_FALSE(model.settings().strictMode());

    model.recoverIfNeeded();
    EXPECT_TRUE(model.session().reopened());
    EXPECT_TRUE(model.settings().strictMode());
    EXPECT_TRUE(model.session().running());
    EXPECT_TRUE(model.session().interrupted());
    EXPECT_TRUE(model.session().resuming());
    EXPECT_FALSE(model.practice().question()); // not before the resumption brings it back
    EXPECT_EQ(model.practice().sessionID(), later.id);
    EXPECT_EQ(model.selection().selected(), (std::set<std::string>{"math-geometry", "physics-motion"}));
    EXPECT_EQ(model.records().store().activeStudentID, model.records().store().students.front().id);
    EXPECT_EQ(model.practice().phase(), StudyPhase::paused);
    EXPECT_TRUE(model.sessionFlow().heartbeatRunning());
    // Only the window lock is taken in the same turn. The assessment is asked for later, once the
    // resumption runs.
    EXPECT_EQ(practice.lock.calls, std::vector<std::string>{"enterFocus"});
    EXPECT_FALSE(model.gateController().gate()); // no password

    // The lock is held as soon as the assessment is requested, but the session stays interrupted
    // until the test reports the beginning below.
    ASSERT_TRUE(waitUntil([&] { return practice.lock.held; }));
    EXPECT_EQ(model.practice().question(), testsupport::demoWritten());
    EXPECT_EQ(model.practice().choice(), 2);
    EXPECT_EQ(model.practice().writtenAnswer(), "v = s / t");
    EXPECT_EQ(model.practice().drawingPNG(), drawing);
    EXPECT_TRUE(model.practice().submitted());
    EXPECT_EQ(model.practice().currentAttemptID(), attemptID);
    EXPECT_EQ(practice.lock.calls, (std::vector<std::string>{"enterFocus", "beginAssessment"}));

    practice.lock.reportBegan();
    EXPECT_FALSE(model.session().interrupted());
    // The checkpoint was already submitted, so the student returns to reviewing rather than
    // answering.
    EXPECT_EQ(model.practice().phase(), StudyPhase::reviewing);
    // One detection for each of the two open records, then a single resumption for the one that
    // was reopened.
    EXPECT_EQ(practice.auditKinds(), (std::vector<AuditKind>{AuditKind::unexpectedExitDetected, AuditKind::unexpectedExitDetected,
                                                             AuditKind::sessionResumed}));
    const auto saved = practice.bed.readRecords();
    EXPECT_FALSE(saved->sessions[0].endedAt); // the earlier one stays as launch marked it
    EXPECT_TRUE(saved->sessions[0].interrupted);
}

TEST(AppModelRecovery, ASessionWithoutCheckpointGetsAFreshQuestion)
{
    auto practice = launchedOn({openSession({"math-algebra"})});
    auto& model = *practice;
    model.records().change([&](learnapp::RecordsEdit& s) {
        // The voided question is tied to this session, so its id has to reach the provider as one
        // to reject.
        s.auditEvents.emplace_back(s.sessions[0].id, AuditKind::questionVoided, "", Date(1), std::nullopt, std::string("qv"));
    });
    model.recoverIfNeeded();
    ASSERT_TRUE(waitUntil([&] { return practice.provider->callCount() == 1; }));
    const auto call = practice.provider->call(0);
    EXPECT_EQ(call.chapterIDs, std::set<std::string>{"math-algebra"});
    // There was no checkpoint, hence no current question to keep from coming up again.
    EXPECT_EQ(call.excluding, std::nullopt);
    EXPECT_EQ(call.rejecting, std::set<std::string>{"qv"});

    practice.provider->answer(testsupport::generatedQuestion());
    ASSERT_TRUE(waitUntil([&] { return !model.session().resuming(); }));
    EXPECT_FALSE(model.session().interrupted());
    EXPECT_EQ(model.practice().question(), testsupport::generatedQuestion());
    // The fresh question is saved in the record as well, so a second crash would find it there.
    EXPECT_EQ(practice.record().practiceCheckpoint->question, testsupport::generatedQuestion());
    EXPECT_TRUE(model.records().store().questionArchive.empty()); // a resumed question is not archived
}

TEST(AppModelRecovery, TheSessionsCourseReturnsWhenItsGoalStillCoversItsChapters)
{
    struct Case {
        std::string name;
        std::vector<std::string> chapters;
        bool mock;
        std::string course; // expected after recovery
        bool cambridge;
    };
    // With the 0500 goal attached, two 0500 chapters bring back that course. Adding math-algebra,
    // which the goal does not cover, leaves the selection on 0580 outside the Cambridge mode. A
    // mock takes course and tier from its own paper, whatever goal is attached.
    const std::vector<Case> cases{
        {"goal's course", {chaptersOf("0500").at(0), chaptersOf("0500").at(1)}, false, "0500", true},
        {"a chapter elsewhere", {chaptersOf("0500").at(0), "math-algebra"}, false, "0580", false},
        {"mock", {testsupport::fixtureChapter("0580")}, true, "0580", true},
    };
    for (const auto& c : cases) {
        auto session = openSession(c.chapters);
        // An unanswered checkpoint supplies the question, so the resumption does not have to wait
        // for the provider.
        session.practiceCheckpoint = PracticeCheckpoint::unanswered(testsupport::demoChoice());
        if (c.mock) {
            const auto paper = testsupport::filledPaper(ExamBlueprints::papers("0580", CourseTier::core).at(0));
            session.mock = MockSession(paper, session.startedAt);
        }
        // Every case gets the 0500 goal, the mock included, which shows that the goal alone does
        // not decide the course.
        auto practice = launchedOn({session}, [&](LearningStore& s) {
            for (const auto& goal : s.studyGoals)
                if (goal.courseCode == "0500") s.sessions.back().goalID = goal.id;
        });
        auto& model = *practice;
        model.recoverIfNeeded();
        EXPECT_EQ(model.selection().usingCambridge(), c.cambridge) << c.name;
        EXPECT_EQ(model.selection().courseCode(), c.course) << c.name;
        if (c.mock) {
            EXPECT_EQ(model.selection().courseTier(), CourseTier::core) << c.name;
        }
        // The chapters come back in all cases, even where the course does not.
        EXPECT_EQ(model.selection().selected(), std::set<std::string>(c.chapters.begin(), c.chapters.end())) << c.name;
        // The resumption still pending has to finish before the fixture goes away at the end of
        // the round.
        ASSERT_TRUE(waitUntil([&] { return !model.session().resuming(); })) << c.name;
    }
}

TEST(AppModelRecovery, NothingIsReopenedWithoutAnOpenSessionOrOnUnhealthyStorage)
{
    auto closed = openSession({"math-algebra"});
    closed.endedAt = Date(700'000'100);
    auto practice = launchedOn({closed});
    practice->recoverIfNeeded();
    EXPECT_FALSE(practice->session().running());
    EXPECT_FALSE(practice->session().reopened());

    auto unhealthy = launchedOn({openSession({"math-algebra"})});
    // Marked after launch, so the open session was read normally and only recovery finds the
    // storage unfit. It must then leave the lock alone too.
    unhealthy->records().markUnhealthy();
    unhealthy->recoverIfNeeded();
    EXPECT_FALSE(unhealthy->session().running());
    EXPECT_TRUE(unhealthy.lock.calls.empty());
}

TEST(AppModelRecovery, EveryExitRequestEndsWhereItShould)
{
    // What each exit request should lead to: how often the app terminates, whether the password
    // gate opens, and whether a start in progress carries on.
    struct Case {
        std::string name;
        std::function<void(PracticeFixture&)> prepare;
        bool quit;
        int terminations;
        bool gate;
        bool stillStarting;
    };
    // The provider is left without a reply, so the start is under way but no session record exists
    // yet and quitting is still free.
    const auto waitingForQuestion = [](PracticeFixture& p) {
        p->sessionFlow().start();
        waitUntil([&] { return p.provider->callCount() == 1; });
    };
    // In strict mode the record is written, but the lock has not reported its beginning. Quitting
    // at this point is refused without opening the gate, and the start goes on.
    const auto waitingForLock = [](PracticeFixture& p) {
        testsupport::saveStrictMode(*p, true);
        p.startWith(testsupport::demoChoice());
    };
    const auto running = [](PracticeFixture& p) { p.startWith(testsupport::demoChoice()); };
    const std::vector<Case> cases{
        {"idle, close", [](PracticeFixture&) {}, false, 0, false, false},
        {"idle, quit", [](PracticeFixture&) {}, true, 1, false, false},
        {"fetching, close", waitingForQuestion, false, 0, false, false},
        {"fetching, quit", waitingForQuestion, true, 1, false, false},
        {"record written, quit", waitingForLock, true, 0, false, true},
        {"running, close", running, false, 0, true, false},
        {"running, quit", running, true, 0, true, false},
    };
    for (const auto& c : cases) {
        PracticeFixture practice;
        c.prepare(practice);
        practice->sessionGuard().requestExit(c.quit);
        EXPECT_EQ(*practice.bed.terminations, c.terminations) << c.name;
        EXPECT_EQ(practice->gateController().gate() == AppModel::Gate::exit, c.gate) << c.name;
        EXPECT_EQ(practice->session().starting(), c.stillStarting) << c.name;
        if (c.gate) {
            // The gate has to remember whether the user wanted to quit or just close, since the
            // answer is needed only after unlocking.
            EXPECT_EQ(practice->sessionEnd().quitAfterUnlock(), c.quit) << c.name;
            EXPECT_EQ(practice->gateController().error(), "") << c.name;
        }
        // A fetch that was abandoned still waits for its reply, so it gets one before the fixture
        // is destroyed. Where a session id exists, startWith has already answered.
        if (practice.provider->callCount() == 1 && !practice->practice().sessionID())
            practice.provider->answer(testsupport::demoChoice());
    }
}

TEST(AppModelRecovery, TheStudentProfileIsAskedForOnlyWhenWorkCanBegin)
{
    // Signed out, not working locally: the login screen comes first.
    AppModelTestBed signedOut;
    // Credentials without a session make the model signed out, and it has not chosen local work
    // either.
    signedOut.credentials = std::make_shared<testsupport::ScriptedCredentials>();
    auto model = signedOut.launch();
    model->navigation().prepareStudentEntry();
    EXPECT_FALSE(model->navigation().presented(AppModel::Sheet::studentProfile));

    auto leftOpen = launchedOn({openSession({"math-algebra"})});
    // Local mode is confirmed first, so that the open session is the only thing holding the
    // profile sheet back.
    ASSERT_TRUE(leftOpen->cloud().cloudLocalMode());
    leftOpen->navigation().prepareStudentEntry();
    EXPECT_FALSE(leftOpen->navigation().presented(AppModel::Sheet::studentProfile));

    PracticeFixture local;
    local->navigation().prepareStudentEntry();
    EXPECT_TRUE(local->navigation().studentEntryRequired());
    EXPECT_TRUE(local->navigation().presented(AppModel::Sheet::studentProfile));
}

TEST(AppModelRecovery, TheCloudSyncIsScheduledOnce)
{
    PracticeFixture practice;
    practice->cloud().startCloudSync();
    practice->cloud().startCloudSync();
    const auto tickers = practice.bed.clock->running("cloudSync");
    // Starting twice must not double the traffic: one ticker remains, firing once a minute.
    ASSERT_EQ(tickers.size(), 1u);
    EXPECT_EQ(tickers[0]->milliseconds(), 60000);
}
