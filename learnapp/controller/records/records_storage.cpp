// Crash safety: an entry is flushed before its change is published; a rewrite replaces the records
// file atomically and only then restarts the log (atomically too). A crash between the two leaves a
// log whose entries the new file already holds in part, which replay applies harmlessly.
#include "learnapp/controller/records/records_storage.hpp"

#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/file_error.hpp"
#include "learnapp/platform/mapped_data_file.hpp"
#include "learnkit/records/learning_store_file.hpp"
#include "learnkit/support/mapped_file.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <stdexcept>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace learnapp {

using namespace learnkit;

namespace {

// A log past either limit is folded into the records file.
constexpr std::size_t rewriteAfterBytes = std::size_t{16} << 20;
// Counted on the steady clock from firstEntry_, so a change of the wall clock neither hastens nor
// delays a rewrite.
constexpr auto rewriteAfterAge = std::chrono::minutes(10);

// pwrite may take fewer bytes than asked, so the loop drops what was written and goes on from
// there. An interrupted call is simply repeated. The position is passed in, so the descriptor's
// own offset plays no part.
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

// Moves a log that names another records file out of the way, never over a file already there.
std::filesystem::path keepAside(const std::filesystem::path& log)
{
    for (int n = 1; n <= 1000; ++n) {
        auto aside = log;
        aside += n == 1 ? std::string(".mismatched") : ".mismatched-" + std::to_string(n);
        // RENAME_NOREPLACE makes the check for an existing file and the rename one step. With
        // ".mismatched" taken, EEXIST leads on to ".mismatched-2"; any other error ends the search
        // at once.
        if (::renameat2(AT_FDCWD, log.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            syncFolder(log.parent_path());
            return aside;
        }
        if (errno != EEXIST) throw FileError("无法另存", log, errno);
    }
    throw FileError("无法另存", log, EEXIST);
}

} // namespace

std::optional<LearningStore> readRecordsFile(const std::filesystem::path& file, std::optional<RecordsStorage::FileAsRead>& asRead)
{
    // Mapped, so the large records file never sits in memory whole beside the records read from it.
    FileIdentity identity;
    auto mapped = mapFileIfPresent(file, maxDataFileBytes, &identity);
    if (!mapped) return std::nullopt;
    // The file's identity for the log, taken on another core while this one decodes.
    auto digest = std::async(std::launch::async, [text = mapped->text()] { return recordsLog::fileDigest(text); });
    // asRead is filled only once decoding has succeeded, so a file that fails to decode leaves the
    // caller's value as it was.
    try {
        json::Layout layout;
        auto store = readLearningStore(*mapped, &layout);
        asRead.emplace();
        // Without a layout the writer stays unseeded; adopt() then finds that it knows no file and
        // clears it.
        if (!layout.fields.empty()) asRead->writer.seed(layout, store, mapped->text());
        asRead->identity = identity;
        asRead->bytes = mapped->text().size();
        asRead->digest = digest.get();
        return store;
    } catch (const json::Error& e) {
        // The digest task reads the mapped text, so it has to end before the exception unwinds the
        // mapping.
        digest.wait();
        throw FileError(file, e.what());
    }
}

// Hashes the file without decoding it, so the writer in the result is left unseeded and serves
// only to tell which file this is.
std::optional<RecordsStorage::FileAsRead> identifyRecordsFile(const std::filesystem::path& file)
{
    FileIdentity identity;
    const auto mapped = mapFileIfPresent(file, maxDataFileBytes, &identity);
    if (!mapped) return std::nullopt;
    RecordsStorage::FileAsRead found;
    found.identity = identity;
    found.bytes = mapped->text().size();
    found.digest = recordsLog::fileDigest(mapped->text());
    return found;
}

LoggedChanges replayLogged(const std::filesystem::path& file, LearningStore& records, std::optional<RecordsStorage::FileAsRead>& asRead)
{
    const auto log = RecordsStorage::logOf(file);
    const auto text = readFileIfPresent(log);
    if (!text) return {};
    // Done only after a log was found: a launch without one is spared hashing the whole file.
    if (!asRead) asRead = identifyRecordsFile(file);
    recordsLog::Base base;
    if (asRead) base = {asRead->digest, asRead->bytes};
    base.maxRecordsBytes = maxDataFileBytes;
    LoggedChanges found;
    try {
        // Fills only the inherited part of the result; setAside stays empty unless the log turns
        // out to name another file.
        static_cast<recordsLog::Replayed&>(found) = recordsLog::replay(*text, records, base);
    } catch (const recordsLog::TooLarge&) {
        throw FileError(log, "重放后的记录超过 " + std::to_string(maxDataFileBytes >> 20) + " MB");
    } catch (const json::Error& e) {
        throw FileError(log, e.what());
    }
    // Moving the log frees its name, so the next append can start a new log for the file that is
    // here now.
    if (found.otherFile) found.setAside = keepAside(log);
    return found;
}

LoggedChanges replayLogged(const std::filesystem::path& file, LearningStore& records)
{
    std::optional<RecordsStorage::FileAsRead> asRead;
    return replayLogged(file, records, asRead);
}

std::optional<LearningStore> withLoggedChanges(const std::filesystem::path& file, std::optional<LearningStore> read,
                                               LoggedChanges* replayed, std::optional<RecordsStorage::FileAsRead>* asRead)
{
    LearningStore logged;
    std::optional<RecordsStorage::FileAsRead> identified;
    auto found = replayLogged(file, read ? *read : logged, asRead ? *asRead : identified);
    // With neither a file nor a logged entry the result stays none, which keeps a first run
    // distinct from records that are merely empty. Entries without a file are enough to give a
    // store.
    if (!read && found.entries) read = std::move(logged);
    if (replayed) *replayed = std::move(found);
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
    // When the entries were written in an earlier run is not known here, so their age counts from
    // now.
    if (logBytes_) firstEntry_ = std::chrono::steady_clock::now();
    known_.reset();
    if (read) known_ = WrittenFile{read->identity, read->digest};
    // The writer and the identity it belongs to are set or cleared together: the writer's
    // positions mean something only for that one file.
    if (read && read->writer.knowsFile()) {
        writer_ = std::move(read->writer);
        writtenFile_ = read->identity;
    } else {
        writer_.clear();
        writtenFile_.reset();
    }
}

recordsLog::FileDigest RecordsStorage::currentFile()
{
    FileIdentity identity;
    if (!openDataFileToRead(file_, identity)) return recordsLog::noFile;
    // The digest is reused while the identity on disk matches, which spares hashing the file for
    // each new log.
    if (known_ && known_->identity == identity) return known_->digest;
    // Written by other means (the member cache's own writer) or by another program.
    const auto found = identifyRecordsFile(file_);
    if (!found) return recordsLog::noFile;
    known_ = WrittenFile{found->identity, found->digest};
    return found->digest;
}

// logBytes_ moves on only after the flush, so at every moment it marks the end of the entries
// known to be kept.
void RecordsStorage::writeLog(int fd, std::string_view bytes, bool created)
{
    try {
        // Whatever lies past the entries kept (a torn entry, a failed append) goes first.
        if (::ftruncate(fd, static_cast<off_t>(logBytes_)) != 0) throw FileError("无法保存", file_, errno);
        writeAt(fd, bytes, static_cast<off_t>(logBytes_), file_);
        if (::fdatasync(fd) != 0) throw FileError("无法保存", file_, errno);
        // Flushing the file does not flush its name in the folder, which a newly created log needs
        // as well.
        if (created) syncFolder(log_.parent_path());
    } catch (...) {
        // A cut that fails here is not reported: the next call truncates to the same length before
        // it writes.
        if (::ftruncate(fd, static_cast<off_t>(logBytes_)) == 0) ::fdatasync(fd);
        throw;
    }
    logBytes_ += bytes.size();
}

void RecordsStorage::append(const LearningStore& store)
{
    // Both parts of the mark must match: an equal stamp with another identity still counts as a
    // change.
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
    // A fresh log begins by naming the records file it extends; replay compares that with the file
    // it finds.
    if (!logBytes_) entry_ = recordsLog::start(currentFile());
    const auto startBytes = entry_.size();
    // With nothing to append, the start of a fresh log is not written either.
    if (!recordsLog::appendEntry(entry_, store, logged_)) return;
    if (logBytes_ + entry_.size() > maxDataFileBytes) throw FileError("无法保存", file_, EFBIG);
    writeLog(fd.get(), entry_, created);
    logged_ = store.changes.mark();
    if (!firstEntry_) firstEntry_ = std::chrono::steady_clock::now();
    // Only the entry is kept, without the log's start, since restartLog() writes a new one. If the
    // start took 40 bytes and the entry 100, the 100 bytes from position 40 on are kept.
    if (rewriting_) appendedMeanwhile_.append(std::string_view(entry_).substr(startBytes));
}

void RecordsStorage::announceFile(const recordsLog::FileDigest& next)
{
    if (!logBytes_) return;
    bool created = false;
    auto fd = openDataFileToWrite(log_, created, "无法保存", file_);
    // A log gone meanwhile held nothing the new file lacks; the empty one left reads as a log cut short.
    if (created) return;
    entry_.clear();
    recordsLog::appendFileEntry(entry_, next);
    writeLog(fd.get(), entry_, false);
}

bool RecordsStorage::rewriteDue() const
{
    if (!logBytes_ || rewriting_) return false;
    // Either limit is enough: 16 << 20 is 16777216 bytes, yet a log of 200 bytes is also due once
    // its first entry is ten minutes old.
    return logBytes_ >= rewriteAfterBytes || (firstEntry_ && std::chrono::steady_clock::now() - *firstEntry_ >= rewriteAfterAge);
}

bool RecordsStorage::fileMissing() const
{
    std::error_code ignored;
    // False during a rewrite, which may be about to create the file.
    return !rewriting_ && !std::filesystem::exists(file_, ignored);
}

RecordsStorage::Rewrite RecordsStorage::beginRewrite(const LearningStore& store)
{
    // Every change is in the log before the file is rewritten from the store.
    append(store);
    Rewrite rewrite;
    rewrite.file = file_;
    rewrite.splice = writer_.plan(store);
    // Set only when old bytes are to be copied; otherwise writeRewrite() need not open the old
    // file at all.
    if (rewrite.splice.keepsOld()) rewrite.previous = writtenFile_;
    rewriting_ = true;
    // The append above came before this, so its entry, already part of the store being written, is
    // not carried into the restarted log.
    appendedMeanwhile_.clear();
    return rewrite;
}

// Touches nothing but the Rewrite it is given, which is what lets it run beside appends on the
// main thread.
void RecordsStorage::writeRewrite(Rewrite& rewrite)
{
    const auto& file = rewrite.file;
    std::optional<learnkit::FileDescriptor> old;
    if (rewrite.previous) {
        FileIdentity found;
        old = openDataFileToRead(file, found);
        // The splice holds positions in one particular file; copied from any other, the same
        // ranges would hold unrelated bytes.
        if (!old || found != *rewrite.previous) {
            rewrite.previousChanged = true;
            throw FileError(file, "在保存期间被其他程序改动");
        }
    }
    rewrite.pending = prepareFileReplacement(file, [&](int fd) {
        rewrite.splice.emit([&](std::size_t from, std::size_t length) { copyBytes(old->get(), from, length, fd, file); },
                            [&](std::string_view bytes) { writeBytes(fd, bytes, file); });
        // A launch would refuse it: the records stay in the old file and the log.
        struct stat written {};
        if (::fstat(fd, &written) != 0) throw FileError("无法保存", file, errno);
        if (static_cast<std::uint64_t>(written.st_size) > maxDataFileBytes) throw FileError("无法保存", file, EFBIG);
    });
    rewrite.written = true;
}

void RecordsStorage::endRewrite(Rewrite rewrite)
{
    rewriting_ = false;
    if (rewrite.written) {
        try {
            known_ = place(std::move(*rewrite.pending), true);
        } catch (...) {
            // The log is not restarted on this path, so it still holds the changes the failed
            // rewrite was to fold in.
            writer_.notWritten();
            appendedMeanwhile_.clear();
            throw;
        }
        writer_.written();
        // known_ is set before restartLog(), which may need the new file's digest for the start of
        // the log.
        writtenFile_ = known_->identity;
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
        std::optional<WrittenFile> written;
        try {
            written = place(writeWhole_(store), true);
        } catch (...) {
            rewriting_ = false;
            throw;
        }
        rewriting_ = false;
        fileReplaced(store, *written);
        return;
    }
    auto rewrite = beginRewrite(store);
    try {
        writeRewrite(rewrite);
    } catch (...) {
        // written is still false here, so this only resets the rewrite's state and the original
        // error is the one passed on.
        endRewrite(std::move(rewrite));
        throw;
    }
    endRewrite(std::move(rewrite));
}

WrittenFile RecordsStorage::place(PreparedFile file, bool holdsLog)
{
    if (file.target() != file_) throw std::logic_error("a file written for another records file");
    // Has to precede the commit: once the new file is in place, a log naming only the old one
    // would be set aside at launch.
    if (holdsLog) announceFile(file.digest());
    return file.commit();
}

void RecordsStorage::fileReplaced(const LearningStore& store, const WrittenFile& file)
{
    logged_ = store.changes.mark();
    // The file was laid out by other means, so the writer's positions no longer apply and the next
    // splice cannot keep old bytes.
    writer_.clear();
    writtenFile_.reset();
    known_ = file;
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
    auto restarted = recordsLog::start(currentFile());
    restarted += appendedMeanwhile_;
    // Replaced atomically, so a crash leaves either the old log or the new one with the entries
    // made during the rewrite, never a part of them.
    writeFileAtomically(log_, restarted);
    logBytes_ = restarted.size();
    firstEntry_ = std::chrono::steady_clock::now();
}

} // namespace learnapp
