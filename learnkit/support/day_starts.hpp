#pragma once

#include "learnkit/support/calendar.hpp"
#include "learnkit/support/date.hpp"

namespace learnkit {

// The start of the day of each date, asking the calendar once per day while the dates stay in it
// (answers in date order mostly do): each question of the calendar makes a calendar of its own.
class DayStarts {
public:
    explicit DayStarts(const Calendar& calendar) : calendar_(calendar) {}

    Date operator()(Date date)
    {
        if (!(start_ <= date && date < next_)) {
            start_ = calendar_.startOfDay(date);
            // A day lasts 23 to 25 hours: 30 hours on is always inside the next one.
            next_ = calendar_.startOfDay(start_ + 30 * 3600);
        }
        return start_;
    }

private:
    const Calendar& calendar_;
    Date start_;
    Date next_;
};

} // namespace learnkit
