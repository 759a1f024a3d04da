#pragma once

#include "learnapp/screens/common/card.hpp"
#include "learnkit/insights/learning_calendar.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/support/calendar.hpp"
#include "learnkit/support/date.hpp"

#include <functional>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;

namespace learnapp {

// A Monday-first month of study days, each with its number of answers; the selected day is
// highlighted. Clicking a day or an arrow chooses a date, which belongs to the host.
class LearningCalendarView final : public Card {
public:
    explicit LearningCalendarView(std::function<void(learnkit::Date)> choose, QWidget* parent = nullptr);

    // Redraws the month containing `date`, counting `attempts` on the days of `calendar`.
    void display(learnkit::Date date, const learnkit::Calendar& calendar, const std::vector<const learnkit::Attempt*>& attempts);

private:
    std::function<void(learnkit::Date)> choose_;
    learnkit::Date date_;
    learnkit::Calendar calendar_{learnkit::Calendar::current()};
    QLabel* title_;
    QGridLayout* grid_;
    struct Drawn {
        learnkit::CalendarMonth month;
        learnkit::Date selectedDay;
        learnkit::Calendar calendar;
    };
    std::optional<Drawn> drawn_;
};

} // namespace learnapp
