// Dashboard and administrator actions between sessions.
#include "learnapp/controller/app_model.hpp"

namespace learnapp {

using namespace learnkit;

void AppModel::prepareStudentEntry()
{
    // Signed out and not working locally: the login screen comes first.
    if (!cloudSession() && !cloudLocalMode()) return;
    if (!canManagePersonalProfile()) return;
    studentEntryRequired = true;
    sheet_ = Sheet::studentProfile;
    publish();
}

} // namespace learnapp
