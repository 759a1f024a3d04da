/*
 * Answers the questions that paper preparation and the mock exam ask of their hosts by forwarding
 * them to the parts of AppModel, so the two components work without knowing that class. Reads such
 * as the session flags and the draft are put together afresh on each call and not kept here.
 * Writes go straight to the practice session, the session flow, navigation or the AI controller.
 * In the other direction, a change signal from either component becomes a publish of the whole
 * model.
 */
#include "learnapp/controller/mock/mock_wiring.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/session/session_flow_controller.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/lock_port.hpp"

namespace learnapp {

using namespace learnkit;

// Both components receive *this as their host while this object is still being built, so their
// constructors may keep the reference but should not call through it: while papers_ is being made,
// mockExam_ does not exist yet.
MockWiring::MockWiring(AppModel& model, RecordsAccess& records, PaperPreparationController::EngineSource engine,
                       std::optional<std::string> bootIdentifier)
    : model_(model), bootIdentifier_(std::move(bootIdentifier)),
      papers_(std::make_unique<PaperPreparationController>(records, *this, std::move(engine))),
      mockExam_(std::make_unique<MockExamController>(records, *this))
{
    // The model is the context object, so the connection ends with the model or with the sending
    // component, whichever goes first. The captured wiring owns the sender and therefore outlives
    // its signals.
    QObject::connect(papers_.get(), &PaperPreparationController::changed, &model_, [this] { model_.publish(); });
    QObject::connect(mockExam_.get(), &MockExamController::changed, &model_, [this] { model_.publish(); });
}

// Members go in reverse order: the mock exam first, then the paper preparation, whose destructor
// cancels a task still running.
MockWiring::~MockWiring() = default;

StudentProfile MockWiring::student() const { return model_.views().student(); }

void MockWiring::showMessage(const std::string& text) { model_.navigation().showMessage(text); }

void MockWiring::showAIStatus(const std::string& text) { model_.ai().setStatus(text); }

Activity MockWiring::activity() const { return model_.activity(); }

void MockWiring::setBusy(bool busy)
{
    if (busy)
        model_.session().setWork(BackgroundWork::paperPreparation);
    else
        model_.session().endWork(BackgroundWork::paperPreparation);
}

bool MockWiring::usingCambridge() const { return model_.selection().usingCambridge(); }

std::string MockWiring::courseCode() const { return model_.selection().courseCode(); }

CourseTier MockWiring::courseTier() const { return model_.selection().courseTier(); }

std::set<std::string> MockWiring::selectedChapters() const { return model_.selection().selected(); }

AIConfiguration MockWiring::aiConfiguration() const { return model_.ai().configuration(); }

bool MockWiring::settingsOpen() const { return model_.navigation().presented(AppModel::Sheet::settings); }

FileChooser& MockWiring::files() { return model_.fileChooser(); }

// The order counts: useExamGoalForPractice takes no course, so the goal's course has to be
// selected before it runs.
void MockWiring::practiseGoalCourse(const std::string& courseCode)
{
    auto& selection = model_.selection();
    if (!selection.usingCambridge()) selection.useCambridge();
    selection.selectCourse(courseCode);
    model_.selection().useExamGoalForPractice();
}

MockExamController::Session MockWiring::session() const
{
    // Filled by position: the values must follow the field order of Session. The first eight are
    // all bool, so two swapped lines would still compile and mix up the guards.
    return {model_.session().running(),
            model_.session().starting(),
            model_.session().interrupted(),
            model_.session().busy(),
            model_.cloud().cloudBusy(),
            model_.cloud().cloudRestoring(),
            model_.navigation().presented(AppModel::Sheet::studentProfile),
            model_.settings().strictMode(),
            model_.practice().sessionID()};
}

// Without a lock port the answer is false, which is a normal state and not an error.
bool MockWiring::assessmentAvailable() const { return model_.lockPort() && model_.lockPort()->assessmentAvailable(); }

void MockWiring::refuseStrictStart() { model_.sessionFlow().refuseStrictStart(); }

std::optional<StudyGoal> MockWiring::currentGoal() const { return model_.views().currentGoal(); }

std::optional<std::string> MockWiring::bootIdentifier() const { return bootIdentifier_; }

double MockWiring::uptime() const { return model_.clock().uptime(); }

std::unique_ptr<Ticker> MockWiring::repeat(const std::string& name, int milliseconds, std::function<void()> tick)
{
    return model_.clock().repeat(name, milliseconds, std::move(tick));
}

void MockWiring::beginLockedSession(const SessionRecord& record, std::optional<Question> first)
{
    model_.sessionFlow().openMockSession(record, std::move(first));
}

MockExamController::Draft MockWiring::draft() const { return {model_.practice().question(), model_.practice().answer()}; }

void MockWiring::showDraft(MockExamController::Draft draft, std::optional<Date> shownAt)
{
    model_.practice().showAnswer(std::move(draft.question), std::move(draft.answer));
    if (shownAt) model_.practice().markShown(*shownAt);
}

void MockWiring::setStudyPhase(std::optional<StudyPhase> phase, Date at, double uptime)
{
    model_.practice().setStudyPhase(phase, at, uptime);
}

void MockWiring::persistAudit() { model_.records().saveKeeping(); }

void MockWiring::decorateAttempt(Attempt& attempt) const { model_.sessionFlow().decorateAttempt(attempt); }

void MockWiring::enqueueAI(const Uuid& attemptID) { model_.ai().enqueueAI(attemptID); }

bool MockWiring::queuedForAI(const Uuid& attemptID) const { return model_.ai().gradingIDs().contains(attemptID); }

} // namespace learnapp
