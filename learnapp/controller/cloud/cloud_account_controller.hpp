#pragma once

#include "learnapp/controller/background_task.hpp"
#include "learnapp/controller/cloud/cloud_exchange.hpp"
#include "learnapp/controller/cloud/cloud_sync_steps.hpp"
#include "learnapp/controller/records_access.hpp"
#include "learnapp/platform/clock.hpp"
#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/http.hpp"

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace learnapp {

class CloudCredentialStorage;
class SettingsStore;

// The member cloud account: who is signed in, the member cache "account.json", the sync cycle, login
// and logout, conflicts with their kept copies, and the backups of the account. Network, keyring and
// conflict-copy work runs on worker threads; its results are applied on the main thread against the
// records as they are then, never against a copy taken before the wait. Every operation sets busy()
// for its whole run, reports one line in status() and leaves this machine's records as they were when
// it fails. Main thread only.
class CloudAccountController final : public QObject {
    Q_OBJECT

public:
    // What the component needs of the rest of the controller.
    class Host {
    public:
        virtual ~Host() = default;

        virtual Activity activity() const = 0;
        virtual const learnkit::LearningStore& store() const = 0;
        virtual const std::optional<learnkit::QuestionBank>& bank() const = 0;
        virtual const std::filesystem::path& rootDirectory() const = 0;
        virtual const std::filesystem::path& directory() const = 0;
        // The records now live in this folder (the root while signed out, the member folder signed in).
        virtual void useDirectory(const std::filesystem::path& directory) = 0;
        // Makes these the live records, question source and course, dropping any prepared paper; the
        // member cache just written as `cache` holds them, and the change log restarts from it.
        virtual void installSnapshot(learnkit::CloudSnapshot snapshot, const WrittenFile& cache) = 0;
        // Work that only reads store() on another thread; every change of the records stops it first.
        virtual void readRecordsInBackground(std::function<void(std::stop_token)> work) = 0;
        // The member cache written from the records as they stood at `basedOn` takes the file's place
        // while they still stand so, `records` (when given) becoming the live records at that moment.
        // False when they changed meanwhile (nothing happens); throws what failed.
        virtual bool replaceRecordsFile(PreparedFile cache, learnkit::RecordChanges::Mark basedOn,
                                        std::optional<learnkit::LearningStore> records) = 0;
        // The question source follows the bank: the member bank, or the curriculum without one.
        virtual void useSnapshotBank(const std::optional<learnkit::QuestionBank>& bank) = 0;
        // Returns to this machine's records with the curriculum source.
        virtual void installLocalRecords(learnkit::LearningStore records) = 0;
        virtual learnkit::AIConfiguration aiConfiguration() const = 0;
        virtual void setAIConfiguration(const learnkit::AIConfiguration& configuration) = 0;
        // Resumes a session left open in the records.
        virtual void recoverIfNeeded() = 0;
        // Opens the student profile as the entry step when the profile may change now.
        virtual void prepareStudentEntry() = 0;
        // Closes the student profile sheet; with `endEntryStep` also when it is the mandatory entry step.
        virtual void closeStudentProfile(bool endEntryStep) = 0;
        virtual learnkit::Date now() const = 0;
        // The sync's ticks.
        virtual std::unique_ptr<Ticker> repeat(const std::string& name, int milliseconds, std::function<void()> tick) = 0;
    };

    struct Environment {
        std::shared_ptr<SettingsStore> defaults;
        std::shared_ptr<CloudCredentialStorage> credentials;
        learnkit::http::Session http;
    };

    CloudAccountController(Host& host, Environment environment, QObject* parent = nullptr);
    ~CloudAccountController() override;

    // The membership service's address when none was saved.
    static std::string builtInEndpoint() { return "https://cloud.focusdesk.app"; }

    // ---------------------------------------------------------------- state
    const std::optional<learnkit::CloudSession>& cloudSession() const { return session_; }
    const std::string& cloudEndpoint() const { return endpoint_; }
    bool cloudBusy() const { return busy_; }
    const std::string& cloudStatus() const { return status_; }
    bool cloudConflict() const { return conflict_; }
    const std::optional<learnkit::Date>& cloudLastSync() const { return lastSync_; }
    const std::vector<learnkit::CloudBackup>& cloudBackups() const { return backups_; }
    bool cloudVisible() const { return visible_; }
    bool cloudLocalMode() const { return localMode_; }
    bool cloudRestoring() const { return restoring_; }
    const SharedRevision& cloudBase() const { return base_; }
    bool cloudDirty() const { return dirty_; }
    bool cloudSyncScheduled() const { return syncTicker_ != nullptr; }
    // Identifies this installation to the service; made and saved on first use.
    std::string cloudDeviceID();
    // Login, logout, resolution and restore may run now.
    bool canChangeCloudAccount() const;

    // ---------------------------------------------------------------- launch
    // Reads the member session; signed in, the records move to the member folder. Never throws: an
    // unreadable session leaves this machine signed out, and says so when a member signed in here before.
    void loadMemberSession();
    // The same with the keyring read off the main thread: the reader returned runs there, and
    // useMemberSessionRead() takes what it read on the main thread. Logging in waits until then.
    struct MemberSessionRead {
        TaskResult<std::optional<learnkit::CloudSession>> session;
        std::filesystem::path directory; // where the records are: the member folder when signed in
        bool member = false;
    };
    std::function<MemberSessionRead()> memberSessionReader();
    void useMemberSessionRead(MemberSessionRead read);
    // Signed in: takes up the member cache as read from the member folder (possibly off the main
    // thread); without one the first restore is pending. Returns the cache's records, or nothing.
    std::optional<learnkit::CloudSnapshot> useMemberCache(std::optional<learnkit::CloudLocalCache> cache);
    // Chooses local work for this run, as a folder of its own without a credential store does.
    void startInLocalMode() { localMode_ = true; }
    // A sync right away, then one every minute.
    void startCloudSync();

    // ---------------------------------------------------------------- records
    // Writes the live records into the member cache; throws what failed.
    void saveCloudCache();
    // The same written beside the cache in place, for the records to put in its place.
    PreparedFile prepareLiveCache() const;
    // The same on other threads; it takes the file's place only if the records are still those it
    // holds and no cloud operation began meanwhile (the change log keeps them until the next try).
    void saveCloudCacheInBackground();
    // A write of the records reached the disk.
    void recordsSaved();

    // ---------------------------------------------------------------- operations
    // `done` runs when the cycle is over, also when it had nothing to do.
    void syncCloud(std::function<void()> done = {});
    void loginCloud(const std::string& endpoint, const std::string& username, const std::string& password, bool importLocal);
    void logoutCloud();
    void refreshCloudBackups();
    void resolveCloudConflict(bool useLocal);
    void restoreCloudBackup(std::int64_t revision);

    // ---------------------------------------------------------------- sheet
    void openCloudAccount();
    void closeCloudAccount();
    // Signed out: work with the records of this machine.
    void useLocalRecords();

Q_SIGNALS:
    void changed();

private:
    void useMemberSession(TaskResult<std::optional<learnkit::CloudSession>> read);
    // The member cache holding `snapshot`, in place of the one there; for installSnapshot().
    WrittenFile writeCache(const learnkit::CloudSnapshot& snapshot, const learnkit::CloudRevision* base,
                           std::optional<learnkit::Date> lastSync, std::optional<bool> conflicted);
    // The cache's fields beside the records and their base, as written now.
    learnkit::CloudLocalCache cacheBeside(std::optional<learnkit::Date> lastSync, std::optional<bool> conflicted) const;
    learnkit::CloudSnapshot liveSnapshot() const;
    bool syncAllowed() const;
    void begin(const std::string& text);
    void finish(const std::string& text);
    // The steps of a sync cycle on the main thread, each after the work it waited for.
    struct SyncCycle;
    void pull(const std::shared_ptr<SyncCycle>& cycle);
    void afterPull(const std::shared_ptr<SyncCycle>& cycle, TaskResult<SyncPull>& result);
    void exchange(const std::shared_ptr<SyncCycle>& cycle, SharedRevision remote);
    void afterExchange(const std::shared_ptr<SyncCycle>& cycle, TaskResult<SyncExchange>& result);
    void install(const std::shared_ptr<SyncCycle>& cycle, const RecordsText& current);
    void finishSync(const std::shared_ptr<SyncCycle>& cycle, const RecordsText& current, SyncInstall& prepared,
                    learnkit::Date now);
    void finishUnchanged(const std::shared_ptr<SyncCycle>& cycle, SharedRevision remote);
    void endSync(const std::shared_ptr<SyncCycle>& cycle, const std::string& text);
    void endSync(const std::shared_ptr<SyncCycle>& cycle, const std::exception_ptr& failure);
    std::function<void(std::exception_ptr)> failedCycle(const std::shared_ptr<SyncCycle>& cycle);
    // The live records and bank in their stored form, encoded by a reader (again when a change stops it).
    void encodeLiveRecords(std::function<void(RecordsText)> use, std::function<void(std::exception_ptr)> failed);
    void finishLogin(LoginOutcome outcome, const std::optional<learnkit::CloudSession>& previous);
    void startChoice(std::function<ChoiceOutcome(const ChoiceRequest&, std::stop_token)> exchange,
                     std::function<std::string(const ChoiceOutcome&)> doneText, std::string failurePrefix);
    void finishChoice(const learnkit::CloudSnapshot& captured, const ChoiceOutcome& outcome, const std::string& done);
    void loginFailed(const std::string& description);
    void failSync(const std::exception_ptr& failure);
    void afterFinalSync();
    void finishLogout(learnkit::LearningStore records);
    // The records to install in place of `captured`: changes made to the live records meanwhile are kept.
    learnkit::CloudSnapshot carriedOver(const learnkit::CloudSnapshot& captured, const learnkit::CloudSnapshot& result) const;
    void recoverOpenSession();
    void publish();
    // One operation's waiting part at a time; it is cancelled when the controller goes.
    template <class T>
    void runWork(std::function<T(std::stop_token)> work, std::function<void(TaskResult<T>)> done)
    {
        work_ = runInBackground<T>(this, std::move(work), std::move(done));
    }

    Host& host_;
    Environment environment_;

    std::optional<learnkit::CloudSession> session_;
    std::string endpoint_;
    bool busy_ = false;
    std::string status_ = "尚未登录 · 当前资料保存在本机";
    bool conflict_ = false;
    std::optional<learnkit::Date> lastSync_;
    std::vector<learnkit::CloudBackup> backups_;
    bool visible_ = false;
    bool localMode_ = false;
    bool restoring_ = false;
    SharedRevision base_;
    bool dirty_ = false;
    bool readingSession_ = false; // launch still waits for the keyring to say who is signed in

    std::unique_ptr<Ticker> syncTicker_;
    std::optional<TaskHandle> firstSync_;
    std::optional<TaskHandle> work_;
    std::optional<TaskHandle> cacheWork_; // a background write of the member cache
    bool cacheWriting_ = false;
    std::uint64_t cacheGeneration_ = 0; // a write begun before the current one is not put in place
};

} // namespace learnapp
