#pragma once

#include "learnkit/support/calendar.hpp"
#include "learnkit/support/date.hpp"

#include <QDate>

namespace learnapp {

// The day of `date` in the student's calendar, and back to the start of such a day.
QDate studentDay(learnkit::Date date, const learnkit::Calendar& calendar);
learnkit::Date startOfStudentDay(QDate day, const learnkit::Calendar& calendar);

} // namespace learnapp
