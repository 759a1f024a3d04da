#pragma once

#include "learnapp/platform/atomic_file.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/learning_store_writer.hpp"
#include "learnkit/records/records_log.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace learnapp {

// The records as one folder keeps them: the records file, and beside it ("<file>.log") the change
// log that holds every change since the file was last rewritten. A change is one entry appended and
// flushed; the file is rewritten whole now and then (off the main thread for the records file) and
// the log restarts with what was appended meanwhile. The log exists only between a change and the
// next rewrite; replaying it onto any file rewritten meanwhile gives the same records.
// Not thread-safe: one thread (the main one) uses it; only writeRewrite() runs elsewhere.
class RecordsStorage {
public:
    // Writes the store whole into the records file by other means (the member cache).
    using WholeWriter = std::function<void(const learnkit::LearningStore&)>;

    explicit RecordsStorage(std::filesystem::path file, WholeWriter writeWhole = {});
    RecordsStorage(const RecordsStorage&) = delete;
    RecordsStorage& operator=(const RecordsStorage&) = delete;

    const std::filesystem::path& file() const { return file_; }
    static std::filesystem::path logOf(const std::filesystem::path& file);

    // The records file as a launch read it: a writer that knows where its records lie, and which file it was.
    struct FileAsRead {
        learnkit::LearningStoreWriter writer;
        FileIdentity identity;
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
    // (any thread: the new file from those bytes and the old file's bytes of the rest), end (main
    // thread: when it was written, restarts the log with the entries appended since the beginning).
    struct Rewrite {
        std::filesystem::path file;
        learnkit::json::Splice splice;
        std::optional<FileIdentity> previous; // the file whose bytes the splice keeps
        bool written = false;
        bool previousChanged = false; // that file was replaced or changed meanwhile
        FileIdentity identity;        // of the file written
    };
    bool rewriting() const { return rewriting_; }
    // False when the file is written whole by other means, on this thread.
    bool rewritesInBackground() const { return !writeWhole_; }
    Rewrite beginRewrite(const learnkit::LearningStore& store);
    static void writeRewrite(Rewrite& rewrite);
    void endRewrite(Rewrite rewrite);

    // A rewrite on this thread, waiting for it (member cache, quit). Throws what failed.
    void rewriteNow(const learnkit::LearningStore& store);
    // The records file was just replaced whole by other means with exactly `store`: the log restarts
    // empty. Throws what removing the log failed with.
    void fileReplaced(const learnkit::LearningStore& store);

private:
    void restartLog();

    std::filesystem::path file_;
    std::filesystem::path log_;
    WholeWriter writeWhole_;
    learnkit::LearningStoreWriter writer_;
    std::optional<FileIdentity> writtenFile_; // the file writer_ knows
    learnkit::RecordChanges::Mark logged_; // what the file and the log hold
    std::size_t logBytes_ = 0;             // 0: no log, or one to start afresh
    std::optional<std::chrono::steady_clock::time_point> firstEntry_;
    bool rewriting_ = false;
    std::string appendedMeanwhile_; // entries appended while a rewrite runs
    std::string entry_;             // buffer of the entry being appended
};

// The records in `file` (none: no file), the file mapped and read off the main thread's way; with
// `asRead`, where they lie in it, for the next rewrite to copy the bytes of what has not changed.
// Throws FileError.
std::optional<learnkit::LearningStore> readRecordsFile(const std::filesystem::path& file,
                                                       std::optional<RecordsStorage::FileAsRead>& asRead);
// Applies the changes logged beside `file` to the records read from it (the log opened as the
// records file is: no link, the user's own regular file, at most maxDataFileBytes). Throws FileError
// for a log broken before its last entry, with `records` partly changed.
learnkit::recordsLog::Replayed replayLogged(const std::filesystem::path& file, learnkit::LearningStore& records);
// The records a launch finds: `read` from the file (none: no file) with the changes logged beside it.
std::optional<learnkit::LearningStore> withLoggedChanges(const std::filesystem::path& file,
                                                         std::optional<learnkit::LearningStore> read,
                                                         learnkit::recordsLog::Replayed* replayed = nullptr);

} // namespace learnapp
