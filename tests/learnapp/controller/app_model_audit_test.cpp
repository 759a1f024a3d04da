/*
 * Drives the controller with a session open to check how audit events are recorded, kept through
 * failed writes, limited to a student and counted. Each test starts from RunningSession, which
 * writes a records file, launches the controller on it and reopens the session. appendAudit stamps
 * an event with the bed's clock, adds it to the store in memory and tries to save, and the tests
 * look for it in memory, in the file and in the views. The clock and the state of the records file
 * therefore have to be set before the call that should see them.
 */
#include "support/app_model_test_bed.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::AppModelTestBed;

namespace {

// A controller with one open session on screen, as a running session would leave it.
struct RunningSession {
    // Declared before the model so that it is destroyed after it; the controller works with the
    // bed's clock and files until its end.
    AppModelTestBed bed;
    std::unique_ptr<AppModel> model;
    Uuid session;

    RunningSession()
    {
        LearningStore store;
        // Has to come before students[0] is read below, since the session record needs a student
        // to belong to.
        store.bootstrapInsights();
        SessionRecord record({"math-algebra"}, "内置演示题库", "focus", std::nullopt);
        record.endedAt = Date(10); // ended: launch leaves it alone
        record.studentID = store.students[0].id;
        session = record.id;
        store.sessions.push_back(record);
        // The file must be complete before launch(), which loads its records from it.
        bed.writeRecords(store);
        model = bed.launch();
        // Reopened only after launch, then put on screen by open(): the stored record and the
        // practice state must agree on which session is running.
        model->records().change([](learnapp::RecordsEdit& s) { s.sessions[0].endedAt.reset(); });
        model->practice().open(session, std::nullopt);
        AppModelTestBed::lockDown(*model);
    }
};

// An event with no detail and a fixed time, for tests in which only the session and the kind
// matter. It is not stored by this call.
AuditEvent event(std::optional<Uuid> session, AuditKind kind) { return AuditEvent(session, kind, "", Date(1)); }

} // namespace

TEST(AppModelAudit, EventsProveTheOpenSessionAlive)
{
    RunningSession running;
    auto& model = *running.model;
    running.bed.clock->date = Date(5000);

    model.appendAudit(AuditKind::systemSleep, "系统进入睡眠。");
    // A reference into the stored list, so all the checks on it come before the next change, which
    // could move the events.
    const auto& recorded = model.records().store().auditEvents.back();
    EXPECT_EQ(recorded.sessionID, running.session);
    EXPECT_EQ(recorded.kind, AuditKind::systemSleep);
    EXPECT_EQ(recorded.recordedAt, Date(5000));
    EXPECT_EQ(recorded.detail, "系统进入睡眠。");
    // No question is on screen, so the event names the session and nothing more specific.
    EXPECT_FALSE(recorded.lastKnownAliveAt || recorded.questionID || recorded.chapterID || recorded.attemptID);
    EXPECT_EQ(model.records().store().sessions[0].lastSeenAt, Date(5000));
    // The event is already in the file when appendAudit returns; no later save is needed.
    EXPECT_EQ(running.bed.readRecords()->auditEvents.size(), 1u);

    // A closed record keeps its last-seen time.
    model.records().change([](learnapp::RecordsEdit& s) { s.sessions[0].endedAt = Date(5500); });
    running.bed.clock->date = Date(6000);
    // The event comes at 6000, after the session ended at 5500, so lastSeenAt stays at the 5000
    // set by the first event.
    model.appendAudit(AuditKind::displaysChanged, "显示器变化。");
    EXPECT_EQ(model.records().store().sessions[0].lastSeenAt, Date(5000));
}

TEST(AppModelAudit, EventOutsideASessionIsVisibleToEveryStudent)
{
    RunningSession running;
    auto& model = *running.model;
    // The session is left on both sides, in the practice state and in the guard, so the next event
    // has no session to be attached to.
    model.practice().forgetSession();
    model.sessionGuard().didUnlock();
    model.appendAudit(AuditKind::authenticationFailed, "管理员密码错误。");
    EXPECT_EQ(model.records().store().auditEvents.back().sessionID, std::nullopt);

    auto other = model.records().store().students[0];
    other.id = Uuid::random();
    // Switches to a second student and adds an event from the first one's session. Of the two
    // stored events only the one without a session is visible now.
    model.records().change([&](learnapp::RecordsEdit& s) {
        s.students.push_back(other);
        s.activeStudentID = other.id;
        s.auditEvents.push_back(event(running.session, AuditKind::focusLost));
    });
    ASSERT_EQ(model.views().visibleAuditEvents().size(), 1u);
    EXPECT_EQ(model.views().visibleAuditEvents()[0].kind, AuditKind::authenticationFailed);
}

TEST(AppModelAudit, FailedWritesKeepEventsUntilTheNextSuccessfulWrite)
{
    RunningSession running;
    auto& model = *running.model;
    const auto file = running.bed.recordsFile();
    running.bed.breakWrites(file);

    model.appendAudit(AuditKind::focusLost, "第一次");
    ASSERT_TRUE(model.navigation().message());
    // Only the beginning and the end are compared, because the text between them gives the reason
    // for the failed write.
    EXPECT_TRUE(model.navigation().message()->starts_with("异常记录保存失败：无法保存“learning.json”："));
    EXPECT_TRUE(model.navigation().message()->ends_with("。请检查磁盘空间或文件权限后重试；当前题和答案仍保留。"));
    ASSERT_TRUE(model.records().auditWriteFailure());
    EXPECT_TRUE(model.records().auditWriteFailure()->starts_with("异常记录尚未保存：无法保存“learning.json”："));
    EXPECT_TRUE(model.records().auditWriteFailure()->ends_with("。事件保留在内存中，请检查磁盘空间或文件权限后重试。"));

    // The message is shown once per streak of failures; the banner stays.
    model.navigation().dismissMessage();
    // The first message was dismissed above, so one appearing now could only come from this second
    // failure.
    model.appendAudit(AuditKind::focusLost, "第二次");
    EXPECT_EQ(model.navigation().message(), std::nullopt);
    EXPECT_TRUE(model.records().auditWriteFailure());
    EXPECT_EQ(model.records().store().auditEvents.size(), 2u);

    // Write access is back: the next heartbeat saves both and clears the banner.
    running.bed.repairWrites(file);
    // Nothing new is appended here: the heartbeat's own write saves the whole store and takes both
    // waiting events with it, in their original order.
    model.sessionFlow().updateHeartbeat(Date(7000));
    EXPECT_EQ(model.records().auditWriteFailure(), std::nullopt);
    const auto saved = running.bed.readRecords();
    ASSERT_EQ(saved->auditEvents.size(), 2u);
    EXPECT_EQ(saved->auditEvents[0].detail, "第一次");
    EXPECT_EQ(saved->auditEvents[1].detail, "第二次");

    // A new streak reports once again.
    running.bed.breakWrites(file);
    // The successful write in between ended the first streak, so this failure is announced again.
    model.appendAudit(AuditKind::focusLost, "第三次");
    EXPECT_TRUE(model.navigation().message());
}

TEST(AppModelAudit, EventsKeptInMemorySurviveARolledBackChange)
{
    RunningSession running;
    auto& model = *running.model;
    running.bed.breakWrites(running.bed.recordsFile());
    model.appendAudit(AuditKind::systemSleep, "");
    // Unlike appendAudit, which reports a failed write as a message, change() throws and undoes
    // its edit. It goes back to the state in memory just before the edit, not to the file, which
    // lacks the event.
    EXPECT_ANY_THROW(model.records().change([](learnapp::RecordsEdit& s) { s.students.clear(); }));
    EXPECT_EQ(model.records().store().auditEvents.size(), 1u);
    EXPECT_EQ(model.records().store().students.size(), 1u);

    // Any later successful write saves them and ends the warning.
    running.bed.repairWrites(running.bed.recordsFile());
    // Even an edit that changes nothing writes the store, which is enough to save the waiting
    // event.
    model.records().change([](learnapp::RecordsEdit&) {});
    EXPECT_EQ(running.bed.readRecords()->auditEvents.size(), 1u);
    EXPECT_EQ(model.records().auditWriteFailure(), std::nullopt);
}

TEST(AppModelAudit, CountsAndNumbers)
{
    RunningSession running;
    auto& model = *running.model;
    const auto session = running.session;
    const auto elsewhere = Uuid::random();
    const Question question = {"q1", "math-algebra", "1 + 1 = ?", {"1", "2"}, 1, "", 1, std::nullopt, std::nullopt, std::nullopt};

    auto voided = event(session, AuditKind::questionVoided);
    voided.questionID = "q7";
    // Copied from the event for q7 but with an attempt id, so q8 is a voided question that had
    // been answered.
    auto voidedAnswered = voided;
    voidedAnswered.questionID = "q8";
    voidedAnswered.attemptID = Uuid::random();
    auto voidedElsewhere = event(elsewhere, AuditKind::questionVoided);
    voidedElsewhere.questionID = "q9";
    model.records().change([&](learnapp::RecordsEdit& s) {
        // Of these nine events six count as anomalies: waking up is none, and the two from the
        // other session are left out.
        s.auditEvents = {event(session, AuditKind::systemSleep),
                         event(session, AuditKind::systemWake),
                         event(std::nullopt, AuditKind::authenticationFailed),
                         event(session, AuditKind::focusLost),
                         event(session, AuditKind::focusLost),
                         event(elsewhere, AuditKind::focusLost),
                         voided,
                         voidedAnswered,
                         voidedElsewhere};
    });

    // Sleep, the failed password, two focus losses and the voided questions of this student's
    // session; the session elsewhere belongs to nobody here.
    EXPECT_EQ(model.views().anomalyCount(), 6);
    // Three focus losses are stored, but the warning count covers only the open session.
    EXPECT_EQ(model.views().focusWarningCount(), 2);
    EXPECT_EQ(model.views().voidedQuestionIDs(), (std::set<std::string>{"q7", "q8"}));

    // One voided question without an answer counts as shown.
    EXPECT_EQ(model.views().displayedQuestionNumber(), 2);
    // So far there was no attempt and one voided question without an answer, q7, so the number was
    // 0 + 1 + 1 = 2; q8 has an attempt id and is not added. This attempt raises the answered
    // questions to one.
    model.records().change(
        [&](learnapp::RecordsEdit& s) { s.attempts.push_back(Attempt::choice(session, question, 1, Date(3))); });
    // A submitted question is still on screen and already among the attempts, so it is not counted
    // again: 1 + 1 = 2.
    testsupport::AppModelTestBed::setSubmitted(model, true);
    EXPECT_EQ(model.views().displayedQuestionNumber(), 2);
    testsupport::AppModelTestBed::setSubmitted(model, false);
    // Once the submitted state is cleared the next question is on screen, which gives 1 + 1 + 1 =
    // 3.
    EXPECT_EQ(model.views().displayedQuestionNumber(), 3);

    // The events are still stored, but these two views look only at the open session and are empty
    // without one.
    model.practice().forgetSession();
    EXPECT_EQ(model.views().focusWarningCount(), 0);
    EXPECT_TRUE(model.views().voidedQuestionIDs().empty());
}
