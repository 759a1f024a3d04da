#include "learnapp/platform/background_executor.hpp"

#include "learnkit/support/background_priority.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace learnapp {

namespace detail {

// What the jobs of one executor share; it outlives the executor while abandoned work still runs.
struct JobTracker {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<std::shared_ptr<JobState>> live; // begun or waiting, not ended
};

struct JobState {
    enum class Phase { waiting, running, ended };

    JobState(std::shared_ptr<JobTracker> tracker, std::function<void(std::stop_token)> work, std::stop_source stop)
        : tracker(std::move(tracker)), stop(std::move(stop)), work(std::move(work))
    {
    }

    // With the tracker's mutex held.
    void end()
    {
        phase = Phase::ended;
        auto& live = tracker->live;
        live.erase(std::remove_if(live.begin(), live.end(), [this](const auto& job) { return job.get() == this; }), live.end());
        tracker->ended.notify_all();
    }

    const std::shared_ptr<JobTracker> tracker;
    std::stop_source stop;
    std::function<void(std::stop_token)> work;
    Phase phase = Phase::waiting; // all three with the tracker's mutex held
    bool abandoned = false;
};

} // namespace detail

namespace {

using detail::JobState;

thread_local std::stop_token runningToken;

// Runs the job unless it has begun elsewhere: on a pool's thread at `pace`, or (none) on the thread
// that waits for it.
void run(const std::shared_ptr<JobState>& job, std::optional<BackgroundExecutor::Pace> pace) noexcept
{
    std::function<void(std::stop_token)> work;
    {
        const std::lock_guard lock(job->tracker->mutex);
        if (job->phase != JobState::Phase::waiting) return;
        job->phase = JobState::Phase::running;
        work = std::move(job->work);
    }
    // A pool's threads serve one pace only: a thread that yielded cannot take its priority back.
    if (pace == BackgroundExecutor::Pace::behindTheWindow) learnkit::runBehindTheWindow();
    const auto outer = std::exchange(runningToken, job->stop.get_token());
    work(runningToken);
    work = nullptr; // what the work owns goes before it counts as ended
    runningToken = outer;
    const std::lock_guard lock(job->tracker->mutex);
    job->end();
}

QThreadPool* makePool()
{
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(std::max(QThread::idealThreadCount(), 16));
    return pool;
}

} // namespace

void BackgroundJob::cancel()
{
    if (state_) state_->stop.request_stop();
}

bool BackgroundJob::cancelled() const { return state_ && state_->stop.stop_requested(); }

bool BackgroundJob::finished() const
{
    if (!state_) return true;
    const std::lock_guard lock(state_->tracker->mutex);
    return state_->phase == JobState::Phase::ended;
}

void BackgroundJob::stop()
{
    cancel();
    wait();
}

void BackgroundJob::wait()
{
    if (!state_) return;
    // Work not begun yet runs here: waiting never depends on a free thread of the pool.
    run(state_, std::nullopt);
    std::unique_lock lock(state_->tracker->mutex);
    state_->tracker->ended.wait(lock, [&] { return state_->phase == JobState::Phase::ended; });
}

bool BackgroundJob::waitFor(std::chrono::milliseconds limit)
{
    if (!state_) return true;
    std::unique_lock lock(state_->tracker->mutex);
    return state_->tracker->ended.wait_for(lock, limit, [&] { return state_->phase == JobState::Phase::ended; });
}

void BackgroundJob::abandon()
{
    if (!state_) return;
    const std::lock_guard lock(state_->tracker->mutex);
    state_->abandoned = true;
}

BackgroundExecutor::BackgroundExecutor(std::chrono::milliseconds abandonedGrace)
    : abandonedGrace_(abandonedGrace), tracker_(std::make_shared<detail::JobTracker>()), windowPool_(makePool()),
      behindPool_(makePool())
{
}

BackgroundExecutor::~BackgroundExecutor()
{
    shutdown();
    {
        const std::lock_guard lock(tracker_->mutex);
        if (!tracker_->live.empty()) {
            // The pools stay with the work that runs on them, until the process ends.
            static std::mutex leftMutex;
            static std::vector<QThreadPool*> left;
            const std::lock_guard leftLock(leftMutex);
            left.insert(left.end(), {windowPool_, behindPool_});
            return;
        }
    }
    delete windowPool_; // waits for the threads to leave the work just ended
    delete behindPool_;
}

BackgroundJob BackgroundExecutor::start(std::function<void(std::stop_token)> work, Pace pace, std::stop_source stop)
{
    auto job = std::make_shared<JobState>(tracker_, std::move(work), std::move(stop));
    {
        const std::lock_guard lock(tracker_->mutex);
        tracker_->live.push_back(job);
    }
    pool(pace).start([job, pace] { run(job, pace); });
    return BackgroundJob(job);
}

void BackgroundExecutor::shutdown()
{
    std::unique_lock lock(tracker_->mutex);
    for (const auto& job : tracker_->live)
        if (job->abandoned) job->stop.request_stop();
    const auto onlyAbandoned = [&] {
        return std::all_of(tracker_->live.begin(), tracker_->live.end(), [](const auto& job) { return job->abandoned; });
    };
    tracker_->ended.wait(lock, onlyAbandoned);
    tracker_->ended.wait_for(lock, abandonedGrace_, [&] { return tracker_->live.empty(); });
}

int BackgroundExecutor::threadLimit() const { return windowPool_->maxThreadCount(); }

std::stop_token BackgroundExecutor::currentStopToken() { return runningToken; }

QThreadPool& BackgroundExecutor::pool(Pace pace) { return pace == Pace::behindTheWindow ? *behindPool_ : *windowPool_; }

namespace {

// Long enough for a keyring call asked to stop to end; short enough not to hold up the exit.
constexpr std::chrono::seconds abandonedGraceAtExit{2};

std::atomic<bool> shutdownRegistered = false;

void shutDownAtTeardown()
{
    backgroundExecutor().shutdown();
    shutdownRegistered = false; // a later application object shuts it down again
}

} // namespace

BackgroundExecutor& backgroundExecutor()
{
    static BackgroundExecutor executor(abandonedGraceAtExit);
    if (!shutdownRegistered.exchange(true)) qAddPostRoutine(shutDownAtTeardown);
    return executor;
}

void postToMainThread(QPointer<QObject> guard, std::function<void()> work)
{
    // The application object outlives every piece of work but the abandoned (its going waits for
    // them); the receiver may not, so it is checked on the main thread.
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [guard, work = std::move(work)] {
            if (guard) work();
        },
        Qt::QueuedConnection);
}

} // namespace learnapp
