// AI settings: saving checks the configuration and the key before anything is kept; every engine
// uses the key the settings call for (typed, the member's token for the membership proxy, stored).
#include "learnkit/ai/study_ai_engine.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/ai_test_bed.hpp"

#include <gtest/gtest.h>

namespace {

using namespace learnkit;
using testsupport::FakeModelService;
using testsupport::waitUntil;

constexpr int patience = 60000;
const char* keyService = "com.focusdesk.mac.model-api";

// Turns the outcome of a call into text: "saved" when nothing was thrown, otherwise the
// StudyError's message. Other exception types pass through and fail the test. It sees only what is
// thrown during the call; a keyring failure that arrives later is not caught here.
std::string failure(const std::function<void()>& action)
{
    try {
        action();
        return "saved";
    } catch (const StudyError& e) {
        return e.message();
    }
}

TEST(AISettings, SavingKeepsConfigurationAndKeyAndReportsTheService)
{
    testsupport::AITestBed bed;
    const auto enabled = bed.configuration();
    // The spaces around the key are deliberate: they show that it is not trimmed on its way to the
    // keyring.
    bed.ai.saveAISettings(enabled, " sk-typed ");
    ASSERT_TRUE(waitUntil([&] { return !bed.ai.savingKey(); }, patience)); // the keyring answers off the main thread
    EXPECT_EQ(bed.keys->read(keyService, "model-api-key"), " sk-typed ") << "kept as typed";
    EXPECT_EQ(bed.defaults->bytes("aiConfiguration"), json::encode(enabled));
    EXPECT_EQ(bed.ai.configuration(), enabled);
    EXPECT_EQ(bed.ai.status(), "已启用 OpenAI 兼容接口 · author-m");
    EXPECT_EQ(bed.settingsSaves, 1);

    // An empty key field keeps the stored key; a disabled configuration needs no endpoint.
    AIConfiguration off;
    // No wait follows, because without a typed key there is nothing to write to the keyring and
    // the save is complete when the call returns.
    bed.ai.saveAISettings(off, "");
    EXPECT_EQ(bed.keys->read(keyService, "model-api-key"), " sk-typed ");
    EXPECT_EQ(bed.ai.status(), "AI 服务已关闭，使用本地题库");
    EXPECT_EQ(bed.ai.configuration(), off);
}

TEST(AISettings, NothingIsSavedWhenTheFormOrTheMomentIsWrong)
{
    testsupport::AITestBed bed;
    bed.ai.saveAISettings(bed.configuration(), "sk-old");
    // The first save has to finish before the snapshot below, which would otherwise hold no
    // configuration and make the final comparison worthless.
    ASSERT_TRUE(waitUntil([&] { return !bed.ai.savingKey(); }, patience));
    const auto before = bed.defaults->bytes("aiConfiguration");

    auto badEndpoint = bed.configuration();
    badEndpoint.endpoint = "http://example.com/v1/chat/completions";
    // Only the refusal matters here, not its wording, so any message other than "saved" passes.
    EXPECT_NE(failure([&] { bed.ai.saveAISettings(badEndpoint, "sk-new"); }), "saved");
    // The key later travels in an Authorization header, where a line break would end the value.
    // Even a trailing one is refused rather than cut off.
    EXPECT_EQ(failure([&] { bed.ai.saveAISettings(bed.configuration(), "sk-new\n"); }), "模型服务密钥不能包含换行。");
    EXPECT_EQ(failure([&] { bed.ai.saveAISettings(bed.configuration(), "sk\rnew"); }), "模型服务密钥不能包含换行。");

    // Walks over pointers to members and resets the activity each time, so exactly one flag is set
    // per round and each is shown to block saving by itself.
    for (auto flag : {&learnapp::Activity::active, &learnapp::Activity::starting, &learnapp::Activity::busy}) {
        bed.running = {};
        bed.running.*flag = true;
        EXPECT_EQ(failure([&] { bed.ai.saveAISettings(bed.configuration(), "sk-new"); }), "请先进入管理员设置。");
    }
    // The activity is cleared again, so the refusal below can come only from the settings not
    // being open.
    bed.running = {};
    bed.settings = false;
    EXPECT_EQ(failure([&] { bed.ai.saveAISettings(bed.configuration(), "sk-new"); }), "请先进入管理员设置。");

    // After seven refused saves the key, the configuration and the save count are still those of
    // the first save.
    EXPECT_EQ(bed.keys->read(keyService, "model-api-key"), "sk-old");
    EXPECT_EQ(bed.defaults->bytes("aiConfiguration"), before);
    EXPECT_EQ(bed.settingsSaves, 1);
}

TEST(AISettings, TheConnectionTestUsesTheTypedKeyAndSavesNothing)
{
    testsupport::AITestBed bed;
    // Written straight to the key store and not through a save, so no configuration is stored and
    // the check for its absence below means something.
    bed.keys->write(keyService, "model-api-key", "sk-stored", "label");
    bed.service.respond([](const FakeModelService::Request&) { return FakeModelService::content(R"({"ok":true})"); });

    bed.ai.testAIConnection(bed.configuration(), "sk-typed");
    EXPECT_TRUE(bed.ai.testing());
    EXPECT_EQ(bed.ai.status(), "正在测试模型 JSON 输出…");
    // Ignored while the first test runs: the single request and its "sk-typed" header below show
    // that this key was neither used nor queued for later.
    bed.ai.testAIConnection(bed.configuration(), "sk-other"); // one test at a time
    ASSERT_TRUE(waitUntil([&] { return !bed.ai.testing(); }, patience));
    EXPECT_EQ(bed.ai.status(), "连接成功，模型 JSON 输出有效。");
    ASSERT_EQ(bed.service.requestCount(), 1u);
    EXPECT_EQ(bed.service.lastRequest().header("Authorization"), "Bearer sk-typed");
    EXPECT_EQ(bed.keys->read(keyService, "model-api-key"), "sk-stored");
    EXPECT_FALSE(bed.defaults->bytes("aiConfiguration"));

    // With an empty key field the test falls back to the stored key.
    bed.ai.testAIConnection(bed.configuration(), "");
    ASSERT_TRUE(waitUntil([&] { return !bed.ai.testing(); }, patience));
    EXPECT_EQ(bed.service.lastRequest().header("Authorization"), "Bearer sk-stored");

    FakeModelService::Reply refused;
    refused.status = 401;
    refused.body = "{}";
    // The queued reply answers the next request in place of the standing success reply set above.
    bed.service.enqueue(refused);
    bed.ai.testAIConnection(bed.configuration(), "");
    ASSERT_TRUE(waitUntil([&] { return !bed.ai.testing(); }, patience));
    EXPECT_EQ(bed.ai.status(), "连接测试失败：模型服务请求失败（401），请检查地址、密钥、模型或服务限额。");
    // The failure text may reach the screen, so it must not contain any part of a key; all the
    // keys used here begin with "sk-".
    EXPECT_EQ(bed.ai.status().find("sk-"), std::string::npos);
}

TEST(AISettings, TheMembershipProxyIsReachedWithTheMemberToken)
{
    testsupport::AITestBed bed;
    // A stored key is present in every case, so a request that does not qualify for the member
    // token shows up with this key instead.
    bed.keys->write(keyService, "model-api-key", "sk-stored", "label");
    bed.service.respond([](const FakeModelService::Request&) { return FakeModelService::content(R"({"ok":true})"); });
    // The fake service plays both the cloud and the model endpoint. The proxy address is this base
    // followed by /v1/ai/chat/completions, and requests to any path arrive at the same place.
    bed.cloud = bed.service.url("");
    const auto proxy = bed.configuration("/v1/ai/chat/completions");

    struct Case {
        const char* name;
        std::optional<std::string> token;
        std::string endpoint;
        std::string authorization;
    };
    // The token is sent only when the member is signed in and the endpoint equals the proxy
    // address exactly. One extra slash or a capital V in the path is enough to get the stored key,
    // so the token does not go to an address that merely resembles the proxy.
    const std::vector<Case> cases{
        {"signed in", "member-token", proxy.endpoint, "Bearer member-token"},
        {"signed out", std::nullopt, proxy.endpoint, "Bearer sk-stored"},
        {"trailing slash", "member-token", proxy.endpoint + "/", "Bearer sk-stored"},
        {"other path", "member-token", bed.service.url("/V1/ai/chat/completions"), "Bearer sk-stored"},
    };
    for (const auto& c : cases) {
        bed.token = c.token;
        // Starts from a fresh copy, so the endpoint of one case does not carry over into the next.
        auto configuration = proxy;
        configuration.endpoint = c.endpoint;
        bed.ai.testAIConnection(configuration, "");
        ASSERT_TRUE(waitUntil([&] { return !bed.ai.testing(); }, patience)) << c.name;
        EXPECT_EQ(bed.service.lastRequest().header("Authorization"), c.authorization) << c.name;
    }

    // A cloud address that cannot be parsed matches no endpoint, so the stored key is used even
    // though a token is there.
    bed.cloud = "not a url";
    bed.token = "member-token";
    bed.ai.testAIConnection(proxy, "");
    ASSERT_TRUE(waitUntil([&] { return !bed.ai.testing(); }, patience));
    EXPECT_EQ(bed.service.lastRequest().header("Authorization"), "Bearer sk-stored");
}

TEST(AISettings, AnInjectedEngineServesEveryOperation)
{
    // Only the identity of the engine is checked, so the operations that would have to return
    // something throw, and an unexpected call fails loudly.
    struct Engine final : StudyAIEngine {
        Question generate(const KnowledgePoint&, CourseTier, const std::optional<ExamSlot>&, const std::optional<PaperBlueprint>&,
                          const std::vector<Stimulus>&, const std::set<std::string>&, std::stop_token) override
        {
            throw std::logic_error("unused");
        }
        ExamPaper paper(const PaperBlueprint&, CourseTier, const Progress&, std::stop_token) override
        {
            throw std::logic_error("unused");
        }
        AIGrade grade(const Question&, const std::string&, const std::optional<ModelImage>&, const std::vector<Stimulus>&,
                      std::stop_token) override
        {
            throw std::logic_error("unused");
        }
        void testConnection(std::stop_token) override {}
    };
    testsupport::AITestBed bed;
    auto given = std::make_shared<Engine>();
    // The third dependency is the injected engine; when it is null, the controller makes engines
    // from the settings.
    learnapp::AIController ai(bed, bed, {bed.defaults, bed.keys, given});
    AIConfiguration invalid;
    // Not a URL, so getting the injected engine back shows that the configuration plays no part
    // once an engine is given.
    invalid.endpoint = "nonsense";
    EXPECT_EQ(ai.engine(invalid), given);
}

} // namespace
