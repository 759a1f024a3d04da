#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace learnapp {

// A dialog over the application's window, never behind it: window-modal to the active window (or
// the visible main window), and above it when that window stays on top during a lock-down.
// `dress` gives it the screens' look. Shown with open(); deleted once closed.
void openDialog(QDialog& dialog, const std::function<void(QWidget&)>& dress);

// The window a dialog belongs to: the active one, else the visible main window.
QWidget* dialogOwner();

} // namespace learnapp
