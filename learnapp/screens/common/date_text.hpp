#pragma once

#include "learnkit/support/date.hpp"

#include <QString>

namespace learnapp {

enum class TimeStyle {
    shortened, // hours and minutes
    standard,  // with seconds
};

// A moment as the user reads dates: the abbreviated date style ("2026年12月14日", "Dec 14, 2026")
// and the given time style, in the user's date locale (the time category) and the machine's time zone.
QString dateTimeText(learnkit::Date date, TimeStyle time);

} // namespace learnapp
