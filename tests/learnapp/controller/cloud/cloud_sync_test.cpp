/*
 * Runs sync cycles against a fake cloud service and checks which requests go out and what is kept
 * when something goes wrong. A cycle pulls the service's head, merges it with the local records
 * and pushes only if there is something to send, naming the pulled revision as its base. The base
 * revision is held in memory and in the member cache, and both have to move together. Most tests
 * take their baselines after the login, because the login itself already syncs. Other machines,
 * lost races and failures are played by storing revisions directly or by scripting replies, which
 * must be queued in the order the cycle asks for them.
 */
#include "learnkit/cloud/cloud_merge.hpp"
#include "support/cloud_test_support.hpp"
#include "support/practice_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace learnkit;
using namespace testsupport;

namespace {

// Used both in the scripted reply and in the expected status, which has to pass the service's text
// on unchanged.
const std::string raceMessage = "云端资料已被其他设备更新，请重新同步";

// Another machine's push: the account's records with one more student.
void pushElsewhere(FakeCloudServer& server, int student, const std::string& name)
{
    // Starts from the server's present snapshot, so the new revision only adds a student. Building
    // it from anything else could drop records and turn a simple merge into something else.
    auto snapshot = json::decode<CloudSnapshot>(server.currentSnapshot());
    snapshot.learning.students.push_back(cloudStudent(student, 780000000, name));
    server.storeRevision(json::encode(snapshot));
}

// Loses the given number of races in a row. Each takes two replies, a good pull and then a 409 for
// the push that follows, so a count of 2 queues four replies and the third try meets the server's
// normal behaviour.
void scriptRaces(FakeCloudServer& server, int count)
{
    for (int i = 0; i < count; ++i) {
        server.script(currentRevisionReply(server));
        server.script(serviceError(409, "revision_conflict", raceMessage));
    }
}

} // namespace

TEST(CloudSync, SignedOutOrWithAConflictPendingATickChangesNothing)
{
    FakeCloudServer server;
    Member signedOut(server);
    const auto status = signedOut.cloud().cloudStatus();
    signedOut.cloud().syncCloud();
    // Without a session the call returns with nothing started, so there is nothing to wait for.
    EXPECT_FALSE(signedOut.cloud().cloudBusy());
    EXPECT_EQ(signedOut.cloud().cloudStatus(), status);
    EXPECT_EQ(server.log().count(), 0);
}

TEST(CloudSync, AnUnchangedAccountIsPulledOnlyAndALocalChangeIsPushedOnThePulledRevision)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    // Read after the login, whose closing sync may have stored a revision already.
    const auto revision = server.currentRevision();
    const auto pushes = requests(server, "PUT").size();

    ASSERT_TRUE(sync(*m));
    EXPECT_EQ(requests(server, "PUT").size(), pushes);
    EXPECT_EQ(m.cloud().cloudStatus(), "已同步 · 云端备份版本 " + std::to_string(revision));
    EXPECT_FALSE(m.cloud().cloudDirty());

    m.addStudent(5, "小红");
    EXPECT_TRUE(m.cloud().cloudDirty());
    EXPECT_EQ(m.cloud().cloudStatus(), "本机已保存 · 等待云端同步");
    ASSERT_TRUE(sync(*m));
    const auto sent = nlohmann::json::parse(requests(server, "PUT").back().body);
    // The push names the revision it was merged with, which lets the service turn it down if
    // another machine got in between.
    EXPECT_EQ(sent["baseRevision"], revision);
    EXPECT_EQ(server.currentRevision(), revision + 1);
    // Base in memory, base in the cache and status must all name the new revision. If one lagged
    // behind, the next cycle would compare with the wrong state.
    EXPECT_EQ(m.cloud().cloudBase()->revision, revision + 1);
    EXPECT_EQ(memberCache(*m).base->revision, revision + 1);
    EXPECT_EQ(memberCache(*m).lastSync, m.cloud().cloudLastSync());
    EXPECT_EQ(m.cloud().cloudStatus(), "已同步 · 云端备份版本 " + std::to_string(revision + 1));
    EXPECT_EQ(permissions(m->directory() / "account.json"), 0600u);
    EXPECT_EQ(permissions(m->directory()), 0700u);
    EXPECT_EQ(permissions(m->directory().parent_path()), 0700u);
}

// The launch's sync runs once at once; every tick of the minute ticker runs another.
// Every minute's cycle while nothing changes on either side: one pull, nothing pushed, nothing written.
TEST(CloudSync, AnIdleCycleOnlyPullsAndWritesNothing)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    const auto cache = m->directory() / "account.json";
    // Compared as raw text later, so even a rewrite that changed only a timestamp would be
    // noticed.
    const auto cacheText = learnapp::readFileIfPresent(cache);
    const auto pushes = requests(server, "PUT").size();
    const auto pulls = requests(server, "GET").size();
    const auto revision = server.currentRevision();

    for (int minute = 1; minute <= 2; ++minute) {
        m.bed.pass(60);
        ASSERT_TRUE(sync(*m));
        EXPECT_EQ(m.cloud().cloudStatus(), "已同步 · 云端备份版本 " + std::to_string(revision));
        // The sync time moves on in memory while the cache file keeps its text, so after idle
        // cycles the time on disk is older than the one shown.
        EXPECT_EQ(m.cloud().cloudLastSync(), m.bed.clock->date);
    }
    EXPECT_EQ(requests(server, "GET").size(), pulls + 2);
    EXPECT_EQ(requests(server, "PUT").size(), pushes);
    EXPECT_EQ(learnapp::readFileIfPresent(cache), cacheText);
    // An idle cycle mustn't put its news in the change log beside the cache either.
    EXPECT_FALSE(std::filesystem::exists(learnapp::RecordsStorage::logOf(cache)));

    // Changed elsewhere only: the account's records come in, nothing goes out.
    pushElsewhere(server, 8, "小明");
    ASSERT_TRUE(sync(*m));
    EXPECT_EQ(m.studentName(8), "小明");
    EXPECT_EQ(requests(server, "PUT").size(), pushes);
    // Incoming records do get written: the cache takes over the new revision as its base together
    // with the merged records.
    EXPECT_EQ(memberCache(*m).base->revision, revision + 1);
    EXPECT_EQ(json::encode(memberCache(*m).snapshot.learning), json::encode(m->store()));
}

TEST(CloudSync, TheScheduledSyncRunsAtOnceAndOnEveryTick)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    m.bed.pass(60);
    // The clock was moved on after the login, so a last sync equal to this time can only come from
    // the sync that startCloudSync runs.
    const auto launched = m.bed.clock->date;
    m.cloud().startCloudSync();
    // Waits for both conditions, since the sync time alone doesn't say that the cycle has
    // finished.
    ASSERT_TRUE(waitUntil([&] { return m.cloud().cloudLastSync() == launched && !m.cloud().cloudBusy(); }, 30000));

    pushElsewhere(server, 8, "小明");
    m.bed.pass(60);
    // The tick is fired by hand. Moving the clock first gives this sync a time of its own to be
    // recognised by.
    m.bed.clock->fire("cloudSync");
    ASSERT_TRUE(cloudIdle(*m));
    EXPECT_EQ(m.studentName(8), "小明");
    EXPECT_EQ(m.cloud().cloudLastSync(), m.bed.clock->date);
}

TEST(CloudSync, LostRacesAreTriedTwiceMoreWithTheSameDeviceAndFreshMutationIDs)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    const auto before = requests(server, "PUT").size();
    const auto pullsBefore = requests(server, "GET").size();
    m.addStudent(5, "小红");
    scriptRaces(server, 2);
    ASSERT_TRUE(sync(*m));

    const auto puts = requests(server, "PUT");
    // Two lost pushes and the one that gets through make three; the assertion also protects the
    // loop below.
    ASSERT_EQ(puts.size(), before + 3);
    std::set<std::string> devices, mutations;
    for (auto i = before; i < puts.size(); ++i) {
        const auto body = nlohmann::json::parse(puts[i].body);
        devices.insert(body["deviceID"].get<std::string>());
        mutations.insert(body["mutationID"].get<std::string>());
    }
    // The device ID stays the same over all tries and matches the one kept in the settings.
    EXPECT_EQ(devices, std::set<std::string>{*m.bed.settings->text("cloudDeviceID")});
    // Three pushes with three different IDs: a retry counts as a new mutation, not as a repeat of
    // the refused one.
    EXPECT_EQ(mutations.size(), 3u);
    // Each try pulls again, because a push on the old revision would only lose once more.
    EXPECT_EQ(requests(server, "GET").size(), pullsBefore + 3);
    EXPECT_EQ(m.cloud().cloudStatus(), "已同步 · 云端备份版本 " + std::to_string(server.currentRevision()));

    // A third lost race ends the cycle and changes nothing here.
    m.addStudent(6, "小刚");
    const auto base = m.cloud().cloudBase()->revision;
    // Read after the student is added, so the comparison below covers the failed cycle alone.
    const auto cacheText = learnapp::readFileIfPresent(m->directory() / "account.json");
    // Three races use up the first try and both retries, so the cycle gives up.
    scriptRaces(server, 3);
    ASSERT_TRUE(sync(*m));
    EXPECT_EQ(m.cloud().cloudStatus(), "同步暂未完成：" + raceMessage + "。本机记录保留，联网后重试。");
    EXPECT_EQ(m.cloud().cloudBase()->revision, base);
    EXPECT_EQ(learnapp::readFileIfPresent(m->directory() / "account.json"), cacheText);
    EXPECT_EQ(m.studentName(6), "小刚");
}

TEST(CloudSync, AnExpiredLoginKeepsTheMemberAndTheRecords)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    m.addStudent(5, "小红");
    // Meets the pull, so the cycle stops before anything is sent.
    server.script(serviceError(401, "unauthorized", "登录已过期，请重新登录。"));
    ASSERT_TRUE(sync(*m));
    EXPECT_EQ(m.cloud().cloudStatus(), "登录已过期 · 本机记录保留，请在会员账号中重新登录后同步");
    // An expired login isn't a logout. The session stays, and with it the account's records and
    // the mark that they are still unsent.
    EXPECT_TRUE(m.cloud().cloudSession());
    EXPECT_EQ(m.studentName(5), "小红");
    EXPECT_TRUE(m.cloud().cloudDirty());
}

TEST(CloudSync, NothingLocalIsLostWhenTheServiceFailsAtAnyStep)
{
    struct Case {
        const char* name;
        int pullsFirst; // good pulls before the failing reply
        FakeCloudServer::Reply failure;
    };
    // A 200 with a body that can't be used and a redirect count as failures just as a 500 does.
    // The first three cases break the pull, the last two the push.
    const std::vector<Case> cases{
        {"pull refused", 0, serviceError(500, "internal", "服务暂时不可用")},
        {"pull not JSON", 0, {200, "<html>oops</html>", "text/html"}},
        {"pull of the wrong shape", 0, {200, R"({"revision":"x"})"}},
        {"push refused", 1, serviceError(500, "internal", "服务暂时不可用")},
        {"push answered by a redirect", 1, {302, "", "text/plain", "https://elsewhere.test/"}},
    };
    for (const auto& c : cases) {
        FakeCloudServer server;
        Member m(server);
        ASSERT_TRUE(login(*m, server)) << c.name;
        m.addStudent(5, "小红");
        const auto store = json::encode(m->store());
        const auto cacheText = learnapp::readFileIfPresent(m->directory() / "account.json");
        const auto base = m.cloud().cloudBase()->revision;
        // Good pulls go in front of the failing reply: with 0 the failure answers the GET, with 1
        // it answers the PUT after it.
        for (int i = 0; i < c.pullsFirst; ++i) server.script(currentRevisionReply(server));
        server.script(c.failure);
        // True here means only that the cycle ended; the status tells that it failed.
        ASSERT_TRUE(sync(*m)) << c.name;
        EXPECT_TRUE(m.cloud().cloudStatus().starts_with("同步暂未完成：")) << c.name << ": " << m.cloud().cloudStatus();
        EXPECT_TRUE(m.cloud().cloudStatus().ends_with("。本机记录保留，联网后重试。")) << c.name;
        EXPECT_EQ(json::encode(m->store()), store) << c.name;
        EXPECT_EQ(learnapp::readFileIfPresent(m->directory() / "account.json"), cacheText) << c.name;
        EXPECT_EQ(m.cloud().cloudBase()->revision, base) << c.name;
        // Still marked as unsent, so that a later sync picks the student up again.
        EXPECT_TRUE(m.cloud().cloudDirty()) << c.name;
    }
}

// The service stored the push but its reply could not be read: the service's head is this machine's base from
// then on, so a record changed afterwards is sent on as a change, not met as a conflict with its own upload.
TEST(CloudSync, APushWhoseReplyWasUnreadableIsTakenFromTheServicesHead)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    const auto before = server.currentRevision();
    m.addStudent(5, "小红");
    // The server stores the push and only the answer is lost, so from here the client can't tell
    // whether it arrived.
    server.cutNextReplyTo("PUT");
    ASSERT_TRUE(sync(*m));
    // Exactly one revision more: the cycle recognises its own upload in the service's head and
    // doesn't store it a second time.
    EXPECT_EQ(server.currentRevision(), before + 1);
    EXPECT_EQ(m.cloud().cloudBase()->revision, before + 1);
    EXPECT_EQ(memberCache(*m).base->revision, before + 1);
    EXPECT_EQ(m.cloud().cloudStatus(), "已同步 · 云端备份版本 " + std::to_string(before + 1));

    m.renameStudent(5, "小红红");
    ASSERT_TRUE(sync(*m));
    EXPECT_FALSE(m.cloud().cloudConflict()) << m.cloud().cloudStatus();
    // The rename goes out on the recovered base and becomes revision before + 2. With the old base
    // it would look like a change made on both sides.
    EXPECT_EQ(nlohmann::json::parse(requests(server, "PUT").back().body)["baseRevision"], before + 1);
    EXPECT_EQ(m.cloud().cloudStatus(), "已同步 · 云端备份版本 " + std::to_string(before + 2));
    const auto stored = json::decode<CloudSnapshot>(server.currentSnapshot());
    EXPECT_TRUE(CloudMerge::same(stored, CloudSnapshot{1, m->store(), std::nullopt}));
    // One entry for the student shows that the rename changed the record and didn't add a second
    // one.
    EXPECT_EQ(std::ranges::count_if(stored.learning.students, [](const auto& s) { return s.id == fixedID(5); }), 1);
    EXPECT_EQ(m.studentName(5), "小红红");
}

TEST(CloudSync, RecordsSavedWhileTheCycleWaitsAreKeptAndSentNextTime)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    // Holds the cycle at its first request, so that the next student is added while it is under
    // way. syncCloud is called directly here because the sync helper would wait for the end.
    server.holdRequests();
    m.cloud().syncCloud();
    m.addStudent(6, "小刚");
    server.release();
    ASSERT_TRUE(cloudIdle(*m));
    EXPECT_EQ(m.studentName(6), "小刚");
    EXPECT_EQ(m.cloud().cloudStatus(), "本机已保存 · 有新记录等待下一次同步");
    EXPECT_TRUE(m.cloud().cloudDirty());
    // The late student is already in the cache although it hasn't been sent, so it wouldn't be
    // lost if the program closed now.
    EXPECT_EQ(memberCache(*m).snapshot.learning.students.size(), m->store().students.size());

    ASSERT_TRUE(sync(*m));
    EXPECT_FALSE(m.cloud().cloudDirty());
    EXPECT_NE(server.currentSnapshot().find("小刚"), std::string::npos);

    // Saved before the cycle and while it waits: the first goes out now, the second now or next time,
    // and the account's own news is installed beside both.
    pushElsewhere(server, 9, "小丽");
    m.addStudent(10, "小强");
    server.holdRequests();
    m.cloud().syncCloud();
    m.addStudent(11, "小芳");
    server.release();
    ASSERT_TRUE(cloudIdle(*m));
    EXPECT_EQ(m.studentName(9), "小丽");
    EXPECT_EQ(m.studentName(11), "小芳");
    EXPECT_NE(server.currentSnapshot().find("小强"), std::string::npos);
    // The cache must match the live records after three sources came together: the pull, the
    // student sent and the one added while waiting.
    EXPECT_EQ(json::encode(memberCache(*m).snapshot.learning), json::encode(m->store()));
    ASSERT_TRUE(sync(*m));
    EXPECT_FALSE(m.cloud().cloudDirty());
    EXPECT_NE(server.currentSnapshot().find("小芳"), std::string::npos);
}

TEST(CloudSync, DuringPracticeAnotherMachinesRecordsWaitUntilTheSessionEnds)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    pushElsewhere(server, 7, "小丽");
    const auto pushes = requests(server, "PUT").size();

    m.enterPractice();
    // The pull still happens, but with a session running its result is neither merged nor answered
    // by a push.
    ASSERT_TRUE(sync(*m));
    EXPECT_EQ(m.cloud().cloudStatus(), "另一台电脑有新记录 · 本机作答已保存，交卷后合并同步");
    EXPECT_EQ(requests(server, "PUT").size(), pushes);
    EXPECT_EQ(m.studentName(7), "");

    // Ends the session by hand, as the last one in the list is the practice just entered. Only
    // then may the records be replaced.
    m->records().change([&](learnapp::RecordsEdit& s) { s.sessions[s.sessions.size() - 1].endedAt = m.bed.clock->date; });
    m->didUnlock();
    ASSERT_TRUE(sync(*m));
    EXPECT_EQ(m.studentName(7), "小丽");
    EXPECT_EQ(m.cloud().cloudStatus(), "已同步 · 云端备份版本 " + std::to_string(server.currentRevision()));
}

TEST(CloudSync, DuringPracticeLocalAnswersArePushedWithoutReplacingTheLiveRecords)
{
    FakeCloudServer server;
    Member m(server);
    ASSERT_TRUE(login(*m, server));
    m.enterPractice();
    const auto revision = server.currentRevision();
    ASSERT_TRUE(sync(*m));
    // Nobody else changed the account, so there is nothing to merge and the answers can go out in
    // the middle of the session.
    EXPECT_EQ(server.currentRevision(), revision + 1);
    EXPECT_EQ(memberCache(*m).base->revision, revision + 1);
    EXPECT_EQ(json::encode(memberCache(*m).snapshot.learning), json::encode(m->store()));
    // The session must survive the sync, since it works on the records that a merge would have
    // replaced.
    EXPECT_TRUE(m->active());
}

TEST(CloudSync, TheFirstRestoreAppliesTheMemberAIPresetAndEndsTheWait)
{
    FakeCloudServer server;
    server.storeRevision(json::encode(cloudSnapshot()));
    // Makes the server accept the token of the session stored below, which no login on this server
    // has issued.
    server.acceptToken("token");
    AppModelTestBed bed;
    useCloud(bed, server);
    // Put in the keyring before the launch: the app starts signed in but without a member cache,
    // which is what makes it wait for a first restore.
    bed.credentials->session
        = CloudSession{{*Uuid::parse(FakeCloudServer::accountID), FakeCloudServer::username}, "token", 1.9e9};
    const auto model = bed.launch();
    ASSERT_TRUE(model->cloudRestoring());
    EXPECT_EQ(model->cloud().cloudStatus(), "正在等待首次恢复会员资料，请联网同步后开始学习");

    ASSERT_TRUE(sync(*model));
    EXPECT_FALSE(model->cloudRestoring());
    EXPECT_EQ(model->store().sessions.size(), 1u);
    const auto& ai = model->aiConfiguration();
    EXPECT_TRUE(ai.enabled);
    EXPECT_EQ(ai.endpoint, server.endpoint() + "/v1/ai/chat/completions");
    EXPECT_EQ(ai.model, "focus-tutor-1");
    EXPECT_TRUE(ai.autoGrade);
    EXPECT_EQ(ai.reasoningEffort, "medium");
    // The preset is cached as well, so it doesn't have to be fetched again to be known.
    EXPECT_EQ(memberCache(*model).aiConfiguration, ai);
}

TEST(CloudSync, ASyncThatBringsAnOpenSessionClosesTheAccountSheetAndResumesIt)
{
    FakeCloudServer server;
    PracticeFixture practice([&](AppModelTestBed& bed) { useCloud(bed, server); });
    ASSERT_TRUE(login(*practice, server));
    auto snapshot = json::decode<CloudSnapshot>(server.currentSnapshot());
    SessionRecord open({"c1"}, "练习", "focus", std::nullopt);
    // The open session exists only in the account's records, so the practice checked below can
    // only have come in through the sync.
    snapshot.learning.sessions.push_back(open);
    server.storeRevision(json::encode(snapshot));

    practice->cloud().openCloudAccount();
    // Makes sure the sheet is really open, or the check that the sync closes it would prove
    // nothing.
    ASSERT_TRUE(practice->cloud().cloudVisible());
    ASSERT_TRUE(sync(*practice));
    EXPECT_FALSE(practice->cloud().cloudVisible());
    EXPECT_TRUE(practice->active());
    EXPECT_EQ(practice->practice().sessionID(), open.id);
}
