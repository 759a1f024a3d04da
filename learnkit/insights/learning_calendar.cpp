/*
 * Lays out one month's answers per day for a grid that begins on Monday, and steps between months
 * through the calendar's own month bounds, so no month length is assumed.
 */
#include "learnkit/insights/learning_calendar.hpp"

#include "learnkit/support/day_starts.hpp"

#include <string>

namespace learnkit::LearningCalendar {

CalendarMonth month(Date date, const Calendar& calendar, const std::vector<const Attempt*>& attempts)
{
    const auto interval = calendar.month(date);
    CalendarMonth shown;
    shown.start = interval.start;
    // Digits without grouping, whatever the locale groups.
    shown.title = calendar.format(interval.start, "y", "en_US_POSIX") + " 年 "
                  + calendar.format(interval.start, "M", "en_US_POSIX") + " 月";
    // Weekday numbers run from 1 (Sunday): Monday first gives Sunday six leading cells.
    shown.padding = (calendar.weekday(interval.start) + 5) % 7;
    shown.days = calendar.daysBetween(interval.start, interval.end);
    // Days without a counted answer have no entry in `counts`.
    DayStarts dayOf(calendar);
    for (const auto* attempt : attempts)
        if (!attempt->isVoided() && !attempt->isUnanswered() && interval.contains(attempt->date))
            ++shown.counts[dayOf(attempt->date)];
    return shown;
}

Date steppedMonth(Date date, const Calendar& calendar, int months)
{
    auto start = calendar.month(date).start;
    // A month's end is the start of the next.
    for (; months > 0; --months) start = calendar.month(start).end;
    // Just before a month's start lies the previous month: -2 from 15 March goes 1 March, 1
    // February, 1 January.
    for (; months < 0; ++months) start = calendar.month(start - 1).start;
    return start;
}

} // namespace learnkit::LearningCalendar
