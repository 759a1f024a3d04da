#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace learnapp {

class AppModel;

// The screen-restriction part of the settings form: the strict-mode switch and what it can do on
// this build.
class StrictModeGroup final : public QWidget {
public:
    explicit StrictModeGroup(const AppModel& model, QWidget* parent = nullptr);

    void load(bool strict);
    bool strict() const;
    void refresh();

private:
    const AppModel& model_;
    QCheckBox* strict_;
    QLabel* availability_;
};

} // namespace learnapp
