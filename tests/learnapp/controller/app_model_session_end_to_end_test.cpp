// Whole sessions through the controller's own operations: start, anomalies, the exit gate, unlock.
#include "support/practice_fixture.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::demoChoice;
using testsupport::PracticeFixture;
using testsupport::waitUntil;

namespace {

// Adds up the spans of one phase across the whole store without looking at the session, so the sum
// speaks for a single session only when the store holds just that one. A phase without spans gives
// 0.
double secondsIn(const LearningStore& store, StudyPhase phase)
{
    double sum = 0;
    for (const auto& span : store.timeSpans)
        if (span.phase == phase) sum += span.seconds;
    return sum;
}

} // namespace

// The test moves the clock by hand, so the phase totals can be worked out: 30 s answering, 8 s
// away, 12 s answering, then 15 s and 5 s reviewing. Focus loss, focus return and submit decide
// which phase the next stretch is charged to, so the steps can't change places without changing
// the sums.
TEST(AppModelSessionEndToEnd, AFocusSessionWithAnAnomalyEndsThroughTheGateAndQuits)
{
    PracticeFixture practice;
    auto& model = *practice;
    ASSERT_TRUE(practice.startWith(demoChoice()));
    ASSERT_TRUE(model.session().running());

    practice.bed.pass(30);
    // Five reports of one absence at the same instant. Only one may count, so the warning count
    // below is 1, not 5.
    for (int i = 0; i < 5; ++i) model.sessionGuard().handleFocusLoss("检测到其他应用位于前台。", practice.bed.clock->date);
    // Falls within the same absence, and the audit list further down still holds a single
    // focusLost.
    model.sessionGuard().recordRuntimeEvent(AuditKind::focusLost, "窗口失去焦点。");
    practice.bed.pass(8);
    model.sessionGuard().handleFocusReturn(practice.bed.clock->date);
    EXPECT_EQ(model.views().focusWarningCount(), 1);

    model.practice().setChoice(1);
    practice.bed.pass(12);
    model.sessionFlow().submit();
    ASSERT_TRUE(model.practice().submitted());
    practice.bed.pass(15);
    model.sessionFlow().updateHeartbeat(practice.bed.clock->date);

    // Passing true asks the app to quit once the gate is passed, hence the one termination
    // expected below.
    model.sessionGuard().requestExit(true);
    ASSERT_EQ(model.gateController().gate(), AppModel::Gate::exit);
    // typePassword returns true for a wrong password too, so its result doesn't mean acceptance;
    // the error text and the session that keeps running do.
    ASSERT_TRUE(testsupport::typePassword(model, "not-the-password"));
    EXPECT_EQ(model.gateController().error(), "管理员密码不正确。");
    EXPECT_TRUE(model.session().running());
    // Time spent at the password gate still counts as reviewing.
    practice.bed.pass(5);
    ASSERT_TRUE(testsupport::typePassword(model, testsupport::administratorPassword));

    EXPECT_FALSE(model.session().running());
    EXPECT_EQ(model.gateController().gate(), std::nullopt);
    EXPECT_EQ(*practice.bed.terminations, 1);
    EXPECT_EQ(practice.lock.calls, (std::vector<std::string>{"enterFocus", "restore"}));
    EXPECT_EQ(practice.auditKinds(), (std::vector{AuditKind::sessionStarted, AuditKind::focusLost, AuditKind::focusReturned,
                                                  AuditKind::authenticationFailed, AuditKind::administratorEnded}));

    // Reads the file rather than the model, so the end of the session must have reached the disk.
    const auto saved = practice.bed.readRecords();
    ASSERT_TRUE(saved);
    const auto& record = saved->sessions.back();
    EXPECT_EQ(record.endedAt, practice.bed.clock->date);
    EXPECT_TRUE(record.interrupted);
    EXPECT_EQ(secondsIn(*saved, StudyPhase::answering), 30 + 12);
    EXPECT_EQ(secondsIn(*saved, StudyPhase::paused), 8);
    EXPECT_EQ(secondsIn(*saved, StudyPhase::reviewing), 15 + 5);

    // Reports that arrive after unlocking leave no trace.
    model.sessionGuard().handleFocusLoss("窗口失去焦点。", practice.bed.clock->date);
    model.sessionGuard().recordRuntimeEvent(AuditKind::systemSleep, "系统进入睡眠。");
    EXPECT_EQ(model.records().store().auditEvents.size(), 5u);
}

// In strict mode the right password doesn't end the session by itself. It closes the record and
// asks the lock to end the assessment; the session stops running only once didUnlock reports that
// the lock has gone.
TEST(AppModelSessionEndToEnd, AStrictSessionUnlocksWhenTheAssessmentHasEnded)
{
    PracticeFixture practice;
    auto& model = *practice;
    testsupport::saveStrictMode(model, true);
    practice.provider->answer(demoChoice());
    model.sessionFlow().start();
    ASSERT_TRUE(waitUntil([&] { return practice.lock.held; }));
    // The held lock alone isn't enough: the session runs from the moment the lock reports that the
    // assessment began.
    practice.lock.reportBegan();
    ASSERT_TRUE(model.session().running());

    model.sessionGuard().requestExit(false);
    ASSERT_TRUE(testsupport::typePassword(model, testsupport::administratorPassword));
    EXPECT_EQ(practice.lock.calls.back(), "endAssessment");
    EXPECT_TRUE(practice.lock.authorizedEnd);
    EXPECT_TRUE(model.session().running());
    EXPECT_TRUE(practice.record().endedAt);

    // The assessment session's end callback of an authorised end.
    practice.lock.held = false;
    practice.lock.restore();
    model.sessionGuard().didUnlock();
    EXPECT_FALSE(model.session().running() || model.session().interrupted());
    EXPECT_EQ(*practice.bed.terminations, 0);
}

TEST(AppModelSessionEndToEnd, AQuestionArrivingAfterTheEndIsDropped)
{
    PracticeFixture practice;
    auto& model = *practice;
    ASSERT_TRUE(practice.startWith(demoChoice("q1")));
    model.practice().setChoice(1);
    model.sessionFlow().submit();
    model.sessionFlow().next();
    // Makes sure the second request is really out before the session ends; otherwise no late
    // answer would be tested.
    ASSERT_TRUE(waitUntil([&] { return practice.provider->callCount() == 2; }));

    model.sessionGuard().requestExit(false);
    ASSERT_TRUE(testsupport::typePassword(model, testsupport::administratorPassword));
    ASSERT_FALSE(model.session().running());
    practice.provider->answer(demoChoice("q2"));
    // The busy flag clears once the late answer has been handled, so the checks below don't run
    // too early.
    ASSERT_TRUE(waitUntil([&] { return !model.session().busy(); }));
    EXPECT_EQ(model.practice().question(), std::nullopt);
    EXPECT_FALSE(practice.record().practiceCheckpoint->question.id == "q2");
}

TEST(AppModelSessionEndToEnd, AfterAnUnexpectedExitTheAdministratorClosesEveryOpenSession)
{
    PracticeFixture practice([](testsupport::AppModelTestBed& bed) {
        LearningStore store;
        store.bootstrapInsights();
        for (int i = 0; i < 2; ++i) {
            // Both records lack an end time and carry the bed's current boot identifier, as
            // sessions left open within the same boot would.
            SessionRecord left({"math-algebra"}, "内置演示题库", "focus", bed.bootIdentifier);
            left.studentID = store.students[0].id;
            store.sessions.push_back(left);
        }
        bed.writeRecords(store);
    });
    auto& model = *practice;
    model.recoverIfNeeded();
    ASSERT_TRUE(model.session().reopened());
    ASSERT_TRUE(model.session().running() && model.session().interrupted());

    model.sessionGuard().requestExit(false);
    ASSERT_TRUE(testsupport::typePassword(model, testsupport::administratorPassword));

    const auto& sessions = model.records().store().sessions;
    ASSERT_EQ(sessions.size(), 2u);
    for (const auto& session : sessions) EXPECT_EQ(session.endedAt, practice.bed.clock->date);
    // One event for each closed session, although the password was typed once.
    EXPECT_EQ(practice.eventsOf(AuditKind::administratorEnded), 2u);
    EXPECT_EQ(practice.lastEvent().detail, "管理员验证通过，关闭未正常结束的会话；原异常记录保留。");
    EXPECT_FALSE(model.session().running() || model.session().reopened());
}
