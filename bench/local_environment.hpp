#pragma once

#include "bench/memory_secrets.hpp"
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/file_chooser.hpp"
#include "learnapp/platform/instance_lock.hpp"
#include "learnapp/platform/lock_port.hpp"
#include "learnapp/platform/qt_settings_store.hpp"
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
