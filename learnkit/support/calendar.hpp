#pragma once

#include "learnkit/support/date.hpp"
#include "learnkit/support/date_interval.hpp"

#include <unicode/uversion.h>

#include <memory>
#include <string>
#include <string_view>

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace learnkit {

// A Gregorian calendar in one time zone, weeks starting on Monday with at least four days in the
// first week of a year. Day arithmetic follows the wall clock of that zone, so it stays right
// across daylight-saving changes. Immutable; safe to share between threads.
class Calendar {
public:
    // An identifier the time-zone database does not know gives the machine's current zone.
    explicit Calendar(std::string_view timeZoneID);
    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    static Calendar current();
    static bool knowsTimeZone(std::string_view timeZoneID);
    static std::string currentTimeZoneID();

    // The zone in use (the machine's after a fallback).
    const std::string& timeZoneID() const { return timeZoneID_; }

    // Local wall-clock time; fields beyond their range roll over (day 32 is the next month's first).
    Date date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) const;

    Date startOfDay(Date date) const;
    Date addingDays(Date date, int days) const;
    // 1 Sunday, 2 Monday, ..., 7 Saturday.
    int weekday(Date date) const;
    // Whole calendar days from the day of `from` to the day of `to`; negative when `to` is earlier.
    int daysBetween(Date from, Date to) const;

    DateInterval day(Date date) const;
    DateInterval week(Date date) const; // Monday 00:00 to the next Monday 00:00
    DateInterval month(Date date) const;

    // An ICU date pattern such as "M月d日 EEEE", in the given locale.
    std::string format(Date date, std::string_view pattern, std::string_view locale = "zh_CN") const;
    // The locale's abbreviated date and short time ("2026年1月8日 07:00", "Jan 8, 2026, 7:00 AM"), or its
    // standard time with seconds, in the locale's own calendar system.
    std::string formatAbbreviated(Date date, std::string_view locale, bool withSeconds = false) const;
    // The locale's abbreviated date alone ("2026年1月8日", "Jan 8, 2026").
    std::string formatAbbreviatedDate(Date date, std::string_view locale) const;

    bool operator==(const Calendar& other) const { return timeZoneID_ == other.timeZoneID_; }

private:
    std::unique_ptr<icu::Calendar> working() const;
    std::unique_ptr<icu::Calendar> at(Date date) const;
    // The locale's medium date with the given time style (an icu::DateFormat::EStyle), by a formatter
    // kept per thread under `key`, the locale and the zone: making one costs far more than formatting.
    std::string formatStyled(Date date, std::string_view locale, int timeStyle, std::string key) const;

    std::string timeZoneID_;
    std::unique_ptr<const icu::Calendar> prototype_;
};

} // namespace learnkit
