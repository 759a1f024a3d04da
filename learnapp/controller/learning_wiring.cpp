/*
 * Owns the students and reports components and acts as the host of both, turning their requests
 * into calls on AppModel's other components. The model's changed signal is connected to both, so
 * they follow changes to the records. Two operations reach further: studentChanged resets what
 * belonged to the previous student, and practise sets up a whole selection and starts a session on
 * it. Both depend on the order of their steps.
 */
#include "learnapp/controller/learning_wiring.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/controller/session/session_flow_controller.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/ai/study_ai_engine.hpp"
#include "learnkit/support/study_error.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

// The configured engine answers the reports' one AI question.
class EngineExplainer final : public ReportExplainer {
public:
    // Shares ownership, so the engine stays alive during an explanation even if the AI settings
    // bring in another one.
    explicit EngineExplainer(std::shared_ptr<StudyAIEngine> engine) : engine_(std::move(engine)) {}
    ReportNarrative explain(const StudyReport& report, std::stop_token stop) override { return engine_->explain(report, stop); }

private:
    std::shared_ptr<StudyAIEngine> engine_;
};

} // namespace

// students_ must be built before reports_, which takes a reference to it; members are initialised
// in the order of their declarations in the header. Both components receive this object while it
// is still being constructed. The clock is reached through the model at each call.
LearningWiring::LearningWiring(AppModel& model, RecordsController& records)
    : SharedRecords(records, [&model] { return model.clock().now(); }), model_(model),
      students_(std::make_unique<StudentsController>(*this, *this)),
      reports_(std::make_unique<ReportsController>(*this, *students_, *this))
{
    // The components are the receivers, so Qt drops these connections when they are destroyed.
    QObject::connect(&model_, &AppModel::changed, students_.get(), &StudentsController::recordsChanged);
    QObject::connect(&model_, &AppModel::changed, reports_.get(), &ReportsController::recordsChanged);
}

LearningWiring::~LearningWiring() = default;

Activity LearningWiring::activity() const { return model_.activity(); }

AIConfiguration LearningWiring::aiConfiguration() const { return model_.ai().configuration(); }

void LearningWiring::showMessage(const std::string& text) { model_.navigation().showMessage(text); }

bool LearningWiring::settingsOpen() const { return model_.navigation().presented(AppModel::Sheet::settings); }

bool LearningWiring::profileSheetOpen() const { return model_.navigation().presented(AppModel::Sheet::studentProfile); }

void LearningWiring::closeProfileSheet() { model_.navigation().closeStudentProfile(); }

GradeStyle LearningWiring::gradeStyle() const { return model_.settings().gradeStyle(); }

GradeScale LearningWiring::gradeScale() const { return model_.settings().gradeScale(); }

void LearningWiring::studentChanged()
{
    auto& selection = model_.selection();
    selection.setPracticeTarget(std::nullopt);
    model_.navigation().dismiss(AppModel::Sheet::courseDetail);
    reports_->studentSwitched();
    model_.papers().dropPreparedPaper();
    // The goal's tier is taken before the source is chosen again, the same order as in
    // CloudWiring::installSnapshot. A source other than Cambridge stays in use across the switch.
    selection.takeGoalTier(model_.views().currentGoal());
    if (selection.usingCambridge()) selection.useCambridge();
}

void LearningWiring::goalRecorded() { model_.selection().setPracticeTarget(std::nullopt); }

void LearningWiring::practise(const TargetedPractice& target)
{
    auto& selection = model_.selection();
    // Targets are practised from the Cambridge source, so another source in use is replaced first.
    if (!selection.usingCambridge()) selection.useCambridge();
    selection.selectCourse(target.courseCode);
    selection.selectTier(target.tier);
    selection.chooseChapters({target.chapterID});
    // Set once the source, course, tier and chapter it belongs to are in place, and before the
    // session starts on that selection.
    selection.setPracticeTarget(target.coverageKey);
    reports_->closeReports();
    model_.navigation().dismiss(AppModel::Sheet::courseDetail);
    model_.sessionFlow().start();
}

std::unique_ptr<Ticker> LearningWiring::repeat(const std::string& name, int milliseconds, std::function<void()> tick)
{
    return model_.clock().repeat(name, milliseconds, std::move(tick));
}

// Takes the engine in force at this call; an explainer handed out earlier keeps the one it was
// given.
std::shared_ptr<ReportExplainer> LearningWiring::explainer() { return std::make_shared<EngineExplainer>(model_.ai().engine()); }

FileChooser& LearningWiring::files() { return model_.fileChooser(); }

} // namespace learnapp
