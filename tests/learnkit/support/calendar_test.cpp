#include "learnkit/support/calendar.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace learnkit {
namespace {

constexpr double hour = 3600;

const Calendar& shanghai()
{
    static const Calendar calendar("Asia/Shanghai");
    return calendar;
}

const Calendar& newYork()
{
    static const Calendar calendar("America/New_York");
    return calendar;
}

TEST(Calendar, DaysStartAtLocalMidnight)
{
    // 2026-01-07 16:30 UTC is already the 8th in Shanghai, still the 7th in New York.
    const Date instant = Date::fromUnix(1767803400);
    EXPECT_EQ(shanghai().startOfDay(instant).unixSeconds(), 1767801600); // 2026-01-08 00:00 +08:00
    EXPECT_EQ(newYork().startOfDay(instant).unixSeconds(), 1767762000);  // 2026-01-07 00:00 -05:00
    EXPECT_EQ(shanghai().date(2026, 1, 8), Date::fromUnix(1767801600));
    EXPECT_EQ(shanghai().date(2026, 1, 8, 16, 30, 5), Date::fromUnix(1767801600 + 16.5 * hour + 5));
}

TEST(Calendar, DayArithmeticFollowsTheWallClockAcrossDaylightSaving)
{
    const auto& ny = newYork();
    struct Case {
        const char* name;
        int month;
        int day;
        double hours;
    };
    const Case cases[] = {
        {"spring forward", 3, 8, 23},
        {"fall back", 11, 1, 25},
        {"ordinary", 3, 9, 24},
    };
    for (const auto& c : cases) {
        const Date midnight = ny.date(2026, c.month, c.day);
        EXPECT_EQ(ny.day(midnight + 5 * hour).duration(), c.hours * hour) << c.name;
        EXPECT_EQ(ny.addingDays(midnight, 1) - midnight, c.hours * hour) << c.name;
        EXPECT_EQ(ny.addingDays(ny.date(2026, c.month, c.day - 1, 12), 1), ny.date(2026, c.month, c.day, 12)) << c.name;
    }
    EXPECT_EQ(ny.addingDays(ny.date(2026, 3, 7, 12), 1), ny.date(2026, 3, 8, 12));
    EXPECT_EQ(ny.addingDays(ny.date(2026, 3, 9), -2), ny.date(2026, 3, 7));
    EXPECT_EQ(ny.daysBetween(ny.date(2026, 3, 2), ny.date(2026, 3, 9, 0, 30)), 7);
    EXPECT_EQ(ny.daysBetween(ny.date(2026, 1, 5), ny.date(2025, 12, 29)), -7);
    EXPECT_EQ(ny.week(ny.date(2026, 3, 8, 23)).duration(), (7 * 24 - 1) * hour);
}

TEST(Calendar, WeeksRunFromMondayAndWeekdaysCountFromSunday)
{
    const auto& cal = shanghai();
    const DateInterval week{cal.date(2026, 1, 5), cal.date(2026, 1, 12)};
    for (int day = 5; day <= 11; ++day) {
        EXPECT_EQ(cal.week(cal.date(2026, 1, day, 13)), week) << day;
        EXPECT_EQ(cal.weekday(cal.date(2026, 1, day, 23, 59, 59)), day == 11 ? 1 : day - 3) << day;
    }
    EXPECT_EQ(cal.week(cal.date(2026, 1, 4, 23, 59, 59)).start, cal.date(2025, 12, 29));
    EXPECT_EQ(cal.week(cal.date(2026, 1, 12)).start, cal.date(2026, 1, 12));
    EXPECT_TRUE(week.contains(cal.date(2026, 1, 11, 23, 59, 59)));
    EXPECT_FALSE(week.contains(week.end));
}

TEST(Calendar, MonthsAndFormatting)
{
    const auto& cal = shanghai();
    EXPECT_EQ(cal.month(cal.date(2028, 2, 29, 22)), (DateInterval{cal.date(2028, 2, 1), cal.date(2028, 3, 1)}));
    EXPECT_EQ(cal.month(cal.date(2026, 12, 31)), (DateInterval{cal.date(2026, 12, 1), cal.date(2027, 1, 1)}));
    EXPECT_EQ(cal.format(cal.date(2026, 1, 8, 7), "M月d日 EEEE"), "1月8日 星期四");
    EXPECT_EQ(newYork().format(cal.date(2026, 1, 8, 7), "M月d日 EEEE"), "1月7日 星期三");
    EXPECT_EQ(cal.format(cal.date(2026, 3, 1, 9, 5), "yyyy-MM-dd HH:mm"), "2026-03-01 09:05");
    // Formatters are kept for the next date of the same form.
    EXPECT_EQ(cal.format(cal.date(2026, 1, 9, 7), "M月d日 EEEE"), "1月9日 星期五");
}

TEST(Calendar, AbbreviatedDateAndShortTimeFollowTheLocaleAndTheZone)
{
    const auto moment = shanghai().date(2026, 1, 8, 7);
    EXPECT_EQ(shanghai().formatAbbreviated(moment, "zh_CN"), "2026年1月8日 07:00");
    EXPECT_EQ(newYork().formatAbbreviated(moment, "zh_CN"), "2026年1月7日 18:00");
    EXPECT_EQ(shanghai().formatAbbreviated(moment, "en_US"), "Jan 8, 2026, 7:00\u202fAM");
    EXPECT_EQ(shanghai().formatAbbreviated(moment + 9, "zh_CN", true), "2026年1月8日 07:00:09");
    EXPECT_EQ(shanghai().formatAbbreviated(moment + 86400, "zh_CN"), "2026年1月9日 07:00");
    // The date alone, kept apart from the date and time of the same locale and zone.
    EXPECT_EQ(shanghai().formatAbbreviatedDate(moment, "zh_CN"), "2026年1月8日");
    EXPECT_EQ(newYork().formatAbbreviatedDate(moment, "zh_CN"), "2026年1月7日");
    EXPECT_EQ(shanghai().formatAbbreviatedDate(moment, "en_US"), "Jan 8, 2026");
}

TEST(Calendar, UnknownZonesFallBackToTheMachineZone)
{
    const struct {
        const char* id;
        bool known;
    } cases[] = {{"Asia/Shanghai", true},  {"America/New_York", true}, {"UTC", true},
                 {"asia/shanghai", false}, {"Mars/Olympus", false},    {"", false},
                 {"Etc/Unknown", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(Calendar::knowsTimeZone(c.id), c.known) << c.id;
        EXPECT_EQ(Calendar(c.id).timeZoneID(), c.known ? c.id : Calendar::currentTimeZoneID()) << c.id;
    }
    EXPECT_TRUE(Calendar::knowsTimeZone(Calendar::currentTimeZoneID()));
}

// Calendars are made once per known zone; an unknown name keeps following the machine's zone.
TEST(Calendar, AnUnknownZoneFollowsTheMachineZoneAfterItChanges)
{
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    for (const char* machine : {"Asia/Tokyo", "Europe/London"}) {
        ::setenv("TZ", machine, 1);
        ASSERT_EQ(Calendar::currentTimeZoneID(), machine);
        EXPECT_EQ(Calendar("Mars/Olympus").timeZoneID(), machine);
        EXPECT_EQ(Calendar("Asia/Shanghai").timeZoneID(), "Asia/Shanghai");
        EXPECT_EQ(Calendar("Asia/Shanghai").startOfDay(Date::fromUnix(1767803400)).unixSeconds(), 1767801600) << machine;
    }
    if (before)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
}

TEST(Calendar, CopiesAreIndependentValues)
{
    Calendar copy = shanghai();
    copy = newYork();
    EXPECT_EQ(copy.timeZoneID(), "America/New_York");
    EXPECT_EQ(shanghai().timeZoneID(), "Asia/Shanghai");
    EXPECT_EQ(copy.startOfDay(Date::fromUnix(1767803400)).unixSeconds(), 1767762000);
}

} // namespace
} // namespace learnkit
