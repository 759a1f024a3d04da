#pragma once

#include <QLocale>

namespace learnapp {

// The interface speaks Chinese: its dates, times and counts are written the zh_CN way whatever
// the environment's locale says.
inline constexpr const char* interfaceLocaleName = "zh_CN";
inline QLocale interfaceLocale() { return QLocale(QLocale::Chinese, QLocale::China); }

} // namespace learnapp
