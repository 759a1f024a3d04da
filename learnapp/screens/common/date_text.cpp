/*
 * Formats a moment through the current calendar with the fixed interface locale, asking for
 * seconds only for `TimeStyle::standard`.
 */
#include "learnapp/screens/common/date_text.hpp"

#include "learnapp/screens/common/interface_locale.hpp"
#include "learnkit/support/calendar.hpp"

namespace learnapp {

QString dateTimeText(learnkit::Date date, TimeStyle time)
{
    return QString::fromStdString(
        learnkit::Calendar::current().formatAbbreviated(date, interfaceLocaleName, time == TimeStyle::standard));
}

} // namespace learnapp
