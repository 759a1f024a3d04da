#pragma once

#include "learnkit/support/date.hpp"

#include <functional>
#include <memory>
#include <string>

namespace learnapp {

// Something that happens again and again until its ticker is destroyed.
class Ticker {
public:
    virtual ~Ticker() = default;
};

// Wall-clock time for stored dates, and the machine's uptime for durations: changing the wall
// clock must not change how long something took. Repeating work takes its ticks from here too, so
// a clock moved by hand also decides when they come.
class Clock {
public:
    virtual ~Clock() = default;
    virtual learnkit::Date now() const = 0;
    // Seconds the machine has been awake since boot; stops while suspended.
    virtual double uptime() const = 0;
    // Calls `tick` on the calling thread every `milliseconds` until the ticker is destroyed; `name`
    // tells the ticks apart.
    virtual std::unique_ptr<Ticker> repeat(const std::string& name, int milliseconds, std::function<void()> tick) = 0;
};

class SystemClock final : public Clock {
public:
    learnkit::Date now() const override;
    double uptime() const override;
    std::unique_ptr<Ticker> repeat(const std::string& name, int milliseconds, std::function<void()> tick) override;
};

} // namespace learnapp
