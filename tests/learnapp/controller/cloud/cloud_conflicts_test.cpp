/*
 * Plays member machines against a fake cloud server and checks the two ways to replace records by
 * choice: settling a conflict for one side, and restoring a backup. The tests follow the server's
 * revision number, the cached copy on disk and the conflicts folder, where both replaced versions
 * are kept. Failures are produced by scripting replies before the call that will receive them.
 * Cloud work finishes later, so a call that reaches the server is followed by cloudIdle() before
 * its results are read.
 */
#include "support/cloud_test_support.hpp"
#include "support/practice_fixture.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using namespace testsupport;

TEST(CloudConflicts, TwoMachinesConflictKeepBothCopiesAndResolveByKeepingThisMachine)
{
    TwoMachines machines;
    machines.conflict();
    auto& home = machines.home;
    EXPECT_TRUE(home.cloud().cloudConflict());
    EXPECT_EQ(home.studentName(3), "家里改的");
    // The flag is optional in the cache, and a missing one counts as no conflict.
    EXPECT_TRUE(memberCache(*home).conflicted.value_or(false));
    // One pair: the local copy and the cloud's.
    ASSERT_EQ(conflictFiles(*home).size(), 2u);
    const auto status = home.cloud().cloudStatus();
    EXPECT_FALSE(status.empty());

    // A pending conflict stops every cycle.
    const auto seen = machines.server.log().count();
    home.cloud().syncCloud();
    EXPECT_FALSE(home.cloud().cloudBusy());
    EXPECT_EQ(machines.server.log().count(), seen);

    // True keeps this machine's version, false the account's.
    home.cloud().resolveCloudConflict(true);
    ASSERT_TRUE(cloudIdle(*home));
    EXPECT_EQ(home.cloud().cloudStatus(), "已保留所选版本 · 双方原始副本仍有备份");
    EXPECT_FALSE(home.cloud().cloudConflict());
    EXPECT_FALSE(home.cloud().cloudDirty());
    // The base moves to the server's head both in memory and in the cache file, so the next cycle
    // compares against the version just kept.
    EXPECT_EQ(home.cloud().cloudBase()->revision, machines.server.currentRevision());
    EXPECT_EQ(memberCache(*home).base->revision, machines.server.currentRevision());
    EXPECT_EQ(memberCache(*home).conflicted, false);
    const auto files = conflictFiles(*home);
    // Settling the conflict writes a second pair beside the first: four files, two of them local
    // copies.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return f.ends_with("-local.json"); }), 2);
    // Octal 0600: the owner may read and write, nobody else has access.
    for (const auto& file : files) EXPECT_EQ(permissions(home->records().directory() / "conflicts" / file), 0600u) << file;

    // The other machine takes the kept version with its next cycle; nothing stops the cycles any more.
    ASSERT_TRUE(sync(*machines.school));
    EXPECT_EQ(machines.school.studentName(3), "家里改的");
    ASSERT_TRUE(sync(*home));
    EXPECT_EQ(home.cloud().cloudStatus(), "已同步 · 云端备份版本 " + std::to_string(machines.server.currentRevision()));
}

TEST(CloudConflicts, KeepingTheAccountsVersionPushesNothing)
{
    TwoMachines machines;
    machines.conflict();
    auto& home = machines.home;
    const auto revision = machines.server.currentRevision();
    // Counted before the call, so that the pushes made while building the conflict are left out.
    const auto pushes = requests(machines.server, "PUT").size();
    home.cloud().resolveCloudConflict(false);
    ASSERT_TRUE(cloudIdle(*home));
    EXPECT_EQ(home.studentName(3), "学校改的");
    EXPECT_EQ(requests(machines.server, "PUT").size(), pushes);
    // Nothing was pushed, so the base is the revision the server already had.
    EXPECT_EQ(home.cloud().cloudBase()->revision, revision);
    EXPECT_EQ(memberCache(*home).snapshot.learning.students.size(), home->records().store().students.size());
    EXPECT_EQ(memberCache(*home).conflicted, false);
}

TEST(CloudConflicts, AFailedResolutionKeepsTheConflictAndTheRecords)
{
    TwoMachines machines;
    machines.conflict();
    auto& home = machines.home;
    const auto store = json::encode(home->records().store());
    // Replies are used in the order they are scripted: the first answers the request for the
    // current revision, the second turns down the push that follows.
    machines.server.script(currentRevisionReply(machines.server));
    machines.server.script(serviceError(409, "revision_conflict", "云端资料已被其他设备更新"));
    home.cloud().resolveCloudConflict(true);
    ASSERT_TRUE(cloudIdle(*home));
    EXPECT_EQ(home.cloud().cloudStatus(), "云端资料已被其他设备更新");
    EXPECT_TRUE(home.cloud().cloudConflict());
    EXPECT_EQ(json::encode(home->records().store()), store);
    // The second pair is written before the push, so it is there even though the push was refused.
    EXPECT_EQ(conflictFiles(*home).size(), 4u);
}

TEST(CloudConflicts, KeepingTheServerVersionOfAnAccountWithoutRecordsIsRefused)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    // Revision 0 without a snapshot is how the server describes an account that has no records
    // yet.
    server.script({200, R"({"revision":0})"});
    m.cloud().resolveCloudConflict(false);
    ASSERT_TRUE(cloudIdle(*m));
    EXPECT_EQ(m.cloud().cloudStatus(), "云端没有可恢复的备份。");
}

TEST(CloudBackups, ABackupIsListedAndRestoredAsANewHeadKeepingWhatItReplaced)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    m.addStudentAndSync(5, "小红");
    m.addStudentAndSync(6, "小刚");
    const auto head = server.currentRevision();

    m.cloud().refreshCloudBackups();
    ASSERT_TRUE(cloudIdle(*m));
    // Every revision before the head is listed, but not the head itself: with a head of 3 there
    // are 2 backups.
    ASSERT_EQ(m.cloud().cloudBackups().size(), static_cast<std::size_t>(head - 1));
    // The list runs from old to new, so the front is the oldest backup.
    const auto restored = m.cloud().cloudBackups().front().revision; // before either student

    m.cloud().restoreCloudBackup(restored);
    ASSERT_TRUE(cloudIdle(*m));
    // Restoring does not turn the server back. The old content is pushed as a new revision on top
    // of the head.
    EXPECT_EQ(server.currentRevision(), head + 1);
    EXPECT_EQ(m.cloud().cloudStatus(),
              "已恢复备份 " + std::to_string(restored) + " · 当前云端版本 " + std::to_string(head + 1) + "，恢复前记录仍有备份");
    EXPECT_EQ(m.studentName(5), "");
    EXPECT_EQ(m.cloud().cloudBase()->revision, head + 1);
    const auto put = nlohmann::json::parse(requests(server, "PUT").back().body);
    // The push names the head it replaces, which lets the server refuse it if another machine has
    // moved the head meanwhile.
    EXPECT_EQ(put["baseRevision"], head);
    // The records replaced and the head they replaced are kept as a pair.
    const auto files = conflictFiles(*m);
    ASSERT_EQ(files.size(), 2u);
    // The two files differ in shape: the cloud copy is a revision with its number, the local one a
    // bare snapshot.
    const auto cloudFile
        = json::decode<CloudRevision>(*learnapp::readFileIfPresent(m->records().directory() / "conflicts" / files[0]));
    EXPECT_EQ(cloudFile.revision, head);
    const auto localFile
        = json::decode<CloudSnapshot>(*learnapp::readFileIfPresent(m->records().directory() / "conflicts" / files[1]));
    // The copy still has students 5 and 6, which the restored records lack, hence two more.
    EXPECT_EQ(localFile.learning.students.size(), m->records().store().students.size() + 2);
}

TEST(CloudBackups, AFailedRestoreChangesNothingHereAndAFailedListKeepsTheOldOne)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    m.addStudentAndSync(5, "小红");
    m.cloud().refreshCloudBackups();
    ASSERT_TRUE(cloudIdle(*m));
    const auto backups = m.cloud().cloudBackups();
    ASSERT_FALSE(backups.empty());

    server.script(serviceError(503, "unavailable", "服务维护中"));
    m.cloud().refreshCloudBackups();
    ASSERT_TRUE(cloudIdle(*m));
    EXPECT_EQ(m.cloud().cloudStatus(), "服务维护中");
    // A failed refresh leaves the earlier list in place instead of emptying it.
    EXPECT_EQ(m.cloud().cloudBackups(), backups);

    const auto store = json::encode(m->records().store());
    // The raw text of the cache file, so even a rewrite that changed a single byte would be
    // noticed.
    const auto cacheText = learnapp::readFileIfPresent(m->records().directory() / "account.json");
    server.script(serviceError(404, "backup_not_found", "找不到这个备份。"));
    m.cloud().restoreCloudBackup(99);
    ASSERT_TRUE(cloudIdle(*m));
    EXPECT_EQ(m.cloud().cloudStatus(), "恢复失败，原资料保留：找不到这个备份。");
    EXPECT_EQ(json::encode(m->records().store()), store);
    EXPECT_EQ(learnapp::readFileIfPresent(m->records().directory() / "account.json"), cacheText);
}

TEST(CloudBackups, TheListLoadsDuringPracticeButResolvingAndRestoringDoNothing)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    m.enterPractice();
    // Counted after practice has begun, so requests from the login do not matter.
    const auto seen = server.log().count();
    m.cloud().resolveCloudConflict(true);
    m.cloud().restoreCloudBackup(1);
    // Checked without waiting: both calls return before starting any cloud work.
    EXPECT_FALSE(m.cloud().cloudBusy());
    EXPECT_EQ(server.log().count(), seen);
    m.cloud().refreshCloudBackups();
    ASSERT_TRUE(cloudIdle(*m));
    // Exactly one more request, the one for the list; the two ignored calls added none.
    EXPECT_EQ(server.log().count(), seen + 1);
}
