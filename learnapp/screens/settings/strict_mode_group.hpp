#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace learnapp {

class LockPort;

// The screen-restriction part of the settings form: the strict-mode switch and what it can do on
// this build.
class StrictModeGroup final : public QWidget {
public:
    // `lockPort`: nothing until the main window exists.
    explicit StrictModeGroup(std::function<const LockPort*()> lockPort, QWidget* parent = nullptr);

    void load(bool strict);
    bool strict() const;
    void refresh();

private:
    std::function<const LockPort*()> lockPort_;
    QCheckBox* strict_;
    QLabel* availability_;
};

} // namespace learnapp
