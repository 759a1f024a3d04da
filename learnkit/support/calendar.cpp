#include "learnkit/support/calendar.hpp"

#include "learnkit/support/icu_strings.hpp"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <stdexcept>
#include <unordered_map>

namespace learnkit {

using icustrings::fromUtf8;
using icustrings::toUtf8;

namespace {

constexpr std::string_view unknownZone = "Etc/Unknown";

std::string zoneID(const icu::TimeZone& zone)
{
    icu::UnicodeString id;
    return toUtf8(zone.getID(id));
}

std::unique_ptr<icu::TimeZone> knownZone(std::string_view id)
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(fromUtf8(id)));
    if (!zone || zoneID(*zone) == unknownZone) return nullptr;
    return zone;
}

void check(UErrorCode status, const char* what)
{
    if (U_FAILURE(status)) throw std::runtime_error(std::string("ICU calendar: ") + what + ": " + u_errorName(status));
}

UDate udate(Date date) { return date.unixSeconds() * 1000.0; }
Date fromUdate(UDate value) { return Date::fromUnix(value / 1000.0); }

void setStartOfDay(icu::Calendar& calendar)
{
    // Setting the hour to 0 lands on the first instant of the day even where midnight is skipped.
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
}

Date timeOf(icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate value = calendar.getTime(status);
    check(status, "time");
    return fromUdate(value);
}

int field(icu::Calendar& calendar, UCalendarDateFields which)
{
    UErrorCode status = U_ZERO_ERROR;
    const int value = calendar.get(which, status);
    check(status, "field");
    return value;
}

} // namespace

Calendar::Calendar(std::string_view timeZoneID)
{
    // Making one reads the zone database and the locale's calendar data; figures make many, in a
    // handful of zones. Each thread keeps one per known zone and copies it (an unknown name follows
    // the machine's zone, which may change, and is made afresh).
    struct Made {
        std::string zoneID;
        std::unique_ptr<icu::Calendar> prototype;
    };
    thread_local std::unordered_map<std::string, Made> made;
    const std::string asked(timeZoneID);
    if (const auto found = made.find(asked); found != made.end()) {
        timeZoneID_ = found->second.zoneID;
        prototype_.reset(found->second.prototype->clone());
        return;
    }
    auto zone = knownZone(timeZoneID);
    const bool known = zone != nullptr;
    if (!zone) zone = knownZone(currentTimeZoneID());
    timeZoneID_ = zoneID(*zone);
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
    check(status, "create");
    calendar->setFirstDayOfWeek(UCAL_MONDAY);
    calendar->setMinimalDaysInFirstWeek(4);
    prototype_ = std::move(calendar);
    if (known) made.emplace(asked, Made{timeZoneID_, std::unique_ptr<icu::Calendar>(prototype_->clone())});
}

Calendar::Calendar(const Calendar& other) : timeZoneID_(other.timeZoneID_), prototype_(other.prototype_->clone()) {}

Calendar& Calendar::operator=(const Calendar& other)
{
    if (this != &other) {
        timeZoneID_ = other.timeZoneID_;
        prototype_.reset(other.prototype_->clone());
    }
    return *this;
}

Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

Calendar Calendar::current() { return Calendar(currentTimeZoneID()); }

bool Calendar::knowsTimeZone(std::string_view timeZoneID) { return knownZone(timeZoneID) != nullptr; }

std::string Calendar::currentTimeZoneID()
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    const auto id = zone ? zoneID(*zone) : std::string(unknownZone);
    // A machine without a configured zone keeps UTC, under a name the database knows.
    return id == unknownZone ? "UTC" : id;
}

std::unique_ptr<icu::Calendar> Calendar::working() const { return std::unique_ptr<icu::Calendar>(prototype_->clone()); }

std::unique_ptr<icu::Calendar> Calendar::at(Date date) const
{
    auto calendar = working();
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(udate(date), status);
    check(status, "set time");
    return calendar;
}

Date Calendar::date(int year, int month, int day, int hour, int minute, int second) const
{
    auto calendar = working();
    calendar->clear();
    calendar->set(year, month - 1, day, hour, minute, second);
    return timeOf(*calendar);
}

Date Calendar::startOfDay(Date date) const
{
    auto calendar = at(date);
    setStartOfDay(*calendar);
    return timeOf(*calendar);
}

Date Calendar::addingDays(Date date, int days) const
{
    auto calendar = at(date);
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, days, status);
    check(status, "add days");
    return timeOf(*calendar);
}

int Calendar::weekday(Date date) const { return field(*at(date), UCAL_DAY_OF_WEEK); }

int Calendar::daysBetween(Date from, Date to) const
{
    // Julian day numbers of the local days, so a 23- or 25-hour day still counts as one.
    return field(*at(to), UCAL_JULIAN_DAY) - field(*at(from), UCAL_JULIAN_DAY);
}

DateInterval Calendar::day(Date date) const
{
    const Date start = startOfDay(date);
    return {start, startOfDay(addingDays(start, 1))};
}

DateInterval Calendar::week(Date date) const
{
    const Date today = startOfDay(date);
    const int sinceMonday = (weekday(today) + 5) % 7;
    const Date start = startOfDay(addingDays(today, -sinceMonday));
    return {start, startOfDay(addingDays(start, 7))};
}

DateInterval Calendar::month(Date date) const
{
    auto calendar = at(date);
    calendar->set(UCAL_DATE, 1);
    setStartOfDay(*calendar);
    const Date start = timeOf(*calendar);
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_MONTH, 1, status);
    check(status, "add month");
    setStartOfDay(*calendar);
    return {start, timeOf(*calendar)};
}

namespace {

// Making an ICU formatter costs far more than formatting with it, and lists format hundreds of
// dates: each thread keeps the formatters it made (a formatter is not to be shared between threads).
template <class Make>
const icu::DateFormat& keptFormatter(std::string key, Make make)
{
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::DateFormat>> kept;
    auto& formatter = kept[std::move(key)];
    if (!formatter) formatter = make();
    return *formatter;
}

std::string formatted(const icu::DateFormat& formatter, Date date)
{
    icu::UnicodeString out;
    formatter.format(udate(date), out);
    return toUtf8(out);
}

} // namespace

std::string Calendar::format(Date date, std::string_view pattern, std::string_view locale) const
{
    std::string key = "pattern:";
    ((((key += pattern) += '\0') += locale) += '\0') += timeZoneID_;
    return formatted(keptFormatter(std::move(key),
                                   [&] {
                                       UErrorCode status = U_ZERO_ERROR;
                                       auto formatter = std::make_unique<icu::SimpleDateFormat>(
                                           fromUtf8(pattern), icu::Locale(std::string(locale).c_str()), status);
                                       check(status, "date format");
                                       formatter->adoptCalendar(working().release());
                                       return formatter;
                                   }),
                     date);
}

std::string Calendar::formatAbbreviated(Date date, std::string_view locale, bool withSeconds) const
{
    const auto time = withSeconds ? icu::DateFormat::kMedium : icu::DateFormat::kShort;
    return formatStyled(date, locale, time, withSeconds ? "abbreviated, seconds:" : "abbreviated:");
}

std::string Calendar::formatAbbreviatedDate(Date date, std::string_view locale) const
{
    return formatStyled(date, locale, icu::DateFormat::kNone, "abbreviated date:");
}

std::string Calendar::formatStyled(Date date, std::string_view locale, int timeStyle, std::string key) const
{
    (((key += locale) += '\0') += timeZoneID_);
    return formatted(keptFormatter(std::move(key),
                                   [&] {
                                       std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateTimeInstance(
                                           icu::DateFormat::kMedium, static_cast<icu::DateFormat::EStyle>(timeStyle),
                                           icu::Locale(std::string(locale).c_str())));
                                       if (!formatter) throw std::runtime_error("ICU calendar: date-time format");
                                       formatter->setTimeZone(prototype_->getTimeZone());
                                       return formatter;
                                   }),
                     date);
}

} // namespace learnkit
