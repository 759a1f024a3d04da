// Launch: from the field defaults to the running state. Never throws; whatever goes wrong while
// setting up or loading storage leaves a working controller with storage marked unhealthy.
#include "learnapp/controller/account_directory.hpp"
#include "learnapp/controller/ai/ai_wiring.hpp"
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud_wiring.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnapp/platform/data_dirs.hpp"
#include "learnapp/platform/dialog_file_chooser.hpp"
#include "learnapp/platform/file_error.hpp"
#include "learnapp/platform/libsecret_store.hpp"
#include "learnapp/platform/mapped_data_file.hpp"
#include "learnapp/platform/qt_settings_store.hpp"
#include "learnkit/records/learning_store_file.hpp"
#include "learnkit/support/calendar.hpp"

#include <QCoreApplication>

#include <type_traits>

namespace learnapp {

using namespace learnkit;

namespace {

template <class T, class Text>
T decodeFile(const std::filesystem::path& file, Text& text)
{
    try {
        if constexpr (std::is_same_v<T, LearningStore>)
            return readLearningStore(text);
        else
            return json::decode<T>(text);
    } catch (const json::Error& e) {
        throw FileError(file, e.what());
    }
}

template <class T>
std::optional<T> decodeFileIfPresent(const std::filesystem::path& file)
{
    if constexpr (std::is_same_v<T, LearningStore>) {
        // Mapped, so the large records file never sits in memory whole beside the records read from it.
        auto mapped = mapFileIfPresent(file);
        if (!mapped) return std::nullopt;
        return decodeFile<T>(file, *mapped);
    }
    const auto text = readFileIfPresent(file);
    if (!text) return std::nullopt;
    return decodeFile<T>(file, *text);
}

} // namespace

void AppModel::launch(const Environment& environment)
{
    clock = environment.clock ? environment.clock : std::make_shared<SystemClock>();
    practice_ = std::make_unique<PracticeSessionController>(
        clock->now(), clock->uptime(),
        [this](StudyTimeSpan span) {
            records_->note([&](RecordsEdit& records) { records.timeSpans.push_back(std::move(span)); });
        },
        this);
    connect(practice_.get(), &PracticeSessionController::changed, this, &AppModel::publish);
    bootIdentifier = environment.bootIdentifier;
    terminate = environment.terminate ? environment.terminate : [] { QCoreApplication::quit(); };
    administratorRecord = environment.administratorRecord ? environment.administratorRecord
                                                          : [] { return AdministratorPassword::configuredRecord(); };
    files = environment.files ? environment.files : std::make_shared<DialogFileChooser>();
    httpSession = environment.httpSession;

    const auto folder = environment.dataDirectory ? *environment.dataDirectory : defaultDataFolder();
    records_->setFolders(folder, folder);
    defaults = environment.preferences ? environment.preferences : std::make_shared<QtSettingsStore>();
    selection_ = std::make_unique<CourseSelectionController>(
        CourseSelectionController::Host{[this] { return canBeginWork(); }, [this] { return session_.idle(); },
                                        [this](const std::string& code) { return goalFor(code); },
                                        [this] { papers().dropPreparedPaper(); }},
        defaults, environment.questionProvider, this);
    connect(selection_.get(), &CourseSelectionController::changed, this, &AppModel::publish);
    ai_ = std::make_unique<AIController>(
        *aiWiring, *aiWiring,
        AIController::Facilities{defaults, environment.modelKeys ? environment.modelKeys : std::make_shared<LibsecretStore>(),
                                 environment.aiEngine});
    connect(ai_.get(), &AIController::changed, this, &AppModel::publish);
    cloudWiring = std::make_unique<CloudWiring>(*this);
    cloud_ = std::make_unique<CloudAccountController>(
        *cloudWiring,
        CloudAccountController::Environment{
            defaults,
            environment.cloudCredentials
                ? environment.cloudCredentials
                : std::make_shared<CloudCredentialStore>("com.focusdesk.mac.cloud", std::make_shared<LibsecretStore>()),
            environment.httpSession},
        this);
    connect(cloud_.get(), &CloudAccountController::changed, this, &AppModel::publish);
    // A folder of its own without a credential store: work with the local records.
    if (environment.dataDirectory && !environment.cloudCredentials)
        cloud_->startInLocalMode();
    else
        cloud_->loadMemberSession();
    readSettings(environment.curriculumEnabled && !environment.questionProvider);

    try {
        setUpStorage();
    } catch (const std::exception& e) {
        records_->markUnhealthy();
        // The reason may end a sentence of its own: one full stop joins it to the advice.
        std::string reason = e.what();
        if (reason.ends_with("。")) reason.resize(reason.size() - std::string_view("。").size());
        message = "初始化失败：" + reason + "。修复数据后重新打开，刷题暂不可启动。";
    }
    publish();
}

void AppModel::readSettings(bool readCourse)
{
    if (readCourse) selection_->restoreSavedCourse();

    gradeStyle = defaults->text("gradeStyle") == "A–E 等级" ? GradeStyle::letters : GradeStyle::percentage;
    strictMode = defaults->boolean("strictMode").value_or(false);
    endpoint = defaults->text("endpoint").value_or("");

    // An unusable saved scale is ignored without a word.
    if (const auto bytes = defaults->bytes("gradeScale")) {
        try {
            auto scale = json::decode<GradeScale>(*bytes);
            scale.validated();
            gradeScale = std::move(scale);
        } catch (const std::exception&) {
        }
    }
    ai_->loadSaved();
}

void AppModel::setUpStorage()
{
    records_->prepareFolders();

    loadRecords();
    if (!cloudRestoring() && records_->completeLoaded(clock->now(), Calendar::currentTimeZoneID())) persist();
    markOpenSessionsInterrupted();
    if (!cloudSession()) {
        const auto file = directory() / "bank.json";
        if (auto saved = decodeFileIfPresent<QuestionBank>(file)) selection_->useBank(saved->validated(), "已接入题库");
    }
    selection_->restoreSavedChapters();
}

void AppModel::loadRecords()
{
    if (!cloudSession()) {
        if (auto saved = decodeFileIfPresent<LearningStore>(directory() / "learning.json")) records_->load(std::move(*saved));
        return;
    }
    auto cached = cloud_->loadMemberCache();
    if (!cached) return;
    records_->load(std::move(cached->learning));
    if (cached->bank) selection_->useBank(cached->bank->validated(), "会员同步题库");
}

// The sessions stay open: recovery resumes the last of them once the window exists.
void AppModel::markOpenSessionsInterrupted()
{
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < store().sessions.size(); ++i)
        if (!store().sessions[i].endedAt) open.push_back(i);
    if (open.empty()) return;

    const auto now = clock->now();
    records_->note([&](RecordsEdit& records) { markInterrupted(records, open, now); });
    persist();
}

void AppModel::markInterrupted(RecordsEdit& records, const std::vector<std::size_t>& open, Date now) const
{
    for (const auto i : open) {
        auto& session = records.sessions[i];
        session.interrupted = true;
        records.auditEvents.emplace_back(
            session.id, AuditKind::unexpectedExitDetected,
            "启动时发现上次会话没有管理员正常结束记录。可能涉及强退、崩溃、断电或重启，具体原因未知。", now, session.lastSeenAt);
        if (session.bootSessionID && bootIdentifier() && *session.bootSessionID != *bootIdentifier())
            records.auditEvents.emplace_back(
                session.id, AuditKind::deviceRebootDetected,
                "会话开始时与当前的 Linux 启动标识不同，确认设备在此期间重新启动；无法据此判定是正常重启还是强制重启。", now,
                session.lastSeenAt);
    }
}

} // namespace learnapp
