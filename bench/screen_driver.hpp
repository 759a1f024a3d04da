#pragma once

#include "bench/main_thread_probe.hpp"

#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace benchfixture {

// A step of the walk that did not come to its result in time.
class WalkFailure : public std::runtime_error {
public:
    WalkFailure(const std::string& step, const std::string& what) : std::runtime_error(step + ": " + what) {}
};

// Drives the real widgets of one window the way a student does, finding them by object name, and
// waits for each result to reach the screen: its condition holds and a paint of the widget showing
// it has begun while it held. The time is taken once that frame is done.
//
// A watchdog thread ends the process, naming the step, when the main thread stops answering for
// longer than the step's limit (the waits themselves cannot notice that).
class ScreenDriver final : public QObject {
public:
    using Condition = std::function<bool()>;
    using Target = std::function<QWidget*()>;

    struct Shown {
        WalkClock::time_point at;
        // False: the condition held for a second without any paint of the target (taken at its start).
        bool painted = true;
    };

    explicit ScreenDriver(QWidget& window);
    ~ScreenDriver() override;

    // The visible widgets of that name in the window (sheets included).
    template <class T = QWidget>
    QList<T*> all(const char* name) const
    {
        QList<T*> visible;
        for (T* widget : window_.findChildren<T*>(QString::fromUtf8(name)))
            if (widget->isVisible()) visible.push_back(widget);
        return visible;
    }
    // The first visible one, or null.
    template <class T = QWidget>
    T* find(const char* name) const
    {
        const auto found = all<T>(name);
        return found.isEmpty() ? nullptr : found.front();
    }
    // The first visible one; throws naming the step when there is none.
    template <class T = QWidget>
    T& need(const std::string& step, const char* name) const
    {
        if (T* found = find<T>(name)) return *found;
        throw WalkFailure(step, std::string("no visible ") + name);
    }

    // The event loop runs until `at`.
    void waitUntil(WalkClock::time_point at);
    // Waits until `shown` has reached the screen in `target` (or in a widget inside it), for at most `limit`.
    Shown waitShown(const std::string& step, Condition shown, Target target, std::chrono::seconds limit);
    // Runs `action` at `at` (or when the event loop gets to it, if it is busy then), then waits as
    // waitShown(). The step's time counts from `at`.
    Shown act(const std::string& step, WalkClock::time_point at, const std::function<void()>& action, Condition shown,
              Target target, std::chrono::seconds limit);

    // Input as the window system delivers it, to the widget itself (no screen positions).
    static void click(QWidget& widget);
    static void key(QWidget& widget, char character);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(const std::string& step, WalkClock::time_point deadline);
    void begin(Condition shown, Target target);
    Shown finish(const std::string& step, WalkClock::time_point deadline, std::chrono::seconds limit);
    void painted();

    QWidget& window_;
    // The wait under way.
    QEventLoop* loop_ = nullptr;
    Condition shown_;
    Target target_;
    QPointer<QWidget> resolved_;
    bool frameChecked_ = false;
    bool frameShows_ = false;
    bool paintSeen_ = false;
    std::optional<WalkClock::time_point> paintedAt_;

    std::mutex watchdogMutex_;
    std::string watchedStep_;
    WalkClock::time_point watchdogDeadline_;
    std::atomic<bool> ending_{false};
    std::thread watchdog_;
};

} // namespace benchfixture
