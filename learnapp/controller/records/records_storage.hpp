#pragma once

#include "learnapp/platform/atomic_file.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/learning_store_writer.hpp"
#include "learnkit/records/records_log.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace learnapp {

// The records as one folder keeps them: the records file, and beside it ("<file>.log") the change
// log that holds every change since the file was last rewritten. A change is one entry appended and
// flushed; the file is rewritten whole now and then (off the main thread for the records file) and
// the log restarts with what was appended meanwhile. The log exists only between a change and the
// next rewrite; replaying it onto any file rewritten meanwhile gives the same records.
// Not thread-safe: one thread (the main one) uses it; only writeRewrite() runs elsewhere.
class RecordsStorage {
public:
    // Writes the store whole beside the records file by other means (the member cache), not yet in its place.
    using WholeWriter = std::function<PreparedFile(const learnkit::LearningStore&)>;

    explicit RecordsStorage(std::filesystem::path file, WholeWriter writeWhole = {});
    RecordsStorage(const RecordsStorage&) = delete;
    RecordsStorage& operator=(const RecordsStorage&) = delete;

    const std::filesystem::path& file() const { return file_; }
    static std::filesystem::path logOf(const std::filesystem::path& file);

    // The records file as a launch read it: a writer that knows where its records lie (when they
    // were decoded), and which file it was.
    struct FileAsRead {
        learnkit::LearningStoreWriter writer;
        FileIdentity identity;
        learnkit::recordsLog::FileDigest digest{};
        std::uint64_t bytes = 0;
    };
    // The store is what the file and the first `logBytes` bytes of the log hold (as a launch read
    // them); with `read`, the next rewrite copies the file's bytes of what has not changed since.
    void adopt(const learnkit::LearningStore& store, std::size_t logBytes, std::optional<FileAsRead> read = std::nullopt);

    // Appends the store's changes since the last append as one entry and flushes it. Throws
    // FileError naming the records file when it fails; the log is then as it was.
    void append(const learnkit::LearningStore& store);
    std::size_t logBytes() const { return logBytes_; }
    bool hasLog() const { return logBytes_ > 0; }
    // The log is large or old enough to fold into the records file.
    bool rewriteDue() const;
    // The records file rewritten here does not exist (a first run).
    bool fileMissing() const;

    // A rewrite of the records file in three steps: begin (main thread: encodes what changed), write
    // (any thread: the new file beside the old one from those bytes and the old file's bytes of the
    // rest), end (main thread: when it was written, puts it in place and restarts the log with the
    // entries appended since the beginning). The new file is never larger than a launch reads.
    struct Rewrite {
        std::filesystem::path file;
        learnkit::json::Splice splice;
        std::optional<FileIdentity> previous; // the file whose bytes the splice keeps
        bool written = false;
        bool previousChanged = false; // that file was replaced or changed meanwhile
        std::optional<PreparedFile> pending; // the file written, not yet in place
    };
    bool rewriting() const { return rewriting_; }
    // False when the file is written whole by other means, on this thread.
    bool rewritesInBackground() const { return !writeWhole_; }
    Rewrite beginRewrite(const learnkit::LearningStore& store);
    static void writeRewrite(Rewrite& rewrite);
    void endRewrite(Rewrite rewrite);

    // A rewrite on this thread, waiting for it (member cache, quit). Throws what failed.
    void rewriteNow(const learnkit::LearningStore& store);
    // Puts `file`, written whole by other means, in the records file's place. When it holds every
    // record the log holds (`holdsLog`), the log first says that it extends that file too; otherwise a
    // crash before fileReplaced() leaves a log naming the file replaced, which a launch sets aside.
    // Throws FileError; the old file is then in place.
    WrittenFile place(PreparedFile file, bool holdsLog);
    // The records file was just replaced whole by `file`, holding exactly `store`: the log restarts
    // empty, naming that file. Throws what removing the log failed with.
    void fileReplaced(const learnkit::LearningStore& store, const WrittenFile& file);

private:
    // Says in the log, before the records file is replaced by one with identity `next` (written from
    // the records the log holds so far), that the log extends that file too: a crash between the
    // replacement and the restart of the log leaves a log that still names the file. Throws FileError.
    void announceFile(const learnkit::recordsLog::FileDigest& next);
    // The records file as it is on disk now, its identity read only when it changed by other means.
    learnkit::recordsLog::FileDigest currentFile();
    // Writes `bytes` after the entries kept in the open log and flushes them; throws FileError with
    // the log as it was.
    void writeLog(int fd, std::string_view bytes, bool created);
    void restartLog();

    std::filesystem::path file_;
    std::filesystem::path log_;
    WholeWriter writeWhole_;
    learnkit::LearningStoreWriter writer_;
    std::optional<FileIdentity> writtenFile_; // the file writer_ knows
    // The records file last read or written here, and its identity for the log.
    std::optional<WrittenFile> known_;
    learnkit::RecordChanges::Mark logged_; // what the file and the log hold
    std::size_t logBytes_ = 0;             // 0: no log, or one to start afresh
    std::optional<std::chrono::steady_clock::time_point> firstEntry_;
    bool rewriting_ = false;
    std::string appendedMeanwhile_; // entries appended while a rewrite runs
    std::string entry_;             // buffer of the entry being appended
};

// The records in `file` (none: no file), the file mapped and read off the main thread's way; with
// `asRead`, which file it was and where the records lie in it, for the next rewrite to copy the
// bytes of what has not changed. Throws FileError.
std::optional<learnkit::LearningStore> readRecordsFile(const std::filesystem::path& file,
                                                       std::optional<RecordsStorage::FileAsRead>& asRead);
// Which file `file` is (none: no file), for the log beside it. Throws FileError.
std::optional<RecordsStorage::FileAsRead> identifyRecordsFile(const std::filesystem::path& file);

// What a launch found beside the records file.
struct LoggedChanges : learnkit::recordsLog::Replayed {
    // The log named another records file: not applied, kept under this name.
    std::filesystem::path setAside;
};
// Applies the changes logged beside `file` to the records read from it (`asRead`, identified here
// when the launch did not), when the log names that file; a log naming another file is set aside.
// The log is opened as the records file is: no link, the user's own regular file, at most
// maxDataFileBytes. Throws FileError for a log broken before its last entry, or one that would take
// the records past what a records file may hold, with `records` partly changed.
LoggedChanges replayLogged(const std::filesystem::path& file, learnkit::LearningStore& records,
                           std::optional<RecordsStorage::FileAsRead>& asRead);
LoggedChanges replayLogged(const std::filesystem::path& file, learnkit::LearningStore& records);
// The records a launch finds: `read` from the file (none: no file) with the changes logged beside it.
std::optional<learnkit::LearningStore> withLoggedChanges(const std::filesystem::path& file,
                                                         std::optional<learnkit::LearningStore> read,
                                                         LoggedChanges* replayed = nullptr,
                                                         std::optional<RecordsStorage::FileAsRead>* asRead = nullptr);

} // namespace learnapp
