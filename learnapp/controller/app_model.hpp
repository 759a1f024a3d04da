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
#include "learnapp/controller/records_access.hpp"
#include "learnapp/controller/review/review_grading_controller.hpp"
#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/settings/settings_controller.hpp"
#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnkit/support/http.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace learnapp {

class AIWiring;
class Clock;
class CloudAccountController;
class CloudWiring;
class FileChooser;
class LearningWiring;
class LockPort;
class MockExamController;
class MockWiring;
class PaperPreparationController;
class ReportsController;
class SessionEndController;
class SessionFlowController;
class SessionGuard;
class SessionWiring;
class SettingsStore;
class StudentsController;

// The composition root of the controller: builds the components (records, navigation, course
// selection, practice session and its flows, gate, settings, question bank, exports, views, AI, papers,
// cloud, students, reports) in dependency order, wires each to the rest and owns them. Screens take
// the components they show and follow their signals. Main thread only.
class AppModel : public QObject {
    Q_OBJECT

public:
    // Why the administrator password sheet is open.
    using Gate = GateController::Gate;
    // The sheets a screen may open or close by name; one at a time.
    using Sheet = NavigationController::Sheet;

    // Everything outside the controller that it uses; launch_environment.hpp.
    using Environment = LaunchEnvironment;

    explicit AppModel(const Environment& environment, QObject* parent = nullptr);
    ~AppModel() override;

    RecordsController& records() { return *records_; }
    const RecordsController& records() const { return *records_; }
    RecordsLoader& loader() { return *loader_; }
    NavigationController& navigation() { return *navigation_; }
    GateController& gateController() { return *gate_; }
    SessionLifecycle& session() { return session_; }
    PracticeSessionController& practice() { return *practice_; }
    CourseSelectionController& selection() { return *selection_; }
    const CourseSelectionController& selection() const { return *selection_; }
    SettingsController& settings() { return *settings_; }
    QuestionBankController& questionBank() { return *bank_; }
    RecordExports& exports() { return *exports_; }
    ReviewGradingController& review() { return *review_; }
    const CurrentStudentViews& views() const { return *views_; }
    AIController& ai() { return *ai_; }
    CloudAccountController& cloud() { return *cloud_; }
    StudentsController& students();
    ReportsController& reports();
    PaperPreparationController& papers();
    MockExamController& mockExam();
    // The session's start, answers, study phases and heartbeat; what keeps the locked session whole
    // (the lock-down controller's client); its end and the lock-down's release.
    SessionFlowController& sessionFlow();
    SessionGuard& sessionGuard();
    SessionEndController& sessionEnd();

    // The lock-down controller; it exists once the main window does and lives as long as this.
    void setLock(LockPort* port) { lock = port; }
    // Nothing until the main window exists; the settings ask it whether strict mode is possible.
    LockPort* lockPort() const { return lock; }
    // The facilities the components share.
    Clock& clock() { return *clock_; }
    FileChooser& fileChooser() { return *files; }

    // What runs now, for the guards of the components.
    Activity activity() const;
    // Nothing runs and no session is left open: the student profile may change.
    bool canManagePersonalProfile() const;
    // An audit event of the running session (or of none), saved at once; kept in memory when the
    // write fails and written with the next.
    void appendAudit(learnkit::AuditKind kind, const std::string& detail);
    // Once the main window exists: reopen a session left open, ask for the student profile, then
    // cloud().startCloudSync().
    void recoverIfNeeded();

    // Queues one changed() for this turn of the event loop, for a change no component announces.
    void publish();
    // Announces what changed so far in this turn at once; a change after it is announced as usual.
    void publishNow();

Q_SIGNALS:
    // Something changed; emitted once for all changes of one turn of the event loop.
    void changed();

private:
    // Launch (app_model_launch.cpp)
    void launch(const Environment& environment);
    void readSettings(bool readCourse);

    // Builds the settings, question-bank and export components (app_model_settings.cpp).
    void wireSettingsAndBank();

    // The overlay and the administrator gate (app_model_navigation.cpp)
    void wireGate();
    void wireNavigation();

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<SettingsStore> defaults;
    std::function<void()> terminate;
    std::function<std::optional<learnkit::PasswordRecord>()> administratorRecord;
    std::shared_ptr<FileChooser> files;
    learnkit::http::Session httpSession;
    LockPort* lock = nullptr;

    TurnChanges turn_;
    std::unique_ptr<GateController> gate_;
    std::unique_ptr<NavigationController> navigation_;
    SessionLifecycle session_;
    std::unique_ptr<RecordsController> records_;
    std::unique_ptr<RecordsLoader> loader_;
    std::unique_ptr<ReviewGradingController> review_;
    std::unique_ptr<CourseSelectionController> selection_;
    std::unique_ptr<PracticeSessionController> practice_;
    std::unique_ptr<SettingsController> settings_;
    std::unique_ptr<QuestionBankController> bank_;
    std::unique_ptr<RecordExports> exports_;
    std::unique_ptr<CurrentStudentViews> views_;

    std::unique_ptr<AIWiring> aiWiring;
    std::unique_ptr<AIController> ai_;
    std::unique_ptr<LearningWiring> learning;
    std::unique_ptr<CloudWiring> cloudWiring;
    std::unique_ptr<CloudAccountController> cloud_;
    std::unique_ptr<MockWiring> mockWiring;
    std::unique_ptr<SessionWiring> sessionWiring;
};

} // namespace learnapp
