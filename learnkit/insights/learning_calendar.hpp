#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/support/calendar.hpp"
#include "learnkit/support/date.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace learnkit {

// One month of study activity laid out Monday first.
struct CalendarMonth {
    Date start;                          // the first day of the month, at its start
    std::string title;                   // "2027 年 3 月"
    int padding = 0;                     // empty cells before day 1
    int days = 0;                        // 28 to 31
    std::map<Date, std::int64_t> counts; // answers per day start

    bool operator==(const CalendarMonth&) const = default;
};

namespace LearningCalendar {

// The month containing `date`: its answers that are neither voided nor unanswered, per day of `calendar`.
CalendarMonth month(Date date, const Calendar& calendar, const std::vector<const Attempt*>& attempts);
// The first day of the month before (-1) or after (+1) the one containing `date`.
Date steppedMonth(Date date, const Calendar& calendar, int months);

} // namespace LearningCalendar

} // namespace learnkit
