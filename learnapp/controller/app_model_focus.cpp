// Focus loss and return, sleep, wake and display changes during a locked session. A loss is an
// anomaly for the administrator to judge, never a violation: nothing asks for the password and the
// question and answer stay exactly as they were.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"

namespace learnapp {

using namespace learnkit;

// The lock-down controller reports a loss many times per episode (notifications and its one-second
// check); the open episode makes every report after the first return at once.
void AppModel::handleFocusLoss(const std::string& detail, Date at)
{
    if (!active() || practice_->focusWarning()) return;
    saveCheckpoint();
    enterPhase(StudyPhase::paused);
    practice_->warnFocus(detail);
    if (const auto index = currentSessionIndex()) {
        records_->note([&](RecordsEdit& records) {
            auto& record = records.sessions[*index];
            record.interrupted = true;
            record.lastSeenAt = at;
        });
    }
    appendQuestionEvent(AuditKind::focusLost, detail + " 已记录为异常。保留题目和答案，无需管理员恢复；此事件不直接判定违规。",
                        at);
}

void AppModel::handleFocusReturn(Date at)
{
    // A recovery at launch that waited for the window resumes by itself; a failed try waits for the button.
    if (active() && interrupted() && recovering() && !resuming() && !message()) requestResume();
    if (!active() || !practice_->focusWarning()) return;
    practice_->warnFocus(std::nullopt);
    // The record stays interrupted: a return does not undo the anomaly.
    if (const auto index = currentSessionIndex())
        records_->note([&](RecordsEdit& records) { records.sessions[*index].lastSeenAt = at; });
    // An interrupted session gets its phase from the resume.
    if (!interrupted()) {
        const auto mock = mockSession();
        if (mock && mock->completedAt)
            enterPhase(std::nullopt);
        else if (busy())
            enterPhase(StudyPhase::waiting);
        else
            enterPhase(practice_->submitted() ? StudyPhase::reviewing : StudyPhase::answering);
    }
    appendQuestionEvent(AuditKind::focusReturned, "刷题窗口重新位于前台。原题与答案保留，已记录的异常不会撤销。", at);
}

void AppModel::appendQuestionEvent(AuditKind kind, const std::string& detail, Date at)
{
    const auto& shown = practice_->question();
    records_->note([&](RecordsEdit& records) {
        records.auditEvents.emplace_back(
            practice_->sessionID(), kind, detail, at, std::nullopt, shown ? std::optional<std::string>(shown->id) : std::nullopt,
            shown ? std::optional<std::string>(shown->chapterID) : std::nullopt, practice_->currentAttemptID());
    });
    persistAudit();
    publish();
}

void AppModel::recordRuntimeEvent(AuditKind kind, const std::string& detail)
{
    if (!active() || !practice_->sessionID()) return;
    switch (kind) {
    case AuditKind::focusLost: handleFocusLoss(detail, clock->now()); return;
    case AuditKind::systemSleep:
        saveCheckpoint();
        enterPhase(StudyPhase::paused);
        break;
    case AuditKind::systemWake:
        if (!interrupted()) enterPhase(practice_->submitted() ? StudyPhase::reviewing : StudyPhase::answering);
        break;
    default: break;
    }
    appendAudit(kind, detail);
}

} // namespace learnapp
