#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace learnapp {

class AppModel;

// The calibration block of the settings sheet: imports a whole mock paper, exports the sample
// template and imports teacher-marked samples, runs or stops a calibration of the AI marker and
// sums up the latest report. Outcomes are reported in the controller's AI status line.
class CalibrationSettingsView final : public QWidget {
public:
    explicit CalibrationSettingsView(AppModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    AppModel& model_;
    QPushButton* importPaper_;
    QPushButton* exportTemplate_;
    QPushButton* importCases_;
    QPushButton* stop_;
    QPushButton* run_;
    QLabel* report_;
};

} // namespace learnapp
