#pragma once

#include "learnapp/controller/records/records_controller.hpp"
#include "learnkit/curriculum/question_provider.hpp"
#include "learnkit/records/administrator_password.hpp"
#include "learnkit/support/http.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace learnkit {
class StudyAIEngine;
} // namespace learnkit

namespace learnapp {

class Clock;
class CloudCredentialStorage;
class FileChooser;
class SecretStore;
class SettingsStore;

// Everything outside the controller that it uses. The application's shell builds the real
// facilities, tests give their own; the controller never builds one. A required facility left
// empty makes the constructor throw std::invalid_argument.
struct LaunchEnvironment {
    // Required: the folder of the records.
    std::filesystem::path dataDirectory;
    // Required.
    std::shared_ptr<SettingsStore> preferences;
    // This boot's identifier; none when it cannot be read.
    std::optional<std::string> bootIdentifier;
    // Required: takes the lock that keeps a second running copy off the records.
    RecordsController::InstanceLockFactory instanceLock;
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

// Throws std::invalid_argument naming the first required facility left empty.
void requireFacilities(const LaunchEnvironment& environment);

} // namespace learnapp
