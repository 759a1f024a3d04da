// Launch: from the field defaults to the running state. Only a missing facility throws; whatever goes
// wrong while setting up or loading storage leaves a working controller with storage marked unhealthy.
#include "learnapp/controller/account_directory.hpp"
#include "learnapp/controller/ai/ai_wiring.hpp"
#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_files.hpp"
#include "learnapp/controller/cloud_wiring.hpp"
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/file_error.hpp"
#include "learnapp/platform/mapped_data_file.hpp"
#include "learnapp/platform/settings_store.hpp"
#include "learnkit/records/learning_store_file.hpp"
#include "learnkit/support/calendar.hpp"

#include <stdexcept>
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

void require(bool given, const char* facility)
{
    if (!given) throw std::invalid_argument(std::string("AppModel needs ") + facility);
}

void requireFacilities(const AppModel::Environment& environment)
{
    require(!environment.dataDirectory.empty(), "a data directory");
    require(environment.preferences != nullptr, "a settings store");
    require(environment.cloudCredentials != nullptr, "a member credential store");
    require(environment.modelKeys != nullptr, "a model key store");
    require(environment.clock != nullptr, "a clock");
    require(static_cast<bool>(environment.terminate), "a way to end the application");
    require(static_cast<bool>(environment.administratorRecord), "the administrator password record");
    require(environment.files != nullptr, "a file chooser");
}

} // namespace

void AppModel::launch(const Environment& environment)
{
    requireFacilities(environment);
    clock = environment.clock;
    practice_ = std::make_unique<PracticeSessionController>(
        clock->now(), clock->uptime(),
        [this](StudyTimeSpan span) {
            records_->note([&](RecordsEdit& records) { records.timeSpans.push_back(std::move(span)); });
        },
        this);
    connect(practice_.get(), &PracticeSessionController::changed, this, &AppModel::publish);
    bootIdentifier = environment.bootIdentifier;
    terminate = environment.terminate;
    administratorRecord = environment.administratorRecord;
    files = environment.files;
    httpSession = environment.httpSession;

    records_->setFolders(environment.dataDirectory, environment.dataDirectory);
    defaults = environment.preferences;
    selection_ = std::make_unique<CourseSelectionController>(
        CourseSelectionController::Host{[this] { return canBeginWork(); }, [this] { return session_.idle(); },
                                        [this](const std::string& code) { return goalFor(code); },
                                        [this] { papers().dropPreparedPaper(); }},
        defaults, environment.questionProvider, this);
    connect(selection_.get(), &CourseSelectionController::changed, this, &AppModel::publish);
    wireSettingsAndBank();
    ai_ = std::make_unique<AIController>(*aiWiring, *aiWiring,
                                         AIController::Facilities{defaults, environment.modelKeys, environment.aiEngine});
    connect(ai_.get(), &AIController::changed, this, &AppModel::publish);
    cloudWiring = std::make_unique<CloudWiring>(*this);
    cloud_ = std::make_unique<CloudAccountController>(
        *cloudWiring, CloudAccountController::Environment{defaults, environment.cloudCredentials, environment.httpSession}, this);
    connect(cloud_.get(), &CloudAccountController::changed, this, &AppModel::publish);
    if (environment.localRecords)
        cloud_->startInLocalMode();
    else
        cloud_->loadMemberSession();
    readSettings(environment.curriculumEnabled && !environment.questionProvider);

    try {
        setUpStorage(environment.loadRecordsInBackground);
    } catch (const std::exception& e) {
        storageFailed(e);
    }
    publish();
}

void AppModel::storageFailed(const std::exception& error)
{
    records_->markUnhealthy();
    // What is in memory now is only a stand-in: it must never replace a file that could not be read.
    records_->setWriter([](const learnkit::LearningStore&) { throw std::runtime_error("学习记录未能读取，暂不能保存"); });
    // Nothing was read: the empty stand-in stays, as after a failed read on the main thread.
    if (records_->loading()) records_->install(std::nullopt);
    // The reason may end a sentence of its own: one full stop joins it to the advice.
    std::string reason = error.what();
    if (reason.ends_with("。")) reason.resize(reason.size() - std::string_view("。").size());
    showMessage("初始化失败：" + reason + "。修复数据后重新打开，刷题暂不可启动。");
}

void AppModel::afterRecordsLoaded(std::function<void()> steps)
{
    if (records_->loading())
        afterLoad_.push_back(std::move(steps));
    else
        steps();
}

void AppModel::readSettings(bool readCourse)
{
    if (readCourse) selection_->restoreSavedCourse();
    settings_->readSaved();
    ai_->loadSaved();
}

void AppModel::setUpStorage(bool inBackground)
{
    // The instance lock comes before any read, also one off the main thread.
    records_->prepareFolders();
    const bool member = cloudSession().has_value();
    if (!inBackground) {
        useLoadedRecords(readRecords(directory(), member));
        return;
    }
    records_->beginLoading();
    work_ = BackgroundWork::recordsLoad;
    // The work holds only its own copies; a controller gone by then never receives the result.
    runInBackground<LoadedRecords>(
        this, [folder = directory(), member](std::stop_token) { return readRecords(folder, member); },
        [this](TaskResult<LoadedRecords> read) { recordsRead(std::move(read)); });
}

AppModel::LoadedRecords AppModel::readRecords(const std::filesystem::path& folder, bool member)
{
    LoadedRecords loaded;
    loaded.member = member;
    if (member)
        loaded.cache = readCloudCache(folder);
    else
        loaded.local = decodeFileIfPresent<LearningStore>(folder / "learning.json");
    return loaded;
}

void AppModel::recordsRead(TaskResult<LoadedRecords> read)
{
    work_.reset();
    try {
        useLoadedRecords(std::move(read.get()));
    } catch (const std::exception& e) {
        storageFailed(e);
    }
    publish();
    auto steps = std::move(afterLoad_);
    afterLoad_.clear();
    for (auto& step : steps) step();
}

void AppModel::useLoadedRecords(LoadedRecords loaded)
{
    std::optional<CloudSnapshot> cached;
    if (loaded.member) cached = cloud_->useMemberCache(std::move(loaded.cache));
    const bool eventsWaited = records_->install(cached ? std::optional(std::move(cached->learning)) : std::move(loaded.local));
    if (cached && cached->bank) selection_->useBank(cached->bank->validated(), "会员同步题库");

    if (!cloudRestoring() && records_->completeLoaded(clock->now(), Calendar::currentTimeZoneID())) persist();
    markOpenSessionsInterrupted();
    if (!cloudSession()) {
        const auto file = directory() / "bank.json";
        if (auto saved = decodeFileIfPresent<QuestionBank>(file)) selection_->useBank(saved->validated(), "已接入题库");
    }
    selection_->restoreSavedChapters();
    if (eventsWaited) persistAudit();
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
