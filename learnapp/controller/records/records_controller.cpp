// Every change of the records is written when it is made; nothing is saved at termination.
#include "learnapp/controller/records/records_controller.hpp"

#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/data_dirs.hpp"
#include "learnapp/platform/instance_lock.hpp"
#include "learnkit/records/record_queries.hpp"

#include <iterator>
#include <stdexcept>
#include <vector>

namespace learnapp {

RecordsController::RecordsController(InstanceLockFactory takeLock, QObject* parent)
    : QObject(parent), takeLock_(std::move(takeLock))
{
    if (!takeLock_) throw std::invalid_argument("RecordsController needs a way to take the instance lock");
}

RecordsController::~RecordsController() = default;

void RecordsController::setFolders(std::filesystem::path root, std::filesystem::path directory)
{
    root_ = std::move(root);
    directory_ = std::move(directory);
}

void RecordsController::prepareFolders()
{
    createPrivateFolders(root_);
    createFoldersInside(root_, directory_);
    for (const auto& folder : {root_, directory_}) securePrivateFolder(folder);
    // Before any record is read, so a second copy reads and writes nothing.
    instanceLock_ = takeLock_(root_ / "session.lock");
    // Only the lock holder may clear what earlier killed saves left.
    for (const auto& folder : {root_, directory_}) sweepDataFolder(folder);
}

void RecordsController::markUnhealthy()
{
    healthy_ = false;
    Q_EMIT changed();
}

void RecordsController::markNotRead()
{
    state_ = State::notRead;
    Q_EMIT changed();
}

void RecordsController::load(learnkit::LearningStore records)
{
    store_ = std::move(records);
    Q_EMIT changed();
}

bool RecordsController::install(std::optional<learnkit::LearningStore> records)
{
    std::vector<learnkit::AuditEvent> waiting;
    waiting.swap(store_.auditEvents);
    if (records) store_ = std::move(*records);
    store_.auditEvents.insert(store_.auditEvents.end(), std::make_move_iterator(waiting.begin()),
                              std::make_move_iterator(waiting.end()));
    state_ = State::read;
    Q_EMIT changed();
    return !waiting.empty();
}

bool RecordsController::completeLoaded(learnkit::Date now, const std::string& timeZoneID)
{
    if (!store_.bootstrapInsights(now, timeZoneID)) return false;
    Q_EMIT changed();
    return true;
}

void RecordsController::save()
{
    // The stand-in of a running load must never replace the file that has not been read yet.
    if (loading()) throw std::runtime_error("学习记录仍在读取，暂不能保存");
    if (notRead()) throw std::runtime_error("学习记录未能读取，暂不能保存");
    if (writer_)
        writer_(store_);
    else
        writeRecordsFile(store_);
    // Every write saves the whole store, events kept from a failed write among them.
    auditWriteFailure_ = std::nullopt;
    auditWriteFailureReported_ = false;
    Q_EMIT saved();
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
        Q_EMIT changed();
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

void RecordsController::writeRecordsFile(const learnkit::LearningStore& records)
{
    writeFileAtomically(directory_ / "learning.json", recordsWriter_.write(records));
}

void RecordsController::rollBack()
{
    journal_->undo();
    journal_.reset();
    Q_EMIT changed();
}

} // namespace learnapp
