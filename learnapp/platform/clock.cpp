#include "learnapp/platform/clock.hpp"

#include <ctime>

namespace learnapp {

learnkit::Date SystemClock::now() const { return learnkit::Date::now(); }

double SystemClock::uptime() const
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace learnapp
