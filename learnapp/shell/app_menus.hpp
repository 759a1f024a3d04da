#pragma once

#include <functional>

class QMainWindow;

namespace learnapp {

// The menu bar: the application menu (quit), the edit menu, whose items act on the text field that
// has the focus, and the help menu (about).
void installMenus(QMainWindow& window, std::function<void()> quitRequested);

// The About box, over the application's window in its dark look.
void showAbout();

} // namespace learnapp
