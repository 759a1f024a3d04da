/*
 * Drives the month calendar through its public calls and reads the result back from its named
 * child widgets. Each test passes display() a chosen date, a calendar that fixes the time zone and
 * pointers to attempts, lets the event loop settle, then checks the day buttons. Day buttons are
 * found by position, so index 8 is the 9th of the month.
 */
#include "learnapp/screens/learning/learning_calendar_view.hpp"

#include "../screen_fixture.hpp"

#include <QAbstractButton>

namespace {

using namespace testsupport;

TEST(LearningCalendarViewTest, DaysShowTheirCountsAndClicksChooseTheirStart)
{
    std::vector<learnkit::Date> chosen;
    learnapp::LearningCalendarView view([&](learnkit::Date d) { chosen.push_back(d); });
    const learnkit::Calendar shanghai("Asia/Shanghai");
    learnkit::Attempt answer;
    answer.selectedIndex = 0;
    // Half an hour before midnight in Shanghai: the answer has to count for the 9th and not spill
    // into the 10th.
    answer.date = shanghai.date(2027, 3, 9, 23, 30);
    view.display(shanghai.date(2027, 3, 9, 12), shanghai, {&answer});
    view.show();
    settle();

    EXPECT_EQ(text(view, "calendar.title"), "2027 年 3 月");
    const auto days = all<QAbstractButton>(view, "calendar.day");
    // Fatal on purpose, since the lines below index into the list.
    ASSERT_EQ(days.size(), 31u);
    EXPECT_TRUE(days[8]->text().endsWith("1 次"));
    EXPECT_TRUE(days[8]->property("selected").toBool());
    EXPECT_TRUE(days[9]->text().endsWith("—"));
    days[8]->click();
    click(view, "calendar.previous");
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0], shanghai.date(2027, 3, 9));
    // Going back from 9 March reports the first day of February, not 9 February.
    EXPECT_EQ(chosen[1], shanghai.date(2027, 2, 1));
}

TEST(LearningCalendarViewTest, ShowsANewCountOrSelectionAndKeepsItsCellsOtherwise)
{
    learnapp::LearningCalendarView view([](learnkit::Date) {});
    const learnkit::Calendar shanghai("Asia/Shanghai");
    learnkit::Attempt first;
    first.selectedIndex = 0;
    first.date = shanghai.date(2027, 3, 9, 10);
    view.display(shanghai.date(2027, 3, 9, 12), shanghai, {&first});
    view.show();
    settle();
    const auto before = all<QAbstractButton>(view, "calendar.day");

    view.display(shanghai.date(2027, 3, 9, 18), shanghai, {&first}); // the same day, later
    // Compares widget pointers, so rebuilding identical-looking cells would fail here.
    EXPECT_EQ(all<QAbstractButton>(view, "calendar.day"), before);

    auto second = first;
    second.date = shanghai.date(2027, 3, 9, 11);
    view.display(shanghai.date(2027, 3, 9, 18), shanghai, {&first, &second});
    settle();
    // Fetched again because a changed count may replace the buttons and leave the old pointers
    // dangling.
    auto days = all<QAbstractButton>(view, "calendar.day");
    ASSERT_EQ(days.size(), 31u);
    EXPECT_TRUE(days[8]->text().endsWith("2 次"));

    view.display(shanghai.date(2027, 3, 10, 12), shanghai, {&first, &second});
    settle();
    days = all<QAbstractButton>(view, "calendar.day");
    ASSERT_EQ(days.size(), 31u);
    EXPECT_FALSE(days[8]->property("selected").toBool());
    EXPECT_TRUE(days[9]->property("selected").toBool());
}

} // namespace
