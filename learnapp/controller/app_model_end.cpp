// The end of a locked session: closing its record, releasing the lock-down and returning to idle.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/platform/clock.hpp"

namespace learnapp {

using namespace learnkit;

// Leaving the results of a handed-in mock needs no password: the paper is already in.
void AppModel::finishCompletedSession(bool quit)
{
    if (!active() || interrupted()) return;
    const auto mock = mockSession();
    if (!mock || !mock->completedAt || mock->abandoned) return;
    try {
        records_->change([&](RecordsEdit& records) {
            closeSessionRecords(records, AuditKind::sessionCompleted, "已交卷后返回学习计划；未批改答案继续保留。", clock->now());
        });
    } catch (const std::exception& e) {
        message = std::string("完成记录保存失败，可重试：") + e.what();
        publish();
        return;
    }
    quitAfterUnlock = quit;
    publish();
    releaseLock();
}

// While recovering, every record left open by the unexpected exit is closed too.
void AppModel::closeSessionRecords(RecordsEdit& records, AuditKind kind, const std::string& detail, Date end) const
{
    for (std::size_t i = 0; i < records.sessions.size(); ++i) {
        const auto& stored = records.sessions.at(i);
        if (stored.endedAt || !(stored.id == practice_->sessionID() || recovering())) continue;
        auto& record = records.sessions[i];
        if (record.mock && !record.mock->completedAt) record.mock->abandoned = true;
        record.endedAt = end;
        record.lastSeenAt = end;
        records.auditEvents.emplace_back(record.id, kind, detail, end);
    }
}

void AppModel::releaseLock()
{
    if (!lock) return;
    lock->setAuthorizedEnd(true);
    // The assessment session's end callback restores the window and unlocks.
    if (lock->assessmentHeld()) {
        lock->endAssessment();
        return;
    }
    lock->restore();
    didUnlock();
}

void AppModel::didUnlock()
{
    enterPhase(std::nullopt);
    session_.end();
    heartbeatTimer.reset();
    mockExam().stopExamClock();
    practice_->close();
    publish();
    if (quitAfterUnlock()) {
        quitAfterUnlock = false;
        terminate();
    }
}

} // namespace learnapp
