#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/http.hpp"
#include "support/loopback_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <tuple>
#include <vector>

namespace learnkit::http {
namespace {

using testsupport::LoopbackServer;
using testsupport::RequestLog;
using testsupport::TestCertificates;

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto echo = [this](const httplib::Request& r, httplib::Response& out) {
            seen.record(r);
            out.status = 201;
            out.set_header("X-Reply", "yes");
            out.set_content("reply:" + r.body, "text/plain");
        };
        for (auto* server : {&tls, &plain}) {
            auto& routes = server->routes();
            routes.Get("/echo", echo).Post("/echo", echo).Put("/echo", echo).Delete("/echo", echo);
            routes.Get("/bytes/(\\d+)", [](const httplib::Request& r, httplib::Response& out) {
                out.set_content(std::string(std::stoul(r.matches[1]), 'x'), "text/plain");
            });
        }
        auto& routes = tls.routes();
        for (const char* method : {"GET", "POST", "PUT"}) {
            const auto redirect = [this](const httplib::Request& r, httplib::Response& out) {
                out.set_header("Set-Cookie", "session=1");
                out.set_redirect(r.get_param_value("to"), std::stoi(r.matches[1]));
            };
            if (std::string_view(method) == "GET") routes.Get("/moved/(\\d+)", redirect);
            if (std::string_view(method) == "POST") routes.Post("/moved/(\\d+)", redirect);
            if (std::string_view(method) == "PUT") routes.Put("/moved/(\\d+)", redirect);
        }
        routes.Get("/loop", [](const httplib::Request&, httplib::Response& out) { out.set_redirect("/loop", 302); });
        routes.Get("/slow", [this](const httplib::Request&, httplib::Response& out) {
            tls.hold(std::chrono::seconds(10));
            out.set_content("late", "text/plain");
        });
        routes.Get("/endless", [this](const httplib::Request&, httplib::Response& out) {
            out.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                const std::string chunk(64 * 1024, 'x');
                if (streamed >= 200'000'000 || !sink.write(chunk.data(), chunk.size())) {
                    streamEnded = true;
                    return false;
                }
                streamed += chunk.size();
                return true;
            });
        });
        // A byte every tenth of a second for a minute: never silent long enough for the time-out.
        routes.Get("/trickle", [this](const httplib::Request&, httplib::Response& out) {
            out.set_chunked_content_provider("text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
                tls.hold(std::chrono::milliseconds(100));
                if (offset < 600 && sink.write("x", 1)) return true;
                sink.done();
                return true;
            });
        });
        tls.start();
        plain.start();
        trusting.extraCertificateAuthority = TestCertificates::shared().authority;
    }

    Request get(std::string url) const
    {
        Request r;
        r.url = std::move(url);
        return r;
    }

    LoopbackServer tls{LoopbackServer::Scheme::https};
    LoopbackServer plain{LoopbackServer::Scheme::http};
    Session trusting;
    RequestLog seen;
    std::atomic<std::size_t> streamed{0};
    std::atomic<bool> streamEnded{false};
};

TEST_F(HttpTest, SendsMethodHeadersAndBodyAsGiven)
{
    struct Case {
        std::string method, body;
        std::vector<Header> headers;
        std::optional<std::string> contentType, contentLength;
    };
    const Case cases[] = {
        {"POST", R"({"a":1})", {{"Content-Type", "application/json"}, {"X-Key", "k"}}, "application/json", "7"},
        {"POST", "", {}, std::nullopt, "0"}, // no made-up form content type
        {"PUT", "data", {}, std::nullopt, "4"},
        {"GET", "", {}, std::nullopt, std::nullopt},
        {"DELETE", "", {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        Request request = get(tls.url("/echo?q=1"));
        request.method = c.method;
        request.body = c.body;
        request.headers = c.headers;
        const auto response = send(request, trusting);
        EXPECT_EQ(response.status, 201);
        EXPECT_EQ(response.body, "reply:" + c.body);
        EXPECT_EQ(response.header("x-reply"), "yes");
        EXPECT_EQ(response.url.text, tls.url("/echo?q=1"));
        EXPECT_EQ(seen.last().method, c.method);
        EXPECT_EQ(seen.last().body, c.body);
        EXPECT_EQ(seen.lastHeader("Content-Type"), c.contentType);
        EXPECT_EQ(seen.lastHeader("Content-Length"), c.contentLength);
        EXPECT_EQ(seen.lastHeader("X-Key"), c.headers.size() > 1 ? std::optional<std::string>("k") : std::nullopt);
        EXPECT_FALSE(seen.lastHeader("Expect"));
        EXPECT_FALSE(seen.lastHeader("Cookie"));
    }
}

TEST_F(HttpTest, RefusesTheByteAfterTheCap)
{
    const std::pair<std::size_t, bool> cases[] = {{0, true}, {999, true}, {1000, true}, {1001, false}, {50'000, false}};
    for (const auto& [size, accepted] : cases) {
        SCOPED_TRACE(size);
        Request request = get(tls.url("/bytes/" + std::to_string(size)));
        request.maxBodyBytes = 1000;
        if (accepted) {
            EXPECT_EQ(send(request, trusting).body.size(), size);
            continue;
        }
        try {
            send(request, trusting);
            ADD_FAILURE() << "accepted an oversized body";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::tooLarge);
            EXPECT_EQ(e.status(), 200);
            EXPECT_EQ(e.announcedBytes(), size);
            EXPECT_STREQ(e.what(), "服务器回复超过大小上限。");
        }
    }
}

TEST_F(HttpTest, StopsReceivingAtTheCapInsteadOfBufferingTheReply)
{
    Request request = get(tls.url("/endless"));
    request.maxBodyBytes = 100'000;
    try {
        send(request, trusting);
        ADD_FAILURE() << "accepted an endless body";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::tooLarge);
        EXPECT_EQ(e.announcedBytes(), std::nullopt); // a chunked reply announces no length
    }
    for (int i = 0; i < 500 && !streamEnded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(streamEnded);
    EXPECT_LT(streamed.load(), 20'000'000u); // the peer noticed the closed connection long before 200 MB
}

TEST_F(HttpTest, RedirectsFollowTheSessionPolicy)
{
    const auto https = [](const Url& u) { return u.scheme == "https"; };
    struct Case {
        const char* name;
        std::string method, path;
        bool follow;
        std::function<bool(const Url&)> allow;
        long status;
        std::string finalMethod, finalBody;
    };
    const std::string target = "/echo";
    const Case cases[] = {
        {"refused", "GET", "/moved/302?to=" + target, false, nullptr, 302, "", ""},
        {"302 after POST becomes GET", "POST", "/moved/302?to=" + target, true, nullptr, 201, "GET", ""},
        {"301 after POST becomes GET", "POST", "/moved/301?to=" + target, true, nullptr, 201, "GET", ""},
        {"303 after PUT becomes GET", "PUT", "/moved/303?to=" + target, true, nullptr, 201, "GET", ""},
        {"307 keeps POST and body", "POST", "/moved/307?to=" + target, true, nullptr, 201, "POST", "body"},
        {"308 keeps PUT and body", "PUT", "/moved/308?to=" + target, true, nullptr, 201, "PUT", "body"},
        {"target checked before connecting", "GET", "/moved/302?to=" + plain.url(target), true, https, 302, "", ""},
        {"no other protocol", "GET", "/moved/302?to=ftp://127.0.0.1/x", true, nullptr, 302, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = seen.count();
        Request request = get(tls.url(c.path));
        request.method = c.method;
        if (c.method != "GET") request.body = "body";
        request.headers = {{"Content-Type", "text/plain"}};
        Session session = trusting;
        session.followRedirects = c.follow;
        session.allowRedirect = c.allow;
        const auto response = send(request, session);
        EXPECT_EQ(response.status, c.status);
        if (c.status == 302) {
            EXPECT_EQ(seen.count(), before);
            EXPECT_EQ(response.url.text, tls.url(c.path));
            continue;
        }
        EXPECT_EQ(seen.count(), before + 1);
        EXPECT_EQ(response.url.text, tls.url(target));
        EXPECT_EQ(seen.last().method, c.finalMethod);
        EXPECT_EQ(seen.last().body, c.finalBody);
        EXPECT_EQ(seen.lastHeader("Content-Type").has_value(), !c.finalBody.empty());
        EXPECT_FALSE(seen.lastHeader("Cookie")); // the redirect set one; there is no cookie store
    }
}

TEST_F(HttpTest, CredentialsStayWithTheirOrigin)
{
    Session session = trusting;
    session.followRedirects = true;
    for (const auto& [to, kept] : {std::pair{std::string("/echo"), true}, std::pair{plain.url("/echo"), false}}) {
        Request request = get(tls.url("/moved/302?to=" + to));
        request.headers = {{"Authorization", "Bearer secret"}};
        EXPECT_EQ(send(request, session).status, 201);
        EXPECT_EQ(seen.lastHeader("Authorization").has_value(), kept) << to;
    }
}

TEST_F(HttpTest, EndlessRedirectsStopAtTheLimit)
{
    Session session = trusting;
    session.followRedirects = true;
    session.maxRedirects = 3;
    try {
        send(get(tls.url("/loop")), session);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::tooManyRedirects);
    }
}

TEST_F(HttpTest, VerifiesCertificateAndHostNameAlways)
{
    const std::string localhost = "https://localhost:" + std::to_string(tls.port()) + "/echo";
    const std::tuple<std::string, bool, std::optional<Error::Kind>> cases[] = {
        {tls.url("/echo"), true, std::nullopt},
        {tls.url("/echo"), false, Error::Kind::certificate}, // the test authority is unknown to the system
        {localhost, true, Error::Kind::certificate},         // signed, but for another name
    };
    for (const auto& [url, trust, failure] : cases) {
        SCOPED_TRACE(url + (trust ? " trusted" : " untrusted"));
        const Session session = trust ? trusting : Session{};
        try {
            EXPECT_EQ(send(get(url), session).status, 201);
            EXPECT_FALSE(failure);
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), failure);
        }
    }
}

TEST_F(HttpTest, RefusesMalformedRequestsBeforeSending)
{
    std::vector<Request> requests;
    for (const char* url :
         {"ftp://127.0.0.1/x", "file:///etc/passwd", "https:///echo", "https:/127.0.0.1/echo", "127.0.0.1/echo", ""})
        requests.push_back(get(url));
    Request injected = get(tls.url("/echo"));
    injected.headers = {{"X-Key", "k\r\nX-Other: 1"}};
    requests.push_back(injected);
    Request badName = get(tls.url("/echo"));
    badName.headers = {{"X Key", "k"}};
    requests.push_back(badName);
    Request badMethod = get(tls.url("/echo"));
    badMethod.method = "GE T";
    requests.push_back(badMethod);
    for (const auto& request : requests) {
        try {
            send(request, trusting);
            ADD_FAILURE() << request.url << " was sent";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::invalidRequest) << request.url;
        }
    }
    EXPECT_EQ(seen.count(), 0);
}

TEST_F(HttpTest, IgnoresProxiesFromTheEnvironment)
{
    const char* names[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "ALL_PROXY", "all_proxy"};
    for (const char* name : names) setenv(name, "http://127.0.0.1:9", 1); // nothing listens there
    const auto response = send(get(plain.url("/echo")), trusting);
    const auto secure = send(get(tls.url("/echo")), trusting);
    for (const char* name : names) unsetenv(name);
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(secure.status, 201);
}

TEST_F(HttpTest, CancellationStopsAWaitingRequest)
{
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_THROW(send(get(tls.url("/echo")), trusting, stopped.get_token()), Cancelled);
    EXPECT_EQ(seen.count(), 0);

    std::stop_source source;
    std::jthread canceller([&source] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        source.request_stop();
    });
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_THROW(send(get(tls.url("/slow")), trusting, source.get_token()), Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

TEST_F(HttpTest, SilenceLongerThanTheTimeOutFails)
{
    Request request = get(tls.url("/slow"));
    request.timeout = std::chrono::seconds(1);
    const auto begin = std::chrono::steady_clock::now();
    try {
        send(request, trusting);
        ADD_FAILURE() << "no time-out";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::timeout);
        EXPECT_STREQ(e.what(), "网络请求超时。");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

TEST_F(HttpTest, APeerTricklingBytesIsCutOffAtTheDeadline)
{
    Session following = trusting;
    following.followRedirects = true;
    // The deadline covers the whole exchange, the hops of followed redirects included.
    for (const auto& url : {tls.url("/trickle"), tls.url("/moved/302?to=" + tls.url("/trickle"))}) {
        SCOPED_TRACE(url);
        Request request = get(url);
        request.deadline = std::chrono::seconds(1);
        const auto begin = std::chrono::steady_clock::now();
        try {
            send(request, following);
            ADD_FAILURE() << "no time-out";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::timeout);
            EXPECT_STREQ(e.what(), "网络请求超时。");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(30));
    }
}

TEST_F(HttpTest, FailuresNeverRepeatTheAddressOrHeaders)
{
    int closedPort = 0;
    {
        LoopbackServer gone(LoopbackServer::Scheme::http);
        gone.start();
        closedPort = gone.port();
    }
    Request request = get("https://user:hunter2@127.0.0.1:" + std::to_string(closedPort) + "/p?token=hunter2");
    request.headers = {{"Authorization", "Bearer hunter2"}};
    try {
        send(request, trusting);
        ADD_FAILURE() << "connected";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::connection);
        EXPECT_STREQ(e.what(), "无法连接到服务器，请检查网络。");
    }
}

TEST(HttpUrl, ReadsSchemeHostAndUserInformation)
{
    const auto url = parseUrl("HTTPS://Bank.Example:8443/v1/bank?x=1");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "Bank.Example");
    EXPECT_FALSE(url->user);
    EXPECT_FALSE(url->password);
    const auto withUser = parseUrl("https://ann@bank.example/");
    ASSERT_TRUE(withUser);
    EXPECT_EQ(withUser->user, "ann");
    EXPECT_FALSE(withUser->password);
    for (const char* bad :
         {"", "bank.example/x", "https:///x", "https:/bank.example/x", "https://bank example/", "//bank.example/"})
        EXPECT_FALSE(parseUrl(bad)) << bad;
}

TEST(HttpUrl, ReadsQueryAndFragmentEvenWhenEmpty)
{
    const std::vector<std::tuple<std::string, std::optional<std::string>, std::optional<std::string>>> cases = {
        {"https://a.example/x", std::nullopt, std::nullopt},
        {"https://a.example/x?", "", std::nullopt},
        {"https://a.example/x?k=1#top", "k=1", "top"},
        {"https://a.example/x#", std::nullopt, ""},
    };
    for (const auto& [text, query, fragment] : cases) {
        const auto url = parseUrl(text);
        ASSERT_TRUE(url) << text;
        EXPECT_EQ(url->query, query) << text;
        EXPECT_EQ(url->fragment, fragment) << text;
    }
}

TEST(HttpUrl, AppendsAPathBelowTheUrlsOwn)
{
    for (const auto& [base, joined] : std::vector<std::pair<std::string, std::string>>{
             {"https://a.example", "https://a.example/v1/snapshot"},
             {"https://a.example/", "https://a.example/v1/snapshot"},
             {"https://a.example/api", "https://a.example/api/v1/snapshot"},
             {"https://a.example/api/", "https://a.example/api/v1/snapshot"},
         })
        EXPECT_EQ(appendingPath(*parseUrl(base), "v1/snapshot"), joined) << base;
    EXPECT_THROW(appendingPath(*parseUrl("https://a.example/?"), "v1"), std::invalid_argument);
}

} // namespace
} // namespace learnkit::http
