#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/records/audit_event.hpp"
#include "learnkit/records/course_insight.hpp"
#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/records/mock_session.hpp"
#include "learnkit/records/student_profile.hpp"
#include "learnkit/records/study_goal.hpp"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace learnapp {

class AIController;
class Clock;
class CourseSelectionController;
class GateController;
class LockPort;
class MockExamController;
class PracticeSessionController;
class RecordsController;
class SessionLifecycle;

// What the session components need of the controller around them: its settings and message line,
// the guards of the other work, and its views over the records.
class SessionHost {
public:
    virtual ~SessionHost() = default;

    // The message line; nothing clears it.
    virtual void showMessage(std::optional<std::string> text) = 0;
    virtual bool messageShown() const = 0;
    virtual bool strictMode() const = 0;
    virtual void setStrictMode(bool strict) = 0;
    // Nothing until the main window exists.
    virtual LockPort* lock() const = 0;
    virtual std::optional<std::string> bootIdentifier() const = 0;
    // Ends the application.
    virtual void terminate() = 0;

    // Guards of the other work.
    virtual bool canBeginWork() const = 0;
    virtual bool busy() const = 0;
    virtual bool cloudBusy() const = 0;
    virtual bool cloudRestoring() const = 0;
    virtual bool profileSheetOpen() const = 0;
    // The next question is being fetched (true) or no background work runs any more (false).
    virtual void setFetchingNext(bool fetching) = 0;

    // Views over the records.
    virtual learnkit::StudentProfile student() const = 0;
    virtual std::optional<learnkit::StudyGoal> currentGoal() const = 0;
    virtual std::vector<const learnkit::Attempt*> studentAttempts() const = 0;
    virtual std::vector<const learnkit::Attempt*> sessionAttempts() const = 0;
    virtual std::vector<const learnkit::Attempt*> practiceAttempts() const = 0;
    virtual std::vector<learnkit::KnowledgePoint> knowledgePoints() const = 0;
    virtual std::vector<learnkit::PointEvidence> practiceEvidence() const = 0;
    virtual std::set<std::string> voidedQuestionIDs() const = 0;
    // The running session's record, and that record while it is still open.
    virtual std::optional<std::size_t> currentSessionIndex() const = 0;
    virtual std::optional<std::size_t> openSessionIndex() const = 0;
    virtual std::optional<learnkit::MockSession> mockSession() const = 0;
    virtual MockExamController& mockExam() = 0;

    // An audit event of the running session, saved at once.
    virtual void appendAudit(learnkit::AuditKind kind, const std::string& detail) = 0;
    // The lock-down of a practice start: the session becomes active once it is in place.
    virtual void lockDown() = 0;
};

// The sibling components the session components work on, and the host around them.
struct SessionParts {
    SessionHost& host;
    RecordsController& records;
    CourseSelectionController& selection;
    PracticeSessionController& practice;
    SessionLifecycle& lifecycle;
    AIController& ai;
    GateController& gate;
    Clock& clock;
};

// What every session component holds of its parts.
class SessionComponent {
protected:
    explicit SessionComponent(const SessionParts& parts)
        : host_(parts.host), records_(parts.records), selection_(parts.selection), practice_(parts.practice),
          session_(parts.lifecycle), ai_(parts.ai), gate_(parts.gate), clock_(parts.clock)
    {
    }

    SessionHost& host_;
    RecordsController& records_;
    CourseSelectionController& selection_;
    PracticeSessionController& practice_;
    SessionLifecycle& session_;
    AIController& ai_;
    GateController& gate_;
    Clock& clock_;
};

} // namespace learnapp
