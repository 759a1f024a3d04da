#include "learnapp/screens/learning/study_date_text.hpp"

#include "learnkit/support/calendar.hpp"

#include <QLocale>

#include <unicode/datefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

namespace learnapp {

QString studyDateText(learnkit::Date date, std::string_view timeZoneID)
{
    const auto zone = learnkit::Calendar(timeZoneID).timeZoneID(); // the machine's for an unknown name
    const icu::Locale locale(QLocale().name().toStdString().c_str());
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
    if (!format) return {};
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    icu::UnicodeString text;
    format->format(static_cast<UDate>(date.secondsSinceReferenceDate() + learnkit::Date::unixOffset) * 1000.0, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return QString::fromStdString(utf8);
}

} // namespace learnapp
