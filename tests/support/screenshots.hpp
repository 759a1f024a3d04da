#pragma once

class QWidget;

namespace testsupport {

// Saves what the window shows as <state>.png in the folder named by FOCUSDESK_SCREENSHOT_DIR, so a
// person can look at the screens a window test went through; without that variable it does nothing.
void saveScreenshot(QWidget& window, const char* state);
// The same for the whole primary screen, window frames included.
void saveScreenScreenshot(const char* state);

} // namespace testsupport
