#pragma once

#include "learnkit/support/date.hpp"

#include <QString>

namespace learnapp {

enum class TimeStyle {
    shortened, // hours and minutes
    standard,  // with seconds
};

// A moment as the interface writes dates: the abbreviated date style ("2026年12月14日") and the
// given time style, in Chinese whatever the environment's locale, in the machine's time zone.
QString dateTimeText(learnkit::Date date, TimeStyle time);

} // namespace learnapp
