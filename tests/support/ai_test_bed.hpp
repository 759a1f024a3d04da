#pragma once

#include "learnapp/controller/ai/ai_controller.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/memory_secret_store.hpp"
#include "learnapp/platform/qt_settings_store.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/record_queries.hpp"
#include "support/fake_model_service.hpp"
#include "support/qt_wait.hpp"
#include "support/records_file_change.hpp"
#include "support/scripted_file_chooser.hpp"

#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// The AI component over a real records file in a temporary folder and a fake model service on the
// loopback address, with the rest of the controller played by plain fields the test sets.
namespace testsupport {

struct AITestBed final : learnapp::RecordsAccess, learnapp::AIController::Host {
    QTemporaryDir folder;
    std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "learning.json";
    mutable learnkit::LearningStore records; // see studentIndex()
    learnkit::Date clock{800'000'000};
    mutable learnkit::StudentIndex index;
    FakeModelService service;

    learnapp::Activity running;
    bool settings = true;
    std::string cloud = "https://cloud.focusdesk.app";
    std::optional<std::string> token;
    int settingsSaves = 0;
    ScriptedFileChooser chooser;
    std::shared_ptr<learnapp::QtSettingsStore> defaults
        = std::make_shared<learnapp::QtSettingsStore>(folder.filePath("settings.ini"));
    std::shared_ptr<learnapp::MemorySecretStore> keys = std::make_shared<learnapp::MemorySecretStore>();

    learnapp::AIController ai{*this, *this, {defaults, keys, nullptr}};

    // An enabled configuration that speaks to the fake service, automatic marking on.
    learnkit::AIConfiguration configuration(const std::string& path = "/v1/chat/completions") const
    {
        return {true, learnkit::AIServiceKind::compatible, service.url(path), "author-m", "", true, false, std::nullopt, true};
    }
    void useService() { ai.useConfiguration(configuration()); }

    void breakWrites() { file = file.parent_path() / "gone" / "learning.json"; }
    learnkit::LearningStore onDisk() const { return learnkit::readLearningStore(*learnapp::readFileIfPresent(file)); }
    const learnkit::Attempt& attempt(const learnkit::Uuid& id) const
    {
        for (const auto& a : records.attempts)
            if (a.id == id) return a;
        throw std::logic_error("no such attempt");
    }

    // RecordsAccess
    const learnkit::LearningStore& store() const override { return records; }
    // Tests write `records` directly, untold: every read takes them as changed.
    const learnkit::StudentIndex& studentIndex() const override
    {
        records.changes.everything();
        index.follow(records);
        return index;
    }
    bool storageHealthy() const override { return true; }
    void change(const std::function<void(learnapp::RecordsEdit&)>& apply) override { changeRecordsFile(records, file, apply); }
    learnkit::Date now() const override { return clock; }
    // Tests change `records` directly: work that reads them runs at once, never beside them.
    learnapp::BackgroundJob readInBackground(std::function<void(std::stop_token)> work,
                                             learnapp::BackgroundExecutor::Pace) override
    {
        work({});
        return {};
    }
    void stopReaders() override {}

    // AIController::Host
    learnapp::Activity activity() const override
    {
        auto a = running;
        a.calibrating = ai.calibrating();
        return a;
    }
    bool settingsOpen() const override { return settings; }
    std::string cloudEndpoint() const override { return cloud; }
    std::optional<std::string> memberToken() const override { return token; }
    std::filesystem::path directory() const override { return file.parent_path(); }
    std::vector<const learnkit::Attempt*> pendingAnswers() const override
    {
        return learnkit::recordQueries::pendingAnswers(learnkit::pointersTo(records.attempts));
    }
    void settingsSaved() override { ++settingsSaves; }
    void setSavingKey(bool saving) override { running.busy = saving; }
    learnapp::FileChooser& files() override { return chooser; }
};

} // namespace testsupport
