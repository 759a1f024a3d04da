/*
 * Follows a records change from the edit callback to disk and on to the cloud status line. Signed
 * out, the change lands in the records file; signed in, it goes to account.json in the records
 * directory and the records file stays absent. A change that fails to encode or write must leave
 * both the store in memory and the dirty flag as they were. Stores are mostly compared in encoded
 * form, so a difference in one field is enough to fail a test.
 */
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/platform/file_error.hpp"
#include "support/app_model_test_bed.hpp"
#include "support/member_cloud.hpp"

#include <gtest/gtest.h>

using namespace learnkit;
using learnapp::AppModel;
using testsupport::AppModelTestBed;

namespace {

// A folder whose records need no repair, so launching writes nothing.
std::unique_ptr<AppModel> launchOnRepairedRecords(AppModelTestBed& bed)
{
    // Bootstrapping here adds the default student and goals that launch would otherwise have to
    // create and save.
    LearningStore store;
    store.bootstrapInsights();
    bed.writeRecords(store);
    return bed.launch();
}

// Adds one second of answering, from Date(1) to Date(2), under a fresh random id, so that two
// calls give two separate entries. The conflict test counts on that.
void addSpan(learnapp::RecordsEdit& store)
{
    store.timeSpans.emplace_back(Uuid::random(), std::nullopt, StudyPhase::answering, Date(1), Date(2), 1);
}

} // namespace

TEST(AppModelPersistence, ChangeIsOnDiskWhenItIsShown)
{
    AppModelTestBed bed;
    const auto model = launchOnRepairedRecords(bed);
    // The flag has to start clear, or finding it set after the change would prove nothing.
    ASSERT_FALSE(model->cloud().cloudDirty());

    const int signals = testsupport::deliveredChanges(*model, [&] { model->records().change(addSpan); });
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(model->records().store().timeSpans.size(), 1u);
    EXPECT_EQ(writeLearningStore(*bed.readRecords()), writeLearningStore(model->records().store()));
    EXPECT_TRUE(model->cloud().cloudDirty());
    EXPECT_EQ(model->cloud().cloudStatus(), "尚未登录 · 当前资料保存在本机");
}

TEST(AppModelPersistence, FailedWriteRollsBack)
{
    AppModelTestBed bed;
    const auto model = launchOnRepairedRecords(bed);
    // Encoding the whole store before the change lets the rollback be checked field by field, not
    // just by the number of spans.
    const auto before = json::encode(model->records().store());
    bed.breakWrites(bed.recordsFile());

    EXPECT_THROW(model->records().change(addSpan), learnapp::FileError);
    EXPECT_EQ(json::encode(model->records().store()), before);
    EXPECT_FALSE(model->cloud().cloudDirty());

    // A record that cannot be encoded is refused before anything is written.
    bed.repairWrites(bed.recordsFile());
    // The different exception type shows that the encoder refused the change, not the file system
    // as above.
    EXPECT_THROW(model->records().change([](learnapp::RecordsEdit& store) {
        addSpan(store);
        store.timeSpans.back().startedAt = Date(std::numeric_limits<double>::quiet_NaN());
    }),
                 std::domain_error);
    EXPECT_EQ(json::encode(model->records().store()), before);
    EXPECT_FALSE(std::filesystem::exists(bed.recordsFile()));
}

TEST(AppModelPersistence, SignedInWritesTheMemberCache)
{
    AppModelTestBed bed;
    bed.credentials = std::make_shared<testsupport::ScriptedCredentials>();
    // The session is in place before launch, so the model comes up signed in and picks the member
    // cache as its target.
    bed.credentials->session = CloudSession{{Uuid::random(), "mei"}, "token", 0};
    const auto model = bed.launch();
    const auto cacheFile = model->records().directory() / "account.json";

    model->records().change(addSpan);
    auto cache = json::decode<CloudLocalCache>(*learnapp::readFileIfPresent(cacheFile));
    EXPECT_EQ(json::encode(cache.snapshot.learning), json::encode(model->records().store()));
    EXPECT_EQ(cache.snapshot.schemaVersion, 1);
    EXPECT_EQ(cache.conflicted, false);
    EXPECT_EQ(cache.aiConfiguration, model->ai().configuration());
    EXPECT_EQ(model->cloud().cloudStatus(), "本机已保存 · 等待云端同步");
    EXPECT_FALSE(std::filesystem::exists(bed.recordsFile()));

    cache = json::decode<CloudLocalCache>(*learnapp::readFileIfPresent(cacheFile));
    EXPECT_EQ(cache.snapshot.learning.timeSpans.size(), 1u);
}

TEST(AppModelPersistence, WhileASyncRunsOrAConflictIsOpenTheStatusLineIsTheirs)
{
    testsupport::FakeCloudServer server;
    AppModelTestBed bed;
    testsupport::useCloud(bed, server);
    auto model = bed.launch();
    ASSERT_TRUE(testsupport::login(*model, server));

    // Holding the replies keeps the sync in flight, so the change is made while the status line
    // belongs to the sync.
    server.holdRequests();
    model->cloud().syncCloud();
    model->records().change(addSpan);
    EXPECT_EQ(model->cloud().cloudStatus(), "正在同步会员资料…");
    server.release();
    ASSERT_TRUE(testsupport::cloudIdle(*model));

    // A conflict kept in the member cache (left as a quit leaves it).
    const auto cacheFile = model->records().directory() / "account.json";
    // The model goes first, so no live writer can overwrite the edited cache.
    model.reset();
    auto cache = json::decode<CloudLocalCache>(*learnapp::readFileIfPresent(cacheFile));
    cache.conflicted = true;
    learnapp::writeFileAtomically(cacheFile, json::encode(cache));
    model = bed.launch();
    ASSERT_TRUE(model->cloud().cloudConflict());
    const auto shown = model->cloud().cloudStatus();
    model->records().change(addSpan);
    EXPECT_EQ(model->cloud().cloudStatus(), shown);
    const auto cached = json::decode<CloudLocalCache>(*learnapp::readFileIfPresent(cacheFile)).snapshot.learning;
    // The cached snapshot may lag behind the change log, so the log is applied before counting:
    // one span added during the sync plus one during the conflict gives 2.
    EXPECT_EQ(learnapp::withLoggedChanges(cacheFile, cached)->timeSpans.size(), 2u);
}
