#pragma once

#include "support/loopback_server.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// The membership service on 127.0.0.1, kept in memory: members, bearer tokens, the current revision of the member's
// snapshot and the backups it replaced. It refuses unknown tokens (401) and pushes against a stale revision (409
// "revision_conflict"), can be scripted to answer the next requests with any reply (error bodies, HTML pages,
// redirects, huge bodies), and logs every request.
class FakeCloudServer {
public:
    using Scheme = LoopbackServer::Scheme;

    struct Reply {
        Reply(int status, std::string body, std::string contentType = "application/json", std::string location = {})
            : status(status), body(std::move(body)), contentType(std::move(contentType)), location(std::move(location))
        {
        }
        int status;
        std::string body;
        std::string contentType;
        std::string location; // sent as Location when not empty
    };

    static constexpr const char* accountID = "5C3E0D8A-7B41-4F2A-9E6D-1A2B3C4D5E6F";
    static constexpr const char* username = "mei";
    static constexpr const char* password = "p@ss word";

    // Who may sign in (the one member; `username` and `password` unless told otherwise), and whether the
    // service offers them its AI.
    struct Member {
        std::string username = FakeCloudServer::username;
        std::string password = FakeCloudServer::password;
        bool aiEnabled = true;
    };

    // Requests are served below `prefix` (such as "/api"); anything else is 404.
    explicit FakeCloudServer(Scheme scheme = Scheme::https, std::string prefix = "");
    FakeCloudServer(Scheme scheme, std::string prefix, Member member);
    ~FakeCloudServer();

    std::string endpoint() const; // scheme, 127.0.0.1, port and prefix
    RequestLog& log() { return log_; }

    // The next requests are answered with these replies, in order, whatever they ask.
    void script(Reply reply);
    // The next request of `method` is served as usual (a push is stored), but its reply arrives cut in half, as a
    // client can receive a reply it cannot read.
    void cutNextReplyTo(std::string method);
    // Makes a token valid without logging in.
    void acceptToken(const std::string& token);
    // Stores a snapshot (JSON text) as a new current revision, as another machine's push would.
    std::int64_t storeRevision(const std::string& snapshot);
    std::int64_t currentRevision() const;
    // Requests wait unanswered until release(), as a slow network would keep them.
    void holdRequests() { held_ = true; }
    void release() { held_ = false; }
    // The current snapshot as JSON text; empty without one.
    std::string currentSnapshot() const;

private:
    struct Revision {
        std::int64_t number = 0;
        nlohmann::json snapshot;
        std::string updatedAt;
    };

    Reply handle(const httplib::Request& request);
    Reply route(const std::string& method, const std::string& path, const httplib::Request& request);
    std::int64_t storeLocked(nlohmann::json snapshot);
    static Reply failure(int status, const std::string& code, const std::string& message);
    static Reply revisionReply(const Revision& revision);

    std::string prefix_;
    Member member_;
    RequestLog log_;
    mutable std::mutex mutex_;
    std::deque<Reply> scripted_;
    std::optional<std::string> cutMethod_;
    std::set<std::string> tokens_;
    int issued_ = 0;
    std::optional<Revision> current_;
    std::vector<Revision> backups_;
    std::atomic<bool> held_{false};
    LoopbackServer server_; // last: stopped first, while the state still exists
};

} // namespace testsupport
