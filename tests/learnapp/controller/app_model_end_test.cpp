#include "learnapp/controller/session/session_end_controller.hpp"
#include "support/running_session.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::RunningSession;

namespace {

// Compared with the whole event detail, so the wording in the controller and this text have to
// change together.
const std::string completed = "已交卷后返回学习计划；未批改答案继续保留。";

// A mock session whose paper was handed in and whose results are on screen.
struct HandedIn : RunningSession {
    // The first argument gives the time the paper was handed in; the second leaves the session
    // without a question on screen.
    HandedIn() : RunningSession(testsupport::mockExam(Date(800'000'000)), std::nullopt) {}
};

} // namespace

TEST(AppModelEnd, LeavingTheResultsOfAHandedInMockClosesTheRecordAndUnlocks)
{
    HandedIn running;
    auto& model = *running.model;
    // Moves the bed's clock on, so that an end time taken from the start of the session would not
    // match.
    running.pass(30);
    model.sessionEnd().finishCompletedSession(false);

    const auto end = running.bed.clock->date;
    EXPECT_EQ(running.stored().endedAt, end);
    EXPECT_EQ(running.stored().lastSeenAt, end);
    EXPECT_FALSE(running.stored().mock->abandoned);
    const auto events = running.events(AuditKind::sessionCompleted);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].detail, completed);
    EXPECT_EQ(events[0].sessionID, running.record.id);
    EXPECT_EQ(events[0].recordedAt, end);
    // The closing event belongs to the session as a whole, so the fields for a question, chapter
    // or attempt stay empty.
    EXPECT_FALSE(events[0].lastKnownAliveAt || events[0].questionID || events[0].chapterID || events[0].attemptID);
    // Read from the saved file and not from memory, which shows that the end was written.
    EXPECT_EQ(running.bed.readRecords()->sessions.back().endedAt, end);

    // Without strict mode the lock is released by a single "restore", and the model is already
    // idle when the call returns. Strict mode takes the other way, "endAssessment", tested further
    // down.
    EXPECT_EQ(running.lock.calls, (std::vector<std::string>{"restore"}));
    EXPECT_TRUE(running.lock.authorizedEnd);
    EXPECT_FALSE(model.session().running());
    EXPECT_EQ(model.practice().sessionID(), std::nullopt);
    EXPECT_EQ(*running.bed.terminations, 0);
}

TEST(AppModelEnd, NothingIsClosedUnlessAHandedInMockIsShown)
{
    struct Case {
        const char* name;
        std::optional<MockSession> mock;
        bool interrupted;
    };
    // Has a completion time as well as the abandoned mark, so it shows that a completion time
    // alone is not enough to close the session.
    auto abandoned = testsupport::mockExam(Date(5));
    abandoned.abandoned = true;
    const Case cases[] = {
        {"ordinary practice", std::nullopt, false},
        {"mock still running", testsupport::mockExam(std::nullopt), false},
        {"interrupted", testsupport::mockExam(Date(5)), true},
        {"abandoned", abandoned, false},
    };
    for (const auto& c : cases) {
        RunningSession running(c.mock);
        auto& model = *running.model;
        if (c.interrupted) model.sessionGuard().assessmentInterrupted("评估会话被中断。");
        // Taken after the interruption, because that adds an audit event of its own and would
        // otherwise look like a change made by the refused call.
        const auto before = writeLearningStore(model.records().store());
        // Asks to quit as well, so that the last check can show that a refused call does not leave
        // the wish to quit behind.
        model.sessionEnd().finishCompletedSession(true);
        EXPECT_EQ(writeLearningStore(model.records().store()), before) << c.name;
        EXPECT_TRUE(running.lock.calls.empty()) << c.name;
        EXPECT_TRUE(model.session().running()) << c.name;
        EXPECT_FALSE(model.sessionEnd().quitAfterUnlock()) << c.name;
    }
}

TEST(AppModelEnd, AfterARecoveryEveryOpenRecordIsClosedWithItsOwnEvent)
{
    // An earlier mock that was neither handed in nor ended. It comes first in the store, before
    // the reopened session, whose paper was handed in.
    SessionRecord leftOpen({"math-algebra"}, "模拟考试 · 0580-P1", "focus", std::nullopt);
    leftOpen.mock = testsupport::mockExam(std::nullopt);
    testsupport::ReopenedSession running({leftOpen}, testsupport::mockExam(Date(800'000'000)));
    auto& model = *running.model;
    ASSERT_TRUE(running.resumed());
    ASSERT_TRUE(model.session().reopened());
    model.sessionEnd().finishCompletedSession(true);

    const auto& sessions = model.records().store().sessions;
    // The two records are closed differently: the unfinished mock becomes abandoned and ends when
    // it was last seen, not at the present time.
    EXPECT_TRUE(sessions[0].mock->abandoned);
    EXPECT_EQ(sessions[0].endedAt, sessions[0].lastSeenAt);
    EXPECT_TRUE(sessions[1].endedAt);
    const auto events = running.events(AuditKind::sessionCompleted);
    // One event for each closed record, in the order of the records, so both can be told apart by
    // session id.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].sessionID, leftOpen.id);
    EXPECT_EQ(events[1].sessionID, running.reopened.id);
    EXPECT_FALSE(model.session().reopened());
    // Quitting waits until everything is reset.
    EXPECT_EQ(*running.bed.terminations, 1);
    EXPECT_FALSE(model.sessionEnd().quitAfterUnlock());
    EXPECT_FALSE(model.session().running());
}

TEST(AppModelEnd, AFailedWriteKeepsTheLockAndCanBeRepeated)
{
    HandedIn running;
    auto& model = *running.model;
    const auto before = writeLearningStore(model.records().store());
    running.bed.breakWrites(running.bed.recordsFile());
    // The failed attempt asks to quit. That wish must be dropped along with the unsaved changes,
    // or a later unlock could end the program unexpectedly.
    model.sessionEnd().finishCompletedSession(true);

    ASSERT_TRUE(model.navigation().message());
    EXPECT_TRUE(model.navigation().message()->starts_with("完成记录保存失败，可重试：")) << *model.navigation().message();
    EXPECT_EQ(writeLearningStore(model.records().store()), before);
    EXPECT_TRUE(model.session().running());
    EXPECT_TRUE(running.lock.calls.empty());
    EXPECT_FALSE(model.sessionEnd().quitAfterUnlock());

    running.bed.repairWrites(running.bed.recordsFile());
    model.sessionEnd().finishCompletedSession(false);
    EXPECT_FALSE(model.session().running());
    // Exactly one event: the failed attempt was taken back in memory, so repeating it does not
    // record the end twice.
    EXPECT_EQ(running.events(AuditKind::sessionCompleted).size(), 1u);
}

TEST(AppModelEnd, InStrictModeTheLockIsReleasedByTheAssessmentsEnd)
{
    HandedIn running;
    running.lock.held = true;
    running.model->sessionEnd().finishCompletedSession(false);
    EXPECT_EQ(running.lock.calls, (std::vector<std::string>{"endAssessment"}));
    EXPECT_TRUE(running.lock.authorizedEnd);
    EXPECT_TRUE(running.stored().endedAt);
    EXPECT_TRUE(running.model->session().running());
}

TEST(AppModelEnd, UnlockingReturnsToIdle)
{
    RunningSession running;
    auto& model = *running.model;
    // From here to the heartbeat the state is filled with values that differ from idle, so that
    // each check after the unlock proves a real reset.
    testsupport::AppModelTestBed::setSubmitted(model, true);
    model.sessionFlow().next(); // the next question arrives once the event loop runs
    model.sessionGuard().assessmentInterrupted("评估会话被中断。");
    model.sessionGuard().requestResume();
    ASSERT_TRUE(model.session().resuming());
    model.practice().warnFocus(std::string("窗口失去焦点。"));
    model.practice().setChoice(1);
    model.practice().setAnswerText("答案");
    model.practice().setDrawing(json::Bytes{{1, 2}});
    model.practice().markShown(running.bed.clock->date);
    model.practice().markSubmitted(Uuid::random());
    model.navigation().showMessage("提示");
    model.sessionFlow().startHeartbeat();
    // Kept to show that the unlock moves the generation on, which sets later work apart from work
    // begun before it.
    const auto token = model.practice().generation();
    // The clock has stood still until now, so the span still open at the unlock is closed with
    // exactly these 12 seconds.
    running.pass(12);

    model.sessionGuard().didUnlock();

    EXPECT_EQ(model.records().store().timeSpans.back().seconds, 12);
    EXPECT_EQ(model.practice().phase(), std::nullopt);
    EXPECT_FALSE(model.session().running() || model.session().starting() || model.session().interrupted()
                 || model.session().resuming() || model.session().reopened());
    EXPECT_FALSE(model.practice().focusWarning() || model.practice().choice() || model.practice().drawingPNG()
                 || model.practice().submitted());
    EXPECT_EQ(model.practice().writtenAnswer(), "");
    EXPECT_FALSE(model.practice().questionShownAt() || model.practice().currentAttemptID() || model.practice().sessionID());
    EXPECT_FALSE(model.sessionFlow().heartbeatRunning());
    EXPECT_NE(model.practice().generation(), token);
    // Left as they are.
    EXPECT_TRUE(model.practice().question());
    // The fetch begun by next() is still outstanding because the event loop has not run; the
    // unlock does not clear the busy mark for it.
    EXPECT_TRUE(model.session().busy());
    EXPECT_EQ(model.navigation().message(), "提示");
    EXPECT_EQ(*running.bed.terminations, 0);
}
