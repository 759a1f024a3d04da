#pragma once

#include "learnapp/platform/file_chooser.hpp"

#include <QString>

#include <functional>

class QWidget;

namespace learnapp {

// Qt's own (non-native) file dialog, modal to the active window: a portal or desktop dialog could
// open behind the full-screen window, and the window stays responsive while it is shown. It starts
// in the user's documents folder, or the home folder when there is none, never in the folder the
// program was started from; `dress` gives it the screens' look.
class DialogFileChooser final : public FileChooser {
public:
    explicit DialogFileChooser(std::function<void(QWidget&)> dress = {});

    void chooseSaveFile(const std::string& suggestedName, Done done) override;
    void chooseOpenFile(Done done) override;

    static QString startFolder();

private:
    std::function<void(QWidget&)> dress_;
};

} // namespace learnapp
