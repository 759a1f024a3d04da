// The end of a locked session: closing its record, releasing the lock-down and returning to idle.
// Every wish to end a session or quit goes through one exit request.
#include "learnapp/controller/session/session_end_controller.hpp"

#include "learnapp/controller/gate/gate_controller.hpp"
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/session/session_flow_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/lock_port.hpp"

namespace learnapp {

using namespace learnkit;

SessionEndController::SessionEndController(SessionParts parts, SessionFlowController& flow, QObject* parent)
    : QObject(parent), SessionComponent(parts), flow_(flow)
{
}

void SessionEndController::requestExit(bool quit)
{
    if (session_.running()) {
        if (const auto mock = host_.mockSession(); mock && mock->completedAt) {
            // A handed-in mock needs no password to close.
            finishCompletedSession(quit);
            return;
        }
    }
    if (session_.idle()) {
        if (quit) host_.terminate();
        return;
    }
    if (session_.starting()) {
        // Once the record is written the start only waits for the lock-down and is not cancelled.
        if (practice_.sessionID()) return;
        flow_.cancelStarting();
        if (quit) host_.terminate();
        return;
    }
    quitAfterUnlock_ = quit;
    gate_.open(GateController::Gate::exit);
    Q_EMIT changed();
}

// Leaving the results of a handed-in mock needs no password: the paper is already in.
void SessionEndController::finishCompletedSession(bool quit)
{
    if (!session_.running() || session_.interrupted()) return;
    const auto mock = host_.mockSession();
    if (!mock || !mock->completedAt || mock->abandoned) return;
    try {
        records_.change([&](RecordsEdit& records) {
            closeSessionRecords(records, AuditKind::sessionCompleted, "已交卷后返回学习计划；未批改答案继续保留。", clock_.now());
        });
    } catch (const std::exception& e) {
        host_.showMessage(std::string("完成记录保存失败，可重试：") + e.what());
        Q_EMIT changed();
        return;
    }
    quitAfterUnlock_ = quit;
    Q_EMIT changed();
    releaseLock();
}

// While recovering, every record left open by the unexpected exit is closed too.
void SessionEndController::closeSessionRecords(RecordsEdit& records, AuditKind kind, const std::string& detail, Date end) const
{
    for (std::size_t i = 0; i < records.sessions.size(); ++i) {
        const auto& stored = records.sessions.at(i);
        if (stored.endedAt || !(stored.id == practice_.sessionID() || session_.reopened())) continue;
        auto& record = records.sessions[i];
        if (record.mock && !record.mock->completedAt) record.mock->abandoned = true;
        record.endedAt = end;
        record.lastSeenAt = end;
        records.auditEvents.emplace_back(record.id, kind, detail, end);
    }
}

void SessionEndController::releaseLock()
{
    if (!host_.lock()) return;
    host_.lock()->setAuthorizedEnd(true);
    // The assessment session's end callback restores the window and unlocks.
    if (host_.lock()->assessmentHeld()) {
        host_.lock()->endAssessment();
        return;
    }
    host_.lock()->restore();
    didUnlock();
}

void SessionEndController::didUnlock()
{
    flow_.enterPhase(std::nullopt);
    session_.end();
    flow_.stopHeartbeat();
    host_.mockExam().stopExamClock();
    practice_.close();
    // The session's records go into the records file whole, off the main thread.
    records_.consolidate();
    Q_EMIT changed();
    if (quitAfterUnlock_) {
        quitAfterUnlock_ = false;
        host_.terminate();
    }
}

void SessionEndController::endSessionByAdministrator()
{
    // A failed write keeps the session running, so its time accounting goes on as well.
    const auto running = practice_.phaseMark();
    try {
        records_.change([&](RecordsEdit& records) {
            flow_.enterPhase(std::nullopt);
            closeSessionRecords(records, AuditKind::administratorEnded,
                                session_.reopened() ? "管理员验证通过，关闭未正常结束的会话；原异常记录保留。"
                                                    : "管理员验证通过，正常结束本次练习。",
                                clock_.now());
        });
    } catch (const std::exception& e) {
        practice_.restorePhase(running);
        gate_.refuse(std::string("记录保存失败，未结束会话：") + e.what());
        return;
    }
    practice_.hideQuestion();
    session_.interrupt(); // didUnlock() ends it
    gate_.close();
    Q_EMIT changed();
    releaseLock();
}

} // namespace learnapp
