#include "learnapp/shell/main_window.hpp"

#include <QCloseEvent>

namespace learnapp {

MainWindow::MainWindow(std::function<void()> closeRequested) : closeRequested_(std::move(closeRequested))
{
    setObjectName("mainWindow");
    setWindowTitle(QStringLiteral("FocusDesk · 专注刷题"));
    resize(preferredSize);
    setMinimumSize(smallestSize);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    closeRequested_();
}

} // namespace learnapp
