/*
 * Plays one step of a walk at a time: waits for its moment, performs the input, then runs a local
 * event loop until the result is on screen. An event filter on the whole application looks for a
 * paint of the target while the condition holds and queues the time stamp, while a 20 ms poll
 * handles results that bring no paint and the time limit. A second thread ends the process when a
 * step overruns its deadline by a minute. All waits share one set of members, so an action or
 * condition must not start another wait.
 */
#include "bench/screen_driver.hpp"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace benchfixture {

using namespace std::chrono_literals;

namespace {

// How long the condition may hold without a paint before the step counts as shown anyway.
constexpr auto unpainted = 1s;
// What the watchdog allows beyond a step's own limit before it ends the process.
constexpr auto watchdogMargin = 60s;

// Rounded up, so that 0.4 ms left becomes a timer of 1 ms and does not fire early; a moment
// already past gives 0.
int millisecondsUntil(WalkClock::time_point at)
{
    return static_cast<int>(
        std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(at - WalkClock::now()).count()));
}

} // namespace

ScreenDriver::ScreenDriver(QWidget& window) : window_(window), watchdogDeadline_(WalkClock::now() + 10min)
{
    qApp->installEventFilter(this);
    watchdog_ = std::thread([this] {
        // The flag is looked at once a second, so the destructor's join can take about that long.
        while (!ending_) {
            std::this_thread::sleep_for(1s);
            const std::lock_guard lock(watchdogMutex_);
            if (WalkClock::now() < watchdogDeadline_) continue;
            std::fprintf(stderr, "walk failed: the main thread stopped answering during \"%s\"\n", watchedStep_.c_str());
            std::fflush(stderr);
            // Ends without destructors or exit handlers, which could block on whatever holds the
            // main thread.
            std::_Exit(1);
        }
    });
}

ScreenDriver::~ScreenDriver()
{
    ending_ = true;
    watchdog_.join();
    qApp->removeEventFilter(this);
}

void ScreenDriver::watch(const std::string& step, WalkClock::time_point deadline)
{
    const std::lock_guard lock(watchdogMutex_);
    watchedStep_ = step;
    watchdogDeadline_ = deadline + watchdogMargin;
}

void ScreenDriver::waitUntil(WalkClock::time_point at)
{
    watch("a pause between steps", at);
    if (WalkClock::now() >= at) return;
    QEventLoop loop;
    QTimer::singleShot(millisecondsUntil(at), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

ScreenDriver::Shown ScreenDriver::act(const std::string& step, WalkClock::time_point at, const std::function<void()>& action,
                                      Condition shown, Target target, std::chrono::seconds limit)
{
    waitUntil(at);
    // The limit runs from the action, not from `at`: a late start does not shorten the wait.
    const auto deadline = WalkClock::now() + limit;
    watch(step, deadline);
    // Armed before the action, so that a paint made while the action itself runs is noticed too.
    begin(std::move(shown), std::move(target));
    action();
    return finish(step, deadline, limit);
}

ScreenDriver::Shown ScreenDriver::waitShown(const std::string& step, Condition shown, Target target, std::chrono::seconds limit)
{
    const auto deadline = WalkClock::now() + limit;
    watch(step, deadline);
    begin(std::move(shown), std::move(target));
    return finish(step, deadline, limit);
}

void ScreenDriver::begin(Condition shown, Target target)
{
    shown_ = std::move(shown);
    target_ = std::move(target);
    resolved_ = nullptr;
    paintSeen_ = false;
    frameChecked_ = false;
    paintedAt_.reset();
}

ScreenDriver::Shown ScreenDriver::finish(const std::string& step, WalkClock::time_point deadline, std::chrono::seconds limit)
{
    QEventLoop loop;
    std::optional<WalkClock::time_point> heldSince;
    QTimer poll;
    poll.setInterval(20);
    // Once a paint is seen the poll stands back, because painted() is already queued and ends the
    // loop. Until then the condition must hold without a break for a second: one false answer
    // starts the count again.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        const auto now = WalkClock::now();
        if (paintSeen_) return;
        if (shown_()) {
            if (!heldSince) heldSince = now;
            if (now - *heldSince >= unpainted) return loop.quit();
        } else {
            heldSince.reset();
        }
        if (now >= deadline) loop.quit();
    });
    poll.start();
    loop_ = &loop;
    // An action that runs an event loop of its own may have had its paint timed already; then
    // there is nothing left to quit this loop.
    if (!paintedAt_) loop.exec();
    loop_ = nullptr;
    // Cleared before returning or throwing, so that the filter rests between steps and references
    // captured by the caller's condition are not used later.
    const Condition done = std::move(shown_);
    shown_ = nullptr;
    target_ = nullptr;
    if (paintedAt_) return {*paintedAt_, true};
    // Also accepts a condition that began to hold less than a second before the deadline, provided
    // it still holds now.
    if (heldSince && done()) return {*heldSince, false};
    throw WalkFailure(step, "not shown within " + std::to_string(limit.count()) + " s");
}

bool ScreenDriver::eventFilter(QObject* watched, QEvent* event)
{
    if (!shown_ || paintSeen_) return false;
    // The paints of one frame come one after another: the condition is asked once a frame.
    if (event->type() != QEvent::Paint) {
        frameChecked_ = false;
        return false;
    }
    if (!frameChecked_) {
        frameChecked_ = true;
        frameShows_ = shown_();
        if (frameShows_ && !resolved_) resolved_ = target_();
    }
    if (!frameShows_ || !resolved_ || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == resolved_ || resolved_->isAncestorOf(widget)) {
        paintSeen_ = true;
        // Taken once this frame, the rest of its paints and its flush, is done.
        QMetaObject::invokeMethod(this, &ScreenDriver::painted, Qt::QueuedConnection);
    }
    return false;
}

void ScreenDriver::painted()
{
    paintedAt_ = WalkClock::now();
    if (loop_) loop_->quit();
}

void ScreenDriver::click(QWidget& widget) { QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center()); }

void ScreenDriver::key(QWidget& widget, char character) { QTest::keyClick(&widget, character); }

} // namespace benchfixture
