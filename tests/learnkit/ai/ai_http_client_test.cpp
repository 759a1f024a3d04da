/*
 * Runs the HTTP client against a local fake model service and checks both directions of the
 * exchange: the exact bytes sent for the compatible and ollama dialects, and how a reply or
 * failure becomes a result. A test queues replies on the fixture's service, calls send, and then
 * reads the recorded request. The helper flattens results and errors into one string, so a table
 * can hold both; the cancellation test calls the client directly because it needs the exception
 * type itself.
 */
#include "learnkit/ai/ai_http_client.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/user_agent.hpp"
#include "support/fake_model_service.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

namespace learnkit {
namespace {

using testsupport::FakeModelService;
using Reply = FakeModelService::Reply;

const std::string keyMessage = "模型密钥或图像设置无效。作图批改需要启用视觉模型。";
const std::string incompleteMessage = "模型未返回完整 JSON，保留当前状态。";
const std::string limitMessage = "模型输出未完成，请提高服务输出限额。";
const std::string emptyMessage = "模型返回空内容。";
const std::string invalidMessage = "模型未返回有效 JSON，未采用此结果。";
std::string statusMessage(int status)
{
    return "模型服务请求失败（" + std::to_string(status) + "），请检查地址、密钥、模型或服务限额。";
}

class AIHTTPClientTest : public ::testing::Test {
protected:
    AIConfiguration compatible(std::optional<bool> strict = std::nullopt, std::optional<std::string> effort = std::nullopt) const
    {
        return {
            true,  AIServiceKind::compatible, service.url("/v1/chat/completions"), "author", "", true, true, std::move(effort),
            strict};
    }
    // The effort is set to high, so the exact body comparison for this dialect would fail if the
    // client let that setting through.
    AIConfiguration ollama(std::optional<bool> strict = std::nullopt) const
    {
        return {true, AIServiceKind::ollama, service.url("/api/chat"), "llama", "", true, true, "high", strict};
    }

    // The returned bytes, or the error's text for a table of cases.
    static std::string outcome(const std::function<std::string()>& call)
    {
        // The ok prefix keeps a returned body from being mistaken for an error text. An exception
        // of some other type passes through and fails the test.
        try {
            return "ok " + call();
        } catch (const StudyError& e) {
            return e.message();
        } catch (const json::Error&) {
            return "json error";
        } catch (const http::Error& e) {
            return "http " + std::to_string(static_cast<int>(e.kind()));
        }
    }
    // An empty shape selects the overload of complete that takes none, which asks for plain JSON
    // even under strict. The client is built per call, so a changed key or configuration takes
    // effect at once.
    std::string send(const AIConfiguration& configuration, const std::optional<ModelImage>& image = std::nullopt,
                     std::optional<AIOutputShape> shape = AIOutputShape::connection, const std::string& key = "sk-test")
    {
        const AIHTTPClient client(configuration, key);
        return outcome([&] {
            return shape ? client.complete("SYS", "USER", "model-x", image, *shape, {})
                         : client.complete("SYS", "USER", "model-x", image, {});
        });
    }

    FakeModelService service;
};

TEST_F(AIHTTPClientTest, CompatibleRequestsAreExactlyAsSpecified)
{
    struct Case {
        std::optional<bool> strict;
        std::optional<std::string> effort;
        std::optional<AIOutputShape> shape;
        std::string responseFormat;
        // Written with its leading comma, which the loop moves to the end: nlohmann::json writes
        // members in key order, so the effort sits between model and response_format in the body.
        std::string effortMember;
    };
    const std::string connectionSchema
        = R"({"json_schema":{"name":"connection","schema":{"additionalProperties":false,"properties":{"ok":{"type":"boolean"}},"required":["ok"],"type":"object"},"strict":true},"type":"json_schema"})";
    // A schema is sent only when strict is true and a shape is given; the last row has strict but
    // no shape and falls back to json_object. An empty effort is left out like an unset one, while
    // a single space counts as a value and is sent unchanged.
    const Case cases[] = {
        {std::nullopt, std::nullopt, AIOutputShape::connection, R"({"type":"json_object"})", ""},
        {false, "", AIOutputShape::connection, R"({"type":"json_object"})", ""},
        {true, "medium", AIOutputShape::connection, connectionSchema, R"(,"reasoning_effort":"medium")"},
        {true, " ", std::nullopt, R"({"type":"json_object"})", R"(,"reasoning_effort":" ")"},
    };
    for (const auto& c : cases) {
        service.enqueue(FakeModelService::content(R"({"ok":true})"));
        EXPECT_EQ(send(compatible(c.strict, c.effort), std::nullopt, c.shape), R"(ok {"ok":true})");
        const auto request = service.lastRequest();
        EXPECT_EQ(request.path, "/v1/chat/completions");
        EXPECT_EQ(request.body,
                  R"({"messages":[{"content":"SYS","role":"system"},{"content":"USER","role":"user"}],"model":"model-x",)"
                      + (c.effortMember.empty() ? "" : c.effortMember.substr(1) + ",") + R"("response_format":)"
                      + c.responseFormat + R"(,"stream":false})");
    }
    const auto request = service.lastRequest();
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("User-Agent"), userAgent());
    EXPECT_THAT(userAgent(), testing::MatchesRegex(R"(Mozilla/5\.0 FocusDesk/[0-9]+\.[0-9]+\.[0-9]+)"));
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer sk-test");
}

TEST_F(AIHTTPClientTest, OllamaRequestsCarryFormatThinkAndOptionsButNoReasoningEffort)
{
    service.enqueue(std::vector<std::string>(3, R"({"ok":true})"));
    EXPECT_EQ(send(ollama(true)), R"(ok {"ok":true})");
    EXPECT_EQ(
        service.lastRequest().body,
        R"({"format":{"additionalProperties":false,"properties":{"ok":{"type":"boolean"}},"required":["ok"],"type":"object"},)"
        R"("messages":[{"content":"SYS","role":"system"},{"content":"USER","role":"user"}],"model":"model-x",)"
        R"("options":{"num_ctx":32768,"num_predict":10000,"temperature":0.25},"stream":false,"think":false})");

    // Without a shape the format falls back to the word json even though strict is on. The image
    // travels as bare base64, with no data URL prefix: bytes 1, 2, 3 become AQID.
    EXPECT_EQ(send(ollama(true), ModelImage{1, 2, 3}, std::nullopt), R"(ok {"ok":true})");
    EXPECT_EQ(
        service.lastRequest().body,
        R"({"format":"json","messages":[{"content":"SYS","role":"system"},{"content":"USER","images":["AQID"],"role":"user"}],)"
        R"("model":"model-x","options":{"num_ctx":32768,"num_predict":10000,"temperature":0.25},"stream":false,"think":false})");

    // A shape with strict unset also yields plain json. The empty key must leave the Authorization
    // header out altogether, not send it with nothing after Bearer.
    EXPECT_EQ(send(ollama(), std::nullopt, AIOutputShape::grade, ""), R"(ok {"ok":true})");
    EXPECT_EQ(service.lastRequest().json()["format"], "json");
    EXPECT_FALSE(service.lastRequest().hasHeader("Authorization"));
}

TEST_F(AIHTTPClientTest, CompatibleImagesTravelAsADataUrlBesideTheText)
{
    service.enqueue(FakeModelService::content(R"({"ok":true})"));
    // Two bytes need padding: ff 00 becomes /wA=, where the slash shows that the standard base64
    // alphabet is used and not the URL-safe one.
    EXPECT_EQ(send(compatible(), ModelImage{0xff, 0x00}), R"(ok {"ok":true})");
    EXPECT_EQ(
        service.lastRequest().json()["messages"][1],
        nlohmann::json::parse(
            R"({"role":"user","content":[{"type":"text","text":"USER"},{"type":"image_url","image_url":{"url":"data:image/png;base64,/wA="}}]})"));
}

TEST_F(AIHTTPClientTest, BadKeysImagesAndEndpointsFailBeforeAnyRequest)
{
    auto noVision = compatible();
    noVision.vision = false;
    auto badEndpoint = compatible();
    badEndpoint.endpoint = "http://example.com/v1";
    EXPECT_EQ(send(noVision, ModelImage{}), keyMessage);
    // Parentheses build that many zero bytes; braces would mean a list of two values. One byte
    // past the limit is refused, and the last call of this test shows that the limit itself is
    // allowed.
    EXPECT_EQ(send(compatible(), ModelImage(AIHTTPClient::maxImageBytes + 1, 0)), keyMessage);
    // The key is placed in a header line, which a carriage return or line feed would end early, so
    // both are refused, at the end of the key or inside it.
    EXPECT_EQ(send(compatible(), std::nullopt, AIOutputShape::connection, "sk-test\n"), keyMessage);
    EXPECT_EQ(send(compatible(), std::nullopt, AIOutputShape::connection, "sk\r-test"), keyMessage);
    EXPECT_EQ(send(badEndpoint), "请输入模型名称和完整 API 地址；远程接口须用 HTTPS，本机可用 HTTP，地址不能含密码或查询参数。");
    EXPECT_EQ(service.requestCount(), 0U);

    service.enqueue(FakeModelService::content(R"({"ok":true})"));
    EXPECT_EQ(send(compatible(), ModelImage(AIHTTPClient::maxImageBytes, 0)), R"(ok {"ok":true})");
}

TEST_F(AIHTTPClientTest, RepliesAreCheckedPerDialect)
{
    const std::string object = R"({"ok":true})";
    const auto content = [](std::string text) { return FakeModelService::content(std::move(text)); };
    // Takes the reply by value and applies the change at once, so the row gets an altered copy and
    // the references captured by the change are not used later.
    const auto with = [&](Reply reply, auto change) {
        change(reply);
        return reply;
    };
    struct Case {
        const char* name;
        bool ollama;
        Reply reply;
        std::string expected;
    };
    // A cut-off answer is reported per dialect: finish_reason length gives incompleteMessage for
    // compatible, while done false or a length reason gives limitMessage for ollama. An absent
    // ollama reason is accepted. A fence is removed only when marked with lower-case json, and the
    // content must then be an object, so a valid array is still refused. A page that is not JSON
    // surfaces as json::Error, not as a StudyError.
    const Case cases[] = {
        {"plain object", false, content(object), "ok " + object},
        {"fenced with blanks", true, content("  ```json\n" + object + "\n```  "), "ok " + object},
        {"fence without json word", false, content("```\n" + object + "\n```"), invalidMessage},
        {"fence in upper case", false, content("```JSON\n" + object + "\n```"), invalidMessage},
        {"array content", false, content("[1,2]"), invalidMessage},
        {"text content", false, content("Sure! Here it is."), invalidMessage},
        {"blank content", false, content(" \n\t "), emptyMessage},
        {"null content (refusal)", false, Reply{}, emptyMessage},
        {"finish length", false, with(content(object), [](Reply& r) { r.finishReason = "length"; }), incompleteMessage},
        {"empty choices", false, with(content(object), [](Reply& r) { r.emptyChoices = true; }), incompleteMessage},
        {"top-level array", false, with(Reply{}, [](Reply& r) { r.body = "[]"; }), incompleteMessage},
        {"html page", false, with(Reply{}, [](Reply& r) { r.body = "<html>busy</html>"; }), "json error"},
        {"ollama not done", true, with(content(object), [](Reply& r) { r.done = false; }), limitMessage},
        {"ollama length", true, with(content(object), [](Reply& r) { r.doneReason = "length"; }), limitMessage},
        {"ollama no reason", true, with(content(object), [](Reply& r) { r.doneReason.reset(); }), "ok " + object},
        {"ollama blank", true, content("   "), emptyMessage},
        {"unauthorised", false, with(content(object), [](Reply& r) { r.status = 401; }), statusMessage(401)},
        {"server error", true, with(content(object), [](Reply& r) { r.status = 503; }), statusMessage(503)},
        {"redirect refused", false,
         with(content(object),
              [&](Reply& r) {
                  // The target is on the same service and could be reached, so the expected 302
                  // shows that the client reports a redirect and does not follow it.
                  r.status = 302;
                  r.location = service.url("/elsewhere");
              }),
         statusMessage(302)},
        {"exactly the cap", false,
         with(Reply{},
              [&](Reply& r) {
                  auto body
                      = nlohmann::json{{"choices", {{{"finish_reason", "stop"}, {"message", {{"content", object}}}}}}}.dump();
                  // Spaces after the object are legal JSON, so the padded reply still parses at
                  // exactly maxReplyBytes. With one byte more, in the next row, it is refused with
                  // the status text, although the status is 200.
                  r.body = body + std::string(AIHTTPClient::maxReplyBytes - body.size(), ' ');
              }),
         "ok " + object},
        {"one byte over", false, with(Reply{}, [](Reply& r) { r.body = std::string(AIHTTPClient::maxReplyBytes + 1, ' '); }),
         statusMessage(200)},
    };
    for (const auto& c : cases) {
        service.enqueue(c.reply);
        EXPECT_EQ(send(c.ollama ? ollama() : compatible()), c.expected) << c.name;
    }
    EXPECT_EQ(service.requestCount(), std::size(cases)); // one request each, never a retry
}

TEST_F(AIHTTPClientTest, TheKeyNeverAppearsInErrors)
{
    const std::string key = "sk-very-secret";
    for (const int status : {401, 500}) {
        Reply reply;
        reply.status = status;
        // The service echoes the key, so an error text that quoted the reply body would reveal it.
        // The expected message is built from the status alone.
        reply.body = R"({"error":"bad key sk-very-secret"})";
        service.enqueue(reply);
        const auto text = send(compatible(), std::nullopt, AIOutputShape::connection, key);
        EXPECT_EQ(text.find(key), std::string::npos);
        EXPECT_EQ(text, statusMessage(status));
    }
    auto unreachable = compatible();
    unreachable.endpoint = "http://127.0.0.1:1/v1";
    EXPECT_EQ(send(unreachable, std::nullopt, AIOutputShape::connection, key).find(key), std::string::npos);
}

TEST_F(AIHTTPClientTest, LocalhostReachesTheLoopbackService)
{
    auto local = ollama();
    // The host is given by name, so it has to pass the endpoint rule for plain HTTP and also
    // resolve to an address on which the fake service listens.
    local.endpoint = "http://localhost:" + std::to_string(service.port()) + "/api/chat";
    service.enqueue(FakeModelService::content(R"({"ok":true})"));
    EXPECT_EQ(send(local), R"(ok {"ok":true})");
}

TEST_F(AIHTTPClientTest, StoppingEndsARequestInFlight)
{
    service.hold();
    service.enqueue(FakeModelService::content(R"({"ok":true})"));
    std::stop_source stop;
    const AIHTTPClient client(compatible(), "");
    // A deferred task would not start before get, and the wait below would see no request, hence
    // launch::async. The future is declared after stop and client, which the task uses by
    // reference, and its destructor waits for the task, so both outlive it.
    auto pending = std::async(std::launch::async, [&] {
        return client.complete("S", "U", "m", std::nullopt, AIOutputShape::connection, stop.get_token());
    });
    // The stop must come after the request has reached the service; otherwise the test could pass
    // on a check made before sending.
    ASSERT_TRUE(service.waitForInFlight(1));
    stop.request_stop();
    EXPECT_THROW(pending.get(), Cancelled);
    service.release();
}

} // namespace
} // namespace learnkit
