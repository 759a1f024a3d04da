#pragma once

#include "learnapp/controller/session/session_host.hpp"
#include "learnapp/platform/lock_port.hpp"
#include "learnkit/records/session_record.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/uuid.hpp"

#include <QObject>

#include <string>

namespace learnapp {

class SessionEndController;
class SessionFlowController;

// Keeps the locked session whole: what the lock-down controller reports (locked, refused,
// interrupted, focus lost and back, sleep and wake), resuming an interrupted session without the
// administrator, and reopening at launch a session an earlier run left open. An interruption never
// ends a session; ending goes to the session end. Main thread only.
class SessionGuard final : public QObject, private SessionComponent, public LockClient {
    Q_OBJECT

public:
    SessionGuard(SessionParts parts, SessionFlowController& flow, SessionEndController& end, QObject* parent = nullptr);

    // The lock-down of a practice start; focus mode is in place at once, strict mode once the
    // assessment session reports back.
    void lockDown();
    // Once the main window exists: reopens the last session left open and locks it down again.
    void recoverIfNeeded();

    // LockClient
    void requestExit(bool quit) override;
    void handleFocusLoss(const std::string& detail, learnkit::Date at) override;
    void handleFocusReturn(learnkit::Date at) override;
    void recordRuntimeEvent(learnkit::AuditKind kind, const std::string& detail) override;
    void didLock() override;
    void lockFailed(const std::string& reason) override;
    void assessmentInterrupted(const std::string& reason) override;
    void requestResume() override;
    void didUnlock() override;
    bool isActive() const override;
    bool isStarting() const override;
    bool isInterrupted() const override;
    bool isGateOpen() const override;

Q_SIGNALS:
    void changed();

private:
    void resume(const learnkit::Uuid& token);
    void relock(const learnkit::Uuid& token);
    void resumeFailed(const learnkit::Uuid& token, const std::string& reason);
    void completeRecovery();
    void startExamClock();
    void restoreSessionCourse(const learnkit::SessionRecord& session);
    void appendQuestionEvent(learnkit::AuditKind kind, const std::string& detail, learnkit::Date at);

    SessionFlowController& flow_;
    SessionEndController& end_;
};

} // namespace learnapp
