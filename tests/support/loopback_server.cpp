/*
 * Runs a real httplib server on a background thread and keeps mutex-guarded copies of the requests
 * handed to the log. The constructor builds the plain or TLS server, and `start()` picks the port
 * that `url()` needs and returns once the accept loop runs. Destruction raises `stopping_`, which
 * ends waits in `hold()`, then stops the server and joins the thread.
 */
#include "support/loopback_server.hpp"

#include <stdexcept>

namespace testsupport {

namespace {

std::unique_ptr<httplib::Server> makeServer(LoopbackServer::Scheme scheme)
{
    if (scheme == LoopbackServer::Scheme::http) return std::make_unique<httplib::Server>();
    const auto& files = TestCertificates::shared();
    return std::make_unique<httplib::SSLServer>(files.certificate.c_str(), files.key.c_str());
}

} // namespace

void RequestLog::record(const httplib::Request& request)
{
    const std::lock_guard lock(mutex_);
    entries_.push_back({request.method, request.target, request.headers, request.body});
}

int RequestLog::count() const
{
    const std::lock_guard lock(mutex_);
    return static_cast<int>(entries_.size());
}

// With nothing recorded this gives an `Entry` with empty fields, so check `count()` where the
// difference matters.
RequestLog::Entry RequestLog::last() const
{
    const std::lock_guard lock(mutex_);
    return entries_.empty() ? Entry{} : entries_.back();
}

std::vector<RequestLog::Entry> RequestLog::all() const
{
    const std::lock_guard lock(mutex_);
    return entries_;
}

std::optional<std::string> RequestLog::lastHeader(const std::string& name) const
{
    const std::lock_guard lock(mutex_);
    if (entries_.empty()) return std::nullopt;
    const auto& headers = entries_.back().headers;
    const auto found = headers.find(name); // httplib compares header names without case
    if (found == headers.end()) return std::nullopt;
    return found->second;
}

LoopbackServer::LoopbackServer(Scheme scheme) : scheme_(scheme), server_(makeServer(scheme))
{
    // A TLS server whose certificate or key cannot be loaded is invalid, so the test fails here,
    // not at its first request.
    if (!server_->is_valid()) throw std::runtime_error("loopback server: invalid set-up");
}

LoopbackServer::~LoopbackServer()
{
    // Set before `stop()` and the join, so a handler still inside `hold()` returns and does not
    // delay the join for its full duration.
    stopping_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void LoopbackServer::start()
{
    // Binding on the caller's thread means `port_` is known before the listening thread starts.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback server: no port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so a quick destruction would hang without this.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string LoopbackServer::url(std::string_view path) const
{
    return std::string(scheme_ == Scheme::https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackServer::hold(std::chrono::milliseconds duration) const
{
    // Sleeps in steps of 10 ms to notice `stopping_` soon; a hold of 25 ms takes three steps,
    // about 30 ms.
    const auto until = std::chrono::steady_clock::now() + duration;
    while (!stopping_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace testsupport
