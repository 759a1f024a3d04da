#pragma once

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/background_task.hpp"
#include "learnapp/controller/bank/question_bank_controller.hpp"
#include "learnapp/controller/exports/record_exports.hpp"
#include "learnapp/controller/gate/gate_controller.hpp"
#include "learnapp/controller/launch/launch_environment.hpp"
#include "learnapp/controller/mock/paper_preparation_state.hpp"
#include "learnapp/controller/navigation/navigation_controller.hpp"
#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/records/records_loader.hpp"
#include "learnapp/controller/review/review_grading_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/settings/settings_controller.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/platform/lock_port.hpp"
#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/curriculum/question_provider.hpp"
#include "learnkit/records/administrator_password.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/records/audit_event.hpp"
#include "learnkit/records/chapter.hpp"
#include "learnkit/records/course_catalog.hpp"
#include "learnkit/records/course_insight.hpp"
#include "learnkit/records/evaluation.hpp"
#include "learnkit/records/exam_paper.hpp"
#include "learnkit/records/grade_scale.hpp"
#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/learning_store_writer.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/records/student_profile.hpp"
#include "learnkit/records/study_goal.hpp"
#include "learnkit/records/study_time_span.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/http.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/uuid.hpp"

#include <QObject>

#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace learnkit {
class StudyAIEngine;
} // namespace learnkit

namespace learnapp {

class AIWiring;
class Clock;
class CloudAccountController;
class CloudCredentialStorage;
class CloudWiring;
class FileChooser;
class LearningWiring;
class MockExamController;
class MockWiring;
class PaperPreparationController;
class ReportsController;
class SecretStore;
class SessionEndController;
class SessionFlowController;
class SessionGuard;
class SessionWiring;
class SettingsStore;
class StudentsController;

// The controller of the application: owns and wires its components (records, course selection,
// practice session and its flows, gate, settings, question bank, exports, AI, papers, cloud, students,
// reports) and holds the state still to be split out; screens call named operations and redraw on
// the changed() of what they show. Main thread only: background work hands its results back before touching state.
//
// This header is the map of the state. The operations are spread over app_model_*.cpp by concern.
class AppModel : public QObject {
    Q_OBJECT

public:
    // Why the administrator password sheet is open.
    using Gate = GateController::Gate;
    // The sheets a screen may open or close by name; one at a time.
    using Sheet = NavigationController::Sheet;
    // The background work that holds the practice and question-bank actions back.
    enum class BackgroundWork { nextQuestion, bankFetch, sampleExport, paperPreparation, recordsLoad, keySave };
    static std::string_view rawValue(Gate gate);
    static std::optional<Gate> gateFromRawValue(std::string_view raw);

    // Everything outside the controller that it uses; launch_environment.hpp.
    using Environment = LaunchEnvironment;

    explicit AppModel(const Environment& environment, QObject* parent = nullptr);
    ~AppModel() override;

    // The administrator gate; screens listen to its changed().
    GateController& gateController() { return *gate_; }
    // The sheet shown, the alert's message and the student entry step.
    NavigationController& navigation() { return *navigation_; }
    const NavigationController& navigation() const { return *navigation_; }

    // The students, reports, cloud account and AI components.
    StudentsController& students();
    ReportsController& reports();
    CloudAccountController& cloud() { return *cloud_; }
    const CloudAccountController& cloud() const { return *cloud_; }
    AIController& ai() { return *ai_; }
    const AIController& ai() const { return *ai_; }
    // What runs now, for the guards of the components.
    Activity activity() const;

    // The paper preparation and mock exam components.
    PaperPreparationController& papers();
    const PaperPreparationController& papers() const;
    MockExamController& mockExam();
    const MockExamController& mockExam() const;

    // The session's start, answers, study phases and heartbeat; and what keeps the locked session
    // whole, the lock-down controller's client.
    SessionFlowController& sessionFlow();
    SessionGuard& sessionGuard();
    // The session's end and the lock-down's release.
    const SessionEndController& sessionEnd() const;

    // The lock-down controller; it exists once the main window does and lives as long as this.
    void setLock(LockPort* port) { lock = port; }
    // Nothing until the main window exists; the settings ask it whether strict mode is possible.
    const LockPort* lockPort() const { return lock; }

Q_SIGNALS:
    // Something published changed; emitted once for all changes of one turn of the event loop.
    void changed();

    // ---------------------------------------------------------------- published state
public:
    // Question source, course and chapters; screens call its operations and listen to its changed().
    CourseSelectionController& selection() { return *selection_; }
    const CourseSelectionController& selection() const { return *selection_; }

    // The administrator's settings, the question-bank actions and the exports.
    SettingsController& settings() { return *settings_; }
    const SettingsController& settings() const { return *settings_; }
    QuestionBankController& questionBank() { return *bank_; }
    RecordExports& exports() { return *exports_; }

    // Records
    const learnkit::LearningStore& store() const { return records_->store(); }
    RecordsController& records() { return *records_; }

    // Session and question on screen. The lifecycle changes only through the session operations.
    SessionState sessionState() const { return session_.state(); }
    // A session is under way (interrupted or not).
    bool active() const { return session_.running(); }
    bool starting() const { return session_.starting(); }
    bool interrupted() const { return session_.interrupted(); }
    bool resuming() const { return session_.resuming(); }
    // No session runs or starts and no background work holds the practice actions back.
    bool canBeginWork() const { return session_.idle() && !work_; }
    // The session's record, question, answer draft and study phase on screen; a keystroke in the
    // answer announces only its draftChanged().
    PracticeSessionController& practice() { return *practice_; }
    const PracticeSessionController& practice() const { return *practice_; }
    bool busy() const { return work_.has_value(); }
    // Launch is still reading the records off the main thread (busy() with recordsLoad meanwhile).
    bool recordsLoading() const { return records_->loading(); }
    // Runs `steps` once the records are in (loaded or failed), or now when they are.
    void afterRecordsLoaded(std::function<void()> steps) { loader_->afterLoaded(std::move(steps)); }
    const std::optional<BackgroundWork>& backgroundWork() const { return work_; }
    const std::optional<std::string>& message() const { return navigation_->message(); }

    // Administrator gate and review
    const std::optional<Gate>& gate() const { return gate_->gate(); }
    const std::string& gateError() const { return gate_->error(); }
    bool verifying() const { return gate_->verifying(); }
    const std::optional<std::string>& auditWriteFailure() const { return records_->auditWriteFailure(); }

    // AI, papers and calibration (the AI work itself lives in ai(), the papers in papers())
    const learnkit::AIConfiguration& aiConfiguration() const { return ai_->configuration(); }
    const std::string& aiStatus() const { return ai_->status(); }
    bool aiTesting() const { return ai_->testing(); }
    std::int64_t gradingCount() const { return ai_->gradingCount(); }
    bool calibrating() const { return ai_->calibrating(); }
    const std::string& generationProgress() const;
    const std::optional<PaperPreparationState>& paperPreparation() const;
    const std::optional<learnkit::ExamPaper>& preparedPaper() const;
    const std::string& selectedPaperID() const;

    // Learning and planning screens
    bool studentEntryRequired() const { return navigation_->studentEntryRequired(); }
    const std::optional<std::string>& detailCourseCode() const { return navigation_->detailCourseCode(); }

    // Cloud account (its state lives in cloud()); what the other operations' guards read of it.
    const std::optional<learnkit::CloudSession>& cloudSession() const;
    bool cloudBusy() const;
    bool cloudRestoring() const;
    bool cloudLocalMode() const;

    // ---------------------------------------------------------------- internal state
    // Not observed by screens; readable for the shell and for tests.
    const std::filesystem::path& directory() const { return records_->directory(); }
    const std::filesystem::path& rootDirectory() const { return records_->rootDirectory(); }
    const std::optional<Gate>& destinationAfterGate() const { return gate_->destination(); }
    // The running session was left open by an earlier run and reopened at launch.
    bool recovering() const { return session_.reopened(); }
    // False once launch could not set up or load the records; practice, profile changes and sync
    // are refused for the rest of the run.
    bool storageHealthy() const { return records_->healthy(); }
    // Healthy and no longer loading: what the guards of the records' users ask.
    bool recordsUsable() const { return records_->usable(); }

    const std::shared_ptr<learnkit::StudyAIEngine>& engineOverride() const { return ai_->engineOverride(); }
    bool heartbeatRunning() const;
    bool examClockRunning() const;
    bool startPending() const;
    // The controller's wall clock, for screens that show time passing.
    learnkit::Date now() const;
    bool holdsInstanceLock() const { return records_->holdsInstanceLock(); }

    // ---------------------------------------------------------------- derived views
    // Computed on every read from the fields above (views() gives them all at once).
    CurrentStudentViews views() const;
    std::vector<const learnkit::Attempt*> sessionAttempts() const;
    std::vector<const learnkit::SessionRecord*> studentSessions() const;
    std::vector<const learnkit::Attempt*> studentAttempts() const;
    std::string lastScoreText() const;
    std::string gradeText() const;
    std::vector<const learnkit::Attempt*> pendingAnswers() const;
    // The current student's written answers the administrator can mark (marked ones stay).
    std::vector<const learnkit::Attempt*> reviewableAnswers() const;
    // The current student's answers counted: graded, pending, reviewable.
    learnkit::StudentIndex::Tally answerTally() const;
    std::optional<PaperPreparationState> dailyPaperPreparation() const;
    std::optional<PaperPreparationState> fullPaperPreparation() const;
    std::optional<double> latestQualificationScore() const;
    learnkit::StudentProfile student() const;
    std::optional<learnkit::StudyGoal> currentGoal() const;
    std::optional<std::size_t> currentSessionIndex() const;
    // The current student's latest goal for `courseCode`.
    std::optional<learnkit::StudyGoal> goalFor(const std::string& courseCode) const;
    std::optional<learnkit::MockSession> mockSession() const;
    std::optional<double> mockScore() const;
    // The catalogue points of the current course and tier inside the selected chapters.
    std::vector<learnkit::KnowledgePoint> knowledgePoints() const;
    // The current student's attempts at questions of the current course and tier.
    std::vector<const learnkit::Attempt*> practiceAttempts() const;
    // The mastery evidence of the current course and chapter selection, for AI practice.
    std::vector<learnkit::PointEvidence> practiceEvidence() const;
    // Nothing runs and no session is left open: the student profile may change.
    bool canManagePersonalProfile() const;

    // Audit views
    std::vector<learnkit::AuditEvent> visibleAuditEvents() const;
    std::int64_t anomalyCount() const;
    std::int64_t focusWarningCount() const;
    std::set<std::string> voidedQuestionIDs() const;
    std::int64_t displayedQuestionNumber() const;

    // ---------------------------------------------------------------- screen actions
    // What a screen may change directly (app_model_actions.cpp).
    // The administrator's entries; refused while a session runs or starts.
    void openGate(Gate asked);
    void closeGate();
    // The sheets and the alert (navigation()).
    void present(Sheet sheet) { navigation_->present(sheet); }
    void dismiss(Sheet sheet) { navigation_->dismiss(sheet); }
    bool presented(Sheet sheet) const { return navigation_->presented(sheet); }
    const std::optional<Sheet>& sheet() const { return navigation_->sheet(); }
    void showCourseDetail(const std::string& courseCode) { navigation_->showCourseDetail(courseCode); }
    void openStudentProfile() { navigation_->openStudentProfile(); }
    void closeStudentProfile() { navigation_->closeStudentProfile(); }
    // A component's result or failure for the alert.
    void showMessage(const std::string& text) { navigation_->showMessage(text); }
    void dismissMessage() { navigation_->dismissMessage(); }

    // ---------------------------------------------------------------- operations
    // Records and persistence: every change goes through records() (change() or note()).
    // persist() writes the store now, its file whole (the member cache also holds the bank), and
    // throws what failed.
    void persist() { records_->saveWhole(); }

    // Audit log (records()). Events whose write failed stay in memory and go out with the next
    // successful write.
    void appendAudit(learnkit::AuditKind kind, const std::string& detail);
    void persistAudit() { records_->saveKeeping(); }

    // Time accounting (sessionFlow()). Durations are uptime differences, never wall-clock differences.
    void startHeartbeatTimer();
    void updateHeartbeat(learnkit::Date at);
    void saveCheckpoint();

    // The practice session (sessionFlow() and sessionGuard()). Each operation is refused silently
    // while the state forbids it; failures end up in `message`.
    void start();
    void cancelStarting();
    void submit();
    void next();
    void checkExamDeadline(learnkit::Date now);
    // Sets the facts the learning measures need on a new attempt, before it is stored.
    void decorateAttempt(learnkit::Attempt& attempt) const;
    // Queues a stored written answer for AI marking when automatic marking applies to it.
    void enqueueAI(const learnkit::Uuid& attemptID) { ai_->enqueueAI(attemptID); }
    // The mock exam of the prepared paper, under the lock-down of a practice start.
    void startMock();
    // Hands the current mock exam in (automatic: the exam clock's hand-in at the deadline).
    void finishMock(bool automatic, learnkit::Date now);
    // Closes a running session whose mock was handed in, without the password.
    void finishCompletedSession(bool quit);

    // Once the main window exists: reopen a session left open, ask for the student profile, then
    // cloud().startCloudSync().
    void recoverIfNeeded();
    void prepareStudentEntry() { navigation_->prepareStudentEntry(); }

    // Administrator gate (GateController): the typed password is checked off the main thread;
    // repeated failures pause checks for 30 seconds.
    void authenticate(const std::string& password);
    // The password sheet has gone: an accepted check opens its sheet now.
    void gateDismissed() { navigation_->gateDismissed(); }

    // The administrator's grading of a written answer; every earlier grade stays as a revision.
    void gradeAnswer(const learnkit::Uuid& attemptID, double marks, const std::string& note,
                     const std::optional<std::vector<learnkit::CriterionAward>>& criteria)
    {
        review_->grade(attemptID, {marks, note, criteria});
    }

    // Dashboard and administrator actions between sessions; refused silently while practice runs
    // or starts, failures end up in `message`.
    void retryAIPending() { ai_->retryAIPending(); }

    // What the lock-down controller reports to sessionGuard().
    void requestExit(bool quit);
    void handleFocusLoss(const std::string& detail, learnkit::Date at);
    void handleFocusReturn(learnkit::Date at);
    void recordRuntimeEvent(learnkit::AuditKind kind, const std::string& detail);
    void didLock();
    void lockFailed(const std::string& reason);
    void assessmentInterrupted(const std::string& reason);
    void requestResume();
    void didUnlock();

    static std::string builtInCloudEndpoint();

private:
    // Launch (app_model_launch.cpp)
    void launch(const Environment& environment);
    void readSettings(bool readCourse);

    // Builds the settings, question-bank and export components (app_model_settings.cpp).
    void wireSettingsAndBank();

    // Administrator gate (app_model_gate.cpp)
    void wireGate();
    void wireNavigation();

    // The running session's record while it is still open.
    std::optional<std::size_t> openSessionIndex() const;

    // Queues one changed() for this turn of the event loop.
    void publish();
    // Announces what changed so far in this turn at once; a change after it is announced as usual.
    void publishNow();

    // The session components' writes of fields above, through their wiring.

    std::shared_ptr<Clock> clock;
    std::shared_ptr<SettingsStore> defaults;
    std::function<void()> terminate;
    std::function<std::optional<learnkit::PasswordRecord>()> administratorRecord;
    std::shared_ptr<FileChooser> files;
    learnkit::http::Session httpSession;
    LockPort* lock = nullptr;

    bool publishQueued = false;
    std::unique_ptr<GateController> gate_;
    std::unique_ptr<NavigationController> navigation_;
    SessionLifecycle session_;
    std::optional<BackgroundWork> work_;
    std::unique_ptr<RecordsController> records_;
    std::unique_ptr<RecordsLoader> loader_;
    std::unique_ptr<ReviewGradingController> review_;
    std::unique_ptr<CourseSelectionController> selection_;
    std::unique_ptr<PracticeSessionController> practice_;
    std::unique_ptr<SettingsController> settings_;
    std::unique_ptr<QuestionBankController> bank_;
    std::unique_ptr<RecordExports> exports_;

    friend class AIWiring;
    std::unique_ptr<AIWiring> aiWiring;
    std::unique_ptr<AIController> ai_;
    friend class LearningWiring;
    std::unique_ptr<LearningWiring> learning;
    friend class CloudWiring;
    std::unique_ptr<CloudWiring> cloudWiring;
    std::unique_ptr<CloudAccountController> cloud_;
    friend class MockWiring;
    std::unique_ptr<MockWiring> mockWiring;
    friend class SessionWiring;
    std::unique_ptr<SessionWiring> sessionWiring;
};

} // namespace learnapp
