// Only a missing facility throws at launch; whatever goes wrong while setting up or reading the
// records leaves a working controller whose records are not read.
#include "learnapp/controller/records/records_loader.hpp"

#include "learnapp/controller/cloud/cloud_files.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/records/records_storage.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnapp/platform/file_error.hpp"
#include "learnapp/platform/instance_lock.hpp"
#include "learnkit/support/calendar.hpp"
#include "learnkit/support/json.hpp"

#include <string_view>
#include <system_error>

namespace learnapp {

using namespace learnkit;

RecordsLoader::RecordsLoader(Host host, RecordsController& records, const Clock& clock, std::optional<std::string> bootIdentifier,
                             QObject* parent)
    : QObject(parent), host_(std::move(host)), records_(records), clock_(clock), bootIdentifier_(std::move(bootIdentifier))
{
}

void RecordsLoader::load(bool inBackground)
{
    try {
        setUp(inBackground);
    } catch (const std::exception& e) {
        failed(e);
    }
}

void RecordsLoader::loadAfter(std::function<Decision()> decide)
{
    // Whatever needs the records waits from now on.
    records_.beginLoading();
    host_.setReading(true);
    runInBackground<Opened>(
        this,
        [guard = QPointer<QObject>(this), decide = std::move(decide), prepare = records_.folderPreparer()](std::stop_token) {
            auto decision = decide();
            // Posted before the result, so it runs first.
            postToMainThread(guard, std::move(decision.apply));
            std::unique_ptr<InstanceLock> lock;
            auto loaded = [&] {
                try {
                    prepare(decision.directory, lock);
                    return TaskResult<Loaded>::success(read(decision.directory, decision.member));
                } catch (...) {
                    return TaskResult<Loaded>::failure(std::current_exception());
                }
            }();
            return Opened{std::move(lock), std::move(loaded)};
        },
        [this](TaskResult<Opened> result) {
            auto& opened = result.get(); // the work catches what fails
            if (opened.lock) records_.holdLock(std::move(opened.lock));
            readEnded(std::move(opened.read));
        });
}

void RecordsLoader::afterLoaded(std::function<void()> steps)
{
    if (records_.loading())
        afterLoad_.push_back(std::move(steps));
    else
        steps();
}

void RecordsLoader::setUp(bool inBackground)
{
    // The instance lock comes before any read, also one off the main thread.
    records_.prepareFolders();
    const bool member = host_.signedIn();
    if (!inBackground) {
        use(read(records_.directory(), member));
        return;
    }
    records_.beginLoading();
    host_.setReading(true);
    // The work holds only its own copies; a loader gone by then never receives the result.
    runInBackground<Loaded>(
        this, [folder = records_.directory(), member](std::stop_token) { return read(folder, member); },
        [this](TaskResult<Loaded> read) { readEnded(std::move(read)); });
}

RecordsLoader::Loaded RecordsLoader::read(const std::filesystem::path& folder, bool member)
{
    Loaded loaded;
    loaded.member = member;
    if (member) {
        loaded.cache = readCloudCache(folder);
        if (loaded.cache) loaded.log = replayLogged(folder / "account.json", loaded.cache->snapshot.learning, loaded.file);
        return loaded;
    }
    const auto file = folder / "learning.json";
    // The log's changes are told to the records' changes, so the next rewrite encodes them.
    loaded.local = withLoggedChanges(file, readRecordsFile(file, loaded.file), &loaded.log, &loaded.file);
    if (loaded.local) loaded.localIndex.follow(*loaded.local);
    return loaded;
}

void RecordsLoader::readEnded(TaskResult<Loaded> read)
{
    host_.setReading(false);
    try {
        use(std::move(read.get()));
    } catch (const std::exception& e) {
        failed(e);
    }
    loadEnded();
}

void RecordsLoader::loadEnded()
{
    Q_EMIT changed();
    auto steps = std::move(afterLoad_);
    afterLoad_.clear();
    for (auto& step : steps) step();
}

void RecordsLoader::use(Loaded loaded)
{
    std::optional<CloudSnapshot> cached;
    if (loaded.member) cached = host_.useMemberCache(std::move(loaded.cache));
    std::optional<StudentIndex> index;
    if (!cached && loaded.local) index = std::move(loaded.localIndex);
    RecordsController::Read read{cached ? std::optional(std::move(cached->learning)) : std::move(loaded.local),
                                 loaded.log.validBytes, std::move(loaded.file), std::move(index)};
    const bool eventsWaited = records_.install(std::move(read));
    if (loaded.log.ignoredBytes) noteTornLog(loaded.log.ignoredBytes);
    if (!loaded.log.setAside.empty())
        noteLogSetAside(loaded.member ? "account.json" : "learning.json", loaded.log.setAside);
    if (cached && cached->bank) host_.useBank(cached->bank->validated(), "会员同步题库");

    if (!host_.restoring() && records_.completeLoaded(clock_.now(), Calendar::currentTimeZoneID())) records_.save();
    markOpenSessionsInterrupted();
    if (!host_.signedIn())
        if (auto saved = readLocalBank(records_.directory())) host_.useBank(saved->validated(), "已接入题库");
    host_.restoreSavedChapters();
    if (eventsWaited) records_.saveKeeping();
    // The member cache, written whole on this thread anyway, takes what launch changed at once;
    // changes found beside the records file are folded into it soon after.
    if (loaded.member)
        records_.consolidateNow();
    else if (loaded.log.entries || loaded.log.ignoredBytes)
        records_.consolidate();
}

void RecordsLoader::noteTornLog(std::size_t bytes)
{
    records_.note([&](RecordsEdit& records) {
        records.auditEvents.emplace_back(std::nullopt, AuditKind::unexpectedExitDetected,
                                         "启动时发现最后一次保存没有写完（" + std::to_string(bytes)
                                             + " 字节），已忽略；此前保存的记录均已读取。",
                                         clock_.now());
    });
    records_.saveKeeping();
}

void RecordsLoader::noteLogSetAside(const std::filesystem::path& file, const std::filesystem::path& aside)
{
    const auto text = "启动时发现变更日志“" + RecordsStorage::logOf(file).string() + "”不属于当前的记录文件“" + file.string()
                      + "”，未应用，已另存为“" + aside.filename().string() + "”；记录按该文件现有内容读取。";
    records_.note([&](RecordsEdit& records) {
        records.auditEvents.emplace_back(std::nullopt, AuditKind::unexpectedExitDetected, text, clock_.now());
    });
    records_.saveKeeping();
    host_.showMessage(text);
}

void RecordsLoader::failed(const std::exception& error)
{
    // What is in memory now is only a stand-in: it must never replace a file that could not be read.
    records_.markNotRead();
    // The reason may end a sentence of its own: one full stop joins it to the advice.
    std::string reason = error.what();
    if (reason.ends_with("。")) reason.resize(reason.size() - std::string_view("。").size());
    host_.showMessage("初始化失败：" + reason + "。修复数据后重新打开，刷题暂不可启动。");
}

void RecordsLoader::markOpenSessionsInterrupted()
{
    const auto& sessions = records_.store().sessions;
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < sessions.size(); ++i)
        if (!sessions[i].endedAt) open.push_back(i);
    if (open.empty()) return;

    const auto now = clock_.now();
    records_.note([&](RecordsEdit& records) {
        for (const auto i : open) {
            auto& session = records.sessions[i];
            session.interrupted = true;
            records.auditEvents.emplace_back(
                session.id, AuditKind::unexpectedExitDetected,
                "启动时发现上次会话没有管理员正常结束记录。可能涉及强退、崩溃、断电或重启，具体原因未知。", now,
                session.lastSeenAt);
            if (session.bootSessionID && bootIdentifier_ && *session.bootSessionID != *bootIdentifier_)
                records.auditEvents.emplace_back(
                    session.id, AuditKind::deviceRebootDetected,
                    "会话开始时与当前的 Linux 启动标识不同，确认设备在此期间重新启动；无法据此判定是正常重启还是强制重启。", now,
                    session.lastSeenAt);
        }
    });
    records_.save();
}

} // namespace learnapp
