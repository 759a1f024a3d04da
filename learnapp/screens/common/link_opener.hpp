#pragma once

#include <QString>

namespace learnapp {

class NavigationController;

// Opens `address` in the desktop's browser; when there is none, the alert says so.
void openLink(NavigationController& navigation, const QString& address);

} // namespace learnapp
