// Crash safety: an entry is flushed before its change is published; a rewrite replaces the records
// file atomically and only then restarts the log (atomically too). A crash between the two leaves a
// log whose entries the new file already holds in part, which replay applies harmlessly.
#include "learnapp/controller/records/records_storage.hpp"

#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/file_error.hpp"
#include "learnapp/platform/mapped_data_file.hpp"
#include "learnkit/records/learning_store_file.hpp"

#include <cerrno>
#include <unistd.h>

namespace learnapp {

using namespace learnkit;

namespace {

// A log past either limit is folded into the records file.
constexpr std::size_t rewriteAfterBytes = std::size_t{16} << 20;
constexpr auto rewriteAfterAge = std::chrono::minutes(10);

void writeAt(int fd, std::string_view bytes, off_t at, const std::filesystem::path& file)
{
    while (!bytes.empty()) {
        const auto written = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileError("无法保存", file, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        at += written;
    }
}

} // namespace

std::optional<LearningStore> readRecordsFile(const std::filesystem::path& file, std::optional<RecordsStorage::FileAsRead>& asRead)
{
    // Mapped, so the large records file never sits in memory whole beside the records read from it.
    FileIdentity identity;
    auto mapped = mapFileIfPresent(file, maxDataFileBytes, &identity);
    if (!mapped) return std::nullopt;
    try {
        json::Layout layout;
        auto store = readLearningStore(*mapped, &layout);
        if (!layout.fields.empty()) {
            asRead.emplace();
            asRead->writer.seed(layout, store, mapped->text());
            asRead->identity = identity;
        }
        return store;
    } catch (const json::Error& e) {
        throw FileError(file, e.what());
    }
}

recordsLog::Replayed replayLogged(const std::filesystem::path& file, LearningStore& records)
{
    const auto log = RecordsStorage::logOf(file);
    const auto text = readFileIfPresent(log);
    if (!text) return {};
    try {
        return recordsLog::replay(*text, records);
    } catch (const json::Error& e) {
        throw FileError(log, e.what());
    }
}

std::optional<LearningStore> withLoggedChanges(const std::filesystem::path& file, std::optional<LearningStore> read,
                                               recordsLog::Replayed* replayed)
{
    LearningStore logged;
    const auto found = replayLogged(file, read ? *read : logged);
    if (replayed) *replayed = found;
    if (!read && found.entries) read = std::move(logged);
    return read;
}

RecordsStorage::RecordsStorage(std::filesystem::path file, WholeWriter writeWhole)
    : file_(std::move(file)), log_(logOf(file_)), writeWhole_(std::move(writeWhole))
{
}

std::filesystem::path RecordsStorage::logOf(const std::filesystem::path& file)
{
    auto log = file;
    log += ".log";
    return log;
}

void RecordsStorage::adopt(const LearningStore& store, std::size_t logBytes, std::optional<FileAsRead> read)
{
    logged_ = store.changes.mark();
    logBytes_ = logBytes;
    firstEntry_.reset();
    if (logBytes_) firstEntry_ = std::chrono::steady_clock::now();
    if (read && read->writer.knowsFile()) {
        writer_ = std::move(read->writer);
        writtenFile_ = read->identity;
    } else {
        writer_.clear();
        writtenFile_.reset();
    }
}

void RecordsStorage::append(const LearningStore& store)
{
    if (logged_.identity == store.changes.mark().identity && logged_.stamp == store.changes.mark().stamp) return;
    bool created = false;
    auto fd = openDataFileToWrite(log_, created, "无法保存", file_);
    std::error_code ignored;
    if (created && (logBytes_ || !std::filesystem::exists(file_, ignored))) {
        // The log or the file went missing: what they held is only in memory now, so the store goes in whole.
        logBytes_ = 0;
        logged_ = {};
    }
    entry_.clear();
    if (!logBytes_) entry_ = recordsLog::header;
    if (!recordsLog::appendEntry(entry_, store, logged_)) return;
    if (logBytes_ + entry_.size() > maxDataFileBytes) throw FileError("无法保存", file_, EFBIG);
    try {
        // Whatever lies past the entries kept (a torn entry, a failed append) goes first.
        if (::ftruncate(fd.get(), static_cast<off_t>(logBytes_)) != 0) throw FileError("无法保存", file_, errno);
        writeAt(fd.get(), entry_, static_cast<off_t>(logBytes_), file_);
        if (::fdatasync(fd.get()) != 0) throw FileError("无法保存", file_, errno);
        if (created) syncFolder(log_.parent_path());
    } catch (...) {
        if (::ftruncate(fd.get(), static_cast<off_t>(logBytes_)) == 0) ::fdatasync(fd.get());
        throw;
    }
    logBytes_ += entry_.size();
    logged_ = store.changes.mark();
    if (!firstEntry_) firstEntry_ = std::chrono::steady_clock::now();
    if (rewriting_)
        appendedMeanwhile_.append(entry_.substr(entry_.starts_with(recordsLog::header) ? recordsLog::header.size() : 0));
}

bool RecordsStorage::rewriteDue() const
{
    if (!logBytes_ || rewriting_) return false;
    return logBytes_ >= rewriteAfterBytes || (firstEntry_ && std::chrono::steady_clock::now() - *firstEntry_ >= rewriteAfterAge);
}

bool RecordsStorage::fileMissing() const
{
    std::error_code ignored;
    return !rewriting_ && !std::filesystem::exists(file_, ignored);
}

RecordsStorage::Rewrite RecordsStorage::beginRewrite(const LearningStore& store)
{
    // Every change is in the log before the file is rewritten from the store.
    append(store);
    Rewrite rewrite;
    rewrite.file = file_;
    rewrite.splice = writer_.plan(store);
    if (rewrite.splice.keepsOld()) rewrite.previous = writtenFile_;
    rewriting_ = true;
    appendedMeanwhile_.clear();
    return rewrite;
}

void RecordsStorage::writeRewrite(Rewrite& rewrite)
{
    const auto& file = rewrite.file;
    std::optional<learnkit::FileDescriptor> old;
    if (rewrite.previous) {
        FileIdentity found;
        old = openDataFileToRead(file, found);
        if (!old || found != *rewrite.previous) {
            rewrite.previousChanged = true;
            throw FileError(file, "在保存期间被其他程序改动");
        }
    }
    rewrite.identity = writeFileAtomically(file, [&](int fd) {
        rewrite.splice.emit([&](std::size_t from, std::size_t length) { copyBytes(old->get(), from, length, fd, file); },
                            [&](std::string_view bytes) { writeBytes(fd, bytes, file); });
    });
    rewrite.written = true;
}

void RecordsStorage::endRewrite(Rewrite rewrite)
{
    rewriting_ = false;
    if (rewrite.written) {
        writer_.written();
        writtenFile_ = rewrite.identity;
        restartLog();
    } else if (rewrite.previousChanged) {
        // Someone else's file: the next rewrite writes the records whole over it.
        writer_.clear();
        writtenFile_.reset();
    } else {
        writer_.notWritten();
    }
    appendedMeanwhile_.clear();
}

void RecordsStorage::rewriteNow(const LearningStore& store)
{
    if (writeWhole_) {
        append(store);
        rewriting_ = true;
        appendedMeanwhile_.clear();
        try {
            writeWhole_(store);
        } catch (...) {
            rewriting_ = false;
            throw;
        }
        rewriting_ = false;
        restartLog();
        return;
    }
    auto rewrite = beginRewrite(store);
    try {
        writeRewrite(rewrite);
    } catch (...) {
        endRewrite(std::move(rewrite));
        throw;
    }
    endRewrite(std::move(rewrite));
}

void RecordsStorage::fileReplaced(const LearningStore& store)
{
    logged_ = store.changes.mark();
    writer_.clear();
    writtenFile_.reset();
    appendedMeanwhile_.clear();
    restartLog();
}

void RecordsStorage::restartLog()
{
    if (appendedMeanwhile_.empty()) {
        removeFileIfPresent(log_);
        syncFolder(log_.parent_path());
        logBytes_ = 0;
        firstEntry_.reset();
        return;
    }
    std::string restarted(recordsLog::header);
    restarted += appendedMeanwhile_;
    writeFileAtomically(log_, restarted);
    logBytes_ = restarted.size();
    firstEntry_ = std::chrono::steady_clock::now();
}

} // namespace learnapp
