/*
 * Logs a test member in and out against a fake cloud service and checks what each outcome leaves
 * behind in the session, the keyring, the member folder and the records in use. The server is set
 * up before the member that talks to it, and replies queued with script are used up in order by
 * the requests that follow. A login that works moves the records to the account's own folder and
 * ends with a sync. One that fails must leave the earlier records, folder and keyring as they
 * were. Status texts are compared word for word, so rewording a message breaks these tests.
 */
#include "learnapp/controller/cloud/cloud_exchange.hpp"
#include "support/cloud_test_support.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using namespace testsupport;

namespace {

// What an earlier login on this machine left in the member folder.
void leaveMemberCache(const AppModelTestBed& bed, const FakeCloudServer& server, CloudLocalCache cache)
{
    // Has to run before the login, which reads this file as the account's local state.
    learnapp::writeCloudCache(memberFolder(bed, server), cache);
}

} // namespace

TEST(CloudLogin, AFirstLoginInstallsTheAccountsRecordsAndKeepsTheSession)
{
    FakeCloudServer server;
    server.storeRevision(json::encode(cloudSnapshot()));
    Member m(server);
    // Taken before the login so that the end of the test can show this machine's own file is
    // unchanged, byte for byte.
    const auto localText = learnapp::readFileIfPresent(m.bed.recordsFile());
    m.cloud().openCloudAccount();
    // Typed with slashes at the end: saved without them, the same member folder.
    m.cloud().loginCloud(server.endpoint() + "//", FakeCloudServer::username, FakeCloudServer::password, false);
    // Checked before any waiting: loginCloud returns while the work is still going on, so the busy
    // flag and the progress text are visible only here.
    EXPECT_TRUE(m.cloud().cloudBusy());
    EXPECT_EQ(m.cloud().cloudStatus(), "正在验证账号并读取云端资料…");
    ASSERT_TRUE(cloudIdle(*m));
    // Must stop the test when there is no session, because the lines below dereference it.
    ASSERT_TRUE(m.cloud().cloudSession()) << m.cloud().cloudStatus();

    EXPECT_EQ(m.bed.credentials->session, m.cloud().cloudSession());
    EXPECT_EQ(m.cloud().cloudSession()->account, fakeAccount());
    EXPECT_EQ(m.cloud().cloudEndpoint(), server.endpoint());
    EXPECT_EQ(m.bed.settings->text("cloudEndpoint"), server.endpoint());
    // The records in use now come from the account's folder, which only its owner may enter (mode
    // 0700).
    EXPECT_EQ(m->records().directory(), memberFolder(m.bed, server));
    EXPECT_EQ(permissions(m->records().directory()), 0700u);
    EXPECT_EQ(m->records().store().sessions.size(), 1u);
    EXPECT_EQ(m->records().store().attempts.front().id, fixedID(20));
    EXPECT_FALSE(m.cloud().cloudVisible());
    EXPECT_FALSE(m.cloud().cloudLocalMode());
    EXPECT_EQ(learnapp::readFileIfPresent(m.bed.recordsFile()), localText);
    // The login ends with a sync of its own.
    EXPECT_EQ(m.cloud().cloudStatus(), "已同步 · 云端备份版本 " + std::to_string(server.currentRevision()));
    // The cache has to record the revision just synced, since later syncs work out changes against
    // that base.
    EXPECT_EQ(memberCache(*m).base->revision, server.currentRevision());
}

TEST(CloudLogin, ImportingTakesThisMachinesRecordsAlongAndTheSyncSendsThem)
{
    FakeCloudServer server;
    Member m(server);
    // The test stores no revision on the server itself, so the attempt it looks for there is the
    // one from this local file.
    auto local = cloudSnapshot().learning;
    m.bed.writeRecords(local);
    ASSERT_TRUE(login(*m, server, true));
    EXPECT_EQ(m->records().store().attempts.size(), 1u);
    const auto sent = json::decode<CloudSnapshot>(server.currentSnapshot());
    EXPECT_EQ(sent.learning.attempts.size(), 1u);
    EXPECT_EQ(m.cloud().cloudStatus(), "已同步 · 云端备份版本 " + std::to_string(server.currentRevision()));
    // The original local file stays.
    EXPECT_TRUE(std::filesystem::exists(m.bed.recordsFile()));
}

TEST(CloudLogin, ImportingTakesAlongChangesStillOnlyInTheChangeLog)
{
    FakeCloudServer server;
    Member m(server);
    m.addStudent(7, "刚添加的学生");
    // Without this check the test could pass on a change already folded into the main records
    // file, and the log would go unproven.
    ASSERT_TRUE(std::filesystem::exists(m.bed.recordsFile().string() + ".log"));
    ASSERT_TRUE(login(*m, server, true));
    const auto sent = json::decode<CloudSnapshot>(server.currentSnapshot());
    EXPECT_TRUE(std::ranges::any_of(sent.learning.students, [](const StudentProfile& s) { return s.name == "刚添加的学生"; }));
}

TEST(CloudLogin, AnImportThatContradictsTheAccountFailsAndChangesNothing)
{
    FakeCloudServer server;
    Member m(server);
    // The cache has no base revision and holds the sample student under the sample name. The local
    // file below gives the same student another name, so the import meets two values for one
    // record.
    leaveMemberCache(m.bed, server, CloudLocalCache{cloudSnapshot(), std::nullopt, std::nullopt, std::nullopt, false});
    auto local = cloudSnapshot().learning;
    local.students.front().name = "另一个名字";
    m.bed.writeRecords(local);
    // The whole store is encoded for comparison, so a half-applied import would show up in
    // whichever record it touched.
    const auto store = json::encode(m->records().store());

    // A true result from login means that the attempt has ended, not that it worked. Success or
    // failure is read from the status and the session.
    ASSERT_TRUE(login(*m, server, true));
    EXPECT_TRUE(m.cloud().cloudStatus().starts_with("登录未完成：")) << m.cloud().cloudStatus();
    EXPECT_TRUE(m.cloud().cloudStatus().ends_with("。原有本地资料未替换。"));
    EXPECT_FALSE(m.cloud().cloudSession());
    EXPECT_EQ(json::encode(m->records().store()), store);
    EXPECT_EQ(m.bed.credentials->session, std::nullopt);
}

TEST(CloudLogin, RefusedWhileASessionIsOpen)
{
    FakeCloudServer server;
    Member m(server);
    // The record is given no end time, which is what makes the session count as open.
    SessionRecord open({"c1"}, "练习", "focus", std::nullopt);
    m->records().change([&](learnapp::RecordsEdit& s) { s.sessions.push_back(open); });
    m.cloud().loginCloud(server.endpoint(), FakeCloudServer::username, FakeCloudServer::password, false);
    // The refusal comes within the call, so nothing is waited for, and the empty server log shows
    // that no request went out.
    EXPECT_FALSE(m.cloud().cloudBusy());
    EXPECT_EQ(m.cloud().cloudStatus(), "请先完成学习、批改和同步，再登录或切换账号。");
    EXPECT_EQ(server.log().count(), 0);
}

TEST(CloudLogin, AFailureAtAnyStepLeavesThePreviousStateInPlace)
{
    // One way to fail: arrange prepares it on a fresh member, and description is the text expected
    // right after the failure prefix. An empty description accepts whatever reason follows.
    struct Case {
        const char* name;
        std::function<void(Member&)> arrange;
        std::string description;
    };
    const std::vector<Case> cases{
        {"wrong password", [](Member& m) { m.server.script(serviceError(401, "invalid_credentials", "用户名或密码错误。")); },
         "用户名或密码错误"},
        {"pull fails",
         [](Member& m) {
             // Accepts the password, so that the 503 queued behind it meets the pull and not the
             // login request.
             m.server.script(
                 {200,
                  R"({"account":{"id":"5C3E0D8A-7B41-4F2A-9E6D-1A2B3C4D5E6F","username":"mei"},"token":"t","expiresAt":1})"});
             m.server.script(serviceError(503, "unavailable", "服务维护中"));
         },
         "服务维护中"},
        {"keyring fails", [](Member& m) { m.bed.credentials->saveFailure = "钥匙串不可用"; }, "钥匙串不可用"},
        {"damaged member cache",
         [](Member& m) { AppModelTestBed::writeFile(memberFolder(m.bed, m.server) / "account.json", "{not json"); }, ""},
    };
    // Server and member are built anew for each case, so leftover scripted replies or a failing
    // keyring can't reach the next one.
    for (const auto& c : cases) {
        FakeCloudServer server;
        Member m(server);
        c.arrange(m);
        const auto store = json::encode(m->records().store());
        ASSERT_TRUE(login(*m, server)) << c.name;
        const auto& status = m.cloud().cloudStatus();
        EXPECT_TRUE(status.starts_with("登录未完成：" + c.description)) << c.name << ": " << status;
        EXPECT_TRUE(status.ends_with("。原有本地资料未替换。")) << c.name;
        EXPECT_FALSE(m.cloud().cloudSession()) << c.name;
        // Still the machine's own root: the switch to the member folder must not happen before the
        // steps that can fail are over.
        EXPECT_EQ(m->records().directory(), m.bed.root) << c.name;
        EXPECT_EQ(json::encode(m->records().store()), store) << c.name;
        EXPECT_EQ(m.bed.credentials->session, std::nullopt) << c.name;
    }
}

TEST(CloudLogin, AMemberCacheThatCannotBeWrittenPutsTheKeyringBack)
{
    FakeCloudServer server;
    Member m(server);
    // Only the cache file is made unwritable, so the login gets past the service and fails when it
    // stores the account locally.
    m.bed.breakWrites(memberFolder(m.bed, server) / "account.json");
    ASSERT_TRUE(login(*m, server));
    EXPECT_TRUE(m.cloud().cloudStatus().starts_with("登录未完成：")) << m.cloud().cloudStatus();
    EXPECT_FALSE(m.cloud().cloudSession());
    // Polled instead of checked once, so the test doesn't depend on the keyring being cleared by
    // the moment the login reports its end.
    EXPECT_TRUE(waitUntil([&] { return !m.bed.credentials->session; }, 10000));
}

TEST(CloudLogin, AConflictAtLoginKeepsBothVersionsBeforeTakingOver)
{
    FakeCloudServer server;
    auto remote = cloudSnapshot();
    remote.learning.students.front().name = "云端名字";
    server.storeRevision(json::encode(remote));
    Member m(server);
    // This machine changed the same student since the revision it last merged with.
    auto cached = cloudSnapshot();
    cached.learning.students.front().name = "本机名字";
    // Three names now exist for one student: the sample's in base revision 1, one in the cache and
    // one on the server. Both sides moved away from the base, so neither can win by itself.
    leaveMemberCache(m.bed, server,
                     CloudLocalCache{cached, CloudRevision{1, cloudSnapshot(), std::nullopt}, Date(50), std::nullopt, false});
    // Counted before the login to show that a conflict sends nothing that would overwrite the
    // account's version.
    const auto pushes = requests(server, "PUT").size();

    ASSERT_TRUE(login(*m, server));
    EXPECT_TRUE(m.cloud().cloudConflict());
    EXPECT_EQ(m.cloud().cloudStatus(), "已登录 · 本机与云端有冲突，双方已保留，请选择需要的版本");
    EXPECT_EQ(m.studentName(1), "本机名字");
    // Still the time from the cache, because a login that ends in a conflict doesn't count as a
    // sync.
    EXPECT_EQ(m.cloud().cloudLastSync(), Date(50));
    EXPECT_EQ(requests(server, "PUT").size(), pushes);
    const auto files = conflictFiles(*m);
    // Guards the indexing below, which relies on the cloud file sorting before the local one.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files[0].ends_with("-cloud.json"));
    EXPECT_TRUE(files[1].ends_with("-local.json"));
    // Both names share their first 36 characters, which ties the two files to the same conflict.
    EXPECT_EQ(files[0].substr(0, 36), files[1].substr(0, 36));
    EXPECT_EQ(permissions(m->records().directory() / "conflicts"), 0700u);
    EXPECT_EQ(permissions(m->records().directory() / "conflicts" / files[0]), 0600u);
    EXPECT_EQ(memberCache(*m).conflicted, true);

    // A cache marked conflicted is installed as it is on the next login too, and keeps both again.
    ASSERT_TRUE(login(*m, server));
    EXPECT_EQ(m.cloud().cloudStatus(), "已登录 · 本机与云端有冲突，双方已保留，请选择需要的版本");
    // Two files from each login: the second pair is added beside the first and replaces nothing.
    EXPECT_EQ(conflictFiles(*m).size(), 4u);
}

TEST(CloudLogin, LogoutReturnsToThisMachinesRecordsOnceEverythingIsSent)
{
    FakeCloudServer server;
    Member m(server);
    auto local = cloudSnapshot().learning;
    m.bed.writeRecords(local);
    ASSERT_TRUE(login(*m, server));
    // Remembered now because the directory changes at logout, and the cache left there is checked
    // afterwards.
    const auto folder = m->records().directory();

    // Unsent records and the network down: refused.
    m.addStudent(5, "小红");
    // Logging out first tries to send what is unsent, so this one failure is enough to stop it.
    server.script(serviceError(503, "unavailable", "服务维护中"));
    m.cloud().logoutCloud();
    ASSERT_TRUE(cloudIdle(*m));
    EXPECT_EQ(m.cloud().cloudStatus(), "仍有记录未同步，请同步成功后退出账号。");
    EXPECT_TRUE(m.cloud().cloudSession());

    // Everything sent, but the service's logout fails.
    ASSERT_TRUE(sync(*m));
    // With nothing left to send, logout still pulls before it calls the service's own logout. The
    // first reply serves that pull and the 503 then lands on the logout request.
    server.script(currentRevisionReply(server));
    server.script(serviceError(503, "unavailable", "服务维护中"));
    m.cloud().logoutCloud();
    ASSERT_TRUE(cloudIdle(*m));
    EXPECT_EQ(m.cloud().cloudStatus(), "退出未完成：服务维护中");
    EXPECT_TRUE(m.cloud().cloudSession());

    // No scripted replies are left, so the server answers normally and the logout goes through.
    m.cloud().logoutCloud();
    ASSERT_TRUE(cloudIdle(*m));
    EXPECT_EQ(m.cloud().cloudStatus(), "已退出会员账号 · 账号资料仍有云端备份");
    EXPECT_FALSE(m.cloud().cloudSession());
    EXPECT_EQ(m.bed.credentials->session, std::nullopt);
    EXPECT_EQ(requests(server, "POST").back().target, "/v1/auth/logout");
    EXPECT_EQ(m->records().directory(), m.bed.root);
    // Logging out leaves the account's cache on disk.
    EXPECT_TRUE(std::filesystem::exists(folder / "account.json"));
    EXPECT_EQ(m->records().store().attempts.size(), local.attempts.size());
    // An empty name means no such student: 小红 was added to the account's records and must not show
    // up in this machine's own.
    EXPECT_EQ(m.studentName(5), "");
    EXPECT_TRUE(m->selection().usingCambridge());
    EXPECT_FALSE(m.cloud().cloudLocalMode());
    EXPECT_TRUE(m.cloud().cloudBackups().empty());
}
