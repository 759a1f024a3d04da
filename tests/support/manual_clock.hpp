#pragma once

#include "learnapp/platform/clock.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A ticker that ticks only when the test fires it.
class ManualTicker final : public learnapp::Ticker {
public:
    using Registry = std::vector<ManualTicker*>;

    ManualTicker(std::shared_ptr<Registry> registry, std::string name, int milliseconds, std::function<void()> tick)
        : registry_(std::move(registry)), name_(std::move(name)), milliseconds_(milliseconds), tick_(std::move(tick))
    {
        registry_->push_back(this);
    }
    ~ManualTicker() override { std::erase(*registry_, this); }
    ManualTicker(const ManualTicker&) = delete;
    ManualTicker& operator=(const ManualTicker&) = delete;

    const std::string& name() const { return name_; }
    int milliseconds() const { return milliseconds_; }
    void tick() const { tick_(); }

private:
    std::shared_ptr<Registry> registry_;
    std::string name_;
    int milliseconds_;
    std::function<void()> tick_;
};

// A clock the test moves by hand; wall clock and uptime move independently, and nothing repeats
// until the test fires it.
class ManualClock final : public learnapp::Clock {
public:
    learnkit::Date now() const override { return date; }
    double uptime() const override { return awake; }
    std::unique_ptr<learnapp::Ticker> repeat(const std::string& name, int milliseconds, std::function<void()> tick) override
    {
        return std::make_unique<ManualTicker>(tickers_, name, milliseconds, std::move(tick));
    }

    // The tickers of that name still running.
    std::vector<const ManualTicker*> running(std::string_view name) const
    {
        std::vector<const ManualTicker*> found;
        for (const auto* ticker : *tickers_)
            if (ticker->name() == name) found.push_back(ticker);
        return found;
    }
    // Ticks every running ticker of that name once; a ticker a tick stops does not tick after it.
    void fire(std::string_view name) const
    {
        const auto now = *tickers_;
        for (const auto* ticker : now)
            if (ticker->name() == name && std::find(tickers_->begin(), tickers_->end(), ticker) != tickers_->end())
                ticker->tick();
    }

    learnkit::Date date{800'000'000};
    double awake = 1'000;

private:
    std::shared_ptr<ManualTicker::Registry> tickers_ = std::make_shared<ManualTicker::Registry>();
};

} // namespace testsupport
