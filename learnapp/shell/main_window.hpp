#pragma once

#include <QMainWindow>

#include <functional>

namespace learnapp {

// The one main window. Its close button never closes it: the request goes to the quit guard,
// which either asks for the administrator or ends the application.
class MainWindow final : public QMainWindow {
public:
    // Where the screen allows: a smaller screen gets a window that fits it (see fitOnScreen).
    static constexpr QSize preferredSize{1180, 830};
    static constexpr QSize smallestSize{1000, 720};

    explicit MainWindow(std::function<void()> closeRequested);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> closeRequested_;
};

} // namespace learnapp
