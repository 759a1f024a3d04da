#pragma once

#include "learnapp/controller/records_access.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/records/exam_paper.hpp"
#include "learnkit/records/mock_session.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/records/session_record.hpp"
#include "learnkit/records/student_profile.hpp"
#include "learnkit/records/study_goal.hpp"
#include "learnkit/records/study_time_span.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace learnapp {

// A timed mock exam: its start under the practice lock-down, the draft of the slot on screen,
// moving between slots, optional-question choices, the 1-second exam clock and the hand-in that
// turns every counted slot into an attempt. The mock itself lives in the running session record;
// the session flags and the answer fields on screen belong to the practice session and are reached
// through the host. Main thread only.
class MockExamController final : public QObject {
    Q_OBJECT

public:
    // The practice session as the mock run sees it.
    struct Session {
        bool active = false;
        bool starting = false;
        bool interrupted = false;
        bool busy = false;
        bool cloudBusy = false;
        bool cloudRestoring = false;
        bool profileSheetOpen = false;
        bool strictMode = false;
        std::optional<learnkit::Uuid> sessionID;
    };

    // The slot on screen: its question and the answer being written.
    struct Draft {
        std::optional<learnkit::Question> question;
        learnkit::ExamAnswer answer;
    };

    class Host {
    public:
        virtual ~Host() = default;

        virtual Session session() const = 0;
        // Strict mode can lock down: a lock controller exists and holds the assessment entitlement.
        virtual bool assessmentAvailable() const = 0;
        // Refuses a strict-mode start the way a practice start is refused.
        virtual void refuseStrictStart() = 0;
        virtual learnkit::StudentProfile student() const = 0;
        virtual std::optional<learnkit::StudyGoal> currentGoal() const = 0;
        virtual std::optional<std::string> bootIdentifier() const = 0;
        virtual double uptime() const = 0;
        // The exam clock's ticks.
        virtual std::unique_ptr<Ticker> repeat(const std::string& name, int milliseconds, std::function<void()> tick) = 0;

        // The saved record becomes the running session (its chapters selected, `first` on screen with
        // nothing answered, starting) and the window locks down like a practice start.
        virtual void beginLockedSession(const learnkit::SessionRecord& record, std::optional<learnkit::Question> first) = 0;
        virtual Draft draft() const = 0;
        // Puts a slot on screen; `shownAt` absent keeps the time the question was shown.
        virtual void showDraft(Draft draft, std::optional<learnkit::Date> shownAt) = 0;
        virtual void setStudyPhase(std::optional<learnkit::StudyPhase> phase, learnkit::Date at, double uptime) = 0;
        virtual void persistAudit() = 0;
        virtual void decorateAttempt(learnkit::Attempt& attempt) const = 0;
        virtual void enqueueAI(const learnkit::Uuid& attemptID) = 0;
        virtual bool queuedForAI(const learnkit::Uuid& attemptID) const = 0;
        virtual void showMessage(const std::string& text) = 0;
        virtual void showAIStatus(const std::string& text) = 0;
    };

    MockExamController(RecordsAccess& records, Host& host, QObject* parent = nullptr);
    ~MockExamController() override;

    // ---------------------------------------------------------------- read side
    // The mock of the running session's record.
    std::optional<learnkit::MockSession> mockSession() const;
    // The score out of 100 once the mock is handed in and every counted answer is marked.
    std::optional<double> mockScore() const;
    bool examClockRunning() const { return examClock_ != nullptr; }

    // ---------------------------------------------------------------- write side
    // Refusals are silent unless they name a text; failures go to the controller's message.
    void startMock(const std::optional<learnkit::ExamPaper>& prepared);
    bool saveMockDraft();
    void navigateMock(const std::string& slotID);
    void toggleMockOption(const std::string& slotID);
    void finishMock(bool automatic, learnkit::Date now);
    // Hands the paper in once the running mock's deadline is reached.
    void checkExamDeadline(learnkit::Date now);

    // The 1-second exam clock; each tick is tick().
    void startExamClock();
    void stopExamClock();
    void tick();

Q_SIGNALS:
    void changed();

private:
    std::optional<std::size_t> sessionIndex() const;
    // The running, not yet handed-in mock.
    std::optional<learnkit::MockSession> openMock() const;
    // Writes `mock` into the running record; throws what failed with the records as before.
    void storeMock(const learnkit::MockSession& mock);
    learnkit::Attempt handInSlot(const learnkit::MockSession& mock, const learnkit::ExamSlot& slot, learnkit::Date now) const;

    RecordsAccess& records_;
    Host& host_;
    std::unique_ptr<Ticker> examClock_;
};

} // namespace learnapp
