#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

const std::string endpointMessage
    = "请输入模型名称和完整 API 地址；远程接口须用 HTTPS，本机可用 HTTP，地址不能含密码或查询参数。";

AIConfiguration configuration(std::string endpoint, std::string model = "m")
{
    auto c = AIConfiguration::remotePreset();
    c.endpoint = std::move(endpoint);
    c.model = std::move(model);
    return c;
}

std::string verdict(const AIConfiguration& c)
{
    try {
        return c.validatedURL().text == c.endpoint ? "ok" : "other url";
    } catch (const StudyError& e) {
        return e.message() == endpointMessage ? "refused" : e.message();
    }
}

TEST(AIConfigurationTest, EndpointsAreCheckedForSchemeHostCredentialsQueryAndModel)
{
    struct Case {
        std::string endpoint;
        std::string model;
        std::string expected;
    };
    const Case cases[] = {
        {"https://api.example.com/v1/chat/completions", "m", "ok"},
        {"https://api.example.com:8443/any/path", "m", "ok"},
        {"https://10.0.0.5/v1", "m", "ok"},
        {"http://localhost:11434/api/chat", "m", "ok"},
        {"http://localhost/other", "m", "ok"},
        {"http://127.0.0.1:8080/v1/chat/completions", "m", "ok"},
        {"http://[::1]:11434/api/chat", "m", "ok"},
        {"http://192.168.1.20:11434/api/chat", "m", "refused"},
        {"http://10.0.0.5/v1", "m", "refused"},
        {"http://example.com/v1", "m", "refused"},
        {"http://localhost.example.com/v1", "m", "refused"},
        {"ftp://localhost/v1", "m", "refused"},
        {"https://user:secret@api.example.com/v1", "m", "refused"},
        {"https://user@api.example.com/v1", "m", "refused"},
        {"https://api.example.com/v1?key=1", "m", "refused"},
        {"https://api.example.com/v1?", "m", "refused"},
        {"https://api.example.com/v1#part", "m", "refused"},
        {"https://api.example.com/v1#", "m", "refused"},
        {"https:///v1", "m", "refused"},
        {"api.example.com/v1", "m", "refused"},
        {" https://api.example.com/v1", "m", "refused"},
        {"", "m", "refused"},
        {"https://api.example.com/v1", " \n\t", "refused"},
        {"https://api.example.com/v1", "", "refused"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(verdict(configuration(c.endpoint, c.model)), c.expected) << c.endpoint << " / [" << c.model << "]";
}

TEST(AIConfigurationTest, ReviewModelFallsBackOnlyWhenEmpty)
{
    auto c = configuration("https://x.example/v1", "main");
    c.reviewerModel = "";
    EXPECT_EQ(c.reviewModel(), "main");
    c.reviewerModel = " ";
    EXPECT_EQ(c.reviewModel(), " ");
    c.reviewerModel = "judge";
    EXPECT_EQ(c.reviewModel(), "judge");
    EXPECT_EQ(verdict(c), "ok"); // the reviewer model is never checked
}

TEST(AIConfigurationTest, PresetPointsAtTheHostedProxy)
{
    const auto& preset = AIConfiguration::remotePreset();
    const auto url = preset.validatedURL();
    EXPECT_EQ(url.scheme, "https");
    EXPECT_TRUE(preset.endpoint.ends_with("/v1/chat/completions"));
    EXPECT_FALSE(preset.enabled);
    EXPECT_EQ(preset.model, "gpt-5.5");
    EXPECT_EQ(preset.reviewModel(), "gpt-5.5");
    EXPECT_EQ(preset.reasoningEffort, "medium");
    EXPECT_EQ(preset.strictOutput, true);
}

TEST(AIConfigurationTest, JsonKeepsAbsentOptionalsAbsentAndRefusesCaseNames)
{
    const std::string seven
        = R"({"enabled":true,"kind":"本机 Ollama","endpoint":"http://localhost:11434/api/chat","model":"qwen","reviewerModel":"","autoGrade":false,"vision":true})";
    const auto decoded = json::decode<AIConfiguration>(seven);
    EXPECT_EQ(decoded.kind, AIServiceKind::ollama);
    EXPECT_FALSE(decoded.reasoningEffort.has_value());
    EXPECT_FALSE(decoded.strictOutput.has_value());
    EXPECT_EQ(json::encode(decoded), seven);

    auto withOptionals = decoded;
    withOptionals.reasoningEffort = "";
    withOptionals.strictOutput = false;
    EXPECT_EQ(json::decode<AIConfiguration>(json::encode(withOptionals)), withOptionals);
    EXPECT_NE(withOptionals, decoded);

    std::string caseName = seven;
    caseName.replace(caseName.find("本机 Ollama"), std::string("本机 Ollama").size(), "ollama");
    EXPECT_THROW(json::decode<AIConfiguration>(caseName), json::Error);
    EXPECT_THROW(json::decode<AIConfiguration>(R"({"enabled":true,"kind":"本机 Ollama"})"), json::Error);
    EXPECT_THROW(
        json::decode<AIConfiguration>(
            R"({"enabled":"true","kind":"本机 Ollama","endpoint":"","model":"","reviewerModel":"","autoGrade":false,"vision":true})"),
        json::Error);
    EXPECT_EQ(serviceKind("OpenAI 兼容接口"), AIServiceKind::compatible);
    EXPECT_EQ(serviceKind(" OpenAI 兼容接口"), std::nullopt);
    EXPECT_EQ(rawValue(allServiceKinds[1]), "本机 Ollama");
}

} // namespace
} // namespace learnkit
