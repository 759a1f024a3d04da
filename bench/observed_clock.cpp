/*
 * Every job runs on the system clock; the job with the observed name gets a wrapper that holds
 * `this`, so the clock must outlive its ticker.
 */
#include "bench/observed_clock.hpp"

#include <utility>

namespace benchfixture {

std::unique_ptr<learnapp::Ticker> ObservedClock::repeat(const std::string& name, int milliseconds, std::function<void()> tick)
{
    if (name != observed_) return system_.repeat(name, milliseconds, std::move(tick));
    return system_.repeat(name, milliseconds, [this, tick = std::move(tick)] {
        before_();
        tick();
        after_();
    });
}

} // namespace benchfixture
