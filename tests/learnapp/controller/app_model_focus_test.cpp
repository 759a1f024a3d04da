/*
 * Checks what the session guard does when the window loses focus, the computer sleeps or the
 * displays change. A loss opens an episode: it is recorded once, marks the stored session, saves a
 * checkpoint and pauses the timing; the return ends the episode and picks the phase anew from the
 * state of the question. Sleep and wake pause and resume in the same manner, while a display
 * change is merely noted. Events whose write failed stay in memory until a heartbeat manages to
 * store them.
 */
#include "support/running_session.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::RunningSession;

namespace {

// The guard adds this to the reason it is given; the warning on screen shows the reason alone. The
// leading space is part of the comparison.
const std::string lossSuffix = " 已记录为异常。保留题目和答案，无需管理员恢复；此事件不直接判定违规。";
const std::string returned = "刷题窗口重新位于前台。原题与答案保留，已记录的异常不会撤销。";

} // namespace

TEST(AppModelFocus, OneEpisodeRecordsOneLossAndOneReturnHoweverOftenReported)
{
    RunningSession running;
    auto& model = *running.model;
    const auto attempt = Uuid::random();
    // Puts choice 2 and an attempt id in place, so that the checkpoint and the events below can be
    // seen to carry them.
    model.practice().restore({*model.practice().question(), 2, "", std::nullopt, false, attempt});
    running.pass(20);
    const auto lostAt = running.bed.clock->date;

    // The ten reports carry times from lostAt to lostAt + 9. The first one counts: its time is the
    // one expected in the event and in lastSeenAt.
    for (int i = 0; i < 10; ++i) model.sessionGuard().handleFocusLoss("检测到其他应用位于前台。", lostAt + i);

    ASSERT_EQ(running.events(AuditKind::focusLost).size(), 1u);
    const auto loss = running.events(AuditKind::focusLost)[0];
    EXPECT_EQ(loss.detail, "检测到其他应用位于前台。" + lossSuffix);
    EXPECT_EQ(loss.sessionID, running.record.id);
    EXPECT_EQ(loss.recordedAt, lostAt);
    EXPECT_EQ(loss.questionID, "q1");
    EXPECT_EQ(loss.chapterID, "math-algebra");
    EXPECT_EQ(loss.attemptID, attempt);
    EXPECT_FALSE(loss.lastKnownAliveAt);
    EXPECT_EQ(model.practice().focusWarning(), "检测到其他应用位于前台。");
    EXPECT_EQ(model.views().focusWarningCount(), 1);
    EXPECT_FALSE(model.session().interrupted()); // only the record is marked
    EXPECT_TRUE(running.stored().interrupted);
    EXPECT_EQ(running.stored().lastSeenAt, lostAt);
    ASSERT_TRUE(running.stored().practiceCheckpoint);
    EXPECT_EQ(running.stored().practiceCheckpoint->choice, 2);
    // Pausing closes the answering span, so the 20 seconds before the loss are stored as one span
    // and the time away is not counted as answering.
    EXPECT_EQ(model.practice().phase(), StudyPhase::paused);
    ASSERT_EQ(model.records().store().timeSpans.size(), 1u);
    EXPECT_EQ(model.records().store().timeSpans[0].phase, StudyPhase::answering);
    EXPECT_EQ(model.records().store().timeSpans[0].seconds, 20);

    running.pass(5);
    const auto backAt = running.bed.clock->date;
    model.sessionGuard().handleFocusReturn(backAt);
    // The episode is already over, so this second return is ignored and the recorded time stays
    // backAt, not backAt + 1.
    model.sessionGuard().handleFocusReturn(backAt + 1);

    ASSERT_EQ(running.events(AuditKind::focusReturned).size(), 1u);
    const auto back = running.events(AuditKind::focusReturned)[0];
    EXPECT_EQ(back.detail, returned);
    EXPECT_EQ(back.recordedAt, backAt);
    EXPECT_EQ(back.questionID, "q1");
    EXPECT_EQ(back.attemptID, attempt);
    EXPECT_EQ(model.practice().focusWarning(), std::nullopt);
    EXPECT_EQ(model.practice().phase(), StudyPhase::answering);
    EXPECT_TRUE(running.stored().interrupted); // the anomaly stays
    EXPECT_EQ(running.stored().lastSeenAt, backAt);
    EXPECT_EQ(model.views().focusWarningCount(), 1);

    // The file is compared with memory to show that both events were saved as they happened,
    // without waiting for a heartbeat.
    const auto saved = running.bed.readRecords();
    EXPECT_EQ(saved->auditEvents, model.records().store().auditEvents);
    EXPECT_TRUE(saved->sessions.back().interrupted);
}

TEST(AppModelFocus, ReportsOutsideAnEpisodeOrASessionLeaveNoTrace)
{
    RunningSession running;
    auto& model = *running.model;
    model.sessionGuard().handleFocusReturn(running.bed.clock->date); // no loss before it
    // Ends the session, so the three reports that follow arrive with nothing running and must be
    // dropped.
    model.sessionGuard().didUnlock();
    model.sessionGuard().handleFocusLoss("窗口失去焦点。", running.bed.clock->date);
    model.sessionGuard().handleFocusReturn(running.bed.clock->date);
    model.sessionGuard().recordRuntimeEvent(AuditKind::systemSleep, "系统进入睡眠。");

    EXPECT_TRUE(model.records().store().auditEvents.empty());
    EXPECT_FALSE(model.practice().focusWarning());
    EXPECT_FALSE(running.stored().interrupted);
    EXPECT_EQ(model.practice().phase(), std::nullopt); // closed by the unlock, not reopened by the reports
}

TEST(AppModelFocus, LossBeforeAnyQuestionRecordsNoQuestion)
{
    RunningSession running(std::nullopt, std::nullopt);
    running.model->sessionGuard().handleFocusLoss("窗口被最小化。", running.bed.clock->date);
    // at() throws when no event was recorded, which fails the test instead of reading past the end
    // of the list.
    const auto loss = running.events(AuditKind::focusLost).at(0);
    EXPECT_FALSE(loss.questionID || loss.chapterID || loss.attemptID);
}

TEST(AppModelFocus, TheReturnResumesThePhaseThatFitsTheQuestion)
{
    // Each arrangement is applied between the loss and the return. expected is the phase after the
    // return, with nullopt meaning that no time is being measured.
    struct Case {
        const char* name;
        void (*arrange)(RunningSession&);
        std::optional<StudyPhase> expected;
    };
    const Case cases[] = {
        {"answering", [](RunningSession&) {}, StudyPhase::answering},
        {"submitted", [](RunningSession& r) { testsupport::AppModelTestBed::setSubmitted(*r.model, true); },
         StudyPhase::reviewing},
        {"fetching the next question",
         [](RunningSession& r) {
             testsupport::AppModelTestBed::setSubmitted(*r.model, true);
             r.model->sessionFlow().next(); // the demo source answers once the event loop runs
         },
         StudyPhase::waiting},
        {"interrupted: the resume sets it",
         [](RunningSession& r) { r.model->sessionGuard().assessmentInterrupted("interrupted"); }, StudyPhase::paused},
        {"mock handed in",
         [](RunningSession& r) {
             // Turns the stored session into a mock that is already handed in. Its results are on
             // screen and no question is open, so the return starts no phase.
             r.model->records().change([&](learnapp::RecordsEdit& s) {
                 s.sessions.back().mock = testsupport::mockExam();
                 s.sessions.back().mock->completedAt = r.bed.clock->date;
             });
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        RunningSession running;
        auto& model = *running.model;
        // The loss comes before the arrangement, so going back to the phase held before it would
        // give answering each time. The return has to judge the present state: an answer submitted
        // meanwhile leads to reviewing.
        model.sessionGuard().handleFocusLoss("窗口失去焦点。", running.bed.clock->date);
        c.arrange(running);
        running.pass(3);
        model.sessionGuard().handleFocusReturn(running.bed.clock->date);
        EXPECT_EQ(model.practice().phase(), c.expected) << c.name;
        // The return is recorded and the warning cleared in each case, even where the phase stays
        // paused or empty.
        EXPECT_EQ(running.events(AuditKind::focusReturned).size(), 1u) << c.name;
        EXPECT_FALSE(model.practice().focusWarning()) << c.name;
    }
}

TEST(AppModelFocus, SleepPausesAfterACheckpointAndWakeResumesUnlessInterrupted)
{
    struct Case {
        bool submitted;
        bool interrupted;
        StudyPhase afterWake;
    };
    // The third case is interrupted during the sleep. There the wake is recorded but the phase
    // stays paused, since an interrupted session needs a resume of its own.
    for (const auto& c : {Case{false, false, StudyPhase::answering}, Case{true, false, StudyPhase::reviewing},
                          Case{false, true, StudyPhase::paused}}) {
        RunningSession running;
        auto& model = *running.model;
        model.practice().setAnswerText("草稿");
        testsupport::AppModelTestBed::setSubmitted(model, c.submitted);

        model.sessionGuard().recordRuntimeEvent(AuditKind::systemSleep, "系统进入睡眠。");
        EXPECT_EQ(model.practice().phase(), StudyPhase::paused);
        // The draft typed before the sleep must already be in the stored checkpoint at this point,
        // so that it is not lost if the computer does not wake normally.
        ASSERT_TRUE(running.stored().practiceCheckpoint);
        EXPECT_EQ(running.stored().practiceCheckpoint->text, "草稿");

        if (c.interrupted) model.sessionGuard().assessmentInterrupted("评估会话被中断。");
        running.pass(60);
        model.sessionGuard().recordRuntimeEvent(AuditKind::systemWake, "系统已唤醒。");
        EXPECT_EQ(model.practice().phase(), c.afterWake);

        const auto events = running.events(AuditKind::systemSleep).size() + running.events(AuditKind::systemWake).size();
        ASSERT_EQ(events, 2u);
        // The interruption adds an event of its own, which makes three in that case: sleep,
        // interruption and wake. The wake is the last in each case.
        ASSERT_EQ(model.records().store().auditEvents.size(), c.interrupted ? 3u : 2u);
        const auto& wake = model.records().store().auditEvents.back();
        EXPECT_EQ(wake.kind, AuditKind::systemWake);
        EXPECT_EQ(wake.detail, "系统已唤醒。");
        EXPECT_FALSE(wake.questionID); // runtime events name no question
        // The clock moved on by 60 during the sleep, so the wake itself must have updated this
        // time.
        EXPECT_EQ(running.stored().lastSeenAt, running.bed.clock->date);
    }
}

TEST(AppModelFocus, DisplayChangeIsOnlyRecordedAndFocusLossIsHandedOn)
{
    RunningSession running;
    auto& model = *running.model;
    model.sessionGuard().recordRuntimeEvent(AuditKind::displaysChanged, "显示器配置已变化，当前连接 2 个显示器。");
    EXPECT_EQ(model.practice().phase(), StudyPhase::answering);
    ASSERT_EQ(running.events(AuditKind::displaysChanged).size(), 1u);
    EXPECT_EQ(running.events(AuditKind::displaysChanged)[0].detail, "显示器配置已变化，当前连接 2 个显示器。");

    // A loss reported as a runtime event takes the same path as handleFocusLoss: the suffix is
    // added, the timing pauses and the repeated report falls into the open episode.
    model.sessionGuard().recordRuntimeEvent(AuditKind::focusLost, "窗口失去焦点。");
    model.sessionGuard().recordRuntimeEvent(AuditKind::focusLost, "窗口失去焦点。");
    ASSERT_EQ(running.events(AuditKind::focusLost).size(), 1u);
    EXPECT_EQ(running.events(AuditKind::focusLost)[0].detail, "窗口失去焦点。" + lossSuffix);
    EXPECT_EQ(model.practice().phase(), StudyPhase::paused);

    // Before the session record exists nothing is recorded.
    model.practice().forgetSession();
    model.sessionGuard().recordRuntimeEvent(AuditKind::displaysChanged, "显示器配置已变化，当前连接 1 个显示器。");
    // Still the one display change and the one loss from above; the report made after
    // forgetSession added nothing.
    EXPECT_EQ(model.records().store().auditEvents.size(), 2u);
}

TEST(AppModelFocus, TheHeartbeatStoresEventsWhoseWriteFailed)
{
    RunningSession running;
    auto& model = *running.model;
    const auto file = running.bed.recordsFile();
    running.bed.breakWrites(file);

    model.sessionGuard().handleFocusLoss("窗口失去焦点。", running.bed.clock->date);
    ASSERT_TRUE(model.records().auditWriteFailure());
    EXPECT_TRUE(model.records().auditWriteFailure()->starts_with("异常记录尚未保存："));
    EXPECT_EQ(running.events(AuditKind::focusLost).size(), 1u); // kept in memory
    // Clears the alert raised by the failed write, so that a message seen after the next heartbeat
    // could only be a new one.
    model.navigation().dismissMessage();

    running.pass(15);
    model.sessionFlow().updateHeartbeat(running.bed.clock->date); // still failing: no second alert
    EXPECT_FALSE(model.navigation().message());
    EXPECT_TRUE(model.records().auditWriteFailure());

    running.bed.repairWrites(file);
    running.pass(15);
    // Writing works again, so this heartbeat stores the waiting event together with the new
    // lastSeenAt and clears the failure.
    model.sessionFlow().updateHeartbeat(running.bed.clock->date);
    EXPECT_FALSE(model.records().auditWriteFailure());
    const auto saved = running.bed.readRecords();
    ASSERT_TRUE(saved);
    // One event, not two or three: the earlier failed attempts to write did not multiply it.
    EXPECT_EQ(saved->auditEvents.size(), 1u);
    EXPECT_EQ(saved->auditEvents[0].kind, AuditKind::focusLost);
    EXPECT_EQ(saved->sessions.back().lastSeenAt, running.bed.clock->date);
}
