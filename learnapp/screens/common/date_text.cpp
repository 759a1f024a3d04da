#include "learnapp/screens/common/date_text.hpp"

#include "learnkit/support/calendar.hpp"

#include <QLocale>

namespace learnapp {

namespace {

// Dates follow the time category of the environment (LC_ALL, LC_TIME, LANG), as the C library's
// formats do; Qt's locale reads LC_NUMERIC and LANGUAGE instead. A default set in the program wins.
std::string dateLocale()
{
    if (QLocale() != QLocale::system()) return QLocale().name().toStdString();
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty()) continue;
        const QLocale named(value);
        if (named != QLocale::c()) return named.name().toStdString();
        break;
    }
    return QLocale().name().toStdString();
}

} // namespace

QString dateTimeText(learnkit::Date date, TimeStyle time)
{
    const auto locale = dateLocale();
    return QString::fromStdString(learnkit::Calendar::current().formatAbbreviated(date, locale, time == TimeStyle::standard));
}

} // namespace learnapp
