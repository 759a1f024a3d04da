#pragma once

#include "bench/memory_secrets.hpp"
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/file_chooser.hpp"
#include "learnapp/platform/instance_lock.hpp"
#include "learnapp/platform/qt_settings_store.hpp"

#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <optional>

namespace benchfixture {

// The benchmarks never export or import.
class NoFiles final : public learnapp::FileChooser {
public:
    void chooseSaveFile(const std::string&, Done done) override { done(std::nullopt); }
    void chooseOpenFile(Done done) override { done(std::nullopt); }
};

// The controller on the local records in `folder` (its "learning.json"), with the real clock and
// settings file; secrets stay in memory, so a benchmark touches no keyring.
inline learnapp::AppModel::Environment localEnvironment(const QTemporaryDir& folder)
{
    learnapp::AppModel::Environment environment;
    environment.dataDirectory = std::filesystem::path(folder.path().toStdString());
    environment.preferences = std::make_shared<learnapp::QtSettingsStore>(folder.filePath("settings.ini"));
    environment.instanceLock = learnapp::InstanceLock::take;
    keepSecretsInMemory(environment);
    environment.localRecords = true;
    environment.clock = std::make_shared<learnapp::SystemClock>();
    environment.terminate = [] {};
    environment.administratorRecord = [] { return std::optional<learnkit::PasswordRecord>(); };
    environment.files = std::make_shared<NoFiles>();
    return environment;
}

} // namespace benchfixture
