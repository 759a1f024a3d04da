#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace learnapp {

class AIController;
class PaperPreparationController;
class RecordsController;
class SessionLifecycle;

// The calibration block of the settings sheet: imports a whole mock paper, exports the sample
// template and imports teacher-marked samples, runs or stops a calibration of the AI marker and
// sums up the latest report. Outcomes are reported in the controller's AI status line.
class CalibrationSettingsView final : public QWidget {
public:
    CalibrationSettingsView(AIController& ai, PaperPreparationController& papers, const RecordsController& records,
                            const SessionLifecycle& session, QWidget* parent = nullptr);

private:
    void refresh();

    AIController& ai_;
    PaperPreparationController& papers_;
    const RecordsController& records_;
    const SessionLifecycle& session_;
    QPushButton* importPaper_;
    QPushButton* exportTemplate_;
    QPushButton* importCases_;
    QPushButton* stop_;
    QPushButton* run_;
    QLabel* report_;
};

} // namespace learnapp
