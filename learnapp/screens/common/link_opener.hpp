#pragma once

#include <QString>

namespace learnapp {

class AppModel;

// Opens `address` in the desktop's browser; when there is none, the alert says so.
void openLink(AppModel& model, const QString& address);

} // namespace learnapp
