/*
 * Goes between instants and Qt days by way of the given calendar's year, month and day.
 */
#include "learnapp/screens/learning/student_day.hpp"

#include <QString>

namespace learnapp {

QDate studentDay(learnkit::Date date, const learnkit::Calendar& calendar)
{
    // The fixed locale keeps the digits plain for Qt's ISO parser.
    return QDate::fromString(QString::fromStdString(calendar.format(date, "yyyy-MM-dd", "en_US_POSIX")), Qt::ISODate);
}

learnkit::Date startOfStudentDay(QDate day, const learnkit::Calendar& calendar)
{
    return calendar.date(day.year(), day.month(), day.day());
}

} // namespace learnapp
