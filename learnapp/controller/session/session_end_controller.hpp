#pragma once

#include "learnapp/controller/records/records_edit.hpp"
#include "learnapp/controller/session/session_host.hpp"
#include "learnkit/records/audit_event.hpp"
#include "learnkit/support/date.hpp"

#include <QObject>

#include <string>

namespace learnapp {

class SessionFlowController;

// The end of a locked session: the exit request, the administrator's end, leaving a handed-in mock,
// closing the records, releasing the lock-down and returning to idle. Main thread only.
class SessionEndController final : public QObject, private SessionComponent {
    Q_OBJECT

public:
    SessionEndController(SessionParts parts, SessionFlowController& flow, QObject* parent = nullptr);

    // Every wish to end a session or quit: nothing runs, a start is cancelled, a handed-in mock
    // closes, otherwise the administrator's password is asked for.
    void requestExit(bool quit);
    // Closes a running session whose mock was handed in, without the password.
    void finishCompletedSession(bool quit);
    // The administrator's password was accepted for the exit: the records close, then the lock-down
    // is released. A failed write keeps the session running.
    void endSessionByAdministrator();
    // The lock-down is released: back to idle, and quit when that was asked for.
    void didUnlock();
    // The application ends once the lock-down is released.
    bool quitAfterUnlock() const { return quitAfterUnlock_; }

Q_SIGNALS:
    void changed();

private:
    // Closes the current session's record, or every open record while recovering, each with its
    // own event of `kind`; an unfinished mock in a closed record is marked abandoned.
    void closeSessionRecords(RecordsEdit& records, learnkit::AuditKind kind, const std::string& detail, learnkit::Date end) const;
    // The authorised end: the lock-down controller ends the assessment session or restores the
    // window, then unlocks.
    void releaseLock();

    SessionFlowController& flow_;
    bool quitAfterUnlock_ = false;
};

} // namespace learnapp
