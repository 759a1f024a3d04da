#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace learnapp {

// The outcome of background work as the main thread receives it: get() returns the value or
// rethrows what the work threw.
template <class T>
class TaskResult {
public:
    static TaskResult success(T value) { return TaskResult(std::move(value), nullptr); }
    static TaskResult failure(std::exception_ptr error) { return TaskResult(std::nullopt, std::move(error)); }

    T& get()
    {
        if (error_) std::rethrow_exception(error_);
        return *value_;
    }
    bool succeeded() const { return !error_; }

private:
    TaskResult(std::optional<T> value, std::exception_ptr error) : value_(std::move(value)), error_(std::move(error)) {}

    std::optional<T> value_;
    std::exception_ptr error_;
};

// Lets the owner ask running work to stop. Dropping the handle does not stop the work.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::stop_source source) : source_(std::move(source)) {}

    void cancel()
    {
        if (source_) source_->request_stop();
    }
    bool cancelled() const { return source_ && source_->stop_requested(); }

private:
    std::optional<std::stop_source> source_;
};

// The pool our background work runs on. Not Qt's global pool: Qt's painting splits large fills
// among that pool's threads and waits for them, so our work there would hold up drawing the window.
// Like the global pool, it is waited for when the application object goes.
QThreadPool& backgroundPool();

// Runs `work` on the main thread in a later turn of the event loop unless `guard`'s object is gone
// by then; from any thread. What one thread posts runs in the order it was posted.
inline void postToMainThread(QPointer<QObject> guard, std::function<void()> work)
{
    // The application object outlives every thread of backgroundPool() (its destructor waits for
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

// Runs `work` on a pool thread and hands its result to `done` on the main thread, unless `receiver`
// was destroyed meanwhile. The main thread never waits for the work.
template <class T>
TaskHandle runInBackground(QObject* receiver, std::function<T(std::stop_token)> work, std::function<void(TaskResult<T>)> done)
{
    std::stop_source source;
    backgroundPool().start([guard = QPointer<QObject>(receiver), token = source.get_token(), work = std::move(work),
                            done = std::move(done)]() mutable {
        auto result = [&] {
            try {
                return TaskResult<T>::success(work(token));
            } catch (...) {
                return TaskResult<T>::failure(std::current_exception());
            }
        }();
        postToMainThread(guard, [done = std::move(done), result = std::make_shared<TaskResult<T>>(std::move(result))] {
            done(std::move(*result));
        });
    });
    return TaskHandle(source);
}

// Frees `value` on a pool thread: a large history takes long to free, and the main thread need not wait.
template <class T>
void releaseInBackground(T value)
{
    backgroundPool().start([owned = std::make_shared<T>(std::move(value))]() mutable { owned.reset(); });
}

// Runs `work` on the main thread in a later turn of the event loop, unless `receiver` was
// destroyed or the handle cancelled by then.
inline TaskHandle runOnMainThread(QObject* receiver, std::function<void()> work)
{
    std::stop_source source;
    QMetaObject::invokeMethod(
        receiver,
        [token = source.get_token(), work = std::move(work)] {
            if (!token.stop_requested()) work();
        },
        Qt::QueuedConnection);
    return TaskHandle(source);
}

} // namespace learnapp
