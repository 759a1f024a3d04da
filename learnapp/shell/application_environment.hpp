#pragma once

#include "learnapp/controller/app_model.hpp"

namespace learnapp {

// The real facilities the application runs with: the system clock, the user's settings and data
// folder and its instance lock, this boot's identifier, the desktop keyring for the member's sign-in and the model key,
// the file dialogs and the machine's administrator password record. The way to end the
// application is left to the shell.
AppModel::Environment applicationEnvironment();

} // namespace learnapp
