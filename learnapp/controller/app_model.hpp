#pragma once

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/controller/background_task.hpp"
#include "learnapp/controller/field.hpp"
#include "learnapp/controller/gate/gate_controller.hpp"
#include "learnapp/controller/mock/paper_preparation_state.hpp"
#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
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
class SessionFlowController;
class SessionGuard;
class SessionWiring;
class SettingsStore;
class StudentsController;

// The controller of the application: owns and wires its components (records, course selection,
// practice session and its flows, gate, AI, papers, cloud, students, reports) and holds the settings
// still to be split out; screens call named operations and redraw on the changed() of
// what they show. Main thread only: background work hands its results back before touching state.
//
// This header is the map of the state. The operations are spread over app_model_*.cpp by concern.
class AppModel : public QObject {
    Q_OBJECT

public:
    // Why the administrator password sheet is open.
    using Gate = GateController::Gate;
    // The sheets a screen may open or close by name.
    // The sheets a screen may open or close by name; one at a time. A course's details are shown
    // while a course is chosen for them (detailCourseCode).
    enum class Sheet { settings, review, audit, studyGuide, studySchedule, studentProfile, cloud, courseDetail };
    // The background work that holds the practice and question-bank actions back.
    enum class BackgroundWork { nextQuestion, bankFetch, sampleExport, paperPreparation, recordsLoad };
    static std::string_view rawValue(Gate gate);
    static std::optional<Gate> gateFromRawValue(std::string_view raw);

    // Everything outside the controller that it uses. The application's shell builds the real
    // facilities, tests give their own; the controller never builds one. A required facility left
    // empty makes the constructor throw std::invalid_argument.
    struct Environment {
        // Required: the folder of the records.
        std::filesystem::path dataDirectory;
        // Required.
        std::shared_ptr<SettingsStore> preferences;
        // This boot's identifier; none when it cannot be read.
        std::optional<std::string> bootIdentifier;
        // Given: used as the only question source (the saved course is then not read).
        std::shared_ptr<learnkit::QuestionProvider> questionProvider;
        bool curriculumEnabled = true;
        // Given: every AI operation goes to it; none: the engine of the saved AI settings.
        std::shared_ptr<learnkit::StudyAIEngine> aiEngine;
        // Required: where a member's sign-in is kept.
        std::shared_ptr<CloudCredentialStorage> cloudCredentials;
        // Work with the local records from the start instead of looking for a member's sign-in.
        bool localRecords = false;
        // Required: where the AI model service's key is kept.
        std::shared_ptr<SecretStore> modelKeys;
        // Required.
        std::shared_ptr<Clock> clock;
        // Required: ends the application.
        std::function<void()> terminate;
        // Required: the administrator password record in force, read for every check off the main
        // thread.
        std::function<std::optional<learnkit::PasswordRecord>()> administratorRecord;
        // Required: asks where to export and what to import.
        std::shared_ptr<FileChooser> files;
        // How requests to the question-bank server are sent; tests trust their own certificate
        // authority here.
        learnkit::http::Session httpSession;
        // The records are read and decoded off the main thread, so the window can show at once;
        // until they are in, everything that needs them is refused. Off: read before the
        // constructor returns.
        bool loadRecordsInBackground = false;
    };

    explicit AppModel(Environment environment, QObject* parent = nullptr);
    ~AppModel() override;

    // The administrator gate; screens listen to its changed().
    GateController& gateController() { return *gate_; }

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
    Field<std::string> endpoint; // question-bank server

    // Settings
    Field<bool> strictMode{false};
    Field<learnkit::GradeStyle> gradeStyle{learnkit::GradeStyle::percentage};
    Field<learnkit::GradeScale> gradeScale{defaultGradeScale()};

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
    void afterRecordsLoaded(std::function<void()> steps);
    const std::optional<BackgroundWork>& backgroundWork() const { return work_; }
    Field<std::optional<std::string>> message;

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
    Field<bool> studentEntryRequired{false};
    Field<std::optional<std::string>> detailCourseCode;

    // Cloud account (its state lives in cloud()); what the other operations' guards read of it.
    const std::optional<learnkit::CloudSession>& cloudSession() const;
    bool cloudBusy() const;
    bool cloudRestoring() const;
    bool cloudLocalMode() const;

    // ---------------------------------------------------------------- internal state
    // Not observed by screens; readable for the shell and for tests.
    const std::filesystem::path& directory() const { return records_->directory(); }
    const std::filesystem::path& rootDirectory() const { return records_->rootDirectory(); }
    Field<std::optional<std::string>> bootIdentifier;
    Field<bool> quitAfterUnlock{false};
    const std::optional<Gate>& destinationAfterGate() const { return gate_->destination(); }
    // The running session was left open by an earlier run and reopened at launch.
    bool recovering() const { return session_.reopened(); }
    // False once launch could not set up or load the records; practice, profile changes and sync
    // are refused for the rest of the run.
    bool storageHealthy() const { return records_->healthy(); }
    // Healthy and no longer loading: what the guards of the records' users ask.
    bool recordsUsable() const { return storageHealthy() && !recordsLoading(); }

    const std::shared_ptr<learnkit::StudyAIEngine>& engineOverride() const { return ai_->engineOverride(); }
    bool heartbeatRunning() const;
    bool examClockRunning() const;
    bool startPending() const;
    // The controller's wall clock, for screens that show time passing.
    learnkit::Date now() const;
    bool holdsInstanceLock() const { return records_->holdsInstanceLock(); }

    // ---------------------------------------------------------------- derived views
    // Computed on every read from the fields above.
    std::vector<learnkit::Attempt> sessionAttempts() const;
    std::vector<const learnkit::SessionRecord*> studentSessions() const;
    std::vector<learnkit::Attempt> studentAttempts() const;
    learnkit::Evaluation lastEvaluation() const;
    std::optional<double> lastScore() const;
    std::string lastScoreText() const;
    std::string gradeText() const;
    std::vector<learnkit::Attempt> pendingAnswers() const;
    // The current student's written answers the administrator can mark (marked ones stay).
    std::vector<learnkit::Attempt> reviewableAnswers() const;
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
    std::vector<learnkit::Attempt> practiceAttempts() const;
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
    void setBankEndpoint(const std::string& address);
    // The administrator's entries; refused while a session runs or starts.
    void openGate(Gate asked);
    void closeGate();
    // Presenting a sheet replaces the one shown; dismissing closes it only while it is shown.
    void present(Sheet sheet);
    void dismiss(Sheet sheet);
    bool presented(Sheet sheet) const;
    const std::optional<Sheet>& sheet() const { return sheet_; }
    // The details of `courseCode` (Sheet::courseDetail); dismiss() closes them.
    void showCourseDetail(const std::string& courseCode);
    // The profile sheet opened by choice, which the student may close.
    void openStudentProfile();
    // Ends the mandatory profile step, if it runs, and closes the profile sheet.
    void closeStudentProfile();
    // A component's result or failure for the alert.
    void showMessage(const std::string& text);
    void dismissMessage();

    // ---------------------------------------------------------------- operations
    // Records and persistence: every change goes through records() (change() or note()).
    // persist() writes the store now and throws what failed.
    void persist();

    // Audit log. Events whose write failed stay in memory and go out with the next successful write.
    void appendAudit(learnkit::AuditKind kind, const std::string& detail);
    void persistAudit();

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
    void prepareStudentEntry();

    // Administrator gate (GateController): the typed password is checked off the main thread;
    // repeated failures pause checks for 30 seconds.
    void authenticate(const std::string& password);
    // The password sheet has gone: an accepted check opens its sheet now.
    void gateDismissed();

    // The curriculum instead of a bank; refused silently while anything runs.
    void restoreCambridge();
    // Settings; refused silently while practice runs or starts.
    void saveSettings(const std::vector<std::string>& thresholds, learnkit::GradeStyle style, bool strict,
                      const std::string& bankEndpoint);

    // The administrator's grading of a written answer; every earlier grade stays as a revision.
    void gradeAnswer(const learnkit::Uuid& attemptID, double marks, const std::string& note,
                     const std::optional<std::vector<learnkit::CriterionAward>>& criteria);

    // Dashboard and administrator actions between sessions; refused silently while practice runs
    // or starts, failures end up in `message`.
    void exportRecords();
    void retryAIPending() { ai_->retryAIPending(); }
    void exportKnowledgeCoverage();

    // Question-bank actions of the settings.
    void importBank();
    void fetchBank();
    void resetDemo();
    void exportCambridgeSamples();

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

    static learnkit::GradeScale defaultGradeScale();
    static std::string builtInCloudEndpoint();

private:
    // Launch (app_model_launch.cpp)
    void launch(const Environment& environment);
    void readSettings(bool readCourse);
    // What launch reads of the records, on any thread.
    struct LoadedRecords {
        bool member = false; // signed in: the member cache, else "learning.json"
        std::optional<learnkit::LearningStore> local;
        std::optional<learnkit::CloudLocalCache> cache;
    };
    static LoadedRecords readRecords(const std::filesystem::path& folder, bool member);
    void setUpStorage(bool inBackground);
    // Installs what was read, then what follows loading at launch. Throws what failed.
    void useLoadedRecords(LoadedRecords loaded);
    void recordsRead(TaskResult<LoadedRecords> read);
    void storageFailed(const std::exception& error);
    void markOpenSessionsInterrupted();
    void markInterrupted(RecordsEdit& records, const std::vector<std::size_t>& open, learnkit::Date now) const;

    // Question-bank actions (app_model_bank.cpp)
    // Keeps the bank as "bank.json", makes it the source and reports `done`; signed in, the member
    // cache is saved too. Throws what failed.
    void installBank(const learnkit::QuestionBank& bank, const std::string& label, const std::string& done);
    void bankFetched(TaskResult<learnkit::QuestionBank> fetched);
    void samplesBuilt(const std::filesystem::path& file, TaskResult<std::string> encoded);
    // Drops "bank.json", then lets `switchSource` choose the new source; signed in, the member cache
    // is saved too. Failures end up in `message`; a file that cannot be deleted keeps the bank.
    void leaveBank(const std::function<void()>& switchSource);

    // File choices (app_model_files.cpp): `chosen` runs with the file the user picked, on the main
    // thread; a cancelled choice, or one that comes back after this controller is gone, runs nothing.
    void chooseSaveFile(const std::string& suggestedName, std::function<void(const std::filesystem::path&)> chosen);
    void chooseOpenFile(std::function<void(const std::filesystem::path&)> chosen);
    // Writes an export atomically; a failure is reported in `message` as it is. True when written.
    bool writeExport(const std::filesystem::path& file, const std::string& text);

    // Administrator gate (app_model_gate.cpp)
    void wireGate();

    // The running session's record while it is still open.
    std::optional<std::size_t> openSessionIndex() const;
    std::optional<std::size_t> lastSessionIndex(bool openOnly) const;

    // Queues one changed() for this turn of the event loop.
    void publish();

    // The session components' writes of fields above, through their wiring.
    void writeMessage(std::optional<std::string> text) { message = std::move(text); }
    void writeStrictMode(bool strict) { strictMode = strict; }
    void writeQuitAfterUnlock(bool quit) { quitAfterUnlock = quit; }

    std::shared_ptr<Clock> clock;
    std::shared_ptr<SettingsStore> defaults;
    std::function<void()> terminate;
    std::function<std::optional<learnkit::PasswordRecord>()> administratorRecord;
    std::shared_ptr<FileChooser> files;
    learnkit::http::Session httpSession;
    LockPort* lock = nullptr;

    std::optional<TaskHandle> bankTask; // a bank fetch or the sample export, while `busy`

    bool publishQueued = false;
    std::unique_ptr<GateController> gate_;
    SessionLifecycle session_;
    std::optional<Sheet> sheet_;
    std::optional<BackgroundWork> work_;
    std::vector<std::function<void()>> afterLoad_;
    std::unique_ptr<RecordsController> records_;
    std::unique_ptr<CourseSelectionController> selection_;
    std::unique_ptr<PracticeSessionController> practice_;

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
