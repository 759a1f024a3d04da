/*
 * Checks the month view of a student's learning: its layout, the answers counted on each day, and
 * the step to a neighbouring month. The calendar passed in decides where days and months begin, so
 * every expected date is built with that same calendar. Answers are handed over as pointers to
 * attempts that the test keeps alive.
 */
#include "learnkit/insights/learning_calendar.hpp"

#include "learnkit/records/attempt.hpp"

#include <gtest/gtest.h>

namespace {

using learnkit::Attempt;
using learnkit::Calendar;
using learnkit::Date;
namespace LearningCalendar = learnkit::LearningCalendar;

Attempt answerAt(Date date)
{
    // Index 0 marks a chosen option. The blank case below sets it to -1, which takes the attempt
    // out of the counts.
    Attempt a;
    a.id = learnkit::Uuid::random();
    a.selectedIndex = 0;
    a.date = date;
    return a;
}

TEST(LearningCalendarTest, MonthsStartOnMondayWithTheirOwnPadding)
{
    const Calendar shanghai("Asia/Shanghai");
    struct Case {
        int year, month;
        int padding, days;
        const char* title;
    };
    for (const auto& c : {Case{2026, 2, 6, 28, "2026 年 2 月"},    // starts on a Sunday
                          Case{2027, 3, 0, 31, "2027 年 3 月"},    // starts on a Monday
                          Case{2027, 2, 0, 28, "2027 年 2 月"},    // four full rows
                          Case{2024, 2, 3, 29, "2024 年 2 月"}}) { // a leap year from Thursday
        // The 17th stands for any day of the month, and start must still be the 1st. Padding is
        // the number of empty cells before the 1st in a week that begins on Monday: 0 for a
        // Monday, 3 for a Thursday, 6 for a Sunday.
        const auto month = LearningCalendar::month(shanghai.date(c.year, c.month, 17), shanghai, {});
        EXPECT_EQ(month.padding, c.padding) << c.title;
        EXPECT_EQ(month.days, c.days) << c.title;
        EXPECT_EQ(month.title, c.title);
        EXPECT_EQ(month.start, shanghai.date(c.year, c.month, 1));
    }
}

TEST(LearningCalendarTest, AnswersCountOnTheStudentsDayUnlessVoidedOrBlank)
{
    const Calendar shanghai("Asia/Shanghai");
    const auto lateEvening = shanghai.date(2027, 3, 9, 23, 30); // already the 10th in London
    auto voided = answerAt(shanghai.date(2027, 3, 9, 10));
    voided.voidedAt = shanghai.date(2027, 3, 9, 11);
    auto blank = answerAt(shanghai.date(2027, 3, 11, 10));
    blank.selectedIndex = -1;
    const std::vector<Attempt> answers{answerAt(lateEvening), answerAt(shanghai.date(2027, 3, 9, 8)), voided, blank,
                                       answerAt(shanghai.date(2027, 4, 1, 8))};
    const auto month = LearningCalendar::month(shanghai.date(2027, 3, 1), shanghai, pointersTo(answers));
    // Days without counted answers have no entry. The voided answer, the blank one and the one in
    // April are left out, which leaves 8:00 and 23:30 on the 9th under the key of that day's
    // midnight.
    ASSERT_EQ(month.counts.size(), 1u);
    EXPECT_EQ(month.counts.at(shanghai.date(2027, 3, 9)), 2);
}

TEST(LearningCalendarTest, StepsLandOnTheFirstDayOfTheNeighbouringMonth)
{
    const Calendar london("Europe/London");
    // Neither February nor April has a 31st, so the step goes to the 1st instead of keeping the
    // day. London is on summer time on 31 March and not on 1 February, so subtracting fixed
    // seconds would miss midnight.
    EXPECT_EQ(LearningCalendar::steppedMonth(london.date(2027, 3, 31, 12), london, -1), london.date(2027, 2, 1));
    EXPECT_EQ(LearningCalendar::steppedMonth(london.date(2027, 3, 31, 12), london, 1), london.date(2027, 4, 1));
    EXPECT_EQ(LearningCalendar::steppedMonth(london.date(2027, 1, 5), london, -1), london.date(2026, 12, 1));
}

} // namespace
