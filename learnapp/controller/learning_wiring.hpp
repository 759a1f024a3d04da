#pragma once

#include "learnapp/controller/records/shared_records.hpp"
#include "learnapp/controller/reports_controller.hpp"
#include "learnapp/controller/students_controller.hpp"

#include <memory>

namespace learnapp {

class AppModel;

// Builds the students and reports components over the controller and gives them what they need
// of it: its records, its guards and the few changes they make elsewhere.
class LearningWiring final : public SharedRecords, public StudentsController::Host, public ReportsController::Host {
public:
    LearningWiring(AppModel& model, RecordsController& records);
    ~LearningWiring() override;

    StudentsController& students() { return *students_; }
    ReportsController& reports() { return *reports_; }

    // Both hosts
    Activity activity() const override;
    learnkit::AIConfiguration aiConfiguration() const override;
    void showMessage(const std::string& text) override;

    // StudentsController::Host
    bool settingsOpen() const override;
    bool profileSheetOpen() const override;
    void closeProfileSheet() override;
    learnkit::GradeStyle gradeStyle() const override;
    learnkit::GradeScale gradeScale() const override;
    void studentChanged() override;
    void goalRecorded() override;
    void practise(const TargetedPractice& target) override;
    std::unique_ptr<Ticker> repeat(const std::string& name, int milliseconds, std::function<void()> tick) override;

    // ReportsController::Host
    std::shared_ptr<ReportExplainer> explainer() override;
    FileChooser& files() override;

private:
    AppModel& model_;
    std::unique_ptr<StudentsController> students_;
    std::unique_ptr<ReportsController> reports_;
};

} // namespace learnapp
