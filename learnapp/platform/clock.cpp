#include "learnapp/platform/clock.hpp"

#include <QTimer>

#include <ctime>

namespace learnapp {

namespace {

class TimerTicker final : public Ticker {
public:
    TimerTicker(const std::string& name, int milliseconds, std::function<void()> tick)
    {
        timer_.setObjectName(QString::fromStdString(name));
        timer_.setInterval(milliseconds);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(tick));
        timer_.start();
    }

private:
    QTimer timer_;
};

} // namespace

learnkit::Date SystemClock::now() const { return learnkit::Date::now(); }

double SystemClock::uptime() const
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::unique_ptr<Ticker> SystemClock::repeat(const std::string& name, int milliseconds, std::function<void()> tick)
{
    return std::make_unique<TimerTicker>(name, milliseconds, std::move(tick));
}

} // namespace learnapp
