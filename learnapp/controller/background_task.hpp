#pragma once

#include "learnapp/platform/background_executor.hpp"

#include <QMetaObject>
#include <QPointer>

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

// Runs `work` on a pool thread and hands its result to `done` on the main thread, unless `receiver`
// was destroyed meanwhile. The main thread never waits for the work.
template <class T>
TaskHandle runInBackground(QObject* receiver, std::function<T(std::stop_token)> work, std::function<void(TaskResult<T>)> done)
{
    std::stop_source source;
    backgroundExecutor().start(
        [guard = QPointer<QObject>(receiver), work = std::move(work), done = std::move(done)](std::stop_token token) mutable {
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
        },
        BackgroundExecutor::Pace::asTheWindow, source);
    return TaskHandle(source);
}

// Frees `value` on a pool thread: a large history takes long to free, and the main thread need not wait.
template <class T>
void releaseInBackground(T value)
{
    backgroundExecutor().start([owned = std::make_shared<T>(std::move(value))](std::stop_token) mutable { owned.reset(); });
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
