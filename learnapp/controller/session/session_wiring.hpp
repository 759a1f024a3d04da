/*
 * Owns the flow, end and guard components and stands between them and the application model as
 * their host. The components know only the SessionHost interface, while the model reaches them
 * through the accessors here. Work enters through those accessors, and the components' questions
 * and effects come back through the overrides.
 */
#pragma once

#include "learnapp/controller/session/session_end_controller.hpp"
#include "learnapp/controller/session/session_flow_controller.hpp"
#include "learnapp/controller/session/session_guard.hpp"
#include "learnapp/controller/session/session_host.hpp"

#include <functional>
#include <memory>

namespace learnapp {

// A declaration is enough, since only a reference is held here; the source file includes the full
// model.
class AppModel;

// Builds the session components over the controller and gives them what they need of it: its
// settings, message line, guards and views over the records.
class SessionWiring final : public SessionHost {
public:
    // `bootIdentifier`: this boot's, for the records of the sessions started; `terminate` ends the
    // application.
    SessionWiring(AppModel& model, std::optional<std::string> bootIdentifier, std::function<void()> terminate);
    ~SessionWiring() override;

    // The accessors hand out references to objects this class owns; they are valid only as long as
    // the wiring lives.
    SessionFlowController& flow() { return *flow_; }
    const SessionFlowController& flow() const { return *flow_; }
    SessionGuard& guard() { return *guard_; }
    SessionEndController& end() { return *end_; }

    void showMessage(std::optional<std::string> text) override;
    bool messageShown() const override;
    bool strictMode() const override;
    void setStrictMode(bool strict) override;
    LockPort* lock() const override;
    std::optional<std::string> bootIdentifier() const override;
    void terminate() override;

    bool canBeginWork() const override;
    bool busy() const override;
    bool cloudBusy() const override;
    bool cloudRestoring() const override;
    bool profileSheetOpen() const override;
    void setFetchingNext(bool fetching) override;

    learnkit::StudentProfile student() const override;
    std::optional<learnkit::StudyGoal> currentGoal() const override;
    std::vector<const learnkit::Attempt*> studentAttempts() const override;
    std::vector<const learnkit::Attempt*> sessionAttempts() const override;
    std::vector<const learnkit::Attempt*> practiceAttempts() const override;
    std::vector<learnkit::KnowledgePoint> knowledgePoints() const override;
    std::vector<learnkit::PointEvidence> practiceEvidence() const override;
    std::set<std::string> voidedQuestionIDs() const override;
    std::optional<std::size_t> currentSessionIndex() const override;
    std::optional<std::size_t> openSessionIndex() const override;
    std::optional<learnkit::MockSession> mockSession() const override;
    MockExamController& mockExam() override;

    void appendAudit(learnkit::AuditKind kind, const std::string& detail) override;
    void lockDown() override;

private:
    // Called once for each component while the constructor is still running, so it may use nothing
    // but model_ and this object's address.
    SessionParts parts();

    // Declared before the components because members are initialised in declaration order and
    // building them already reads it.
    AppModel& model_;
    std::optional<std::string> bootIdentifier_;
    // Called without a check, so it must hold a function: an empty one would throw
    // std::bad_function_call.
    std::function<void()> terminate_;
    // Built in this order and destroyed in reverse, so the guard goes before the two components it
    // refers to, and the end controller before the flow.
    std::unique_ptr<SessionFlowController> flow_;
    std::unique_ptr<SessionEndController> end_;
    std::unique_ptr<SessionGuard> guard_;
};

} // namespace learnapp
