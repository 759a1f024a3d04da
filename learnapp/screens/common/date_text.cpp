#include "learnapp/screens/common/date_text.hpp"

#include "learnkit/support/calendar.hpp"

#include <QLocale>

namespace learnapp {

QString dateTimeText(learnkit::Date date, TimeStyle time)
{
    // QLocale() follows the environment (and a default a test may set), as ICU's own default would not.
    const auto locale = QLocale().name().toStdString();
    return QString::fromStdString(
        learnkit::Calendar::current().formatAbbreviated(date, locale, time == TimeStyle::standard));
}

} // namespace learnapp
