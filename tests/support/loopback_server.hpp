#pragma once

#include "support/test_certificates.hpp"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

// What a fake peer saw of the requests sent to it; handlers record from the server's threads.
class RequestLog {
public:
    struct Entry {
        std::string method;
        std::string target; // path and query as sent
        httplib::Headers headers;
        std::string body;
    };

    void record(const httplib::Request& request);
    int count() const;
    Entry last() const;
    std::vector<Entry> all() const; // in arrival order
    std::optional<std::string> lastHeader(const std::string& name) const;

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

// An HTTP or HTTPS server on 127.0.0.1 and a free port, for tests that speak a real protocol to a
// fake peer. Add routes with `routes()` before `start()`; it stops when destroyed.
class LoopbackServer {
public:
    enum class Scheme { http, https };

    explicit LoopbackServer(Scheme scheme = Scheme::https);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& routes() { return *server_; }
    void start();

    int port() const { return port_; }
    std::string url(std::string_view path) const; // such as https://127.0.0.1:41234/bank

    // For handlers that should keep a client waiting: returns early once the server is stopping.
    void hold(std::chrono::milliseconds duration) const;

private:
    Scheme scheme_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
};

} // namespace testsupport
