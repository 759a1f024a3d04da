// One side of the crash-safety harness: saves a records file through the application's save path,
// over and over, until it is killed.
//   crash_saver <folder> create <days> [seed]   writes the first records file (the bench generator)
//   crash_saver <folder> launch                 what a launch does before reading: lock, clean up,
//                                               then reads and strictly decodes the records file
//   crash_saver <folder> save                   a launch, then saves forever, one audit event more each time
// Before each save it prints "saving <n> <sha-256 of the bytes>", after it "saved <n>".
// The change log, as the application keeps it:
//   crash_saver <folder> log                    a launch (the file, then the log), then changes forever:
//                                               change n adds the event "save n" and sets a session's
//                                               lastSeenAt; each goes to the log, and the records file is
//                                               rewritten in the background every few changes. Prints
//                                               "saving <n>" and "saved <n>" around each change, and
//                                               "rewriting" and "rewritten" around each rewrite.
//   crash_saver <folder> check <version>...     a launch, then whether the records are exactly the first
//                                               records with changes 1..v for one of the versions given;
//                                               prints "version <v>"; exits 1 when not.
// The member cache ("account.json", the records inside the cache), as the cloud component writes it:
//   crash_saver <folder> member [stop]          a launch of the cache and its log, then changes forever:
//                                               change n is logged as above, except that every fourth
//                                               comes as records merged elsewhere (the first event's text
//                                               becomes "merged n", the event "save n" added) and replaces
//                                               the cache whole; the change after a merge also has the
//                                               cache rewritten whole from the same records. Whole writes
//                                               are told as "rewriting" and "rewritten"; with "stop" the
//                                               saver stops for good right after the first merge's file
//                                               took the cache's place, before the log restarted, and
//                                               prints "placed <n>" there.
//   crash_saver <folder> check-member <version>...  the check of the member cache: prints "set aside"
//                                               first when the launch set a log aside.
#include "bench/records_fixture.hpp"
#include "learnapp/controller/records/records_edit.hpp"
#include "learnapp/controller/records/records_storage.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/instance_lock.hpp"
#include "learnkit/cloud/cloud_snapshot_text.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/crypto.hpp"
#include "learnkit/support/json.hpp"

#include <algorithm>
#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void say(const std::string& line)
{
    const std::string text = line + "\n";
    // Straight to the pipe, so the driver knows as much as the disk does when the kill comes.
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::exit(3);
}

learnkit::LearningStore launch(const fs::path& folder, std::unique_ptr<learnapp::InstanceLock>& lock)
{
    lock = std::make_unique<learnapp::InstanceLock>(folder / "session.lock");
    learnapp::removeStaleTemporaryFiles(folder);
    const auto text = learnapp::readFileIfPresent(folder / "learning.json");
    if (!text) throw std::runtime_error("no records file");
    return learnkit::readLearningStore(*text);
}

// The log's launch: the records file with the changes beside it.
learnkit::LearningStore launchWithLog(const fs::path& folder, std::unique_ptr<learnapp::InstanceLock>& lock,
                                      learnapp::LoggedChanges& replayed,
                                      std::optional<learnapp::RecordsStorage::FileAsRead>& asRead)
{
    lock = std::make_unique<learnapp::InstanceLock>(folder / "session.lock");
    learnapp::removeStaleTemporaryFiles(folder);
    auto read = learnapp::readRecordsFile(folder / "learning.json", asRead);
    if (!read) throw std::runtime_error("no records file");
    return *learnapp::withLoggedChanges(folder / "learning.json", std::move(read), &replayed, &asRead);
}

constexpr std::string_view eventPrefix = "save ";

// Change n of the log mode: an event, and a session seen again.
void change(learnapp::RecordsEdit& records, std::uint64_t n)
{
    records.auditEvents.emplace_back(std::nullopt, learnkit::AuditKind::sessionStarted,
                                     std::string(eventPrefix) + std::to_string(n), learnkit::Date(8e8 + static_cast<double>(n)));
    if (!records.sessions.empty())
        records.sessions[n % records.sessions.size()].lastSeenAt = learnkit::Date(9e8 + static_cast<double>(n));
}

// Change n of the member mode: every fourth comes merged from elsewhere, touching what the log does not
// (an older log replayed onto it would leave a mix no version matches).
bool merged(std::uint64_t n) { return n % 4 == 0; }

void memberChange(learnkit::LearningStore& store, std::uint64_t n)
{
    if (merged(n) && !store.auditEvents.empty()) store.auditEvents.front().detail = "merged " + std::to_string(n);
    learnapp::RecordsEdit records(store, nullptr);
    change(records, n);
}

learnapp::PreparedFile prepareMemberCache(const fs::path& file, const learnkit::LearningStore& store)
{
    std::string snapshot;
    learnkit::encodeCloudSnapshot(store, std::nullopt, snapshot);
    return learnapp::prepareFileReplacement(file, [&](int fd) {
        learnkit::writeCloudCache(snapshot, nullptr, {}, [&](std::string_view bytes) { learnapp::writeBytes(fd, bytes, file); });
    });
}

// The member launch: the cache, with the changes beside it.
learnkit::LearningStore launchMember(const fs::path& folder, std::unique_ptr<learnapp::InstanceLock>& lock,
                                     learnapp::LoggedChanges& replayed,
                                     std::optional<learnapp::RecordsStorage::FileAsRead>& asRead)
{
    lock = std::make_unique<learnapp::InstanceLock>(folder / "session.lock");
    learnapp::removeStaleTemporaryFiles(folder);
    const auto text = learnapp::readFileIfPresent(folder / "account.json");
    if (!text) throw std::runtime_error("no member cache");
    auto cache = learnkit::json::decode<learnkit::CloudLocalCache>(*text);
    replayed = learnapp::replayLogged(folder / "account.json", cache.snapshot.learning, asRead);
    return std::move(cache.snapshot.learning);
}

// The version the records are at: the number of the last change's event (0: none yet).
std::uint64_t versionOf(const learnkit::LearningStore& store)
{
    for (auto it = store.auditEvents.rbegin(); it != store.auditEvents.rend(); ++it)
        if (it->detail.starts_with(eventPrefix)) return std::strtoull(it->detail.c_str() + eventPrefix.size(), nullptr, 10);
    return 0;
}

void changeForever(const fs::path& folder)
{
    std::unique_ptr<learnapp::InstanceLock> lock;
    learnapp::LoggedChanges replayed;
    std::optional<learnapp::RecordsStorage::FileAsRead> asRead;
    auto store = launchWithLog(folder, lock, replayed, asRead);
    learnapp::RecordsStorage storage(folder / "learning.json");
    // As a launch does: the first rewrite copies the file's bytes of what the log did not change.
    storage.adopt(store, replayed.validBytes, std::move(asRead));
    std::optional<std::future<learnapp::RecordsStorage::Rewrite>> rewriting;
    for (std::uint64_t n = versionOf(store) + 1;; ++n) {
        learnapp::RecordsEdit records(store, nullptr);
        change(records, n);
        say("saving " + std::to_string(n));
        storage.append(store);
        say("saved " + std::to_string(n));
        if (rewriting && rewriting->wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            auto done = rewriting->get();
            rewriting.reset();
            if (!done.written) throw std::runtime_error("a rewrite failed");
            storage.endRewrite(std::move(done));
            say("rewritten");
        }
        if (!rewriting && n % 8 == 0) {
            say("rewriting");
            rewriting = std::async(std::launch::async, [rewrite = storage.beginRewrite(store)]() mutable {
                learnapp::RecordsStorage::writeRewrite(rewrite);
                return std::move(rewrite);
            });
        }
    }
}

void memberForever(const fs::path& folder, bool stopAfterMerge)
{
    std::unique_ptr<learnapp::InstanceLock> lock;
    learnapp::LoggedChanges replayed;
    std::optional<learnapp::RecordsStorage::FileAsRead> asRead;
    auto store = launchMember(folder, lock, replayed, asRead);
    const auto file = folder / "account.json";
    learnapp::RecordsStorage storage(file, [&](const learnkit::LearningStore& records) { return prepareMemberCache(file, records); });
    storage.adopt(store, replayed.validBytes, std::move(asRead));
    for (std::uint64_t n = versionOf(store) + 1;; ++n) {
        say("saving " + std::to_string(n));
        if (merged(n)) {
            say("rewriting");
            auto records = store;
            memberChange(records, n);
            const auto written = storage.place(prepareMemberCache(file, records), false);
            if (stopAfterMerge) {
                say("placed " + std::to_string(n));
                for (;;) ::pause();
            }
            store = std::move(records);
            storage.fileReplaced(store, written);
            say("rewritten");
        } else {
            memberChange(store, n);
            storage.append(store);
        }
        if (merged(n - 1)) {
            say("rewriting");
            storage.rewriteNow(store);
            say("rewritten");
        }
        say("saved " + std::to_string(n));
    }
}

// Whether the records launch finds are the first records with changes 1..v, for one v given.
int check(const fs::path& folder, const std::vector<std::uint64_t>& versions, bool member)
{
    std::unique_ptr<learnapp::InstanceLock> lock;
    learnapp::LoggedChanges replayed;
    std::optional<learnapp::RecordsStorage::FileAsRead> asRead;
    const auto store = member ? launchMember(folder, lock, replayed, asRead) : launchWithLog(folder, lock, replayed, asRead);
    if (!replayed.setAside.empty()) say("set aside");
    const auto version = versionOf(store);
    say("version " + std::to_string(version));
    if (std::find(versions.begin(), versions.end(), version) == versions.end()) return 1;
    auto expected = learnkit::readLearningStore(*learnapp::readFileIfPresent(folder / "first.json"));
    const auto first = expected.auditEvents.size();
    for (std::uint64_t n = 1; n <= version; ++n) {
        if (member) {
            memberChange(expected, n);
            continue;
        }
        learnapp::RecordsEdit records(expected, nullptr);
        change(records, n);
    }
    // Events get random ids: the ids are the only thing taken from what was read.
    for (auto i = first; i < std::min(expected.auditEvents.size(), store.auditEvents.size()); ++i)
        expected.auditEvents[i].id = store.auditEvents[i].id;
    return learnkit::writeLearningStore(expected) == learnkit::writeLearningStore(store) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: crash_saver <folder> create <days> [seed] | launch | save | log | member [stop]"
                     " | check <version>... | check-member <version>...\n";
        return 2;
    }
    const fs::path folder = argv[1];
    const std::string command = argv[2];
    try {
        if (command == "create" && argc >= 4) {
            const int days = std::atoi(argv[3]);
            const auto seed = argc >= 5 ? std::strtoull(argv[4], nullptr, 10) : 2027;
            const auto records = benchfixture::recordsOfDays(days, seed);
            const auto text = learnkit::writeLearningStore(records);
            learnapp::writeFileAtomically(folder / "learning.json", text);
            learnapp::writeFileAtomically(folder / "first.json", text);
            prepareMemberCache(folder / "account.json", records).commit();
            say("created " + std::to_string(text.size()) + " " + learnkit::sha256Hex(text));
            return 0;
        }
        if (command == "log") changeForever(folder);
        if (command == "member") memberForever(folder, argc >= 4 && std::string(argv[3]) == "stop");
        if (command == "check" || command == "check-member") {
            std::vector<std::uint64_t> versions;
            for (int i = 3; i < argc; ++i) versions.push_back(std::strtoull(argv[i], nullptr, 10));
            return check(folder, versions, command == "check-member");
        }
        std::unique_ptr<learnapp::InstanceLock> lock;
        auto store = launch(folder, lock);
        if (command == "launch") return 0;
        if (command != "save") return 2;
        std::string text;
        for (std::uint64_t n = 1;; ++n) {
            store.auditEvents.emplace_back(std::nullopt, learnkit::AuditKind::sessionStarted, "save " + std::to_string(n),
                                           learnkit::Date(8e8 + static_cast<double>(n)));
            learnkit::writeLearningStore(store, text);
            say("saving " + std::to_string(n) + " " + learnkit::sha256Hex(text));
            learnapp::writeFileAtomically(folder / "learning.json", text);
            say("saved " + std::to_string(n));
        }
    } catch (const std::exception& e) {
        std::cerr << "crash_saver: " << e.what() << "\n";
        return 1;
    }
}
