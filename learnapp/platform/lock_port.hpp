#pragma once

#include "learnkit/records/audit_event.hpp"
#include "learnkit/support/date.hpp"

#include <string>

namespace learnapp {

// What the lock-down controller reports to the application controller. SessionGuard implements it;
// every call arrives on the main thread.
class LockClient {
public:
    virtual ~LockClient() = default;

    virtual void requestExit(bool quit) = 0;
    virtual void handleFocusLoss(const std::string& detail, learnkit::Date at) = 0;
    virtual void handleFocusReturn(learnkit::Date at) = 0;
    virtual void recordRuntimeEvent(learnkit::AuditKind kind, const std::string& detail) = 0;

    // Assessment-session outcomes.
    virtual void didLock() = 0;
    virtual void lockFailed(const std::string& reason) = 0;
    virtual void assessmentInterrupted(const std::string& reason) = 0;
    virtual void requestResume() = 0;
    virtual void didUnlock() = 0;

    // Published state the lock-down controller reads.
    virtual bool isActive() const = 0;
    virtual bool isStarting() const = 0;
    virtual bool isInterrupted() const = 0;
    virtual bool isGateOpen() const = 0;
};

// What the application controller asks of the lock-down controller. The real one drives the X11
// window; tests use a scripted fake.
class LockPort {
public:
    virtual ~LockPort() = default;

    virtual void enterFocus() = 0;
    virtual void beginAssessment() = 0;
    virtual void restore() = 0;

    // Focus mode applied, an assessment session held, or a session active or starting:
    // closing the window or quitting must go through the administrator.
    virtual bool isProtected() const = 0;
    virtual bool isPracticeForeground() const = 0;
    virtual bool assessmentAvailable() const = 0;
    virtual bool assessmentHeld() const = 0;

    // The authorised end: mark the end as wanted, then either end the held assessment session
    // (its end callback unlocks) or, when none is held, restore and unlock directly.
    virtual void setAuthorizedEnd(bool authorized) = 0;
    virtual void endAssessment() = 0;
};

} // namespace learnapp
