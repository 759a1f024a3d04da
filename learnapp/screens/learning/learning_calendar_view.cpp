/*
 * Draws one month as a grid of day buttons under a weekday row and turns clicks into dates. A
 * click on a day or an arrow goes only to choose_; the view itself moves when display is called
 * with a new date. That call stores the date and calendar from which the arrows step, then
 * rebuilds the cells unless the drawn month, selected day and calendar are unchanged.
 */
#include "learnapp/screens/learning/learning_calendar_view.hpp"

#include "learnapp/screens/cleared_layout.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnkit/insights/learning_calendar.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {

using namespace learnkit;

namespace {

QPushButton* dayCell(int number, const QString& count, bool selected)
{
    auto* cell = new QPushButton(QString::number(number) + QLatin1Char('\n') + count);
    cell->setObjectName("calendar.day");
    cell->setFixedHeight(42);
    cell->setFlat(true);
    cell->setCursor(Qt::PointingHandCursor);
    const auto fill = selected ? palette::faded(palette::accent(), 0.18) : palette::canvas();
    // HexArgb keeps the alpha of the faded accent; the default colour name would drop it and paint
    // the selected day opaque.
    cell->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none; border-radius: 7px; }")
                            .arg(fill.name(QColor::HexArgb)));
    // The highlight comes from the fill above; the style sheet does not read this property, which
    // only records the state on the widget.
    cell->setProperty("selected", selected);
    return cell;
}

} // namespace

LearningCalendarView::LearningCalendarView(std::function<void(Date)> choose, QWidget* parent)
    : Card(palette::faded(palette::canvas(), 0.4), 12, parent), choose_(std::move(choose)),
      title_(style::label("calendar.title", style::font(13))), grid_(new QGridLayout)
{
    setObjectName("calendar");
    auto* previous = style::button("calendar.previous", style::ButtonStyle::bordered);
    previous->setText(QStringLiteral("‹"));
    // date_ and calendar_ are read at the click, so the step starts from whatever was displayed
    // last.
    connect(previous, &QPushButton::clicked, this, [this] { choose_(LearningCalendar::steppedMonth(date_, calendar_, -1)); });
    auto* next = style::button("calendar.next", style::ButtonStyle::bordered);
    next->setText(QStringLiteral("›"));
    connect(next, &QPushButton::clicked, this, [this] { choose_(LearningCalendar::steppedMonth(date_, calendar_, 1)); });
    title_->setAlignment(Qt::AlignCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(9);
    column->addWidget(style::row({previous, nullptr, title_, nullptr, next}));
    grid_->setVerticalSpacing(7);
    column->addLayout(grid_);
}

void LearningCalendarView::display(Date date, const Calendar& calendar, const std::vector<const Attempt*>& attempts)
{
    // Stored ahead of the early return below: another time on the same day redraws nothing, yet
    // the arrows must step from it.
    date_ = date;
    calendar_ = calendar;
    auto month = LearningCalendar::month(date, calendar, attempts);
    title_->setText(QString::fromStdString(month.title));
    const auto selectedDay = calendar.startOfDay(date);
    // The month's cells are made again only when something in them changed.
    if (drawn_ && drawn_->month == month && drawn_->selectedDay == selectedDay && drawn_->calendar == calendar) return;

    clearLayout(*grid_);
    const QStringList weekdays{"一", "二", "三", "四", "五", "六", "日"};
    for (int i = 0; i < 7; ++i) {
        auto* header = style::label("calendar.weekday", style::caption(), palette::muted());
        header->setText(weekdays[i]);
        header->setAlignment(Qt::AlignCenter);
        grid_->addWidget(header, 0, i);
    }
    // Row 0 holds the weekdays. With a padding of 2 and 30 days, i = 2 is day 1 in row 1, column
    // 2, and i = 31 is day 30 in row 5, column 3.
    for (int i = 0; i < month.padding + month.days; ++i) {
        const int row = 1 + i / 7;
        const int column = i % 7;
        if (i < month.padding) {
            auto* empty = new QWidget;
            empty->setFixedHeight(42);
            grid_->addWidget(empty, row, column);
            continue;
        }
        // The lookup needs the exact date used as key in counts, so the day is stepped by the
        // calendar from the month's start. A day without an entry gets a dash instead of a number.
        const auto day = calendar.addingDays(month.start, i - month.padding);
        const auto found = month.counts.find(day);
        const auto count = found == month.counts.end() ? QStringLiteral("—") : QStringLiteral("%1 次").arg(found->second);
        auto* cell = dayCell(i - month.padding + 1, count, day == selectedDay);
        connect(cell, &QPushButton::clicked, this, [this, day] { choose_(day); });
        grid_->addWidget(cell, row, column);
    }
    // Moved only here, because the loop above still reads the month's padding, start and counts.
    drawn_ = Drawn{std::move(month), selectedDay, calendar};
}

} // namespace learnapp
