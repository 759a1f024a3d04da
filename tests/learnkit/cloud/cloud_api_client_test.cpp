/*
 * Runs the cloud client against a fake server that logs each request and can be scripted to give a
 * chosen reply. The tests check both directions: the exact text of what is sent, and the result or
 * error made from what comes back. Most outcomes pass through one helper that turns them into a
 * short string, so success and different error types can sit in the same table. Request counts in
 * the server's log show when the client sent nothing, or sent once without retrying.
 */
#include "learnkit/cloud/cloud_api_client.hpp"
#include "learnkit/cloud/cloud_api_error.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/cloud_fixtures.hpp"
#include "support/fake_cloud_server.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace learnkit {
namespace {

using testsupport::FakeCloudServer;
using Reply = FakeCloudServer::Reply;

const std::string addressMessage = "云端服务请使用完整 HTTPS 地址；本机测试可使用 http://127.0.0.1:8787。";
const std::string credentialsMessage = "登录凭据无效，请重新登录。";
const std::string revisionMessage = "云端同步版本无效。";
// Distinctive enough that finding it inside an error text can only mean the token leaked there.
// The fixture registers it, so tests can skip the login.
const std::string token = "token-secret-7";

// A client without this session fails the certificate check against the HTTPS fake server, which
// the transport test below relies on.
http::Session trustingTestAuthority()
{
    http::Session session;
    session.extraCertificateAuthority = testsupport::TestCertificates::shared().authority;
    return session;
}

// A request as the service saw it, with the headers the client sent (not the server's own notes).
std::string requestText(const testsupport::RequestLog::Entry& entry)
{
    std::string text = entry.method + " " + entry.target + "\n";
    for (const auto& [name, value] : entry.headers) {
        // Host is dropped too, as it names the server's address and not anything the operation
        // chose.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT" || name == "Host")
            continue;
        text += name + ": " + value + "\n";
    }
    return text + "\n" + entry.body;
}

// The error an action ends with, as "kind: text" (CloudAPIError as "status code: message").
std::string failureOf(const std::function<void()>& action)
{
    // Exceptions of types not listed here pass through and fail the test, so an unexpected kind of
    // error is never mistaken for a known one.
    try {
        action();
    } catch (const CloudAPIError& e) {
        return std::to_string(e.status()) + " " + e.code() + ": " + e.what();
    } catch (const StudyError& e) {
        // Every kind other than storage reads as "service", so this prefix alone does not prove
        // the exact kind.
        return (e.kind() == StudyError::Kind::storage ? "storage: " : "service: ") + e.message();
    } catch (const json::Error&) {
        return "json";
    } catch (const http::Error& e) {
        return "http " + std::to_string(static_cast<int>(e.kind()));
    }
    return "ok";
}

// GoogleTest builds a new fixture for each test, so the log, the stored revision and the accepted
// tokens do not carry over.
class CloudAPIClientTest : public ::testing::Test {
protected:
    CloudAPIClientTest() { server.acceptToken(token); }

    CloudAPIClient client() const { return CloudAPIClient(server.endpoint(), trustingTestAuthority()); }

    FakeCloudServer server;
};

TEST(CloudEndpoint, AcceptsHttpsAndLoopbackHttpOnly)
{
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"https://cloud.example.com", "https://cloud.example.com"},
        {"  https://cloud.example.com/api/ \n", "https://cloud.example.com/api/"},
        {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
        {"http://localhost:9/x", "http://localhost:9/x"},
        {"http://[::1]:8787", "http://[::1]:8787"},
    };
    for (const auto& [text, endpoint] : accepted) EXPECT_EQ(CloudAPIClient(text).endpoint(), endpoint) << text;

    for (const auto* text : {"http://cloud.example.com", "http://127.0.0.2", "http://LOCALHOST", "HTTPS://cloud.example.com",
                             "ftp://cloud.example.com", "https://user@cloud.example.com", "https://u:p@cloud.example.com",
                             "https://cloud.example.com/?", "https://cloud.example.com/?a=1", "https://cloud.example.com/#",
                             "https://cloud.example.com/#x", "https://", "https:///v1", "cloud.example.com", "", "https://a b"}) {
        try {
            CloudAPIClient client{text};
            ADD_FAILURE() << "accepted " << text;
        } catch (const StudyError& e) {
            EXPECT_EQ(e.kind(), StudyError::Kind::service);
            EXPECT_EQ(e.message(), addressMessage) << text;
        }
    }
}

TEST(CloudAPIClientPaths, RequestsArePlacedBelowTheEndpointPath)
{
    FakeCloudServer prefixed(FakeCloudServer::Scheme::https, "/api");
    prefixed.acceptToken(token);
    // With or without the closing slash the target must be the same: "/api" joined to
    // "/v1/snapshot" by a single slash.
    for (const auto& endpoint : {prefixed.endpoint(), prefixed.endpoint() + "/"}) {
        CloudAPIClient(endpoint, trustingTestAuthority()).pull(token);
        EXPECT_EQ(prefixed.log().last().target, "/api/v1/snapshot") << endpoint;
    }
    FakeCloudServer plain(FakeCloudServer::Scheme::http);
    plain.acceptToken(token);
    // The refusal is expected and beside the point; the request still reaches the log, where its
    // target is read.
    EXPECT_THROW(CloudAPIClient(plain.endpoint()).pull(token, 12), CloudAPIError); // no such backup
    EXPECT_EQ(plain.log().last().target, "/v1/backups/12");
}

// The calls build on each other: the login gives the token for the rest, the first push creates
// revision 1, and the second must name 1 as its base. Logging out comes last because it ends the
// token.
TEST_F(CloudAPIClientTest, EveryOperationSendsExactlyItsRequest)
{
    const auto api = client();
    const auto session = api.login("mei", "p@ss word");
    EXPECT_EQ(session.account, (CloudAccount{*Uuid::parse(FakeCloudServer::accountID), "mei"}));
    EXPECT_EQ(session.token, "token-1");
    EXPECT_EQ(session.expiresAt, 1.9e9);

    EXPECT_EQ(api.pull(session.token).revision, 0);
    const auto snapshot = testsupport::cloudSnapshot();
    const auto pushed = api.push(session.token, 0, snapshot, "DEVICE-1", "MUTATION-1");
    EXPECT_EQ(pushed.revision, 1);
    ASSERT_TRUE(pushed.snapshot);
    EXPECT_EQ(json::encode(*pushed.snapshot), json::encode(snapshot));
    api.push(session.token, 1, snapshot, "DEVICE-1", "MUTATION-2");
    // Revision 1 appears as a backup once the second push has replaced it.
    EXPECT_EQ(api.backups(session.token), (std::vector<CloudBackup>{{1, "2026-12-14T08:00:11Z"}}));
    const auto backup = api.pull(session.token, 1);
    EXPECT_EQ(backup.revision, 1);
    EXPECT_EQ(backup.updatedAt, "2026-12-14T08:00:11Z");
    EXPECT_EQ(api.services(session.token), (CloudServices{true, "focus-tutor-1"}));
    api.logout(session.token);

    const auto encoded = json::encode(snapshot);
    // The length is taken from the body's bytes, so the expected text stays right when the fixture
    // snapshot changes. Logout also has a body, an empty JSON object.
    const auto withBody = [](const std::string& head, const std::string& body) {
        return head + "Content-Length: " + std::to_string(body.size()) + "\nContent-Type: application/json\n\n" + body;
    };
    const std::string accept = "Accept: application/json\n";
    const std::string bearer = accept + "Authorization: Bearer token-1\n";
    // One entry per call above, in the same order. Headers and JSON keys are compared as text, so
    // a change in their order fails here too.
    const std::vector<std::string> expected = {
        withBody("POST /v1/auth/login\n" + accept, R"({"username":"mei","password":"p@ss word"})"),
        "GET /v1/snapshot\n" + bearer + "\n",
        withBody("PUT /v1/snapshot\n" + bearer,
                 R"({"baseRevision":0,"snapshot":)" + encoded + R"(,"deviceID":"DEVICE-1","mutationID":"MUTATION-1"})"),
        withBody("PUT /v1/snapshot\n" + bearer,
                 R"({"baseRevision":1,"snapshot":)" + encoded + R"(,"deviceID":"DEVICE-1","mutationID":"MUTATION-2"})"),
        "GET /v1/backups\n" + bearer + "\n",
        "GET /v1/backups/1\n" + bearer + "\n",
        "GET /v1/services\n" + bearer + "\n",
        withBody("POST /v1/auth/logout\n" + bearer, "{}"),
    };
    const auto seen = server.log().all();
    // Equal sizes rule out extra requests and keep the index below within both lists.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(requestText(seen[i]), expected[i]) << i;
}

TEST_F(CloudAPIClientTest, ServiceRefusalsBecomeTheirErrors)
{
    const auto api = client();
    EXPECT_EQ(failureOf([&] { api.login("mei", "wrong"); }), "401 invalid_credentials: 用户名或密码错误。");
    EXPECT_EQ(failureOf([&] { api.pull("token-unknown"); }), "401 unauthorized: 登录已过期，请重新登录。");
    // The token is valid here, so the reply concerns the missing backup and not the login.
    EXPECT_EQ(failureOf([&] { api.pull(token, 3); }), "404 backup_not_found: 找不到这个备份。");

    // Another machine pushed first: this push names a stale revision.
    server.storeRevision(json::encode(testsupport::cloudSnapshot()));
    EXPECT_EQ(failureOf([&] { api.push(token, 0, testsupport::cloudSnapshot(), "D", "M"); }),
              "409 revision_conflict: 云端资料已被其他设备更新，请重新同步。");
    // Still 1, so the refused push did not advance the stored revision.
    EXPECT_EQ(server.currentRevision(), 1);

    api.logout(token);
    EXPECT_EQ(failureOf([&] { api.services(token); }), "401 unauthorized: 登录已过期，请重新登录。");
}

TEST_F(CloudAPIClientTest, ScriptedRepliesBecomeTheirErrors)
{
    const std::string revision = json::encode(CloudRevision{1, testsupport::cloudSnapshot(), "t"});
    // Copying the first student gives two records with one ID, which the check on pulled snapshots
    // must reject.
    auto repeatedStudent = testsupport::cloudSnapshot();
    repeatedStudent.learning.students.push_back(repeatedStudent.learning.students[0]);

    struct Case {
        const char* name;
        Reply reply;
        std::function<void(const CloudAPIClient&)> call;
        std::string expected;
    };
    const auto pull = [](const CloudAPIClient& c) { c.pull(token); };
    // An error reply keeps its own code and message only when both are present; otherwise it
    // becomes http_error with the status. A successful reply must pair revision 0 with no snapshot
    // and a higher revision with one, so 0 with a snapshot and 5 without one both fail. A backup
    // whose revision differs from the one asked for is accepted.
    const std::vector<Case> cases = {
        {"HTML error page",
         {500, "<html><body>Internal Server Error</body></html>", "text/html"},
         pull,
         "500 http_error: 云端请求失败（500），本地记录仍保留。"},
        {"error body with code and message",
         {409, R"({"code":"revision_conflict","message":"版本冲突。"})"},
         pull,
         "409 revision_conflict: 版本冲突。"},
        {"error body without message",
         {409, R"({"code":"revision_conflict"})"},
         pull,
         "409 http_error: 云端请求失败（409），本地记录仍保留。"},
        {"error body without code",
         {400, R"({"message":"坏了"})"},
         pull,
         "400 http_error: 云端请求失败（400），本地记录仍保留。"},
        {"empty error body", {503, ""}, pull, "503 http_error: 云端请求失败（503），本地记录仍保留。"},
        {"redirect", {302, "", "text/plain", "/v1/elsewhere"}, pull, "302 http_error: 云端请求失败（302），本地记录仍保留。"},
        {"success of the wrong shape", {200, R"({"revision":"1"})"}, pull, "json"},
        {"success that is no JSON", {200, "<html></html>", "text/html"}, pull, "json"},
        {"revision 0 with a snapshot",
         {200, json::encode(CloudRevision{0, testsupport::cloudSnapshot(), std::nullopt})},
         pull,
         "storage: " + revisionMessage},
        {"revision 5 without snapshot", {200, R"({"revision":5})"}, pull, "storage: " + revisionMessage},
        {"negative revision", {200, R"({"revision":-1})"}, pull, "storage: " + revisionMessage},
        {"revision 0 without snapshot", {200, R"({"revision":0})"}, pull, "ok"},
        {"pulled snapshot that fails its checks",
         {200, json::encode(CloudRevision{2, repeatedStudent, std::nullopt})},
         pull,
         "storage: 同步记录 ID 重复，未替换本地资料。"},
        {"backup pulled as another revision", {200, revision}, [](const CloudAPIClient& c) { c.pull(token, 9); }, "ok"},
        {"backup entry without time",
         {200, R"({"backups":[{"revision":1,"updatedAt":"t"},{"revision":2}]})"},
         [](const CloudAPIClient& c) { c.backups(token); },
         "json"},
        {"logout reply without ok", {200, "{}"}, [](const CloudAPIClient& c) { c.logout(token); }, "json"},
        {"logout reply with ok false", {200, R"({"ok":false})"}, [](const CloudAPIClient& c) { c.logout(token); }, "ok"},
        {"login reply with a path as account id",
         {200, R"({"account":{"id":"../../etc","username":"mei"},"token":"t","expiresAt":1})"},
         [](const CloudAPIClient& c) { c.login("mei", "p"); },
         "json"},
        {"services without model", {200, R"({"aiEnabled":false})"}, [](const CloudAPIClient& c) { c.services(token); }, "json"},
    };
    const auto api = client();
    for (const auto& c : cases) {
        server.script(c.reply);
        // Exactly one more request per case shows that the client neither retries a failure nor
        // follows the redirect.
        const auto before = server.log().count();
        EXPECT_EQ(failureOf([&] { c.call(api); }), c.expected) << c.name;
        EXPECT_EQ(server.log().count(), before + 1) << c.name << ": not exactly one request";
    }
}

// A JSON object padded with spaces to `size` bytes.
std::string padded(std::string object, std::size_t size)
{
    // The spaces go just before the closing brace, so the text stays valid JSON: {"revision":0}
    // has 14 bytes, and a size of 20 adds 6. The size must not be below the object's own length,
    // or the unsigned subtraction wraps and the insert throws.
    object.insert(object.size() - 1, size - object.size(), ' ');
    return object;
}

TEST_F(CloudAPIClientTest, ReplySizeIsCappedWhileReceiving)
{
    const auto services = R"({"aiEnabled":true,"model":"m"})";
    const auto api = client();
    // The cap is inclusive: a reply of exactly this size passes and one more byte fails. The
    // message rounds up, so 50 MB plus one byte reads as 51 MB.
    server.script({200, padded(services, CloudAPIClient::maxReplyBytes)});
    EXPECT_EQ(api.services(token), (CloudServices{true, "m"}));
    server.script({200, padded(services, CloudAPIClient::maxReplyBytes + 1)});
    EXPECT_EQ(failureOf([&] { api.services(token); }), "service: 云端响应大小 51 MB，超过上限 50 MB，未更改本地资料。");
    // The cap also applies to error replies, and the size error takes the place of the 500.
    server.script({500, std::string(CloudAPIClient::maxReplyBytes + 1, 'x'), "text/html"});
    EXPECT_EQ(failureOf([&] { api.services(token); }), "service: 云端响应大小 51 MB，超过上限 50 MB，未更改本地资料。");
}

// The replies that carry the member's snapshot take the larger cap they were given; the others keep theirs.
TEST_F(CloudAPIClientTest, SnapshotRepliesTakeTheCapTheyWereGiven)
{
    constexpr std::size_t mb = 1 << 20;
    // Gives 52 MB against the usual 50. The padded reply of 51 MB lies between the two, so it
    // passes only where the larger cap is in force.
    const auto larger = CloudAPIClient::maxReplyBytes + 2 * mb;
    const CloudAPIClient api(server.endpoint(), trustingTestAuthority(), larger);
    const auto emptyAccount = padded(R"({"revision":0})", CloudAPIClient::maxReplyBytes + mb);

    server.script({200, emptyAccount});
    EXPECT_EQ(failureOf([&] { api.pull(token); }), "ok");
    server.script({200, emptyAccount});
    EXPECT_EQ(failureOf([&] { api.pull(token, 3); }), "ok");
    server.script({200, emptyAccount});
    EXPECT_EQ(failureOf([&] { api.push(token, 0, testsupport::cloudSnapshot(), "D", "M"); }), "ok");
    server.script({200, padded(R"({"backups":[]})", CloudAPIClient::maxReplyBytes + mb)});
    EXPECT_EQ(failureOf([&] { api.backups(token); }), "service: 云端响应大小 51 MB，超过上限 50 MB，未更改本地资料。");
    // One byte over the larger cap, which the message rounds up to 53 MB.
    server.script({200, padded(R"({"revision":0})", larger + 1)});
    EXPECT_EQ(failureOf([&] { api.pull(token); }), "service: 云端响应大小 53 MB，超过上限 52 MB，未更改本地资料。");
}

TEST(CloudAPIClientCaps, SnapshotRepliesScaleWithTheMembersSnapshotUpToTheCeiling)
{
    constexpr std::size_t mb = 1 << 20;
    constexpr std::size_t ceiling = 1024 * mb;
    // The cap is four times the snapshot, held between the usual cap and the ceiling. 12 MB would
    // give 48 and is raised to the usual 50, 13 MB gives 52, and 256 MB gives exactly 1024.
    // SIZE_MAX must still end at the ceiling although four times it does not fit the type.
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, CloudAPIClient::maxReplyBytes},
        {12 * mb, CloudAPIClient::maxReplyBytes},
        {13 * mb, 52 * mb},
        {103 * mb, 412 * mb},
        {256 * mb, ceiling},
        {423 * mb, ceiling},
        {SIZE_MAX, ceiling},
    };
    for (const auto& [snapshot, cap] : cases) EXPECT_EQ(CloudAPIClient::snapshotReplyCap(snapshot, ceiling), cap) << snapshot;
}

TEST_F(CloudAPIClientTest, RefusesBeforeSendingAnything)
{
    const auto api = client();
    // A line break in the token would end the Authorization header early, so one at the start,
    // middle or end is refused, as is an empty token.
    for (const auto* bad : {"", "token\n", "tok\ren", "\ntoken"}) {
        EXPECT_EQ(failureOf([&] { api.pull(bad); }), "service: " + credentialsMessage) << bad;
        EXPECT_EQ(failureOf([&] { api.logout(bad); }), "service: " + credentialsMessage) << bad;
    }
    auto repeated = testsupport::cloudSnapshot();
    repeated.learning.attempts.push_back(repeated.learning.attempts[0]);
    EXPECT_EQ(failureOf([&] { api.push(token, 0, repeated, "D", "M"); }), "storage: 同步记录 ID 重复，未替换本地资料。");
    // Counts over the whole test: neither the bad tokens nor the repeated attempt led to a
    // request.
    EXPECT_EQ(server.log().count(), 0);
}

TEST_F(CloudAPIClientTest, TransportIsVerifiedDirectAndSilentAboutTheToken)
{
    // Without the test authority the server's certificate is not trusted.
    EXPECT_EQ(failureOf([&] { CloudAPIClient(server.endpoint()).pull(token); }),
              "http " + std::to_string(static_cast<int>(http::Error::Kind::certificate)));

    // A proxy named by the environment is never used.
    ::setenv("https_proxy", "http://127.0.0.1:9", 1);
    ::setenv("HTTPS_PROXY", "http://127.0.0.1:9", 1);
    // The client is built after the variables are set, so it would also be caught if it read them
    // on construction. Reaching the server proves a direct connection.
    EXPECT_EQ(failureOf([&] { client().pull(token); }), "ok");
    ::unsetenv("https_proxy");
    ::unsetenv("HTTPS_PROXY");
    // Only the proxy check's pull is logged; the connection with the untrusted certificate ended
    // before a request was sent.
    EXPECT_EQ(server.log().count(), 1);

    // No failure text carries the token.
    int closedPort = 0;
    {
        // Lives only in this block, to obtain a port that has no listener once the server is
        // destroyed.
        FakeCloudServer gone;
        closedPort = std::stoi(gone.endpoint().substr(gone.endpoint().rfind(':') + 1));
    }
    try {
        CloudAPIClient("http://127.0.0.1:" + std::to_string(closedPort)).pull(token);
        ADD_FAILURE() << "connected to a closed port";
    } catch (const std::exception& e) {
        // Catching the common base class checks the text whatever type of error the failed
        // connection raises.
        EXPECT_EQ(std::string(e.what()).find(token), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace learnkit
