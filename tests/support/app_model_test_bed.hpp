#pragma once

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/records/records_storage.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/instance_lock.hpp"
#include "learnapp/platform/memory_secret_store.hpp"
#include "learnapp/platform/qt_settings_store.hpp"
#include "learnkit/records/administrator_password.hpp"
#include "learnkit/records/grade_scale.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/numbers.hpp"
#include "support/manual_clock.hpp"
#include "support/qt_wait.hpp"
#include "support/scripted_credentials.hpp"
#include "support/scripted_file_chooser.hpp"
#include "support/silent_server.hpp"
#include "support/stalled_engine.hpp"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// The administrator password of every test bed; the record is made once per test program.
inline constexpr std::string_view administratorPassword = "Gate-Test-Password";
inline const learnkit::PasswordRecord& administratorRecord()
{
    static const auto record = learnkit::PasswordHasher::make(administratorPassword);
    return record;
}

// A controller on a throw-away data folder with fake clock, settings and credentials.
struct AppModelTestBed {
    QTemporaryDir temporary;
    std::filesystem::path root = std::filesystem::path(temporary.path().toStdString()) / "FocusDesk";
    std::shared_ptr<learnapp::QtSettingsStore> settings
        = std::make_shared<learnapp::QtSettingsStore>(temporary.filePath("settings.ini"));
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Null: the controller works with the local records (and keeps a sign-in in memory only).
    std::shared_ptr<ScriptedCredentials> credentials;
    std::optional<std::string> bootIdentifier = "11111111-2222-4333-8444-555555555555";
    bool curriculumEnabled = true;
    // Given: the only question source.
    std::shared_ptr<learnkit::QuestionProvider> provider;
    std::shared_ptr<ScriptedFileChooser> files = std::make_shared<ScriptedFileChooser>();
    // While true, password checks wait before they read the record (at most 20 s), so a check stays
    // under way.
    std::shared_ptr<std::atomic<bool>> checksHeld = std::make_shared<std::atomic<bool>>(false);
    // The AI engine of every AI operation, and where a saved model key goes.
    std::shared_ptr<StalledEngine> engine = std::make_shared<StalledEngine>();
    std::shared_ptr<learnapp::MemorySecretStore> modelKeys = std::make_shared<learnapp::MemorySecretStore>();
    // How often the controller asked to end the application.
    std::shared_ptr<int> terminations = std::make_shared<int>(0);
    // How the controller reaches outside services; cloud tests trust their own authority here.
    learnkit::http::Session httpSession;

    learnapp::AppModel::Environment environment() const
    {
        learnapp::AppModel::Environment environment;
        environment.dataDirectory = root;
        environment.preferences = settings;
        environment.bootIdentifier = bootIdentifier;
        environment.instanceLock = learnapp::InstanceLock::take;
        environment.curriculumEnabled = curriculumEnabled;
        environment.cloudCredentials = credentials ? credentials : std::make_shared<ScriptedCredentials>();
        // A member's session in the keyring: the member signed in on this computer, whose settings keep
        // the service's address since (the keyring is read only then).
        if (credentials && credentials->session && !settings->text("cloudEndpoint"))
            settings->setText("cloudEndpoint", learnapp::CloudAccountController::builtInEndpoint());
        environment.localRecords = !credentials;
        environment.clock = clock;
        environment.questionProvider = provider;
        environment.terminate = [count = terminations] { ++*count; };
        environment.administratorRecord = [held = checksHeld] {
            for (int waited = 0; *held && waited < 2000; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return std::optional(administratorRecord());
        };
        environment.files = files;
        environment.httpSession = httpSession;
        environment.aiEngine = engine;
        environment.modelKeys = modelKeys;
        return environment;
    }

    std::unique_ptr<learnapp::AppModel> launch() const { return std::make_unique<learnapp::AppModel>(environment()); }

    // Time passes with the machine awake: both clocks move on.
    void pass(double seconds) const
    {
        clock->date = clock->date + seconds;
        clock->awake += seconds;
    }

    // Leaves `model` as a locked session does: the record stored and open, the session active and
    // the question on screen.
    static void enterSession(learnapp::AppModel& model, const learnkit::SessionRecord& record,
                             std::optional<learnkit::Question> shown)
    {
        model.records().change([&](learnapp::RecordsEdit& s) { s.sessions.push_back(record); });
        model.practice().open(record.id, std::move(shown));
        lockDown(model);
    }

    // The answer on screen handed in or not, everything else on screen kept as it is.
    static void setSubmitted(learnapp::AppModel& model, bool submitted)
    {
        auto& practice = model.practice();
        const bool shown = practice.question().has_value();
        practice.restore({practice.question().value_or(learnkit::Question{}), practice.choice(), practice.writtenAnswer(),
                          practice.drawingPNG(), submitted, practice.currentAttemptID()});
        if (!shown) practice.hideQuestion();
    }

    // The lock-down reports the window locked. The session's start event is left out of the
    // records: tests of a running session look at what happens after it.
    static void lockDown(learnapp::AppModel& model)
    {
        model.didLock();
        model.records().change([](learnapp::RecordsEdit& s) {
            std::erase_if(s.auditEvents.whole(),
                          [](const learnkit::AuditEvent& e) { return e.kind == learnkit::AuditKind::sessionStarted; });
        });
    }

    std::filesystem::path recordsFile() const { return root / "learning.json"; }

    void writeRecords(const learnkit::LearningStore& store) const
    {
        writeFile(recordsFile(), learnkit::writeLearningStore(store));
    }
    // The records on disk as a launch reads them.
    std::optional<learnkit::LearningStore> readRecords() const
    {
        const auto text = learnapp::readFileIfPresent(recordsFile());
        std::optional<learnkit::LearningStore> read;
        if (text) read = learnkit::readLearningStore(*text);
        return learnapp::withLoggedChanges(recordsFile(), std::move(read));
    }

    // Writes fail from now on, also for root: the places of the file and of the changes kept beside
    // it are taken by non-empty folders.
    void breakWrites(const std::filesystem::path& file) const
    {
        for (const auto& path : {file, learnapp::RecordsStorage::logOf(file)}) {
            std::filesystem::remove(path);
            std::filesystem::create_directories(path / "blocker");
        }
    }
    void repairWrites(const std::filesystem::path& file) const
    {
        std::filesystem::remove_all(file);
        std::filesystem::remove_all(learnapp::RecordsStorage::logOf(file));
    }

    static void writeFile(const std::filesystem::path& file, const std::string& content)
    {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
};

// Types the password into the open password sheet and waits for the check to come back.
inline bool typePassword(learnapp::AppModel& model, std::string_view password)
{
    model.authenticate(std::string(password));
    return waitUntil([&] { return !model.verifying(); }, 20000);
}

// Saves the settings as the settings sheet does, with strict mode or the grade style changed and
// everything else as it is.
inline void saveSettings(learnapp::AppModel& model, bool strict, learnkit::GradeStyle style)
{
    std::vector<std::string> thresholds;
    for (const auto& boundary : model.settings().gradeScale().boundaries)
        if (boundary.letter != "E") thresholds.push_back(learnkit::numbers::shortest(boundary.minimum));
    model.settings().save(thresholds, style, strict, model.settings().bankEndpoint());
}
inline void saveStrictMode(learnapp::AppModel& model, bool strict) { saveSettings(model, strict, model.settings().gradeStyle()); }
inline void saveGradeStyle(learnapp::AppModel& model, learnkit::GradeStyle style)
{
    saveSettings(model, model.settings().strictMode(), style);
}

// Starts a question-bank fetch that stays under way, so the controller is busy until `server`
// goes (or the controller does). The endpoint changes to the silent server's.
inline void holdBankFetch(learnapp::AppModel& model, const SilentServer& server)
{
    model.settings().setBankEndpoint(server.url("/v1/bank"));
    model.questionBank().fetchBank();
}
inline void holdBankFetch(learnapp::AppModel& model)
{
    static const SilentServer server;
    holdBankFetch(model, server);
}

// Counts changed() signals once the queued ones have been delivered.
inline int deliveredChanges(learnapp::AppModel& model, const std::function<void()>& action)
{
    QCoreApplication::processEvents();
    int count = 0;
    auto connection = QObject::connect(&model, &learnapp::AppModel::changed, [&] { ++count; });
    action();
    QCoreApplication::processEvents();
    QObject::disconnect(connection);
    return count;
}

} // namespace testsupport
