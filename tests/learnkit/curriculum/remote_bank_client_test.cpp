/*
 * Runs RemoteBankClient against a local fake server that answers over HTTP and HTTPS and logs what
 * it receives. The fixture supplies a session that trusts the server's test certificate, and its
 * outcome helper folds a returned bank or a thrown error into one string for the case tables.
 * Besides results, the tests read the server's logs, because several rules are about requests that
 * must not be sent at all.
 */
#include "learnkit/curriculum/remote_bank_client.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/fake_bank_server.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

using testsupport::FakeBankServer;
using Scheme = FakeBankServer::Scheme;

const std::string endpointMessage = "题库接口需要 HTTPS 地址，且不能把密码写在 URL 中。";
const std::string replyMessage = "题库服务返回失败，请检查接口配置。";
const std::string sizeMessage = "题库过大，请按章节分批返回（不超过 10 MB）。";

std::string bankText()
{
    QuestionBank bank;
    bank.chapters = {{"c1", "数学", "代数"}};
    bank.questions = {testsupport::choiceQuestion("q1", "c1")};
    return json::encode(bank);
}

// The bank padded with white space to exactly `size` bytes.
std::string bankTextOfSize(std::size_t size)
{
    // The spaces go in just before the last character, inside the outer JSON object, so the text
    // still decodes to the same bank. The size must not be below the unpadded length, or the
    // unsigned subtraction wraps.
    auto text = bankText();
    text.insert(text.size() - 1, size - text.size(), ' ');
    return text;
}

class RemoteBankClientTest : public ::testing::Test {
protected:
    // Without this authority the HTTPS requests fail on the certificate, as the last test shows
    // with a plain session.
    RemoteBankClientTest() { session.extraCertificateAuthority = testsupport::TestCertificates::shared().authority; }

    // "ok", the StudyError kind and message, "json" or the transport failure, for a table of cases.
    std::string outcome(const std::string& endpoint, const http::Session& through)
    {
        try {
            const auto bank = RemoteBankClient().fetch(endpoint, {"c1"}, through, {});
            // Compares the re-encoded bank rather than the raw reply, so a reply padded with white
            // space still counts as "ok".
            return json::encode(bank) == bankText() ? "ok" : "other bank";
        } catch (const StudyError& e) {
            // Any kind other than invalidBank is labelled "service", so the message has to tell
            // those failures apart.
            return (e.kind() == StudyError::Kind::invalidBank ? "invalidBank: " : "service: ") + e.message();
        } catch (const json::Error&) {
            return "json";
        } catch (const http::Error& e) {
            return "http " + std::to_string(static_cast<int>(e.kind()));
        }
    }
    std::string outcome(const std::string& endpoint) { return outcome(endpoint, session); }

    FakeBankServer server;
    http::Session session;
};

TEST_F(RemoteBankClientTest, PostsTheChapterListAndReturnsTheCheckedBank)
{
    // The answer is set for the path alone, while the request below carries a query, which must
    // reach the server intact.
    server.answer(Scheme::https, "/v1/bank", {200, bankText(), ""});
    // An empty chapter list has to be sent as an empty array, not left out of the body.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, R"({"schemaVersion":1,"chapterIDs":[]})"},
        {{"cambridge-2027-0580-1", "cambridge-2027-0580-2"},
         R"({"schemaVersion":1,"chapterIDs":["cambridge-2027-0580-1","cambridge-2027-0580-2"]})"},
    };
    for (const auto& [chapters, body] : cases) {
        const auto bank = RemoteBankClient().fetch(server.url(Scheme::https, "/v1/bank?tenant=7"), chapters, session, {});
        // The reply holds chapter c1, which neither request names, so the client is expected to
        // return the bank without matching it to the list.
        EXPECT_EQ(json::encode(bank), bankText());
        const auto seen = server.log(Scheme::https).last();
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.target, "/v1/bank?tenant=7");
        EXPECT_EQ(seen.body, body);
        EXPECT_EQ(server.log(Scheme::https).lastHeader("Content-Type"), "application/json");
        EXPECT_FALSE(server.log(Scheme::https).lastHeader("Authorization"));
    }
}

TEST_F(RemoteBankClientTest, RefusesEndpointsWithoutSendingAnything)
{
    // Both schemes have a valid bank ready, so a refusal can only come from the client's own look
    // at the endpoint.
    server.answer(Scheme::https, "/bank", {200, bankText(), ""});
    server.answer(Scheme::http, "/bank", {200, bankText(), ""});
    const auto secure = server.url(Scheme::https, "/bank");
    // What remains is the host together with the path, ready to take another scheme or a user part
    // in front.
    const auto authority = secure.substr(std::string("https://").size());
    EXPECT_EQ(outcome("HTTPS://" + authority), "ok"); // the scheme is not case-sensitive
    for (const auto& endpoint : {server.url(Scheme::http, "/bank"), "https://ann@" + authority, "https://ann:pw@" + authority,
                                 "https://:pw@" + authority, "ftp://" + authority, std::string("https:///bank"),
                                 std::string("bank.example/bank"), std::string()})
        EXPECT_EQ(outcome(endpoint), "service: " + endpointMessage) << endpoint;
    // The single request is the upper-case one accepted above; the refused endpoints add nothing.
    EXPECT_EQ(server.log(Scheme::https).count(), 1);
    EXPECT_EQ(server.log(Scheme::http).count(), 0);
}

TEST_F(RemoteBankClientTest, ChecksStatusProtocolSizeAndContentInThatOrder)
{
    const auto valid = bankText();
    const auto toPlain = server.url(Scheme::http, "/final");
    const auto toSecure = server.url(Scheme::https, "/final");
    server.answer(Scheme::https, "/final", {200, valid, ""});
    server.answer(Scheme::http, "/final", {200, valid, ""});
    struct Case {
        const char* name;
        FakeBankServer::Reply reply;
        std::string expected;
    };
    // Rows that break two rules show the order: an oversized 404 reports the status, not the size.
    // An empty 204 passes the status check and then fails as JSON, while a well-formed bank with
    // version 4 gets as far as the bank's own check. The limit is 10,000,000 bytes, not 10 × 1024
    // × 1024.
    const Case cases[] = {
        {"accepted", {200, valid, ""}, "ok"},
        {"any 2xx", {203, valid, ""}, "ok"},
        {"server error", {500, valid, ""}, "service: " + replyMessage},
        {"failure before size", {404, std::string(10'000'001, 'x'), ""}, "service: " + replyMessage},
        {"redirect to https followed", {307, "", toSecure}, "ok"},
        {"redirect to http refused", {307, "", toPlain}, "service: " + replyMessage},
        {"exactly 10 MB", {200, bankTextOfSize(10'000'000), ""}, "ok"},
        {"one byte more", {200, bankTextOfSize(10'000'001), ""}, "service: " + sizeMessage},
        {"no content", {204, "", ""}, "json"},
        {"not a bank", {200, R"({"schemaVersion":1})", ""}, "json"},
        {"bank fails its check",
         {200, R"({"schemaVersion":4,"chapters":[],"questions":[]})", ""},
         "invalidBank: 题库版本应为 1、2 或 3，且必须包含章节与题目。"},
    };
    // Copied from the fixture's session so that the trusted authority is kept.
    http::Session following = session;
    following.followRedirects = true;
    for (const auto& c : cases) {
        server.answer(Scheme::https, "/bank", c.reply);
        EXPECT_EQ(outcome(server.url(Scheme::https, "/bank"), following), c.expected) << c.name;
    }
    // A valid bank was waiting at the plain address, so a count of 0 shows that the redirect was
    // refused before any request went there.
    EXPECT_EQ(server.log(Scheme::http).count(), 0);

    // When redirects are not followed, the 302 itself is the final reply and fails the 2xx check.
    server.answer(Scheme::https, "/bank", {302, "", toSecure});
    EXPECT_EQ(outcome(server.url(Scheme::https, "/bank")), "service: " + replyMessage) << "a session that refuses redirects";
}

TEST_F(RemoteBankClientTest, TransportFailuresPassUnchanged)
{
    server.answer(Scheme::https, "/bank", {200, bankText(), ""});
    try {
        // The default session lacks the test authority. The error must arrive as http::Error,
        // since a StudyError made from it would escape the handler below and fail the test.
        RemoteBankClient().fetch(server.url(Scheme::https, "/bank"), {"c1"}, http::Session{}, {});
        ADD_FAILURE() << "an unknown authority was trusted";
    } catch (const http::Error& e) {
        EXPECT_EQ(e.kind(), http::Error::Kind::certificate);
    }
}

} // namespace
} // namespace learnkit
