#pragma once

#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

class QObject;
class QThreadPool;

namespace learnapp {

namespace detail {
struct JobState;
struct JobTracker;
} // namespace detail

// Work given to a BackgroundExecutor, as its owner holds it. Dropping the handle neither stops the
// work nor waits for it. A default handle stands for work that has ended.
class BackgroundJob {
public:
    BackgroundJob() = default;

    // Asks the work to stop through its token.
    void cancel();
    bool cancelled() const;
    // The work has ended, or was dropped before it began.
    bool finished() const;
    // Waits for the work to end; work that has not begun yet runs on the calling thread instead.
    void wait();
    // cancel(), then wait().
    void stop();
    // Waits for the work to end, at most `limit`; true when it has ended.
    bool waitFor(std::chrono::milliseconds limit);
    // Nobody waits for the work's result any more: it runs on with what it owns, and the executor's
    // shutdown asks it to stop and waits for it only a short while.
    void abandon();

private:
    friend class BackgroundExecutor;
    explicit BackgroundJob(std::shared_ptr<detail::JobState> state) : state_(std::move(state)) {}

    std::shared_ptr<detail::JobState> state_;
};

// The one place work leaves the main thread: a pool whose work can be stopped through its token.
// Work owns what it uses (copies, or shared ownership) and hands its result back with
// postToMainThread(). Most of it waits on a peer or the disk, so the pool starts a thread for each
// piece rather than queueing it behind another (up to a generous limit).
class BackgroundExecutor {
public:
    // How the work shares the processors with the window.
    enum class Pace {
        asTheWindow,
        behindTheWindow, // work done ahead of need: it yields (runBehindTheWindow()), its threads too
    };

    // `abandonedGrace`: how long shutdown() waits for abandoned work.
    explicit BackgroundExecutor(std::chrono::milliseconds abandonedGrace);
    // shutdown(); the threads go too unless abandoned work still runs on them.
    ~BackgroundExecutor();
    BackgroundExecutor(const BackgroundExecutor&) = delete;
    BackgroundExecutor& operator=(const BackgroundExecutor&) = delete;

    // `work` must not throw. It stops through `stop` (a source of its own when none is given).
    BackgroundJob start(std::function<void(std::stop_token)> work, Pace pace = Pace::asTheWindow, std::stop_source stop = {});
    // Asks abandoned work to stop, then waits for all other work to end and for the abandoned work
    // at most the grace. Abandoned work still running after it runs on, and what it owns with it.
    void shutdown();
    // How many pieces of work run at once at most.
    int threadLimit() const;

    // The stop token of the work running on the calling thread (a token that never stops outside the
    // executor's work): for blocking calls deep below an interface that carries no token.
    static std::stop_token currentStopToken();

private:
    QThreadPool& pool(Pace pace);

    std::chrono::milliseconds abandonedGrace_;
    std::shared_ptr<detail::JobTracker> tracker_;
    // Not owned while abandoned work still runs on them after shutdown(): left for the process's end.
    QThreadPool* windowPool_;
    QThreadPool* behindPool_;
};

// The executor of the application's work; shut down as the application object goes, before it
// stops taking events.
BackgroundExecutor& backgroundExecutor();

// The one way back to the main thread: runs `work` there in a later turn of the event loop unless
// `guard`'s object is gone by then; from any thread. What one thread posts runs in the order it
// was posted. Nothing runs without an application object.
void postToMainThread(QPointer<QObject> guard, std::function<void()> work);

} // namespace learnapp
