/*
 * Formats a date in the zone it is given by name, with the interface's locale.
 */
#include "learnapp/screens/learning/study_date_text.hpp"

#include "learnapp/screens/common/interface_locale.hpp"
#include "learnkit/support/calendar.hpp"

#include <stdexcept>

namespace learnapp {

QString studyDateText(learnkit::Date date, std::string_view timeZoneID)
{
    try {
        // The machine's zone for an unknown name.
        return QString::fromStdString(learnkit::Calendar(timeZoneID).formatAbbreviatedDate(date, interfaceLocaleName));
    } catch (const std::runtime_error&) {
        // A failure to build the calendar or format yields empty text instead of an exception.
        return {};
    }
}

} // namespace learnapp
