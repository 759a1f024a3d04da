#pragma once

#include "learnapp/controller/background_task.hpp"
#include "learnapp/controller/session/session_host.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/records/session_record.hpp"
#include "learnkit/records/study_time_span.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/uuid.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace learnapp {

// The practice session's own work: the start with its first question, submitting an answer, the
// next question, the study phases and the heartbeat that checkpoints the session. Each operation is
// refused silently while the state forbids it; failures end up in the host's message line. Main
// thread only: fetches hand their results back before touching state.
class SessionFlowController final : public QObject, private SessionComponent {
    Q_OBJECT

public:
    explicit SessionFlowController(SessionParts parts, QObject* parent = nullptr);
    ~SessionFlowController() override;

    bool heartbeatRunning() const { return heartbeat_ != nullptr; }
    bool startPending() const { return startTask_.has_value(); }

    void start();
    // Strict mode cannot lock down here: says so and records the failed start, for a practice
    // start and a mock start alike.
    void refuseStrictStart();
    void cancelStarting();
    void submit();
    void next();
    // Sets the facts the learning measures need on a new attempt, before it is stored.
    void decorateAttempt(learnkit::Attempt& attempt) const;
    // The mock exam's start once its record is saved: the record's session on screen, then the
    // lock-down of a practice start.
    void openMockSession(const learnkit::SessionRecord& record, std::optional<learnkit::Question> first);

    // setStudyPhase at this moment.
    void enterPhase(std::optional<learnkit::StudyPhase> phase);
    // Time accounting. Durations are uptime differences, never wall-clock differences.
    void startHeartbeat();
    void stopHeartbeat();
    void updateHeartbeat(learnkit::Date at);
    void saveCheckpoint();

    // With the curriculum and AI enabled, an AI source over the selected points becomes the
    // question source; throws what stands in the way.
    void configureAIProviderIfNeeded();
    // Asks a copy of the current question source for a question of the selected chapters off the
    // main thread; `done` receives it on the main thread and checks whether it still applies.
    // Without `rejecting` the source's plain form is asked.
    TaskHandle fetchQuestion(std::optional<std::string> excluding, std::optional<std::set<std::string>> rejecting,
                             std::function<void(TaskResult<learnkit::Question>)> done);

Q_SIGNALS:
    void changed();

private:
    void archiveQuestion(const learnkit::Question& question);
    void finishStart(const learnkit::Uuid& token, learnkit::Date pressedAt, double pressedUptime,
                     TaskResult<learnkit::Question> fetched);
    void openSession(const learnkit::Question& first, learnkit::Date pressedAt, double pressedUptime);
    void showFetchedQuestion(const learnkit::Uuid& token, TaskResult<learnkit::Question> fetched);

    std::unique_ptr<Ticker> heartbeat_;
    std::optional<TaskHandle> startTask_;
};

} // namespace learnapp
