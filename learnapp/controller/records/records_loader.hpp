#pragma once

#include "learnapp/controller/background_task.hpp"
#include "learnapp/controller/records/records_storage.hpp"
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/records/records_log.hpp"
#include "learnkit/records/student_index.hpp"

#include <QObject>

#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace learnapp {

class Clock;
class InstanceLock;
class RecordsController;

// Launch's reading of the records, in this order: the folders and the instance lock; the records
// file, or signed in the member cache, on the main thread or off it; then the member cache handed
// to the cloud account, the repair of fresh records, open sessions marked interrupted, the saved
// bank and chapter choice, and the audit events noted while reading. Whatever fails leaves the
// records not read and says why in the message line; the controller keeps working.
class RecordsLoader final : public QObject {
    Q_OBJECT

public:
    // What loading needs of the rest of the controller.
    struct Host {
        // Signed in as a member: the records are in the member cache.
        std::function<bool()> signedIn;
        // Hands the member cache read (none: no file) to the cloud account; returns what it holds.
        std::function<std::optional<learnkit::CloudSnapshot>(std::optional<learnkit::CloudLocalCache>)> useMemberCache;
        // A member's first restore is still to come: the records are not repaired before it.
        std::function<bool()> restoring;
        // The bank to practise from, named as the screens show it.
        std::function<void(const learnkit::QuestionBank& bank, const std::string& label)> useBank;
        std::function<void()> restoreSavedChapters;
        // The read runs off the main thread (true) or has ended (false).
        std::function<void(bool reading)> setReading;
        std::function<void(const std::string& text)> showMessage;
    };

    // `bootIdentifier`: this boot's identifier, none when it could not be read.
    RecordsLoader(Host host, RecordsController& records, const Clock& clock, std::optional<std::string> bootIdentifier,
                  QObject* parent = nullptr);

    // Sets up and reads the records. In the background the window may show at once; until the
    // records are in, RecordsController::loading() holds everything that needs them back.
    void load(bool inBackground);
    // Where the records are, decided off the main thread (from the member session, say). `apply`
    // takes the decision in on the main thread.
    struct Decision {
        std::filesystem::path directory;
        bool member = false;
        std::function<void()> apply;
    };
    // As load(true), with `decide` run off the main thread first. The folders are prepared and the
    // records read right after it, without waiting for the main thread (the window may be in the
    // making); `apply` runs there at its first free moment, before what was read is used. The
    // records count as being read from now on.
    void loadAfter(std::function<Decision()> decide);
    // Runs `steps` once the records are in (read or failed), or now when they are.
    void afterLoaded(std::function<void()> steps);

Q_SIGNALS:
    // The read ended.
    void changed();

private:
    // What is read of the records, on any thread.
    struct Loaded {
        bool member = false; // signed in: the member cache, else "learning.json"
        std::optional<learnkit::LearningStore> local;
        learnkit::StudentIndex localIndex; // over `local`, made while still off the main thread
        std::optional<learnkit::CloudLocalCache> cache;
        LoggedChanges log;                              // the changes logged beside the file
        std::optional<RecordsStorage::FileAsRead> file; // where the records lie in the file read
    };
    static Loaded read(const std::filesystem::path& folder, bool member);
    // A read after a decision: the instance lock it took, whatever failed after.
    struct Opened {
        std::unique_ptr<InstanceLock> lock;
        TaskResult<Loaded> read;
    };
    void setUp(bool inBackground);
    void readEnded(TaskResult<Loaded> read);
    // Tells the end of loading and runs the steps that waited for it.
    void loadEnded();
    // Installs what was read, then what follows loading. Throws what failed.
    void use(Loaded loaded);
    void failed(const std::exception& error);
    // The sessions stay open: recovery resumes the last of them once the window exists.
    void markOpenSessionsInterrupted();
    // An append cut short by the end of the last run was left out of the records.
    void noteTornLog(std::size_t bytes);
    // A log beside `file` named another records file and was set aside.
    void noteLogSetAside(const std::filesystem::path& file, const std::filesystem::path& aside);

    Host host_;
    RecordsController& records_;
    const Clock& clock_;
    std::optional<std::string> bootIdentifier_;
    std::vector<std::function<void()>> afterLoad_;
};

} // namespace learnapp
