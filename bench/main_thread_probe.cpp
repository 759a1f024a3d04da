#include "bench/main_thread_probe.hpp"

#include <algorithm>

namespace benchfixture {

namespace {
// Arrivals later than this are kept; a millisecond is the timer's own precision.
constexpr Milliseconds kept{1};
} // namespace

MainThreadProbe::MainThreadProbe(std::chrono::milliseconds interval) : interval_(interval), last_(WalkClock::now())
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &MainThreadProbe::arrived);
    timer_.start();
}

void MainThreadProbe::arrived()
{
    const auto now = WalkClock::now();
    if (Milliseconds(now - last_) - interval_ > kept) late_.push_back({last_, now});
    last_ = now;
}

Milliseconds MainThreadProbe::longestStall(WalkClock::time_point from, WalkClock::time_point to) const
{
    Milliseconds longest{0};
    for (const auto& wait : late_)
        if (wait.from < to && wait.to > from) longest = std::max(longest, Milliseconds(wait.to - wait.from) - interval_);
    // A stall still under way when asked.
    const auto now = WalkClock::now();
    if (last_ < to) longest = std::max(longest, Milliseconds(now - last_) - interval_);
    return longest;
}

} // namespace benchfixture
