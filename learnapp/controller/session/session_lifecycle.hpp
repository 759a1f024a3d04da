#pragma once

#include <QObject>

#include <optional>

namespace learnapp {

// Where the practice session stands. Only the transitions below change it, so a state no flow can
// reach (resuming without a session, starting while locked) cannot be written.
enum class SessionState {
    idle,        // no session: the dashboard and the administrator's work are open
    starting,    // the first question is fetched or the lock-down is awaited
    active,      // locked and running
    interrupted, // locked session whose lock-down was lost, or that is being ended
    resuming,    // an interrupted session locking down again
};

// The background work that holds the practice and question-bank actions back.
enum class BackgroundWork { nextQuestion, bankFetch, sampleExport, paperPreparation, recordsLoad, keySave };

// The practice session's state and the one background work that holds the practice actions back;
// changed() follows every change of either.
class SessionLifecycle final : public QObject {
    Q_OBJECT

public:
    explicit SessionLifecycle(QObject* parent = nullptr) : QObject(parent) {}

    SessionState state() const { return state_; }
    bool idle() const { return state_ == SessionState::idle; }
    bool starting() const { return state_ == SessionState::starting; }
    // A session is under way, interrupted or not.
    bool running() const { return state_ >= SessionState::active; }
    bool interrupted() const { return state_ >= SessionState::interrupted; }
    bool resuming() const { return state_ == SessionState::resuming; }
    // The running session was left open by an earlier run and reopened at launch.
    bool reopened() const { return reopened_; }

    const std::optional<BackgroundWork>& work() const { return work_; }
    bool busy() const { return work_.has_value(); }
    // No session runs or starts and no background work holds the practice actions back.
    bool canBeginWork() const { return idle() && !work_; }
    void setWork(std::optional<BackgroundWork> work);
    // Ends `work` only when it is the one running.
    void endWork(BackgroundWork work);

    // idle → starting. False when something else runs.
    bool beginStart();
    // starting → idle: cancelled, or the first question never came.
    void abandonStart();
    // idle or starting → active: the lock-down is in place. False when a session already runs.
    bool lockedDown();
    // any → idle: the lock-down refused the session.
    void lockRefused();
    // idle → interrupted: a session left open by an earlier run, waiting to resume.
    void reopen();
    // running → interrupted: the lock-down was lost, or the administrator is ending the session.
    void interrupt();
    // interrupted → resuming.
    bool beginResume();
    // resuming → interrupted, for another try.
    void resumeFailed();
    // resuming → active. False when no resume was under way.
    bool resumed();
    // any → idle: the lock-down was released.
    void end();

Q_SIGNALS:
    void changed();

private:
    void moveTo(SessionState state, bool reopened);

    SessionState state_ = SessionState::idle;
    bool reopened_ = false;
    std::optional<BackgroundWork> work_;
};

} // namespace learnapp
