#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/records/records_storage.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/instance_lock.hpp"
#include "learnkit/records/records_log.hpp"
#include "learnkit/support/crypto.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/two_session_records.hpp"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using learnapp::RecordsController;
using learnapp::RecordsEdit;
using learnapp::RecordsStorage;
using testsupport::AppModelTestBed;
using namespace learnkit;
namespace fs = std::filesystem;

LearningStore twoSessions() { return testing_records::twoSessionRecords(); }

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a launch reads from the folder: the records file, then the changes beside it.
std::optional<LearningStore> launchRead(const fs::path& file)
{
    const auto text = learnapp::readFileIfPresent(file);
    std::optional<LearningStore> read;
    if (text) read = readLearningStore(*text);
    return learnapp::withLoggedChanges(file, std::move(read));
}

const std::vector<std::pair<std::string, std::function<void(RecordsEdit&)>>>& edits()
{
    static const std::vector<std::pair<std::string, std::function<void(RecordsEdit&)>>> all{
        {"append", [](RecordsEdit& r) { r.auditEvents.emplace_back(std::nullopt, AuditKind::focusLost, "x", Date(1)); }},
        {"element", [](RecordsEdit& r) { r.sessions[0].endedAt = Date(700'000'100); }},
        {"whole list", [](RecordsEdit& r) { r.sessions.whole().erase(r.sessions.whole().begin()); }},
        {"value", [](RecordsEdit& r) { r.activeStudentID = Uuid::random(); }},
        {"append after a shorter list", [](RecordsEdit& r) { r.sessions.push_back(r.sessions.at(0)); }},
    };
    return all;
}

struct Folder {
    QTemporaryDir dir;
    fs::path root = dir.path().toStdString();
    fs::path file = root / "learning.json";
    fs::path log = RecordsStorage::logOf(file);
};

// Records of the folder's, written and folded: the file alone, as after a clean quit.
void startFolded(RecordsController& records, const Folder& folder)
{
    records.setFolders(folder.root, folder.root);
    records.load(twoSessions());
    records.save();
    records.consolidateNow();
}

// Each change is one entry beside the records file; a launch after any of them (a crash: nothing
// rewritten) reads the records as published, and a later run goes on appending to the same log.
// Consolidating folds the log into the file, which is then exactly a whole write of the store.
TEST(RecordsStorage, EveryChangeIsAnEntryThatALaunchReplays)
{
    Folder folder;
    std::string published;
    std::string firstFile;
    {
        RecordsController records(learnapp::InstanceLock::take);
        records.setFolders(folder.root, folder.root);
        records.load(twoSessions());
        records.save(); // a first run: the records file is there from the start
        firstFile = bytesOf(folder.file);
        EXPECT_EQ(firstFile, writeLearningStore(records.store()));
        EXPECT_FALSE(fs::exists(folder.log));
        for (const auto& [name, edit] : edits()) {
            records.change(edit);
            EXPECT_EQ(bytesOf(folder.file), firstFile) << name;
            EXPECT_EQ(json::encode(*launchRead(folder.file)), json::encode(records.store())) << name;
        }
        // An append is small: only what changed is in it.
        const auto before = fs::file_size(folder.log);
        records.change(edits()[0].second);
        EXPECT_LT(fs::file_size(folder.log) - before, 200u);
        published = json::encode(records.store());
        // A crash here would leave these two files.
        fs::copy_file(folder.log, folder.root / "crashed.log");
    }
    // The end folded the log into the file.
    EXPECT_FALSE(fs::exists(folder.log));
    EXPECT_EQ(json::encode(*launchRead(folder.file)), published);
    EXPECT_EQ(bytesOf(folder.file), writeLearningStore(readLearningStore(bytesOf(folder.file))));

    // The crashed state; the next run continues its log.
    std::ofstream(folder.file, std::ios::binary) << firstFile;
    fs::rename(folder.root / "crashed.log", folder.log);
    RecordsController records(learnapp::InstanceLock::take);
    records.setFolders(folder.root, folder.root);
    learnapp::LoggedChanges replayed;
    // Read as a launch reads it: the rewrite copies the file's bytes of what the log did not change.
    std::optional<RecordsStorage::FileAsRead> asRead;
    auto read = learnapp::withLoggedChanges(folder.file, learnapp::readRecordsFile(folder.file, asRead), &replayed);
    ASSERT_TRUE(read);
    ASSERT_TRUE(asRead);
    EXPECT_EQ(replayed.entries, edits().size() + 1);
    records.install(RecordsController::Read{std::move(read), replayed.validBytes, std::move(asRead), std::nullopt});
    EXPECT_EQ(json::encode(records.store()), published);
    records.change(edits()[1].second);
    EXPECT_EQ(json::encode(*launchRead(folder.file)), json::encode(records.store()));
    records.consolidateNow();
    EXPECT_FALSE(fs::exists(folder.log));
    EXPECT_EQ(bytesOf(folder.file), writeLearningStore(records.store()));
}

// A rewrite copies the bytes of unchanged records from the file it last wrote or read; when another
// program replaced or changed that file meanwhile, the rewrite fails without touching it (the log
// keeps every change) and the next one writes the records whole over it.
TEST(RecordsStorage, AFileChangedByAnotherProgramIsNeverSplicedFrom)
{
    for (const bool replaced : {true, false}) {
        Folder folder;
        RecordsController records(learnapp::InstanceLock::take);
        startFolded(records, folder);
        records.change(edits()[0].second);
        auto other = twoSessions();
        other.sessions.pop_back();
        const auto otherFile = writeLearningStore(other);
        if (replaced) {
            learnapp::writeFileAtomically(folder.file, otherFile);
        } else {
            std::ofstream(folder.file, std::ios::binary | std::ios::trunc) << otherFile;
        }
        records.consolidateNow();
        EXPECT_EQ(bytesOf(folder.file), otherFile) << replaced;
        EXPECT_TRUE(fs::exists(folder.log)) << replaced;
        records.consolidateNow();
        EXPECT_EQ(bytesOf(folder.file), writeLearningStore(records.store())) << replaced;
        EXPECT_FALSE(fs::exists(folder.log)) << replaced;
    }
}

// A rewrite interrupted anywhere leaves files that read as the records published: the log left
// beside a file that already holds its changes (killed between the rename and the restart of the
// log), or a temporary file of the rewrite left over.
TEST(RecordsStorage, ACrashAroundARewriteReadsAsTheRecordsPublished)
{
    Folder folder;
    RecordsController records(learnapp::InstanceLock::take);
    startFolded(records, folder);
    for (const auto& [name, edit] : edits()) records.change(edit);
    const auto logBefore = bytesOf(folder.log);
    const auto fileBefore = bytesOf(folder.file);
    records.consolidateNow();
    const auto published = json::encode(records.store());

    // The log restart never happened: old entries replay onto the new file, which the log named
    // before the file was put in place.
    auto logAtRename = logBefore;
    recordsLog::appendFileEntry(logAtRename, recordsLog::fileDigest(bytesOf(folder.file)));
    std::ofstream(folder.log, std::ios::binary) << logAtRename;
    EXPECT_EQ(json::encode(*launchRead(folder.file)), published);
    // The rename never happened: the old file, its log and a half-written temporary file.
    const auto newFile = bytesOf(folder.file);
    std::ofstream(folder.file, std::ios::binary) << fileBefore;
    std::ofstream(folder.root / ".learning.json.Ab12Cd", std::ios::binary) << newFile.substr(0, newFile.size() / 2);
    EXPECT_EQ(json::encode(*launchRead(folder.file)), published);
    EXPECT_EQ(learnapp::removeStaleTemporaryFiles(folder.root), 1u);
}

// A file written whole by other means takes the records file's place, and the log restarts from it.
// A crash in between leaves the log as it was at the rename: one that also names a new file holding
// the same records goes on from it; one beside a file bringing other records (a merge, a restore)
// names only the file replaced, and is set aside rather than replayed over the new records.
TEST(RecordsStorage, AFileReplacedWholeIsNamedByTheLogOnlyWhenItHoldsTheLoggedRecords)
{
    const struct {
        const char* name;
        bool sameRecords;
    } cases[] = {{"the same records", true}, {"records merged elsewhere", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        RecordsController records(learnapp::InstanceLock::take);
        startFolded(records, folder);
        for (const auto& [name, edit] : edits()) records.change(edit);
        auto replacement = records.store();
        if (!c.sameRecords)
            RecordsEdit(replacement, nullptr).auditEvents.emplace_back(std::nullopt, AuditKind::focusLost, "merged", Date(2));
        const auto text = writeLearningStore(replacement);
        RecordsStorage storage(folder.file);
        storage.adopt(records.store(), bytesOf(folder.log).size(), learnapp::identifyRecordsFile(folder.file));
        const auto written = storage.place(
            learnapp::prepareFileReplacement(folder.file, [&](int fd) { learnapp::writeBytes(fd, text, folder.file); }),
            c.sameRecords);
        EXPECT_EQ(written.digest, sha256(text));

        // Killed here, before the log restarted.
        auto read = readLearningStore(bytesOf(folder.file));
        const auto replayed = learnapp::replayLogged(folder.file, read);
        EXPECT_EQ(json::encode(read), json::encode(replacement));
        EXPECT_EQ(replayed.setAside.empty(), c.sameRecords);
        EXPECT_EQ(fs::exists(folder.log), c.sameRecords);

        // Not killed: the log restarts empty, and the next change names the new file.
        storage.fileReplaced(replacement, written);
        EXPECT_FALSE(fs::exists(folder.log));
        RecordsEdit(replacement, nullptr).auditEvents.emplace_back(std::nullopt, AuditKind::focusLost, "next", Date(3));
        storage.append(replacement);
        EXPECT_TRUE(bytesOf(folder.log).starts_with(recordsLog::start(written.digest)));
        EXPECT_EQ(json::encode(*launchRead(folder.file)), json::encode(replacement));
    }
}

// Signed in, the changes go beside the member cache, which its own writers rewrite whole (in the
// background, or at once at the end); the local records file and its log are left alone.
TEST(RecordsStorage, TheMemberCacheKeepsItsOwnLog)
{
    Folder folder;
    const auto member = folder.root / "member";
    fs::create_directories(member);
    std::ofstream(member / "account.json") << "{}"; // a member's cache is there from the sign-in on
    bool signedIn = true;
    int cacheWrites = 0;
    int backgroundWrites = 0;
    RecordsController records(learnapp::InstanceLock::take);
    const auto writeCache = [&](const LearningStore&) {
        ++cacheWrites;
        return learnapp::prepareFileReplacement(member / "account.json", [&](int fd) { learnapp::writeBytes(fd, "{}", member); });
    };
    records.keepInMemberCache([&] { return signedIn; }, writeCache, [&] { ++backgroundWrites; });
    records.setFolders(folder.root, member);
    records.load(twoSessions());
    for (const auto& [name, edit] : edits()) records.change(edit);
    EXPECT_TRUE(fs::exists(RecordsStorage::logOf(member / "account.json")));
    EXPECT_EQ(cacheWrites, 0);
    EXPECT_FALSE(fs::exists(folder.log));

    LearningStore replayed = twoSessions();
    learnapp::replayLogged(member / "account.json", replayed);
    EXPECT_EQ(json::encode(replayed), json::encode(records.store()));

    records.consolidate();
    EXPECT_EQ(backgroundWrites, 1);
    EXPECT_EQ(cacheWrites, 0);
    records.consolidateNow();
    EXPECT_EQ(cacheWrites, 1);
    EXPECT_FALSE(fs::exists(RecordsStorage::logOf(member / "account.json")));
    EXPECT_FALSE(fs::exists(folder.file));
}

// Only the last entry may be broken (an append cut short): it is left out. A broken entry with
// more after it, or a log that is not one, refuses the read.
TEST(RecordsStorage, ATornTailIsLeftOutAndABrokenMiddleRefusesTheRead)
{
    LearningStore store = twoSessions();
    std::string log = recordsLog::start(recordsLog::noFile);
    std::vector<std::string> states;
    std::vector<std::size_t> ends;
    auto mark = store.changes.mark();
    recordsLog::appendEntry(log, store, {}); // everything: the store starts from nothing
    for (const auto& [name, edit] : edits()) {
        ends.push_back(log.size());
        states.push_back(json::encode(store));
        RecordsEdit records(store, nullptr);
        edit(records);
        ASSERT_TRUE(recordsLog::appendEntry(log, store, mark)) << name;
        mark = store.changes.mark();
    }
    const auto last = ends.back();
    const auto replayed = [](std::string_view bytes) {
        LearningStore s;
        const auto r = recordsLog::replay(bytes, s);
        return std::pair{r, json::encode(s)};
    };
    EXPECT_EQ(replayed(log).second, json::encode(store));

    struct Torn {
        std::string name;
        std::string bytes;
    };
    std::string flipped = log;
    flipped.back() ^= 1;
    const std::vector<Torn> torn{
        {"cut in the length", log.substr(0, last + 3)},
        {"cut in the checksum", log.substr(0, last + 12)},
        {"cut in the payload", log.substr(0, log.size() - 1)},
        {"last entry broken", flipped},
        {"zeros after a cut", log.substr(0, last + 20) + std::string(40, '\0')},
    };
    for (const auto& [name, bytes] : torn) {
        const auto [result, records] = replayed(bytes);
        EXPECT_EQ(records, states.back()) << name;
        EXPECT_EQ(result.validBytes, last) << name;
        EXPECT_EQ(result.ignoredBytes, bytes.size() - last) << name;
    }
    EXPECT_EQ(replayed(log.substr(0, 5)).first.entries, 0u); // a header cut short

    std::string middle = log;
    middle[ends[1] + 20] ^= 1;
    EXPECT_THROW(replayed(middle), json::Error);
    EXPECT_THROW(replayed("{\"sessions\":[]}"), json::Error);

    // A well-framed entry of 21 bytes that would make 131,072 audit events (a crafted log) is broken.
    std::string payload = std::string("n") + char(11) + "auditEvents" + std::string("\0\0\2\0\0\0\0\0", 8);
    std::string inflated = log.substr(0, ends[1]);
    for (int i = 0; i < 8; ++i) inflated.push_back(static_cast<char>(i ? 0 : payload.size()));
    inflated.append(reinterpret_cast<const char*>(sha256(payload).data()), 8);
    inflated += payload + log.substr(ends[1]);
    EXPECT_THROW(replayed(inflated), json::Error);
}

// A launch leaves out the torn entry and says so in the audit log; a broken middle fails the read
// as a broken records file does, with nothing written.
TEST(RecordsStorage, ALaunchAuditsATornTailAndRefusesABrokenLog)
{
    AppModelTestBed bed;
    auto records = twoSessions();
    bed.writeRecords(records);
    const auto start = [](const fs::path& file) { return recordsLog::start(recordsLog::fileDigest(bytesOf(file))); };
    std::string log = start(bed.recordsFile());
    const auto entries = log.size();
    const auto mark = records.changes.mark();
    {
        RecordsEdit edit(records, nullptr);
        edit.sessions[0].lastSeenAt = Date(700'000'777);
    }
    recordsLog::appendEntry(log, records, mark);
    const auto valid = log;
    AppModelTestBed::writeFile(RecordsStorage::logOf(bed.recordsFile()), log + log.substr(entries, 9));
    {
        const auto model = bed.launch();
        ASSERT_TRUE(model->records().healthy());
        EXPECT_EQ(model->records().store().sessions[0].lastSeenAt, Date(700'000'777));
        const auto& events = model->records().store().auditEvents;
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const AuditEvent& e) {
            return e.kind == AuditKind::unexpectedExitDetected && e.detail.find("没有写完（9 字节）") != std::string::npos;
        }));
    }
    EXPECT_FALSE(fs::exists(RecordsStorage::logOf(bed.recordsFile())));

    AppModelTestBed broken;
    broken.writeRecords(twoSessions());
    const auto file = bytesOf(broken.recordsFile());
    std::string bad = start(broken.recordsFile()) + valid.substr(entries) + valid.substr(entries);
    bad[entries + 20] ^= 1;
    AppModelTestBed::writeFile(RecordsStorage::logOf(broken.recordsFile()), bad);
    {
        const auto model = broken.launch();
        EXPECT_FALSE(model->records().healthy());
        ASSERT_TRUE(model->navigation().message());
        EXPECT_TRUE(model->navigation().message()->starts_with("初始化失败：“learning.json.log”的内容无法读取（"))
            << *model->navigation().message();
    }
    EXPECT_EQ(bytesOf(broken.recordsFile()), file);
    EXPECT_EQ(bytesOf(RecordsStorage::logOf(broken.recordsFile())), bad);
}

// A log beside a records file it does not name (a file restored from a backup, or copied from
// another computer without its log) is not applied: the file is read as it stands and the log is
// kept aside, never over another kept before. A log of the first version names no file and is
// applied as before. The same for the member cache.
TEST(RecordsStorage, ALogOfAnotherFileIsSetAsideAndTheFileReadAsItStands)
{
    for (const auto* name : {"learning.json", "account.json"}) {
        Folder folder;
        const auto file = folder.root / name;
        const auto log = RecordsStorage::logOf(file);
        auto other = twoSessions();
        other.sessions.pop_back();
        learnapp::writeFileAtomically(file, writeLearningStore(other));
        RecordsStorage storage(file);
        storage.adopt(other, 0, learnapp::identifyRecordsFile(file));
        {
            RecordsEdit edit(other, nullptr);
            edit.sessions.whole().clear();
        }
        storage.append(other);
        const auto otherLog = bytesOf(log);
        const auto restored = writeLearningStore(twoSessions());
        learnapp::writeFileAtomically(file, restored);

        for (const auto* aside : {".mismatched", ".mismatched-2"}) {
            auto read = std::optional(readLearningStore(restored));
            learnapp::LoggedChanges found;
            read = learnapp::withLoggedChanges(file, std::move(read), &found);
            EXPECT_EQ(read->sessions.size(), 2u) << name;
            EXPECT_TRUE(found.otherFile) << name;
            EXPECT_EQ(found.entries, 0u) << name;
            EXPECT_EQ(found.setAside.filename().string(), log.filename().string() + aside) << name;
            EXPECT_EQ(bytesOf(found.setAside), otherLog) << name;
            EXPECT_FALSE(fs::exists(log)) << name;
            EXPECT_EQ(bytesOf(file), restored) << name;
            std::ofstream(log, std::ios::binary) << otherLog;
        }

        // The first version: applied onto whatever file it lies beside.
        const auto entries = recordsLog::start(recordsLog::noFile).size();
        std::ofstream(log, std::ios::binary | std::ios::trunc)
            << std::string(recordsLog::unnamedHeader) + otherLog.substr(entries);
        learnapp::LoggedChanges found;
        const auto read = learnapp::withLoggedChanges(file, std::optional(readLearningStore(restored)), &found);
        EXPECT_EQ(found.entries, 1u) << name;
        EXPECT_TRUE(read->sessions.empty()) << name;
    }
}

// A launch that finds a log of another records file reads the file as it stands and says in the
// audit log and the message line what was set aside; the next changes start a log of its own.
TEST(RecordsStorage, ALaunchSaysWhichLogItSetAside)
{
    AppModelTestBed bed;
    bed.writeRecords(twoSessions());
    auto records = twoSessions();
    const auto mark = records.changes.mark();
    {
        RecordsEdit edit(records, nullptr);
        edit.sessions.whole().pop_back();
    }
    auto log = recordsLog::start(recordsLog::fileDigest("{}"));
    recordsLog::appendEntry(log, records, mark);
    const auto logFile = RecordsStorage::logOf(bed.recordsFile());
    AppModelTestBed::writeFile(logFile, log);
    const auto text = "启动时发现变更日志“learning.json.log”不属于当前的记录文件“learning.json”，未应用，已另存为“learning.json."
                      "log.mismatched”；记录按该文件现有内容读取。";
    {
        const auto model = bed.launch();
        ASSERT_TRUE(model->records().healthy());
        EXPECT_EQ(model->records().store().sessions.size(), 2u);
        ASSERT_TRUE(model->navigation().message());
        EXPECT_EQ(*model->navigation().message(), text);
        const auto& events = model->records().store().auditEvents;
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const AuditEvent& e) { return e.detail == text; }));
    }
    EXPECT_EQ(bytesOf(fs::path(logFile) += ".mismatched"), log);
    const auto relaunched = bed.launch();
    EXPECT_EQ(relaunched->records().store().sessions.size(), 2u);
    EXPECT_EQ(std::count_if(relaunched->records().store().auditEvents.begin(), relaunched->records().store().auditEvents.end(),
                            [&](const AuditEvent& e) { return e.detail == text; }),
              1);
}

} // namespace
