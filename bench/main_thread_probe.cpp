#include "bench/main_thread_probe.hpp"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace benchfixture {

namespace {

// Waits longer than this are kept: below it lies the cost of a thread switch.
constexpr Milliseconds kept{1};
const auto probeType = static_cast<QEvent::Type>(QEvent::registerEventType());

WalkClock::time_point at(WalkClock::rep ticks) { return WalkClock::time_point(WalkClock::duration(ticks)); }

} // namespace

MainThreadProbe::MainThreadProbe(std::chrono::milliseconds interval) : interval_(interval)
{
    sender_ = std::thread([this] {
        auto next = WalkClock::now();
        while (!ending_) {
            next += interval_;
            std::this_thread::sleep_until(next);
            if (posted_ != 0) continue;
            posted_ = WalkClock::now().time_since_epoch().count();
            QCoreApplication::postEvent(this, new QEvent(probeType), Qt::HighEventPriority);
        }
    });
}

MainThreadProbe::~MainThreadProbe()
{
    ending_ = true;
    sender_.join();
    QCoreApplication::removePostedEvents(this);
}

void MainThreadProbe::customEvent(QEvent* event)
{
    if (event->type() != probeType) return;
    const auto now = WalkClock::now();
    const auto sent = at(posted_);
    if (Milliseconds(now - sent) > kept) late_.push_back({sent, now});
    posted_ = 0;
}

Milliseconds MainThreadProbe::longestStall(WalkClock::time_point from, WalkClock::time_point to) const
{
    Milliseconds longest{0};
    for (const auto& wait : late_)
        if (wait.from < to && wait.to > from) longest = std::max(longest, Milliseconds(wait.to - wait.from));
    if (const auto waiting = posted_.load(); waiting != 0 && at(waiting) < to)
        longest = std::max(longest, Milliseconds(WalkClock::now() - at(waiting)));
    return longest;
}

} // namespace benchfixture
