#pragma once

#include "learnkit/support/date.hpp"

#include <QString>

#include <string_view>

namespace learnapp {

// The medium-style date (no time) of `date` in the named zone, in the interface's Chinese; an
// unknown zone gives the machine's.
QString studyDateText(learnkit::Date date, std::string_view timeZoneID);

} // namespace learnapp
