#include "learnapp/controller/mock/mock_wiring.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/learning_wiring.hpp"
#include "learnapp/platform/clock.hpp"

namespace learnapp {

using namespace learnkit;

MockWiring::MockWiring(AppModel& model, RecordsAccess& records, PaperPreparationController::EngineSource engine)
    : model_(model), papers_(std::make_unique<PaperPreparationController>(records, *this, std::move(engine))),
      mockExam_(std::make_unique<MockExamController>(records, *this))
{
    QObject::connect(papers_.get(), &PaperPreparationController::changed, &model_, [this] { model_.publish(); });
    QObject::connect(mockExam_.get(), &MockExamController::changed, &model_, [this] { model_.publish(); });
}

MockWiring::~MockWiring() = default;

StudentProfile MockWiring::student() const
{
    return model_.student();
}

void MockWiring::showMessage(const std::string& text)
{
    model_.set(&AppModel::message, text);
}

void MockWiring::showAIStatus(const std::string& text)
{
    model_.ai().setStatus(text);
}

Activity MockWiring::activity() const
{
    return model_.learning->activity();
}

void MockWiring::setBusy(bool busy)
{
    using Work = AppModel::BackgroundWork;
    if (busy) model_.work_ = Work::paperPreparation;
    else if (model_.work_ == Work::paperPreparation) model_.work_ = std::nullopt;
    model_.publish();
}

bool MockWiring::usingCambridge() const
{
    return model_.usingCambridge();
}

std::string MockWiring::courseCode() const
{
    return model_.courseCode();
}

CourseTier MockWiring::courseTier() const
{
    return model_.courseTier();
}

std::set<std::string> MockWiring::selectedChapters() const
{
    return model_.selected();
}

AIConfiguration MockWiring::aiConfiguration() const
{
    return model_.aiConfiguration();
}

bool MockWiring::settingsOpen() const
{
    return model_.presented(AppModel::Sheet::settings);
}

FileChooser& MockWiring::files()
{
    return *model_.files;
}

void MockWiring::practiseGoalCourse(const std::string& courseCode)
{
    if (!model_.usingCambridge()) model_.configureCambridge();
    model_.selectCourse(courseCode);
    model_.useExamGoalForPractice();
}

MockExamController::Session MockWiring::session() const
{
    return {model_.active(),   model_.starting(),       model_.interrupted(),
            model_.busy(),     model_.cloudBusy(),      model_.cloudRestoring(),
            model_.presented(AppModel::Sheet::studentProfile), model_.strictMode(), model_.sessionID()};
}

bool MockWiring::assessmentAvailable() const
{
    return model_.lock && model_.lock->assessmentAvailable();
}

std::optional<StudyGoal> MockWiring::currentGoal() const
{
    return model_.currentGoal();
}

std::optional<std::string> MockWiring::bootIdentifier() const
{
    return model_.bootIdentifier();
}

double MockWiring::uptime() const
{
    return model_.clock->uptime();
}

void MockWiring::beginLockedSession(const SessionRecord& record, std::optional<Question> first)
{
    model_.openMockSession(record, std::move(first));
}

MockExamController::Draft MockWiring::draft() const
{
    return {model_.question(), ExamAnswer(model_.writtenAnswer(), model_.choice(), model_.drawingPNG())};
}

void MockWiring::showDraft(MockExamController::Draft draft, std::optional<Date> shownAt)
{
    model_.set(&AppModel::question, std::move(draft.question));
    model_.set(&AppModel::writtenAnswer, std::move(draft.answer.text));
    model_.set(&AppModel::choice, draft.answer.choice);
    model_.set(&AppModel::drawingPNG, std::move(draft.answer.drawingPNG));
    if (shownAt) model_.set(&AppModel::questionShownAt, *shownAt);
}

void MockWiring::setStudyPhase(std::optional<StudyPhase> phase, Date at, double uptime)
{
    model_.setStudyPhase(phase, at, uptime);
}

void MockWiring::persistAudit()
{
    model_.persistAudit();
}

void MockWiring::decorateAttempt(Attempt& attempt) const
{
    model_.decorateAttempt(attempt);
}

void MockWiring::enqueueAI(const Uuid& attemptID)
{
    model_.enqueueAI(attemptID);
}

bool MockWiring::queuedForAI(const Uuid& attemptID) const
{
    return model_.ai().gradingIDs().contains(attemptID);
}

} // namespace learnapp
