#pragma once

#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace learnapp {

// Stand-ins for screens and sheets that are built elsewhere: they show where the real one goes.
QWidget* placeholderScreen(const char* objectName, const QString& title);
// A sheet stand-in with a close button.
QWidget* placeholderSheet(const char* objectName, const QString& title, QSize size, std::function<void()> close);

} // namespace learnapp
