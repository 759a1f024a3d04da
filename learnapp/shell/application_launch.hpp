#pragma once

#include "learnapp/shell/app_delegate.hpp"

#include <QTranslator>

#include <memory>

namespace learnapp {

// What the application does once its QApplication exists and before its event loop runs: its
// names, the window that never quits the application by closing, Qt's own texts, then the shell
// around `environment` with the window up at once and the records read off the main thread.
class ApplicationLaunch {
public:
    explicit ApplicationLaunch(AppModel::Environment environment);

    AppDelegate& delegate() { return delegate_; }

private:
    std::unique_ptr<QTranslator> qtTexts_;
    AppDelegate delegate_;
};

} // namespace learnapp
