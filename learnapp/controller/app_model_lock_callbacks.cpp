// What the lock-down controller reports: the lock is in place, it could not be established, or the
// assessment session was interrupted. An interruption never ends a session: the record is marked,
// the answer on screen is checkpointed and the student resumes the same session.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"

namespace learnapp {

using namespace learnkit;

void AppModel::didLock()
{
    if (resuming()) {
        completeRecovery();
        return;
    }
    if (!session_.lockedDown()) return;

    const auto now = clock->now();
    practice_->markShown(now);
    practice_->setStudyPhase(StudyPhase::answering, now, clock->uptime());
    if (const auto index = currentSessionIndex(); index && store().sessions[*index].mock) {
        // The exam clock starts once the window is locked, not when the paper was prepared.
        records_->note([&](RecordsEdit& records) {
            auto& mock = *records.sessions[*index].mock;
            mock.deadline = now + static_cast<double>(mock.paper.blueprint.minutes) * 60;
        });
        persistAudit();
    }
    appendAudit(AuditKind::sessionStarted, "刷题界面已启用。");
    startHeartbeatTimer();
    publish();
}

void AppModel::lockFailed(const std::string& reason)
{
    if (active() && interrupted()) {
        // A resume that could not lock again: the session stays interrupted for another try.
        session_.resumeFailed();
        message = "恢复系统限制失败，可点击重试：" + reason;
        appendAudit(AuditKind::assessmentStartFailed, reason);
        publish();
        return;
    }

    session_.lockRefused();
    practice_->hideQuestion();
    message = reason;
    const auto now = clock->now();
    // The waiting phase of the refused start ends with it; left running, the next session's first
    // span would begin at this refusal.
    practice_->setStudyPhase(std::nullopt, now, clock->uptime());
    if (const auto index = currentSessionIndex()) {
        records_->note([&](RecordsEdit& records) {
            auto& record = records.sessions[*index];
            record.endedAt = now;
            record.interrupted = true;
            records.auditEvents.emplace_back(practice_->sessionID(), AuditKind::assessmentStartFailed, reason, now);
        });
        try {
            persist();
        } catch (const std::exception& e) {
            // The closed record stays in memory; no further session may start on this storage.
            records_->markUnhealthy();
            message = reason + "\n记录保存失败：" + e.what();
        }
    }
    practice_->forgetSession();
    publish();
}

void AppModel::assessmentInterrupted(const std::string& reason)
{
    if (!active() || interrupted()) return;
    saveCheckpoint();
    enterPhase(StudyPhase::paused);
    session_.interrupt();
    // Fetches still under way belong to the uninterrupted session and are dropped.
    practice_->renewGeneration();
    if (const auto index = currentSessionIndex()) {
        records_->note([&](RecordsEdit& records) { records.sessions[*index].interrupted = true; });
        appendAudit(AuditKind::assessmentInterrupted, reason);
    }
    publish();
}

} // namespace learnapp
