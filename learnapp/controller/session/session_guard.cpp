// What the lock-down controller reports: the lock is in place, it could not be established, or the
// assessment session was interrupted. An interruption never ends a session: the record is marked,
// the answer on screen is checkpointed and the student resumes the same session. Focus loss and
// return, sleep, wake and display changes are anomalies for the administrator to judge, never
// violations: nothing asks for the password and the question and answer stay exactly as they were.
#include "learnapp/controller/session/session_guard.hpp"

#include "learnapp/controller/gate/gate_controller.hpp"
#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/session/session_end_controller.hpp"
#include "learnapp/controller/session/session_flow_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/platform/clock.hpp"

namespace learnapp {

using namespace learnkit;

SessionGuard::SessionGuard(SessionParts parts, SessionFlowController& flow, SessionEndController& end, QObject* parent)
    : QObject(parent), SessionComponent(parts), flow_(flow), end_(end)
{
}

bool SessionGuard::isActive() const { return session_.running(); }

bool SessionGuard::isStarting() const { return session_.starting(); }

bool SessionGuard::isInterrupted() const { return session_.interrupted(); }

bool SessionGuard::isGateOpen() const { return gate_.gate().has_value(); }

void SessionGuard::requestExit(bool quit) { end_.requestExit(quit); }

void SessionGuard::didUnlock() { end_.didUnlock(); }

void SessionGuard::lockDown()
{
    if (host_.strictMode()) {
        // The assessment session's callback reports the outcome: didLock or lockFailed.
        if (host_.lock()) host_.lock()->beginAssessment();
        return;
    }
    if (host_.lock()) host_.lock()->enterFocus();
    didLock();
}

void SessionGuard::didLock()
{
    if (session_.resuming()) {
        completeRecovery();
        return;
    }
    if (!session_.lockedDown()) return;

    const auto now = clock_.now();
    practice_.markShown(now);
    practice_.setStudyPhase(StudyPhase::answering, now, clock_.uptime());
    if (const auto index = host_.currentSessionIndex(); index && records_.store().sessions[*index].mock) {
        // The exam clock starts once the window is locked, not when the paper was prepared.
        records_.note([&](RecordsEdit& records) {
            auto& mock = *records.sessions[*index].mock;
            mock.deadline = now + static_cast<double>(mock.paper.blueprint.minutes) * 60;
        });
        records_.saveKeeping();
    }
    host_.appendAudit(AuditKind::sessionStarted, "刷题界面已启用。");
    flow_.startHeartbeat();
    Q_EMIT changed();
}

void SessionGuard::lockFailed(const std::string& reason)
{
    if (session_.running() && session_.interrupted()) {
        // A resume that could not lock again: the session stays interrupted for another try.
        session_.resumeFailed();
        host_.showMessage("恢复系统限制失败，可点击重试：" + reason);
        host_.appendAudit(AuditKind::assessmentStartFailed, reason);
        Q_EMIT changed();
        return;
    }

    session_.lockRefused();
    practice_.hideQuestion();
    host_.showMessage(reason);
    const auto now = clock_.now();
    // The waiting phase of the refused start ends with it; left running, the next session's first
    // span would begin at this refusal.
    practice_.setStudyPhase(std::nullopt, now, clock_.uptime());
    if (const auto index = host_.currentSessionIndex()) {
        records_.note([&](RecordsEdit& records) {
            auto& record = records.sessions[*index];
            record.endedAt = now;
            record.interrupted = true;
            records.auditEvents.emplace_back(practice_.sessionID(), AuditKind::assessmentStartFailed, reason, now);
        });
        try {
            records_.save();
        } catch (const std::exception& e) {
            // The closed record stays in memory; no further session may start on this storage.
            records_.markUnhealthy();
            host_.showMessage(reason + "\n记录保存失败：" + e.what());
        }
    }
    practice_.forgetSession();
    Q_EMIT changed();
}

void SessionGuard::assessmentInterrupted(const std::string& reason)
{
    if (!session_.running() || session_.interrupted()) return;
    flow_.saveCheckpoint();
    flow_.enterPhase(StudyPhase::paused);
    session_.interrupt();
    // Fetches still under way belong to the uninterrupted session and are dropped.
    practice_.renewGeneration();
    if (const auto index = host_.currentSessionIndex()) {
        records_.note([&](RecordsEdit& records) { records.sessions[*index].interrupted = true; });
        host_.appendAudit(AuditKind::assessmentInterrupted, reason);
    }
    Q_EMIT changed();
}

// The lock-down controller reports a loss many times per episode (notifications and its one-second
// check); the open episode makes every report after the first return at once.
void SessionGuard::handleFocusLoss(const std::string& detail, Date at)
{
    if (!session_.running() || practice_.focusWarning()) return;
    flow_.saveCheckpoint();
    flow_.enterPhase(StudyPhase::paused);
    practice_.warnFocus(detail);
    if (const auto index = host_.currentSessionIndex()) {
        records_.note([&](RecordsEdit& records) {
            auto& record = records.sessions[*index];
            record.interrupted = true;
            record.lastSeenAt = at;
        });
    }
    appendQuestionEvent(AuditKind::focusLost, detail + " 已记录为异常。保留题目和答案，无需管理员恢复；此事件不直接判定违规。",
                        at);
}

void SessionGuard::handleFocusReturn(Date at)
{
    // A recovery at launch that waited for the window resumes by itself; a failed try waits for the button.
    if (session_.running() && session_.interrupted() && session_.reopened() && !session_.resuming() && !host_.messageShown())
        requestResume();
    if (!session_.running() || !practice_.focusWarning()) return;
    practice_.warnFocus(std::nullopt);
    // The record stays interrupted: a return does not undo the anomaly.
    if (const auto index = host_.currentSessionIndex())
        records_.note([&](RecordsEdit& records) { records.sessions[*index].lastSeenAt = at; });
    // An interrupted session gets its phase from the resume.
    if (!session_.interrupted()) {
        const auto mock = host_.mockSession();
        if (mock && mock->completedAt)
            flow_.enterPhase(std::nullopt);
        else if (host_.busy())
            flow_.enterPhase(StudyPhase::waiting);
        else
            flow_.enterPhase(practice_.submitted() ? StudyPhase::reviewing : StudyPhase::answering);
    }
    appendQuestionEvent(AuditKind::focusReturned, "刷题窗口重新位于前台。原题与答案保留，已记录的异常不会撤销。", at);
}

void SessionGuard::appendQuestionEvent(AuditKind kind, const std::string& detail, Date at)
{
    const auto& shown = practice_.question();
    records_.note([&](RecordsEdit& records) {
        records.auditEvents.emplace_back(
            practice_.sessionID(), kind, detail, at, std::nullopt, shown ? std::optional<std::string>(shown->id) : std::nullopt,
            shown ? std::optional<std::string>(shown->chapterID) : std::nullopt, practice_.currentAttemptID());
    });
    records_.saveKeeping();
    Q_EMIT changed();
}

void SessionGuard::recordRuntimeEvent(AuditKind kind, const std::string& detail)
{
    if (!session_.running() || !practice_.sessionID()) return;
    switch (kind) {
    case AuditKind::focusLost: handleFocusLoss(detail, clock_.now()); return;
    case AuditKind::systemSleep:
        flow_.saveCheckpoint();
        flow_.enterPhase(StudyPhase::paused);
        break;
    case AuditKind::systemWake:
        if (!session_.interrupted()) flow_.enterPhase(practice_.submitted() ? StudyPhase::reviewing : StudyPhase::answering);
        break;
    default: break;
    }
    host_.appendAudit(kind, detail);
}

} // namespace learnapp
