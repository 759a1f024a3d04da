// Every change of the records is written when it is made, as an entry of the change log; the
// records file is rewritten from the store in the background and once more at the end.
#include "learnapp/controller/records/records_controller.hpp"

#include "learnapp/controller/background_task.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/data_dirs.hpp"
#include "learnapp/platform/instance_lock.hpp"
#include "learnkit/records/record_queries.hpp"

#include <QPointer>

#include <cassert>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace learnapp {

RecordsController::RecordsController(InstanceLockFactory takeLock, QObject* parent)
    : QObject(parent), takeLock_(std::move(takeLock))
{
    if (!takeLock_) throw std::invalid_argument("RecordsController needs a way to take the instance lock");
}

RecordsController::~RecordsController()
{
    stopReaders();
    consolidateNow();
}

void RecordsController::setFolders(std::filesystem::path root, std::filesystem::path directory)
{
    // The records of the folder left behind are complete in their file before others take over.
    if (directory != directory_) consolidateNow();
    storage_.reset();
    root_ = std::move(root);
    directory_ = std::move(directory);
}

void RecordsController::keepInMemberCache(InMemberCache inUse, Writer writer, std::function<void()> writeInBackground)
{
    inMemberCache_ = std::move(inUse);
    memberWriter_ = std::move(writer);
    memberBackgroundWriter_ = std::move(writeInBackground);
}

RecordsStorage& RecordsController::storage()
{
    const bool member = inMemberCache_ && inMemberCache_();
    const auto file = directory_ / (member ? "account.json" : "learning.json");
    if (!storage_ || storage_->file() != file) {
        if (storage_) consolidateNow();
        storage_ = std::make_unique<RecordsStorage>(file, member ? memberWriter_ : RecordsStorage::WholeWriter{});
    }
    return *storage_;
}

namespace {

void prepare(const std::filesystem::path& root, const std::filesystem::path& directory,
             const RecordsController::InstanceLockFactory& takeLock, std::unique_ptr<InstanceLock>& lock)
{
    createPrivateFolders(root);
    createFoldersInside(root, directory);
    for (const auto& folder : {root, directory}) securePrivateFolder(folder);
    // Before any record is read, so a second copy reads and writes nothing.
    lock = takeLock(root / "session.lock");
    // Only the lock holder may clear what earlier killed saves left.
    for (const auto& folder : {root, directory}) sweepDataFolder(folder);
}

} // namespace

void RecordsController::prepareFolders() { prepare(root_, directory_, takeLock_, instanceLock_); }

RecordsController::FolderPreparer RecordsController::folderPreparer() const
{
    return [root = root_, takeLock = takeLock_](const std::filesystem::path& directory, std::unique_ptr<InstanceLock>& lock) {
        prepare(root, directory, takeLock, lock);
    };
}

void RecordsController::holdLock(std::unique_ptr<InstanceLock> lock) { instanceLock_ = std::move(lock); }

void RecordsController::markUnhealthy()
{
    healthy_ = false;
    announceChange();
}

void RecordsController::markNotRead()
{
    state_ = State::notRead;
    announceChange();
}

BackgroundJob RecordsController::readInBackground(std::function<void(std::stop_token)> work, BackgroundExecutor::Pace pace)
{
    assert(writing_ == 0 && "a reader started inside an edit of the records");
    std::erase_if(readers_, [](const BackgroundJob& reader) { return reader.finished(); });
    auto reader = backgroundExecutor().start(
        [this, work = std::move(work)](std::stop_token stop) {
            assert(writing_ == 0 && "a reader ran while the records were written");
            work(stop);
            assert(writing_ == 0 && "a reader ran while the records were written");
        },
        pace);
    readers_.push_back(reader);
    return reader;
}

void RecordsController::stopReaders()
{
    for (auto& reader : readers_) reader.stop();
    readers_.clear();
}

learnkit::LearningStore& RecordsController::storeToChange()
{
    stopReaders();
    return store_;
}

void RecordsController::announceChange()
{
    stopReaders();
    Q_EMIT changed();
}

void RecordsController::load(learnkit::LearningStore records)
{
    releaseInBackground(std::exchange(storeToChange(), std::move(records)));
    announceChange();
}

bool RecordsController::replaceFile(PreparedFile file, learnkit::RecordChanges::Mark basedOn,
                                    std::optional<learnkit::LearningStore> records)
{
    if (loading()) throw std::runtime_error("学习记录仍在读取，暂不能保存");
    if (notRead()) throw std::runtime_error("学习记录未能读取，暂不能保存");
    if (store_.changes.mark() != basedOn) return false;
    auto& storage = this->storage();
    if (file.target() != storage.file() || storage.rewriting())
        throw std::logic_error("a records file written for another file or during a rewrite");
    // The file holds the records the log holds unless it brings others.
    const auto written = storage.place(std::move(file), !records);
    if (records) releaseInBackground(std::exchange(storeToChange(), std::move(*records)));
    storage.fileReplaced(store_, written);
    if (records) announceChange();
    return true;
}

void RecordsController::load(learnkit::LearningStore records, const WrittenFile& file)
{
    load(std::move(records));
    storage().fileReplaced(store_, file);
}

bool RecordsController::install(Read read)
{
    auto& store = storeToChange();
    std::vector<learnkit::AuditEvent> waiting;
    waiting.swap(store.auditEvents);
    if (read.records) {
        store = std::move(*read.records);
        if (read.index) studentIndex_ = std::move(*read.index);
        // What was read is on disk: the next write appends only what changes from here.
        storage().adopt(store_, read.logBytes, std::move(read.file));
    }
    auto events = store.changes.tracker("auditEvents");
    for (auto& event : waiting) {
        store.auditEvents.push_back(std::move(event));
        events.element(store.auditEvents.size() - 1);
    }
    state_ = State::read;
    announceChange();
    return !waiting.empty();
}

bool RecordsController::completeLoaded(learnkit::Date now, const std::string& timeZoneID)
{
    if (!storeToChange().bootstrapInsights(now, timeZoneID)) return false;
    announceChange();
    return true;
}

void RecordsController::save()
{
    // The stand-in of a running load must never replace the file that has not been read yet.
    if (loading()) throw std::runtime_error("学习记录仍在读取，暂不能保存");
    if (notRead()) throw std::runtime_error("学习记录未能读取，暂不能保存");
    storage().append(store_);
    // Every write saves all that changed since the last one, events kept from a failed write among them.
    auditWriteFailure_ = std::nullopt;
    auditWriteFailureReported_ = false;
    Q_EMIT saved();
    // A first run (or a file gone meanwhile) has its records file at once: the folder always holds it.
    if (storage().fileMissing())
        consolidateNow();
    else if (storage().rewriteDue())
        consolidate();
}

void RecordsController::saveWhole()
{
    save();
    finishRewrite();
    storage().rewriteNow(store_);
}

void RecordsController::consolidate()
{
    if (!usable() || rewrite_) return;
    auto& records = storage();
    if (!records.hasLog()) return;
    try {
        if (!records.rewritesInBackground())
            return memberBackgroundWriter_ ? memberBackgroundWriter_() : records.rewriteNow(store_);
        auto rewrite = std::make_shared<RecordsStorage::Rewrite>(records.beginRewrite(store_));
        auto job = backgroundExecutor().start([rewrite, guard = QPointer<QObject>(this), this](std::stop_token) {
            try {
                RecordsStorage::writeRewrite(*rewrite);
            } catch (const std::exception&) {
                // The log keeps the changes; the next rewrite tries again.
            }
            postToMainThread(guard, [this] { rewriteEnded(); });
        });
        rewrite_ = RunningRewrite{std::move(job), std::move(rewrite)};
    } catch (const std::exception&) {
        // Nothing was published by a rewrite: the log holds every change.
    }
}

void RecordsController::consolidateNow()
{
    finishRewrite();
    if (!storage_ || !storage_->hasLog() || !usable()) return;
    try {
        storage_->rewriteNow(store_);
    } catch (const std::exception&) {
        // The changes stay in the log, where the next launch finds them.
    }
}

void RecordsController::rewriteEnded() { finishRewrite(); }

void RecordsController::finishRewrite()
{
    if (!rewrite_) return;
    rewrite_->job.wait();
    auto rewrite = std::move(*rewrite_->rewrite);
    rewrite_.reset();
    try {
        storage_->endRewrite(std::move(rewrite));
    } catch (const std::exception&) {
        // The old log stays: replaying it onto the new file gives the same records.
    }
}

bool RecordsController::saveKeeping()
{
    // Kept events go out with the first write after the load.
    if (loading()) return false;
    try {
        save();
        return true;
    } catch (const std::exception& e) {
        auditWriteFailure_
            = std::string("异常记录尚未保存：") + e.what() + "。事件保留在内存中，请检查磁盘空间或文件权限后重试。";
        if (!auditWriteFailureReported_) {
            auditWriteFailureReported_ = true;
            Q_EMIT auditWriteFailed(e.what());
        }
        announceChange();
        return false;
    }
}

void RecordsController::appendAudit(const std::optional<learnkit::Uuid>& sessionID, learnkit::AuditKind kind,
                                    const std::string& detail, learnkit::Date now)
{
    note([&](RecordsEdit& records) {
        // Every event also proves the session was alive at that moment.
        if (sessionID)
            if (const auto index = learnkit::recordQueries::lastSessionIndex(store_, *sessionID, true))
                records.sessions[*index].lastSeenAt = now;
        records.auditEvents.emplace_back(sessionID, kind, detail, now);
    });
    saveKeeping();
}

void RecordsController::rollBack()
{
    storeToChange(); // the undo writes the store
    journal_->undo();
    journal_.reset();
    announceChange();
}

} // namespace learnapp
