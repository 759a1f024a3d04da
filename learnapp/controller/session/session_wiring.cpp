#include "learnapp/controller/session/session_wiring.hpp"

#include "learnapp/controller/app_model.hpp"

namespace learnapp {

using namespace learnkit;

SessionWiring::SessionWiring(AppModel& model, std::optional<std::string> bootIdentifier)
    : model_(model), bootIdentifier_(std::move(bootIdentifier)), flow_(std::make_unique<SessionFlowController>(parts())),
      end_(std::make_unique<SessionEndController>(parts(), *flow_)),
      guard_(std::make_unique<SessionGuard>(parts(), *flow_, *end_))
{
    QObject::connect(flow_.get(), &SessionFlowController::changed, &model_, [this] { model_.publish(); });
    QObject::connect(end_.get(), &SessionEndController::changed, &model_, [this] { model_.publish(); });
    QObject::connect(guard_.get(), &SessionGuard::changed, &model_, [this] { model_.publish(); });
}

SessionWiring::~SessionWiring() = default;

SessionParts SessionWiring::parts()
{
    return {*this,           *model_.records_, *model_.selection_, *model_.practice_,
            model_.session_, *model_.ai_,      *model_.gate_,      *model_.clock};
}

void SessionWiring::showMessage(std::optional<std::string> text)
{
    if (text)
        model_.showMessage(*text);
    else
        model_.dismissMessage();
}

bool SessionWiring::messageShown() const { return model_.message().has_value(); }

bool SessionWiring::strictMode() const { return model_.settings().strictMode(); }

void SessionWiring::setStrictMode(bool strict) { model_.settings().resumeStrictMode(strict); }

LockPort* SessionWiring::lock() const { return model_.lock; }

std::optional<std::string> SessionWiring::bootIdentifier() const { return bootIdentifier_; }

void SessionWiring::terminate() { model_.terminate(); }

bool SessionWiring::canBeginWork() const { return model_.canBeginWork(); }

bool SessionWiring::busy() const { return model_.busy(); }

bool SessionWiring::cloudBusy() const { return model_.cloudBusy(); }

bool SessionWiring::cloudRestoring() const { return model_.cloudRestoring(); }

bool SessionWiring::profileSheetOpen() const { return model_.presented(AppModel::Sheet::studentProfile); }

void SessionWiring::setFetchingNext(bool fetching)
{
    if (fetching)
        model_.work_ = AppModel::BackgroundWork::nextQuestion;
    else
        model_.work_.reset();
}

StudentProfile SessionWiring::student() const { return model_.student(); }

std::optional<StudyGoal> SessionWiring::currentGoal() const { return model_.currentGoal(); }

std::vector<const Attempt*> SessionWiring::studentAttempts() const { return model_.studentAttempts(); }

std::vector<const Attempt*> SessionWiring::sessionAttempts() const { return model_.sessionAttempts(); }

std::vector<const Attempt*> SessionWiring::practiceAttempts() const { return model_.practiceAttempts(); }

std::vector<KnowledgePoint> SessionWiring::knowledgePoints() const { return model_.knowledgePoints(); }

std::vector<PointEvidence> SessionWiring::practiceEvidence() const { return model_.practiceEvidence(); }

std::set<std::string> SessionWiring::voidedQuestionIDs() const { return model_.voidedQuestionIDs(); }

std::optional<std::size_t> SessionWiring::currentSessionIndex() const { return model_.currentSessionIndex(); }

std::optional<std::size_t> SessionWiring::openSessionIndex() const { return model_.openSessionIndex(); }

std::optional<MockSession> SessionWiring::mockSession() const { return model_.mockSession(); }

MockExamController& SessionWiring::mockExam() { return model_.mockExam(); }

void SessionWiring::appendAudit(AuditKind kind, const std::string& detail) { model_.appendAudit(kind, detail); }

void SessionWiring::lockDown()
{
    guard_->lockDown();
    // The screens follow in this turn: left for the next, the window would first lay out and paint
    // the dashboard at its locked-down size, for nothing.
    model_.publishNow();
}

} // namespace learnapp
