#pragma once

#include "learnapp/controller/background_task.hpp"
#include "learnapp/controller/records_access.hpp"
#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/records/ai_grade.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/records/calibration.hpp"
#include "learnkit/support/uuid.hpp"

#include <QObject>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace learnkit {
class StudyAIEngine;
} // namespace learnkit

namespace learnapp {

class FileChooser;
class SecretStore;
class SettingsStore;

// The AI work of the controller: the AI settings and the engine every AI operation gets, the
// connection test, the queue that marks written answers one at a time, and calibration runs
// against teacher-marked samples. Main thread only; only the model requests run elsewhere, and
// their results are applied to the records as they are when the result arrives.
class AIController final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* keyService = "com.focusdesk.mac.model-api";

    class Host {
    public:
        virtual ~Host() = default;

        virtual Activity activity() const = 0;
        virtual bool settingsOpen() const = 0;
        // The membership service's base URL as entered, and the signed-in member's token.
        virtual std::string cloudEndpoint() const = 0;
        virtual std::optional<std::string> memberToken() const = 0;
        // The data folder in use (its "syllabi-2027" caches syllabus documents).
        virtual std::filesystem::path directory() const = 0;
        // The current student's ungraded answers, in order.
        virtual std::vector<const learnkit::Attempt*> pendingAnswers() const = 0;
        // Saved settings make a prepared paper stale.
        virtual void settingsSaved() = 0;
        // A key is being written to the keyring (true) or the write has ended (false).
        virtual void setSavingKey(bool saving) = 0;
        virtual FileChooser& files() = 0;
    };

    struct Facilities {
        std::shared_ptr<SettingsStore> defaults;
        std::shared_ptr<SecretStore> secrets;
        // Given: used for every AI operation, whatever the settings.
        std::shared_ptr<learnkit::StudyAIEngine> engineOverride;
    };

    AIController(RecordsAccess& records, Host& host, Facilities facilities, QObject* parent = nullptr);
    ~AIController() override;

    const learnkit::AIConfiguration& configuration() const { return configuration_; }
    const std::string& status() const { return status_; }
    bool testing() const { return testing_; }
    bool calibrating() const { return calibrationTask_.has_value(); }
    std::int64_t gradingCount() const { return static_cast<std::int64_t>(gradingIDs_.size()); }
    const std::deque<learnkit::Uuid>& gradingQueue() const { return gradingQueue_; }
    const std::set<learnkit::Uuid>& gradingIDs() const { return gradingIDs_; }
    bool gradingWorkerRunning() const { return gradingTask_.has_value(); }
    const std::shared_ptr<learnkit::StudyAIEngine>& engineOverride() const { return facilities_.engineOverride; }

    // Settings
    // The saved configuration ("aiConfiguration"); an unreadable one is ignored without a word.
    void loadSaved();
    // Makes a configuration current without saving it (the member's services bring one).
    void useConfiguration(learnkit::AIConfiguration configuration);
    // A new engine for one operation: the given or current configuration with the given key, else
    // the member's token for the membership service's AI proxy, else the stored key. Throws.
    std::shared_ptr<learnkit::StudyAIEngine> engine(const std::optional<learnkit::AIConfiguration>& configuration = std::nullopt,
                                                    const std::optional<std::string>& key = std::nullopt) const;
    void testAIConnection(const learnkit::AIConfiguration& configuration, const std::string& key);
    // Throws StudyError with the text to show; nothing is saved then. A typed key goes to the keyring
    // off the main thread first (savingKey() meanwhile); its failure ends in saveError() and nothing
    // else is saved.
    void saveAISettings(const learnkit::AIConfiguration& configuration, const std::string& key);
    bool savingKey() const { return savingKey_; }
    // Why the last save failed after the keyring was asked, or "".
    const std::string& saveError() const { return saveError_; }

    // Grading queue
    void enqueueAI(const learnkit::Uuid& attemptID);
    void retryAIPending();

    // Calibration
    void exportCalibrationCasesTemplate();
    void importCalibrationCases();
    // Reads and checks a case file; throws StudyError or the decoder's error.
    static std::vector<learnkit::CalibrationCase> readCalibrationCases(const std::filesystem::path& file);
    void runCalibration();
    void stopCalibration();

    // The AI status line; the mock hand-in and paper imports report there too.
    void setStatus(std::string text);

Q_SIGNALS:
    void changed();

private:
    bool idleForSettings() const;
    // Reads the stored key when called, on any thread.
    std::function<std::string()> storedKey() const;
    void keepSettings(const learnkit::AIConfiguration& configuration);

    void startGradingWorker();
    void gradeNext();
    void gradingArrived(const learnkit::Uuid& id, TaskResult<learnkit::AIGrade> result);
    void gradingFailed(const learnkit::Uuid& id, const std::string& reason);
    void applyAIGrade(const learnkit::AIGrade& grade, const learnkit::Uuid& id);
    void gradingFinished(const learnkit::Uuid& id);

    void calibrateNext(std::size_t index);
    void calibrationArrived(const learnkit::Uuid& run, std::size_t index, TaskResult<learnkit::AIGrade> result);
    void finishCalibration();
    void endCalibration(std::string text);

    RecordsAccess& records_;
    Host& host_;
    Facilities facilities_;

    learnkit::AIConfiguration configuration_ = learnkit::AIConfiguration::remotePreset();
    std::string status_;
    bool testing_ = false;
    bool savingKey_ = false;
    std::string saveError_;

    std::deque<learnkit::Uuid> gradingQueue_;
    std::set<learnkit::Uuid> gradingIDs_;
    std::optional<TaskHandle> gradingTask_; // the one worker: set while it runs

    struct CalibrationRun {
        learnkit::Uuid id; // a result of another run is dropped
        std::vector<learnkit::CalibrationCase> cases;
        learnkit::AIConfiguration configuration;
        std::vector<learnkit::CalibrationOutcome> outcomes;
    };
    std::optional<TaskHandle> calibrationTask_; // set while a run runs
    std::optional<CalibrationRun> calibration_;
};

} // namespace learnapp
