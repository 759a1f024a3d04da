/*
 * Answers the session components' questions by forwarding each one to the part of the model that
 * owns the answer; the wiring itself keeps no session state. The components are built here from
 * one set of references, and their changed signals all end in the model's publish(). Answers are
 * fetched anew on each call, so a component sees the model as it is at that moment. Control runs
 * the other way only in lockDown(), where the model's request is passed to the guard.
 */
#include "learnapp/controller/session/session_wiring.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/mock/mock_exam_controller.hpp"
#include "learnapp/platform/lock_port.hpp"

namespace learnapp {

using namespace learnkit;

// The member order matters: parts() reads model_, the end controller takes the flow controller,
// and the guard takes both. Each component receives this object as its host while it is still
// being constructed.
SessionWiring::SessionWiring(AppModel& model, std::optional<std::string> bootIdentifier, std::function<void()> terminate)
    : model_(model), bootIdentifier_(std::move(bootIdentifier)), terminate_(std::move(terminate)),
      flow_(std::make_unique<SessionFlowController>(parts())), end_(std::make_unique<SessionEndController>(parts(), *flow_)),
      guard_(std::make_unique<SessionGuard>(parts(), *flow_, *end_))
{
    // The model is the context object, so Qt drops the connection when either side is destroyed.
    QObject::connect(flow_.get(), &SessionFlowController::changed, &model_, [this] { model_.publish(); });
    QObject::connect(end_.get(), &SessionEndController::changed, &model_, [this] { model_.publish(); });
    QObject::connect(guard_.get(), &SessionGuard::changed, &model_, [this] { model_.publish(); });
}

SessionWiring::~SessionWiring() = default;

// The values are matched to SessionParts by position, so their order must follow its fields. The
// references point into the model, whose controllers must therefore outlive the components.
SessionParts SessionWiring::parts()
{
    return {*this,       model_.records(),        model_.selection(), model_.practice(), model_.session(),
            model_.ai(), model_.gateController(), model_.clock()};
}

void SessionWiring::showMessage(std::optional<std::string> text)
{
    if (text)
        model_.navigation().showMessage(*text);
    else
        model_.navigation().dismissMessage();
}

bool SessionWiring::messageShown() const { return model_.navigation().message().has_value(); }

bool SessionWiring::strictMode() const { return model_.settings().strictMode(); }

// Goes to resumeStrictMode(), not save(): the mode changes in memory only, and the stored setting
// is what the next launch reads.
void SessionWiring::setStrictMode(bool strict) { model_.settings().resumeStrictMode(strict); }

LockPort* SessionWiring::lock() const { return model_.lockPort(); }

std::optional<std::string> SessionWiring::bootIdentifier() const { return bootIdentifier_; }

void SessionWiring::terminate() { terminate_(); }

bool SessionWiring::canBeginWork() const { return model_.session().canBeginWork(); }

bool SessionWiring::busy() const { return model_.session().busy(); }

bool SessionWiring::cloudBusy() const { return model_.cloud().cloudBusy(); }

bool SessionWiring::cloudRestoring() const { return model_.cloud().cloudRestoring(); }

bool SessionWiring::profileSheetOpen() const { return model_.navigation().presented(AppModel::Sheet::studentProfile); }

// False clears whatever work is set, not just nextQuestion; SessionLifecycle::endWork() is the
// call that spares other work.
void SessionWiring::setFetchingNext(bool fetching)
{
    model_.session().setWork(fetching ? std::optional(BackgroundWork::nextQuestion) : std::nullopt);
}

StudentProfile SessionWiring::student() const { return model_.views().student(); }

std::optional<StudyGoal> SessionWiring::currentGoal() const { return model_.views().currentGoal(); }

std::vector<const Attempt*> SessionWiring::studentAttempts() const { return model_.views().studentAttempts(); }

std::vector<const Attempt*> SessionWiring::sessionAttempts() const { return model_.views().sessionAttempts(); }

std::vector<const Attempt*> SessionWiring::practiceAttempts() const { return model_.views().practiceAttempts(); }

std::vector<KnowledgePoint> SessionWiring::knowledgePoints() const { return model_.views().knowledgePoints(); }

std::vector<PointEvidence> SessionWiring::practiceEvidence() const { return model_.views().practiceEvidence(); }

std::set<std::string> SessionWiring::voidedQuestionIDs() const { return model_.views().voidedQuestionIDs(); }

std::optional<std::size_t> SessionWiring::currentSessionIndex() const { return model_.views().currentSessionIndex(); }

std::optional<std::size_t> SessionWiring::openSessionIndex() const { return model_.views().openSessionIndex(); }

// Returned by value: a caller that keeps the result, as the resume does across several steps,
// holds a snapshot and must ask again to see later changes.
std::optional<MockSession> SessionWiring::mockSession() const { return model_.mockExam().mockSession(); }

MockExamController& SessionWiring::mockExam() { return model_.mockExam(); }

void SessionWiring::appendAudit(AuditKind kind, const std::string& detail) { model_.appendAudit(kind, detail); }

void SessionWiring::lockDown()
{
    // The guard goes first, so that the publication below shows the state it leaves behind.
    guard_->lockDown();
    // The screens follow in this turn: left for the next, the window would first lay out and paint
    // the dashboard at its locked-down size, for nothing.
    model_.publishNow();
}

} // namespace learnapp
