#pragma once

#include "learnapp/platform/clock.hpp"

#include <functional>
#include <string>

namespace benchfixture {

// The system clock, calling `before` and `after` around each tick of one repeating job (by its
// name); the ticks themselves run unchanged.
class ObservedClock final : public learnapp::Clock {
public:
    ObservedClock(std::string observed, std::function<void()> before, std::function<void()> after)
        : observed_(std::move(observed)), before_(std::move(before)), after_(std::move(after))
    {
    }

    learnkit::Date now() const override { return system_.now(); }
    double uptime() const override { return system_.uptime(); }
    std::unique_ptr<learnapp::Ticker> repeat(const std::string& name, int milliseconds, std::function<void()> tick) override;

private:
    learnapp::SystemClock system_;
    std::string observed_;
    std::function<void()> before_;
    std::function<void()> after_;
};

} // namespace benchfixture
