// The model key in the keyring: the main thread never waits for it, a time limit ends every wait, a
// failure is told in words, and only someone who saved AI settings hears of one.
#include "learnapp/platform/bounded_secret_store.hpp"
#include "learnkit/ai/study_ai_engine.hpp"
#include "learnkit/support/json.hpp"
#include "support/ai_test_bed.hpp"
#include "support/held_secret_store.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace learnkit;
using namespace std::chrono_literals;
using testsupport::FakeModelService;
using testsupport::HeldSecretStore;
using testsupport::waitUntil;

constexpr int patience = 60000;
const char* keyService = "com.focusdesk.mac.model-api";

// The AI component of `bed` with a keyring the test holds, limited as given.
struct HeldKeyring {
    // Declared before ai because the constructor hands the keyring to the store built in ai's
    // initializer, and members are initialized in declaration order.
    std::shared_ptr<HeldSecretStore> keyring = std::make_shared<HeldSecretStore>();
    learnapp::AIController ai;

    // The first limit bounds reads and the second bounds writes. A test gives a long limit to the
    // side that must not end by itself: {200ms, 60s} lets a save wait, {60s, 100ms} cuts it off.
    explicit HeldKeyring(testsupport::AITestBed& bed, learnapp::BoundedSecretStore::Limits limits = {200ms, 200ms})
        : ai(bed, bed, {bed.defaults, std::make_shared<learnapp::BoundedSecretStore>(keyring, limits), nullptr})
    {
        // The service accepts every request, so a connection test that fails in these tests failed
        // on the key and not on the model.
        bed.service.respond([](const FakeModelService::Request&) { return FakeModelService::content(R"({"ok":true})"); });
    }
    // Runs before the members are destroyed, so a call still held by the keyring is let go before
    // the controller and the store disappear.
    ~HeldKeyring() { keyring->release(); }

    // The typed key is empty, which makes the controller look for a stored one. Gives false when
    // patience runs out, so callers wrap it in ASSERT_TRUE before reading the status.
    bool testAndWait(const AIConfiguration& configuration)
    {
        ai.testAIConnection(configuration, "");
        return waitUntil([&] { return !ai.testing(); }, patience);
    }
};

TEST(AIKeyring, TheConnectionTestShowsAtOnceAndAKeyringThatNeverAnswersEndsAtTheLimit)
{
    testsupport::AITestBed bed;
    bed.defaults->setBytes("aiConfiguration", json::encode(bed.configuration())); // settings saved: a key may be stored
    HeldKeyring held(bed);
    held.keyring->preset(keyService, "model-api-key", "sk-stored");

    // The keyring is still held at this point, so the two checks below pass only if the call
    // returns without waiting for the key.
    held.ai.testAIConnection(bed.configuration(), "");
    EXPECT_TRUE(held.ai.testing());
    EXPECT_EQ(held.ai.status(), "正在测试模型 JSON 输出…");
    ASSERT_TRUE(waitUntil([&] { return !held.ai.testing(); }, patience));
    EXPECT_EQ(held.ai.status(), "连接测试失败：无法读取模型服务密钥（系统密钥环没有响应）。");
    // Without its key the test ends before the service is contacted; no request goes out with an
    // empty key.
    EXPECT_EQ(bed.service.requestCount(), 0u);

    // Once the keyring answers, the stored key is used.
    held.keyring->release();
    // The same controller is used again, which shows that a read that ran out of time does not
    // spoil the next one.
    ASSERT_TRUE(held.testAndWait(bed.configuration()));
    EXPECT_EQ(held.ai.status(), "连接成功，模型 JSON 输出有效。");
    EXPECT_EQ(bed.service.lastRequest().header("Authorization"), "Bearer sk-stored");
}

TEST(AIKeyring, BuildingAnEngineNeverAsksTheKeyring)
{
    testsupport::AITestBed bed;
    // Limits this long keep a timeout from hiding a read; the call counter below is what proves
    // that none was made.
    HeldKeyring held(bed, {60s, 60s});
    held.ai.useConfiguration(bed.configuration());
    const auto engine = held.ai.engine(); // as a practice start does, on the main thread
    EXPECT_NE(engine, nullptr);
    EXPECT_EQ(held.keyring->calls(), 0);
}

TEST(AIKeyring, OnlySomeoneWhoSavedSettingsIsToldTheKeyringFailed)
{
    struct Case {
        const char* name;
        bool settingsSaved;
        std::string status;
    };
    // Both cases meet the same keyring failure and differ only in whether settings were saved.
    const Case cases[] = {
        {"never saved: no key to miss", false, "连接成功，模型 JSON 输出有效。"},
        {"saved before", true, "连接测试失败：无法读取模型服务密钥（没有可用的系统密钥环服务）。"},
    };
    for (const auto& c : cases) {
        testsupport::AITestBed bed;
        // Saved bytes alone count, even those of a default configuration; the configuration under
        // test is passed separately.
        if (c.settingsSaved) bed.defaults->setBytes("aiConfiguration", json::encode(AIConfiguration()));
        HeldKeyring held(bed);
        // Set before the release, so that the first answer the keyring gives is already the
        // failure.
        held.keyring->failure = learnapp::KeyringFailure::noService;
        held.keyring->release();
        ASSERT_TRUE(held.testAndWait(bed.configuration())) << c.name;
        EXPECT_EQ(held.ai.status(), c.status) << c.name;
        if (!c.settingsSaved) {
            // The request still went out, only without an Authorization header.
            EXPECT_EQ(bed.service.lastRequest().header("Authorization"), "<absent>") << c.name;
        }
    }
}

TEST(AIKeyring, SavingAKeyWaitsForTheKeyringAndSaysSo)
{
    testsupport::AITestBed bed;
    HeldKeyring held(bed, {200ms, 60s});
    const auto saved = [&] { return waitUntil([&] { return !held.ai.savingKey(); }, patience); };

    held.ai.saveAISettings(bed.configuration(), "sk-new");
    EXPECT_TRUE(held.ai.savingKey());
    // The pending save marks the whole app busy, and saving is refused while that flag is set, so
    // two saves cannot overlap.
    EXPECT_TRUE(bed.running.busy);
    EXPECT_EQ(held.ai.status(), "正在等待系统密钥环保存密钥…");
    // The key goes first: settings stored before it would point to a key that might never be
    // saved.
    EXPECT_FALSE(bed.defaults->bytes("aiConfiguration"));
    EXPECT_EQ(bed.settingsSaves, 0);

    held.keyring->release();
    ASSERT_TRUE(saved());
    EXPECT_FALSE(bed.running.busy);
    EXPECT_EQ(held.keyring->stored(keyService, "model-api-key"), "sk-new");
    EXPECT_EQ(bed.defaults->bytes("aiConfiguration"), json::encode(bed.configuration()));
    EXPECT_EQ(held.ai.status(), "已启用 OpenAI 兼容接口 · author-m");
    EXPECT_EQ(held.ai.saveError(), "");
    EXPECT_EQ(bed.settingsSaves, 1);

    // A refused write keeps everything as it was.
    held.keyring->failure = learnapp::KeyringFailure::refused;
    auto other = bed.configuration();
    // A different model name makes a wrongly kept configuration visible in the status, in
    // configuration() and in the stored bytes.
    other.model = "other-m";
    held.ai.saveAISettings(other, "sk-other");
    ASSERT_TRUE(saved());
    EXPECT_EQ(held.ai.saveError(), "无法保存模型服务密钥（系统密钥环拒绝了访问）。");
    EXPECT_EQ(held.ai.status(), "已启用 OpenAI 兼容接口 · author-m");
    EXPECT_EQ(held.ai.configuration(), bed.configuration());
    EXPECT_EQ(bed.defaults->bytes("aiConfiguration"), json::encode(bed.configuration()));
    EXPECT_EQ(bed.settingsSaves, 1);
}

TEST(AIKeyring, AKeySaveTheKeyringNeverAnswersEndsAtTheWriteLimit)
{
    testsupport::AITestBed bed;
    // The keyring is not released before the checks, so only the 100ms write limit can end this
    // save.
    HeldKeyring held(bed, {60s, 100ms});
    held.ai.saveAISettings(bed.configuration(), "sk-new");
    ASSERT_TRUE(waitUntil([&] { return !held.ai.savingKey(); }, patience));
    EXPECT_EQ(held.ai.saveError(), "无法保存模型服务密钥（系统密钥环没有响应）。");
    // A write that ran out of time counts as a failed one: no configuration is kept, and the busy
    // flag is cleared so that the app can go on.
    EXPECT_FALSE(bed.defaults->bytes("aiConfiguration"));
    EXPECT_FALSE(bed.running.busy);
}

} // namespace
