#include "support/fake_cloud_server.hpp"

#include <regex>

namespace testsupport {

FakeCloudServer::FakeCloudServer(Scheme scheme, std::string prefix) : FakeCloudServer(scheme, std::move(prefix), Member{}) {}

FakeCloudServer::FakeCloudServer(Scheme scheme, std::string prefix, Member member)
    : prefix_(std::move(prefix)), member_(std::move(member)), server_(scheme)
{
    const auto handler = [this](const httplib::Request& request, httplib::Response& out) {
        while (held_) server_.hold(std::chrono::milliseconds(10));
        log_.record(request);
        const auto reply = handle(request);
        out.status = reply.status;
        if (!reply.location.empty()) out.set_header("Location", reply.location);
        out.set_content(reply.body, reply.contentType);
    };
    auto& routes = server_.routes();
    routes.Get(".*", handler);
    routes.Post(".*", handler);
    routes.Put(".*", handler);
    routes.Delete(".*", handler);
    server_.start();
}

FakeCloudServer::~FakeCloudServer() { held_ = false; }

std::string FakeCloudServer::currentSnapshot() const
{
    const std::lock_guard lock(mutex_);
    return current_ ? current_->snapshot.dump() : std::string();
}

std::string FakeCloudServer::endpoint() const { return server_.url(prefix_); }

void FakeCloudServer::script(Reply reply)
{
    const std::lock_guard lock(mutex_);
    scripted_.push_back(std::move(reply));
}

void FakeCloudServer::cutNextReplyTo(std::string method)
{
    const std::lock_guard lock(mutex_);
    cutMethod_ = std::move(method);
}

void FakeCloudServer::acceptToken(const std::string& token)
{
    const std::lock_guard lock(mutex_);
    tokens_.insert(token);
}

std::int64_t FakeCloudServer::storeRevision(const std::string& snapshot)
{
    const std::lock_guard lock(mutex_);
    return storeLocked(nlohmann::json::parse(snapshot));
}

std::int64_t FakeCloudServer::currentRevision() const
{
    const std::lock_guard lock(mutex_);
    return current_ ? current_->number : 0;
}

std::int64_t FakeCloudServer::storeLocked(nlohmann::json snapshot)
{
    const auto number = (current_ ? current_->number : 0) + 1;
    if (current_) backups_.push_back(*current_);
    current_ = Revision{number, std::move(snapshot), "2026-12-14T08:00:" + std::to_string(10 + number) + "Z"};
    return number;
}

FakeCloudServer::Reply FakeCloudServer::failure(int status, const std::string& code, const std::string& message)
{
    return {status, nlohmann::json{{"code", code}, {"message", message}}.dump()};
}

FakeCloudServer::Reply FakeCloudServer::revisionReply(const Revision& revision)
{
    // Written around the snapshot's own text: a copy of a large snapshot's tree would double the fake's memory.
    return {200, R"({"revision":)" + std::to_string(revision.number) + R"(,"snapshot":)" + revision.snapshot.dump()
                     + R"(,"updatedAt":)" + nlohmann::json(revision.updatedAt).dump() + "}"};
}

FakeCloudServer::Reply FakeCloudServer::handle(const httplib::Request& request)
{
    const std::lock_guard lock(mutex_);
    if (!scripted_.empty()) {
        auto reply = std::move(scripted_.front());
        scripted_.pop_front();
        return reply;
    }
    if (!request.path.starts_with(prefix_ + "/")) return failure(404, "not_found", "找不到这个接口。");
    auto reply = route(request.method, request.path.substr(prefix_.size()), request);
    if (cutMethod_ == request.method) {
        reply.body.resize(reply.body.size() / 2);
        cutMethod_.reset();
    }
    return reply;
}

FakeCloudServer::Reply FakeCloudServer::route(const std::string& method, const std::string& path, const httplib::Request& request)
{
    const auto ok = [](const nlohmann::json& body) { return Reply{200, body.dump()}; };
    const auto malformed = [] { return failure(400, "bad_request", "请求格式无效。"); };

    if (method == "POST" && path == "/v1/auth/login") {
        const auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object() || body.value("username", "") != member_.username || body.value("password", "") != member_.password)
            return failure(401, "invalid_credentials", "用户名或密码错误。");
        const auto token = "token-" + std::to_string(++issued_);
        tokens_.insert(token);
        return ok({{"account", {{"id", accountID}, {"username", member_.username}}}, {"token", token}, {"expiresAt", 1.9e9}});
    }

    const auto authorization = request.get_header_value("Authorization");
    const std::string bearer = "Bearer ";
    const auto token = authorization.starts_with(bearer) ? authorization.substr(bearer.size()) : std::string();
    if (!tokens_.contains(token)) return failure(401, "unauthorized", "登录已过期，请重新登录。");

    if (method == "POST" && path == "/v1/auth/logout") {
        tokens_.erase(token);
        return ok({{"ok", true}});
    }
    if (method == "GET" && path == "/v1/snapshot") return current_ ? revisionReply(*current_) : ok({{"revision", 0}});
    if (method == "PUT" && path == "/v1/snapshot") {
        auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains("baseRevision") || !body.contains("snapshot")) return malformed();
        if (body["baseRevision"] != (current_ ? current_->number : 0))
            return failure(409, "revision_conflict", "云端资料已被其他设备更新，请重新同步。");
        storeLocked(std::move(body["snapshot"]));
        return revisionReply(*current_);
    }
    if (method == "GET" && path == "/v1/backups") {
        auto list = nlohmann::json::array();
        for (const auto& backup : backups_) list.push_back({{"revision", backup.number}, {"updatedAt", backup.updatedAt}});
        return ok({{"backups", list}});
    }
    static const std::regex backupPath("/v1/backups/([0-9]+)");
    std::smatch match;
    if (method == "GET" && std::regex_match(path, match, backupPath)) {
        for (const auto& backup : backups_)
            if (std::to_string(backup.number) == match[1].str()) return revisionReply(backup);
        return failure(404, "backup_not_found", "找不到这个备份。");
    }
    if (method == "GET" && path == "/v1/services") return ok({{"aiEnabled", member_.aiEnabled}, {"model", "focus-tutor-1"}});
    return failure(404, "not_found", "找不到这个接口。");
}

} // namespace testsupport
