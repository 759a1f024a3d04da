/*
 * Joins two host interfaces in one object that also owns the two components calling them. A call
 * runs from a component through its host reference to an override here and on to AppModel, while
 * changes come back as the component's signal. The functions both interfaces share are served by a
 * single override. Since the components refer to this object and it refers to the model, the model
 * must outlive the wiring.
 */
#pragma once

#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"

#include <memory>

namespace learnapp {

class AppModel;

// Builds the paper preparation and mock exam components over the controller and gives them what
// they need of it: its guards, the session on screen and the lock-down of a practice start.
class MockWiring final : public PaperPreparationController::Host, public MockExamController::Host {
public:
    // `bootIdentifier`: this boot's, for the records of the mock sessions started.
    MockWiring(AppModel& model, RecordsAccess& records, PaperPreparationController::EngineSource engine,
               std::optional<std::string> bootIdentifier);
    ~MockWiring() override;

    // The constructor creates both components, so this reference is valid for as long as the
    // wiring lives.
    PaperPreparationController& papers() { return *papers_; }
    MockExamController& mockExam() { return *mockExam_; }

    // Both hosts
    learnkit::StudentProfile student() const override;
    void showMessage(const std::string& text) override;
    void showAIStatus(const std::string& text) override;

    // PaperPreparationController::Host
    Activity activity() const override;
    // Calls come in pairs: preparation sets true when it starts and false on success, failure or
    // cancel.
    void setBusy(bool busy) override;
    bool usingCambridge() const override;
    std::string courseCode() const override;
    learnkit::CourseTier courseTier() const override;
    std::set<std::string> selectedChapters() const override;
    learnkit::AIConfiguration aiConfiguration() const override;
    bool settingsOpen() const override;
    FileChooser& files() override;
    void practiseGoalCourse(const std::string& courseCode) override;

    // MockExamController::Host
    MockExamController::Session session() const override;
    bool assessmentAvailable() const override;
    void refuseStrictStart() override;
    std::optional<learnkit::StudyGoal> currentGoal() const override;
    std::optional<std::string> bootIdentifier() const override;
    double uptime() const override;
    std::unique_ptr<Ticker> repeat(const std::string& name, int milliseconds, std::function<void()> tick) override;
    void beginLockedSession(const learnkit::SessionRecord& record, std::optional<learnkit::Question> first) override;
    MockExamController::Draft draft() const override;
    void showDraft(MockExamController::Draft draft, std::optional<learnkit::Date> shownAt) override;
    void setStudyPhase(std::optional<learnkit::StudyPhase> phase, learnkit::Date at, double uptime) override;
    void persistAudit() override;
    void decorateAttempt(learnkit::Attempt& attempt) const override;
    void enqueueAI(const learnkit::Uuid& attemptID) override;
    bool queuedForAI(const learnkit::Uuid& attemptID) const override;

private:
    AppModel& model_;
    // Passed on unchanged, empty included, whenever the mock exam asks for it.
    std::optional<std::string> bootIdentifier_;
    // Declared after the model reference and the boot identifier because members are initialised
    // in declaration order, and the components are handed this object as host at that point.
    std::unique_ptr<PaperPreparationController> papers_;
    std::unique_ptr<MockExamController> mockExam_;
};

} // namespace learnapp
