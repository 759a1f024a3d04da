#pragma once

#include "learnapp/controller/records/records_edit.hpp"
#include "learnapp/controller/records/records_storage.hpp"
#include "learnapp/platform/background_executor.hpp"
#include "learnkit/records/audit_event.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/student_index.hpp"

#include <QObject>

#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace learnapp {

class InstanceLock;

// The records component: the store, its file, the audit log's write failures, the data folders,
// storage health and the single-instance lock. Every change of the records goes through here.
//
// Where the records stand: being read at launch, read, or not read (launch could not set up or read
// them). Until they are read the store in memory is only a stand-in that must never replace the
// file, so every write is refused. Apart from that, a write failing later in the run marks the
// storage unhealthy (nothing new may start on it) while writes are still tried.
//
// A write appends what changed to the change log beside the records file and flushes it; the
// records file itself is rewritten whole in the background now and then, when a session ends and
// at the end (see RecordsStorage). Two ways to write:
// - change(): all-or-nothing. The edit runs, the store is written; when either fails every write
//   of the edit is undone from the journal and the error rethrown, so what is shown never differs
//   from what is on disk.
// - note(): applied now and kept even when a write fails (audit events, time spans, heartbeats);
//   it goes out with the next successful write. Inside a running change it joins that change.
// Main thread only.
class RecordsController : public QObject {
    Q_OBJECT

public:
    // Writes the whole store beside the records file, not yet in its place; throws what failed.
    using Writer = RecordsStorage::WholeWriter;
    // Signed in: the records are kept in the member cache.
    using InMemberCache = std::function<bool()>;
    // Takes the single-instance lock on a file; held while the result lives. Throws when refused.
    using InstanceLockFactory = std::function<std::unique_ptr<InstanceLock>(const std::filesystem::path& file)>;

    // `takeLock` is required: prepareFolders() takes the lock through it.
    explicit RecordsController(InstanceLockFactory takeLock, QObject* parent = nullptr);
    ~RecordsController() override;

    const learnkit::LearningStore& store() const { return store_; }
    // Each student's sessions and attempts in the store, brought up to date on every call.
    const learnkit::StudentIndex& studentIndex() const
    {
        studentIndex_.follow(store_);
        return studentIndex_;
    }

    // Data folders: the root holds "session.lock" and the member folders; `directory` holds the
    // records in use (the root, or the member folder when signed in).
    void setFolders(std::filesystem::path root, std::filesystem::path directory);
    const std::filesystem::path& rootDirectory() const { return root_; }
    const std::filesystem::path& directory() const { return directory_; }
    // Creates the folders and takes the instance lock before any record is read; throws.
    void prepareFolders();
    // The same for a folder decided later, on any thread: the lock is set before anything can fail
    // after it, and goes to holdLock() on the main thread.
    using FolderPreparer = std::function<void(const std::filesystem::path& directory, std::unique_ptr<InstanceLock>& lock)>;
    FolderPreparer folderPreparer() const;
    void holdLock(std::unique_ptr<InstanceLock> lock);
    bool holdsInstanceLock() const { return instanceLock_ != nullptr; }

    // False once the records could not be set up or read, or a write of a running session failed;
    // nothing may start on them any more.
    bool healthy() const { return healthy_ && !notRead(); }
    // Healthy and read: what the guards of the records' users ask.
    bool usable() const { return healthy() && !loading(); }
    void markUnhealthy();
    // Launch could not set up or read the records: the stand-in in memory (with what was noted
    // meanwhile) stays for the rest of the run and every write is refused.
    void markNotRead();
    bool notRead() const { return state_ == State::notRead; }

    // Signed in (`inUse`), the records are kept in the member cache ("account.json"), which `writer`
    // writes whole on this thread and `writeInBackground` starts writing whole on another (ending with
    // replaceFile()); otherwise in "learning.json".
    void keepInMemberCache(InMemberCache inUse, Writer writer, std::function<void()> writeInBackground);
    // Replaces the records with what was read from disk (launch, member restore); nothing is written.
    void load(learnkit::LearningStore records);
    // Replaces the records with those the records file just written whole as `file` holds (a login, a
    // conflict choice, a restore): the change log restarts from that file. Throws what removing the
    // log failed with.
    void load(learnkit::LearningStore records, const WrittenFile& file);
    // A new records file written elsewhere, whole, from the records as they stood at `basedOn` (the
    // member cache, written by the cloud component). While the records are still as they were, it takes
    // the file's place and the change log restarts empty; `records`, when given, become the store at
    // that moment (the file holds them). False when the records changed meanwhile: the file is dropped
    // and nothing changes. Throws what the replacement failed with.
    bool replaceFile(PreparedFile file, learnkit::RecordChanges::Mark basedOn,
                     std::optional<learnkit::LearningStore> records = std::nullopt);

    // Launch reading the file off the main thread: until install() the store in memory is only a
    // stand-in, so nothing may be written (save() throws, saveKeeping() keeps quiet) and the audit
    // events noted meanwhile wait in it.
    void beginLoading() { state_ = State::reading; }
    bool loading() const { return state_ == State::reading; }
    // What a launch read: the records (none: no file), how much of the change log they hold, and
    // where the records lie in the file (for the next rewrite to keep their bytes).
    struct Read {
        std::optional<learnkit::LearningStore> records;
        std::size_t logBytes = 0;
        std::optional<RecordsStorage::FileAsRead> file;
        // Of `records`, when made where they were read: it follows them from there.
        std::optional<learnkit::StudentIndex> index;
    };
    // Ends the loading: the records read take the stand-in's place, the waiting audit events
    // appended to them. True when events waited, so they still need a write.
    bool install(Read read);
    // Gives freshly loaded records what the rest of the system relies on; true when anything changed.
    bool completeLoaded(learnkit::Date now, const std::string& timeZoneID);

    // Work that only reads the store, on another thread while this one goes on. Every change of the
    // records first asks it to stop (through its token) and waits for it, so it never reads records
    // being changed; it must not keep pointers into the store for later. Its handle stops it sooner.
    BackgroundJob readInBackground(std::function<void(std::stop_token)> work,
                                   BackgroundExecutor::Pace pace = BackgroundExecutor::Pace::asTheWindow);
    // Stops the work that reads in the background and waits for it.
    void stopReaders();

    template <class Edit>
    void change(Edit&& edit)
    {
        auto& store = storeToChange();
        if (journal_) {
            RecordsEdit nested(store, journal_.get());
            const Writing writing(writing_);
            edit(nested);
            return;
        }
        journal_ = std::make_unique<RecordsJournal>();
        try {
            RecordsEdit records(store, journal_.get());
            {
                const Writing writing(writing_);
                edit(records);
            }
            save();
        } catch (...) {
            rollBack();
            throw;
        }
        journal_.reset();
        announceChange();
    }

    template <class Edit>
    void note(Edit&& edit)
    {
        RecordsEdit records(storeToChange(), journal_.get());
        {
            const Writing writing(writing_);
            edit(records);
        }
        if (!journal_) announceChange();
    }

    // Writes what changed now; throws what failed and keeps the store as it is.
    void save();
    // save(), then the file rewritten whole at once: for what the member cache holds beside the
    // records (the question bank), which no change of the records carries.
    void saveWhole();
    // Rewrites the records file whole in the background (a session ended; a launch found changes
    // beside it), so the folder holds the records file alone again.
    void consolidate();
    // The same, waiting for it: at the end, or before the records move to another folder.
    // Failures are kept quiet: the changes stay beside the file and the next launch reads them.
    void consolidateNow();
    // save() for writes that must not be lost: a failure is kept as auditWriteFailure() and
    // reported once through auditWriteFailed() until a write succeeds again. True when written.
    bool saveKeeping();
    const std::optional<std::string>& auditWriteFailure() const { return auditWriteFailure_; }

    // An audit event of `sessionID` recorded `now` and saved at once, kept when the write fails.
    // The session's record, while still open, was alive at that moment.
    void appendAudit(const std::optional<learnkit::Uuid>& sessionID, learnkit::AuditKind kind, const std::string& detail,
                     learnkit::Date now);

Q_SIGNALS:
    // The records in memory changed.
    void changed();
    // A write reached the disk.
    void saved();
    // The first failure of a kept write since the last success.
    void auditWriteFailed(const std::string& reason);

private:
    enum class State { reading, read, notRead };

    // While an edit runs: no reader may start, nor run.
    class Writing {
    public:
        explicit Writing(std::atomic<int>& depth) : depth_(depth) { ++depth_; }
        ~Writing() { --depth_; }
        Writing(const Writing&) = delete;
        Writing& operator=(const Writing&) = delete;

    private:
        std::atomic<int>& depth_;
    };

    // The one way to the store for writing: the readers have stopped (and are forgotten) first.
    learnkit::LearningStore& storeToChange();
    // The records, or where they stand, changed: the readers have stopped first.
    void announceChange();

    void rollBack();
    RecordsStorage& storage();
    void rewriteEnded();
    void finishRewrite();

    learnkit::LearningStore store_;
    std::vector<BackgroundJob> readers_; // not known to have ended
    std::atomic<int> writing_ = 0;       // edits running (checked by readers in debug builds)
    std::filesystem::path root_;
    std::filesystem::path directory_;
    InstanceLockFactory takeLock_;
    std::unique_ptr<InstanceLock> instanceLock_;
    std::unique_ptr<RecordsJournal> journal_; // while a change runs
    InMemberCache inMemberCache_;
    Writer memberWriter_;
    std::function<void()> memberBackgroundWriter_;
    std::unique_ptr<RecordsStorage> storage_; // of the folder and file in use
    // A rewrite running in the background, and what it writes.
    struct RunningRewrite {
        BackgroundJob job;
        std::shared_ptr<RecordsStorage::Rewrite> rewrite;
    };
    std::optional<RunningRewrite> rewrite_;
    bool healthy_ = true;
    State state_ = State::read;
    std::optional<std::string> auditWriteFailure_;
    bool auditWriteFailureReported_ = false;
    mutable learnkit::StudentIndex studentIndex_;
};

} // namespace learnapp
