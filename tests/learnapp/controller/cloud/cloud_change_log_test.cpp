/*
 * Checks that the change log beside the member cache never carries entries from before the cache
 * was last written whole. Each case takes the home machine down one path that rewrites
 * account.json: a login, a merge, either outcome of a conflict, or a restore. Afterwards the log
 * is replayed over the cache read from disk and the result is compared with the live records.
 * Entries left from an older cache would show as a foreign digest or as old changes coming back.
 */
#include "learnapp/controller/records/records_edit.hpp"
#include "learnkit/records/records_log.hpp"
#include "learnkit/support/crypto.hpp"
#include "support/cloud_test_support.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace learnkit;
using namespace testsupport;

namespace {

// A member cache left by an earlier run, with a change it lacks logged beside it.
void leaveCacheWithLoggedRename(const std::filesystem::path& folder, const CloudLocalCache& cache, const std::string& name)
{
    const auto file = folder / "account.json";
    // Written first, because the storage below identifies the file as it is on disk and ties its
    // log to it.
    learnapp::writeCloudCache(folder, cache);
    // A copy, so the rename that follows reaches the log and not the cache.
    auto records = cache.snapshot.learning;
    learnapp::RecordsStorage storage(file);
    storage.adopt(records, 0, learnapp::identifyRecordsFile(file));
    // The edit is a temporary that works on the records by reference; they hold the new name by
    // the time of the append.
    learnapp::RecordsEdit(records, nullptr).students[0].name = name;
    storage.append(records);
}

// The log beside the member cache holds nothing older than the cache: there is none, or it names the
// cache as it is, and a reader that replays every entry it holds, whatever file it names, gets the
// live records.
void expectLogExtendsTheCacheAsItIs(Member& m)
{
    const auto file = m->records().directory() / "account.json";
    const auto bytes = learnapp::readFileIfPresent(file);
    ASSERT_TRUE(bytes);
    // Not const, because the replay applies the log's entries to these records in place.
    auto cache = json::decode<CloudLocalCache>(*bytes);
    if (const auto log = learnapp::readFileIfPresent(learnapp::RecordsStorage::logOf(file))) {
        ASSERT_TRUE(log->starts_with(recordsLog::header));
        // The digest of the file the log belongs to follows directly after the header.
        const auto named = log->substr(recordsLog::header.size(), sizeof(Sha256Digest));
        const auto digest = recordsLog::fileDigest(*bytes);
        EXPECT_EQ(named, std::string(digest.begin(), digest.end())) << "the log names another file";
        // The base is filled from the log's own digest instead of the cache's, so the replay takes
        // the entries even when they name another file. Stale ones then show up in the comparison
        // below.
        recordsLog::Base whatItNames;
        std::memcpy(whatItNames.file.data(), named.data(), whatItNames.file.size());
        recordsLog::replay(*log, cache.snapshot.learning, whatItNames);
    }
    // Compared as encoded text, which covers every field that is written to disk.
    EXPECT_EQ(json::encode(cache.snapshot.learning), json::encode(m->records().store()));
}

} // namespace

TEST(CloudChangeLog, EveryWholeWriteOfTheMemberCacheRestartsItsLog)
{
    const struct {
        const char* name;
        std::function<void(TwoMachines&)> run;
    } cases[] = {
        {"a login over a cache left conflicted (no sync follows)",
         [](TwoMachines& t) {
             // The last value marks the cache as conflicted, which keeps the login from syncing.
             leaveCacheWithLoggedRename(memberFolder(t.home.bed, t.server),
                                        CloudLocalCache{cloudSnapshot(), std::nullopt, std::nullopt, std::nullopt, true},
                                        "日志里的名字");
             ASSERT_TRUE(login(*t.home, t.server));
             ASSERT_TRUE(t.home.cloud().cloudConflict());
         }},
        {"a sync merging another machine's change",
         [](TwoMachines& t) {
             ASSERT_TRUE(login(*t.home, t.server));
             t.home.addStudentAndSync(3, "小华");
             // The school machine logs in after home has pushed student 3 and then adds student 4,
             // so home's next sync has a foreign change to merge.
             ASSERT_TRUE(login(*t.school, t.server));
             t.school.addStudentAndSync(4, "小明");
             ASSERT_TRUE(sync(*t.home));
             ASSERT_EQ(t.home.studentName(4), "小明");
         }},
        {"a conflict resolved by keeping the account's version",
         [](TwoMachines& t) {
             t.conflict();
             // Added after the conflict arose, so there is a local change that the account's
             // version does not have.
             t.home.addStudent(5, "冲突后加的");
             t.home.cloud().resolveCloudConflict(false);
             ASSERT_TRUE(cloudIdle(*t.home));
             ASSERT_EQ(t.home.studentName(3), "学校改的");
         }},
        {"a conflict resolved by keeping this machine's version",
         [](TwoMachines& t) {
             t.conflict();
             t.home.cloud().resolveCloudConflict(true);
             ASSERT_TRUE(cloudIdle(*t.home));
             ASSERT_EQ(t.home.studentName(3), "家里改的");
         }},
        {"a backup restored just after a rename",
         [](TwoMachines& t) {
             ASSERT_TRUE(login(*t.home, t.server));
             t.home.addStudentAndSync(3, "小华");
             t.home.addStudentAndSync(4, "小明");
             t.home.cloud().refreshCloudBackups();
             ASSERT_TRUE(cloudIdle(*t.home));
             ASSERT_FALSE(t.home.cloud().cloudBackups().empty());
             // The newest backup before the head: student 3 without student 4.
             const auto revision = t.home.cloud().cloudBackups().back().revision;
             // Made after the list of backups was loaded and just before the restore. If its log
             // entry outlived the restore, the replay would bring this name back.
             t.home.renameStudent(3, "恢复前改的");
             t.home.cloud().restoreCloudBackup(revision);
             ASSERT_TRUE(cloudIdle(*t.home));
             ASSERT_EQ(t.home.studentName(3), "小华");
             // An empty name means that the student is not there.
             ASSERT_EQ(t.home.studentName(4), "");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoMachines machines;
        c.run(machines);
        // An ASSERT inside a case leaves only its lambda, so the loop has to look for the failure
        // before it goes on to the log.
        if (::testing::Test::HasFatalFailure()) continue;
        expectLogExtendsTheCacheAsItIs(machines.home);
    }
}
