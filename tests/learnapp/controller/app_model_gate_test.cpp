/*
 * Drives the password gate of an AppModel against a settable clock, a settings store, a lock and a
 * records file from the test bed, and checks what each outcome leaves behind in all of them.
 * Opening a gate names its purpose, authenticate() starts a check that finishes later, and the
 * tests wait for verifying() to turn false before they look at the result. A wrong password leaves
 * an error text and an audit event. A right one either sets a destination that opens once the
 * password sheet is gone, or closes the session record first and releases the lock afterwards. The
 * failure count and the end of a pause live in the settings, so they are shared by the gates and
 * outlast a model.
 */
#include "learnapp/controller/session/session_end_controller.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "support/qt_wait.hpp"
#include "support/running_session.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::RunningSession;

namespace {

using Gate = AppModel::Gate;

const std::string wrongText = "管理员密码不正确。";
// Shown by the attempt that starts the pause. Attempts made during it get another text that
// carries the seconds left.
const std::string pausedText = "密码尝试过多，已暂停 30 秒。";
// The audit detail follows the gate: this one for exit, the next one for settings.
const std::string exitFailed = "结束练习时管理员密码验证失败。";
const std::string adminFailed = "进入管理员界面时密码验证失败。";
// Which of these two is recorded depends on whether the session was running normally or had been
// reopened after an unfinished end.
const std::string normalEnd = "管理员验证通过，正常结束本次练习。";
const std::string recoveredEnd = "管理员验证通过，关闭未正常结束的会话；原异常记录保留。";

// ASSERT_TRUE returns only from this helper, so a failed typing is reported but the calling test
// carries on.
void right(AppModel& model) { ASSERT_TRUE(testsupport::typePassword(model, testsupport::administratorPassword)); }
void wrong(AppModel& model) { ASSERT_TRUE(testsupport::typePassword(model, "not-the-password")); }

// Opened by the gate itself: also for a purpose the dashboard offers only between sessions.
void openGate(AppModel& model, Gate gate) { model.gateController().open(gate); }

} // namespace

TEST(AppModelGate, GatesHaveTheirRawValues)
{
    for (const auto gate : {Gate::exit, Gate::settings, Gate::review})
        EXPECT_EQ(learnapp::GateController::fromRawValue(learnapp::GateController::rawValue(gate)), gate);
    EXPECT_EQ(learnapp::GateController::rawValue(Gate::settings), "settings");
    // Raw values are matched with their case, and an unknown one gives no gate instead of a
    // default.
    EXPECT_EQ(learnapp::GateController::fromRawValue("Exit"), std::nullopt);
}

TEST(AppModelGate, FiveWrongPasswordsPauseTheGateForThirtySeconds)
{
    RunningSession running;
    auto& model = *running.model;
    auto& settings = *running.bed.settings;
    openGate(model, Gate::exit);

    // The first four failures only count up; the fifth, below, starts the pause.
    for (int i = 1; i <= 4; ++i) {
        wrong(model);
        EXPECT_EQ(model.gateController().error(), wrongText) << i;
        EXPECT_EQ(settings.number("authFailures"), i);
    }
    wrong(model);
    EXPECT_EQ(model.gateController().error(), pausedText);
    // The count is stored as 0 here, not removed: an absent number would not compare equal to 0. A
    // right password, by contrast, removes the key.
    EXPECT_EQ(settings.number("authFailures"), 0);
    // The end is kept as an absolute wall-clock time, which is what lets a later launch work out
    // the rest of the pause.
    EXPECT_EQ(settings.number("authLockedUntil"), running.bed.clock->date.unixSeconds() + 30);
    EXPECT_EQ(model.gateController().gate(), Gate::exit); // the sheet stays open

    // The attempt that starts the pause is audited like the four before it.
    const auto failures = running.events(AuditKind::authenticationFailed);
    ASSERT_EQ(failures.size(), 5u);
    for (const auto& event : failures) {
        EXPECT_EQ(event.detail, exitFailed);
        EXPECT_EQ(event.sessionID, running.record.id);
        EXPECT_FALSE(event.questionID || event.chapterID || event.attemptID);
    }
    // The events are already in the file, not just in memory.
    EXPECT_EQ(running.bed.readRecords()->auditEvents.size(), 5u);

    // During the pause nothing is checked, counted or audited, not even the right password.
    running.bed.clock->date = running.bed.clock->date + 17.7;
    // Called directly, because the refusal happens within the call and there is no check to wait
    // for. Of the 30 seconds 17.7 have passed, and the remaining 12.3 are shown rounded up as 13.
    model.gateController().authenticate(std::string(testsupport::administratorPassword));
    EXPECT_FALSE(model.gateController().verifying());
    EXPECT_EQ(model.gateController().error(), "密码尝试过多，请 13 秒后重试。");
    EXPECT_EQ(running.events(AuditKind::authenticationFailed).size(), 5u);
    EXPECT_TRUE(model.session().running());

    // The pause outlives the application.
    model.sessionGuard().didUnlock();
    // The first model holds the instance lock, so it must be gone before another can launch on the
    // same folder. The reference `model` dangles from here on.
    running.model.reset();
    auto relaunched = running.bed.launch();
    // A different gate than the one that was failed: the pause covers it as well.
    openGate(*relaunched, Gate::settings);
    relaunched->gateController().authenticate("anything");
    EXPECT_EQ(relaunched->gateController().error(), "密码尝试过多，请 13 秒后重试。");

    // Afterwards five more attempts are allowed.
    running.bed.clock->date = running.bed.clock->date + 12.3;
    // 17.7 + 12.3 makes the full 30 seconds, and the attempt is accepted at that very moment. The
    // count was set back to 0 when the pause began, so this failure is number 1.
    wrong(*relaunched);
    EXPECT_EQ(relaunched->gateController().error(), wrongText);
    EXPECT_EQ(settings.number("authFailures"), 1);
}

TEST(AppModelGate, APauseStoredFarAheadLastsAtMostThirtySeconds)
{
    RunningSession running;
    auto& model = *running.model;
    const double now = running.bed.clock->date.unixSeconds();
    openGate(model, Gate::settings);
    // The second value is far beyond the range of an integer, so it would break a conversion to
    // whole seconds made before the limit is applied.
    for (const double until : {now + 3600.0, now + 1e300}) {
        running.bed.settings->setNumber("authLockedUntil", until);
        model.gateController().authenticate("anything");
        EXPECT_EQ(model.gateController().error(), "密码尝试过多，请 30 秒后重试。") << until;
    }
    // Once noticed, the pause ends 30 seconds later.
    running.bed.settings->setNumber("authLockedUntil", now + 3600);
    // This attempt pins the end to 30 seconds from now. If only the displayed number were limited,
    // the attempt 29.5 seconds later would read 30 again and the pause would last the whole hour.
    model.gateController().authenticate("anything");
    running.bed.clock->date = running.bed.clock->date + 29.5;
    // Half a second is left, and rounding up keeps the text from saying 0 while the gate is still
    // paused.
    model.gateController().authenticate("anything");
    EXPECT_EQ(model.gateController().error(), "密码尝试过多，请 1 秒后重试。");
    running.bed.clock->date = running.bed.clock->date + 0.5;
    right(model);
    EXPECT_EQ(model.gateController().gate(), std::nullopt);
    // Success removes the stored end altogether.
    EXPECT_FALSE(running.bed.settings->number("authLockedUntil"));
}

TEST(AppModelGate, ARightPasswordClearsTheFailureCount)
{
    RunningSession running;
    auto& model = *running.model;
    // One short of the limit, so a single further failure would start the pause.
    running.bed.settings->setNumber("authFailures", 4);
    openGate(model, Gate::settings);
    right(model);
    EXPECT_FALSE(running.bed.settings->number("authFailures"));
    openGate(model, Gate::review);
    // Had the four failures survived the right password, this would be the fifth and show the
    // pause text.
    wrong(model);
    EXPECT_EQ(running.bed.settings->number("authFailures"), 1);
    EXPECT_EQ(model.gateController().error(), wrongText);
}

TEST(AppModelGate, AWrongPasswordOutsideASessionIsAuditedWithoutOne)
{
    testsupport::AppModelTestBed bed;
    auto model = bed.launch();
    openGate(*model, Gate::settings);
    wrong(*model);
    const auto& event = model->records().store().auditEvents.at(0);
    EXPECT_EQ(event.kind, AuditKind::authenticationFailed);
    EXPECT_EQ(event.detail, adminFailed);
    EXPECT_EQ(event.sessionID, std::nullopt);
}

// A records file that could not be read must survive anything audited afterwards: the
// in-memory stand-in would replace it with nearly nothing.
TEST(AppModelGate, AWrongPasswordAfterAFailedReadLeavesTheUnreadFileAlone)
{
    testsupport::AppModelTestBed bed;
    // Written before the launch, since the model reads its records while it is being built. A lone
    // brace is not complete JSON, so the read fails.
    testsupport::AppModelTestBed::writeFile(bed.recordsFile(), "{");
    auto model = bed.launch();
    ASSERT_FALSE(model->records().healthy());
    openGate(*model, Gate::settings);
    wrong(*model);
    EXPECT_EQ(learnapp::readFileIfPresent(bed.recordsFile()), "{");
    ASSERT_EQ(model->records().store().auditEvents.size(), 1u); // kept in memory, reported as not saved
    EXPECT_EQ(model->records().store().auditEvents.at(0).kind, AuditKind::authenticationFailed);
    EXPECT_TRUE(model->records().auditWriteFailure());
}

TEST(AppModelGate, OneCheckAtATime)
{
    RunningSession running;
    auto& model = *running.model;
    openGate(model, Gate::exit);
    model.gateController().authenticate("not-the-password");
    // Made while the first check is still under way, so it has to be dropped, not queued.
    model.gateController().authenticate("not-the-password");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !model.gateController().verifying(); }, 20000));
    // Gives a second check, had one been started after all, time to show up in the counts below.
    testsupport::spin(50);
    EXPECT_EQ(running.events(AuditKind::authenticationFailed).size(), 1u);
    EXPECT_EQ(running.bed.settings->number("authFailures"), 1);
}

TEST(AppModelGate, SettingsAndReviewOpenOnceThePasswordSheetHasGone)
{
    struct Case {
        Gate gate;
        AppModel::Sheet sheet;
    };
    for (const auto& c : {Case{Gate::settings, AppModel::Sheet::settings}, Case{Gate::review, AppModel::Sheet::review}}) {
        testsupport::AppModelTestBed bed;
        auto model = bed.launch();
        openGate(*model, c.gate);
        model->gateController().authenticate(std::string(testsupport::administratorPassword));
        EXPECT_TRUE(model->gateController().verifying()); // the check runs off the main thread
        ASSERT_TRUE(testsupport::waitUntil([&] { return !model->gateController().verifying(); }, 20000));
        // Success closes the gate and only remembers where to go. Presenting the sheet waits for
        // the dismissal, so the two sheets do not overlap.
        EXPECT_EQ(model->gateController().gate(), std::nullopt);
        EXPECT_EQ(model->gateController().destination(), c.gate);
        EXPECT_FALSE(model->navigation().presented(c.sheet));

        // Plays the part of the interface reporting that the password sheet is gone; this consumes
        // the destination.
        model->navigation().gateDismissed();
        EXPECT_TRUE(model->navigation().presented(c.sheet));
        EXPECT_EQ(model->gateController().destination(), std::nullopt);
        // Unlike a failure, a right password for these two gates leaves no audit event.
        EXPECT_TRUE(model->records().store().auditEvents.empty());
    }
    // A dismissal without a successful check opens nothing.
    testsupport::AppModelTestBed bed;
    auto model = bed.launch();
    model->navigation().gateDismissed();
    EXPECT_FALSE(model->navigation().presented(AppModel::Sheet::settings)
                 || model->navigation().presented(AppModel::Sheet::review));
}

TEST(AppModelGate, ARightPasswordForAGateThatChangedMeanwhileIsNotActedOn)
{
    // The empty value stands for a gate closed during the check, the other for one switched to a
    // different purpose.
    for (const std::optional<Gate> meanwhile : {std::optional<Gate>(), std::optional(Gate::settings)}) {
        RunningSession running;
        auto& model = *running.model;
        running.bed.settings->setNumber("authFailures", 3);
        openGate(model, Gate::exit);
        // Returns before the check is done, so the change just below falls in the middle of it.
        model.gateController().authenticate(std::string(testsupport::administratorPassword));
        if (meanwhile)
            model.gateController().open(*meanwhile);
        else
            model.gateController().close();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !model.gateController().verifying(); }, 20000));

        EXPECT_EQ(model.gateController().error(), "操作已变化，请重新验证。");
        EXPECT_EQ(model.gateController().gate(), meanwhile);
        // The password itself was right, so the three failures are cleared although the exit is
        // not carried out.
        EXPECT_FALSE(running.bed.settings->number("authFailures"));
        EXPECT_TRUE(model.session().running());
        EXPECT_FALSE(running.stored().endedAt);
        EXPECT_EQ(model.gateController().destination(), std::nullopt);
        EXPECT_TRUE(running.lock.calls.empty());
    }
}

TEST(AppModelGate, TheExitGateEndsTheSessionAndUnlocks)
{
    RunningSession running;
    auto& model = *running.model;
    model.sessionGuard().requestExit(true);
    // Submission, answer text and heartbeat are put in place first, so that the empty values
    // checked at the end prove a reset and not just a default.
    testsupport::AppModelTestBed::setSubmitted(model, true);
    model.practice().setAnswerText("答案");
    model.sessionFlow().startHeartbeat();
    const auto token = model.practice().generation();
    running.pass(40);
    openGate(model, Gate::exit);
    right(model);

    // The clock stands still while the password is checked, so the stored times can be compared
    // exactly.
    const auto end = running.bed.clock->date;
    EXPECT_EQ(running.stored().endedAt, end);
    EXPECT_EQ(running.stored().lastSeenAt, end);
    const auto ended = running.events(AuditKind::administratorEnded);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].detail, normalEnd);
    EXPECT_EQ(ended[0].sessionID, running.record.id);
    EXPECT_EQ(ended[0].recordedAt, end);
    EXPECT_FALSE(ended[0].lastKnownAliveAt || ended[0].questionID || ended[0].attemptID);
    // Ending cuts the stretch still being counted: the 40 seconds passed above become the one time
    // span.
    ASSERT_EQ(model.records().store().timeSpans.size(), 1u);
    EXPECT_EQ(model.records().store().timeSpans[0].seconds, 40);
    EXPECT_EQ(running.bed.readRecords()->sessions.back().endedAt, end);

    EXPECT_EQ(running.lock.calls, (std::vector<std::string>{"restore"}));
    EXPECT_TRUE(running.lock.authorizedEnd);
    EXPECT_EQ(model.gateController().gate(), std::nullopt);
    EXPECT_EQ(model.practice().question(), std::nullopt);
    EXPECT_FALSE(model.session().running() || model.session().interrupted() || model.practice().submitted());
    EXPECT_EQ(model.practice().sessionID(), std::nullopt);
    EXPECT_EQ(model.practice().writtenAnswer(), "");
    EXPECT_EQ(model.practice().phase(), std::nullopt);
    EXPECT_FALSE(model.sessionFlow().heartbeatRunning());
    EXPECT_NE(model.practice().generation(), token);
    // Without a held lock the application is asked to quit as part of the exit, exactly once.
    EXPECT_EQ(*running.bed.terminations, 1);
    EXPECT_FALSE(model.sessionEnd().quitAfterUnlock());
}

TEST(AppModelGate, InStrictModeTheAssessmentSessionsEndUnlocks)
{
    RunningSession running;
    auto& model = *running.model;
    // A held lock switches the exit from "restore" to "endAssessment", which finishes only when
    // the callback below arrives.
    running.lock.held = true;
    openGate(model, Gate::exit);
    right(model);

    EXPECT_EQ(running.lock.calls, (std::vector<std::string>{"endAssessment"}));
    EXPECT_TRUE(running.lock.authorizedEnd);
    // The record is closed before the lock has let go, so the end is stored even if the callback
    // comes late.
    EXPECT_TRUE(running.stored().endedAt);
    EXPECT_TRUE(model.session().running()); // until the operating system has ended the session
    EXPECT_TRUE(model.session().interrupted());
    EXPECT_EQ(model.gateController().gate(), std::nullopt);

    model.sessionGuard().didUnlock(); // the end callback
    EXPECT_FALSE(model.session().running() || model.session().interrupted());
    EXPECT_EQ(*running.bed.terminations, 0);
}

TEST(AppModelGate, WhileRecoveringEveryOpenRecordIsClosedAndMocksAreAbandoned)
{
    SessionRecord older({"math-algebra"}, "模拟考试 · 0580-P1", "focus", std::nullopt);
    older.mock = testsupport::mockExam();
    SessionRecord handedIn({"math-algebra"}, "模拟考试 · 0580-P2", "focus", std::nullopt);
    handedIn.mock = testsupport::mockExam();
    // Handed in already, which is what keeps this mock from being marked as abandoned below.
    handedIn.mock->completedAt = Date(100);
    SessionRecord closed({"math-algebra"}, "内置演示题库", "focus", std::nullopt);
    closed.endedAt = Date(50);
    testsupport::ReopenedSession running({older, handedIn, closed});
    auto& model = *running.model;
    ASSERT_TRUE(running.resumed());
    ASSERT_TRUE(model.session().reopened());
    openGate(model, Gate::exit);
    right(model);

    // Index 0 is `older`, 1 `handedIn`, 2 `closed` and 3 the reopened session. The three open ones
    // each get an event, in this order.
    const auto& sessions = model.records().store().sessions;
    EXPECT_TRUE(sessions[0].mock->abandoned);
    EXPECT_FALSE(sessions[1].mock->abandoned);
    EXPECT_EQ(sessions[2].endedAt, Date(50)); // already closed: left alone
    EXPECT_EQ(sessions[2].lastSeenAt, closed.lastSeenAt);
    const auto ended = running.events(AuditKind::administratorEnded);
    ASSERT_EQ(ended.size(), 3u);
    EXPECT_EQ(ended[0].sessionID, older.id);
    EXPECT_EQ(ended[1].sessionID, handedIn.id);
    EXPECT_EQ(ended[2].sessionID, running.reopened.id);
    for (const auto& event : ended) EXPECT_EQ(event.detail, recoveredEnd);
    for (const auto i : {0, 1, 3}) EXPECT_EQ(sessions[i].endedAt, running.bed.clock->date) << i;
    EXPECT_FALSE(model.session().reopened());
}

TEST(AppModelGate, AFailedWriteKeepsTheSessionRunningWithItsTimeAccounting)
{
    RunningSession running;
    auto& model = *running.model;
    running.pass(10);
    model.practice().setStudyPhase(StudyPhase::reviewing, running.bed.clock->date, running.bed.clock->awake);
    // Taken after the phase change, so the 10 seconds before it are already settled and only the
    // stretch that follows is at stake.
    const auto before = model.records().store();
    const auto phaseSince = model.practice().phaseStartedAt();
    running.pass(25);
    running.bed.breakWrites(running.bed.recordsFile());
    openGate(model, Gate::exit);
    right(model);

    EXPECT_TRUE(model.gateController().error().starts_with("记录保存失败，未结束会话：")) << model.gateController().error();
    // Compares the whole store in its written form: the end time, the audit event and the time
    // span of the failed attempt must all be rolled back.
    EXPECT_EQ(writeLearningStore(model.records().store()), writeLearningStore(before));
    EXPECT_EQ(model.gateController().gate(), Gate::exit);
    EXPECT_TRUE(model.session().running());
    EXPECT_FALSE(model.session().interrupted());
    EXPECT_TRUE(model.practice().question());
    EXPECT_TRUE(running.lock.calls.empty());
    EXPECT_EQ(model.practice().phase(), StudyPhase::reviewing);
    // Had the failed exit moved this start forward, the 25 seconds before it would be lost.
    EXPECT_EQ(model.practice().phaseStartedAt(), phaseSince);

    // Once the disk is back, the next cut counts the whole stretch.
    running.bed.repairWrites(running.bed.recordsFile());
    running.pass(5);
    model.sessionFlow().updateHeartbeat(running.bed.clock->date);
    EXPECT_EQ(model.records().store().timeSpans.back().phase, StudyPhase::reviewing);
    // 25 seconds before the failed write plus 5 after it.
    EXPECT_EQ(model.records().store().timeSpans.back().seconds, 30);
}
