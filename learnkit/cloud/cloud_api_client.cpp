/*
 * Sends each membership operation as a single HTTP request and turns the reply into a record. The
 * public methods choose path, verb, body and size limit; exchange adds the headers, sends, and
 * rejects replies that are too large, come from another URL or fall outside 2xx; the cloudreply
 * functions then parse what is left. The client keeps no login state, so the token is passed in on
 * every call that needs one.
 */
#include "learnkit/cloud/cloud_api_client.hpp"

#include "learnkit/cloud/cloud_endpoint.hpp"
#include "learnkit/cloud/cloud_replies.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>

namespace learnkit {

namespace {

// Request bodies only the client sends.
struct Update {
    std::int64_t baseRevision = 0;
    // Borrowed to avoid copying a whole snapshot; it has to stay alive until the body is encoded.
    const CloudSnapshot* snapshot = nullptr;
    std::string deviceID;
    std::string mutationID;
};
template <class V>
void fields(V& v, Update& u)
{
    v("baseRevision", u.baseRevision);
    v("snapshot", u.snapshot);
    v("deviceID", u.deviceID);
    v("mutationID", u.mutationID);
}

struct Credentials {
    std::string username;
    std::string password;
};
template <class V>
void fields(V& v, Credentials& c)
{
    v("username", c.username);
    v("password", c.password);
}

StudyError invalidReply() { return StudyError::service("云端响应无效，未更改本地资料。"); }

// Counts in units of 1,048,576 bytes and rounds down, so 52,428,800 bytes read as 50 MB.
std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// A reply refused at its cap: its size when it announced one (rounded up, so it never reads as the cap itself).
StudyError oversizedReply(std::optional<std::uint64_t> announced, std::size_t cap)
{
    // With a cap of 52,428,800 an announced 52,428,801 shows as 51 MB against 50 MB; rounding down
    // would print 50 for both.
    if (announced && *announced > cap)
        return StudyError::service("云端响应大小 " + megabytes(*announced + (1U << 20) - 1) + "，超过上限 " + megabytes(cap)
                                   + "，未更改本地资料。");
    return StudyError::service("云端响应超过上限 " + megabytes(cap) + "，未更改本地资料。");
}

// A line break in the token would end the Authorization header early and start another header
// line.
bool usableToken(const std::string& token) { return !token.empty() && token.find_first_of("\r\n") == std::string::npos; }

} // namespace

std::size_t CloudAPIClient::snapshotReplyCap(std::size_t snapshotBytes, std::size_t ceiling)
{
    // Comparing with a quarter of the ceiling keeps the multiplication from overflowing. With a
    // ceiling of 200 MB, a 5 MB snapshot is raised to the 50 MB minimum, 20 MB gives 80 MB, and 60
    // MB gives the ceiling.
    const auto scaled = snapshotBytes > ceiling / 4 ? ceiling : std::max(maxReplyBytes, snapshotBytes * 4);
    // Matters when the ceiling is below maxReplyBytes: with a ceiling of 30 MB the 50 MB minimum
    // is cut back to 30.
    return std::min(scaled, ceiling);
}

CloudAPIClient::CloudAPIClient(std::string_view endpoint, http::Session session, std::size_t snapshotReplyBytes)
    : session_(std::move(session)), snapshotReplyBytes_(snapshotReplyBytes)
{
    auto accepted = acceptedCloudEndpoint(endpoint);
    if (!accepted)
        throw StudyError::service("云端服务请使用完整 HTTPS 地址；本机测试可使用 "
                                  "http://127.0.0.1:8787。");
    endpoint_ = std::move(*accepted);
    session_.followRedirects = false; // a redirect is delivered as the final (failed) reply
}

// A null token sends no Authorization header and a null body sends neither body nor Content-Type;
// both pointers are only read during the call.
std::string CloudAPIClient::exchange(std::string_view path, const std::string& method, const std::string* token,
                                     const std::string* body, std::size_t maxBytes, const std::stop_token& stop) const
{
    if (token && !usableToken(*token)) throw StudyError::service("登录凭据无效，请重新登录。");

    http::Request request;
    request.method = method;
    request.url = http::appendingPath(endpoint_, path);
    request.headers = {{"Accept", "application/json"}};
    if (body) {
        request.headers.push_back({"Content-Type", "application/json"});
        request.body = *body;
    }
    if (token) request.headers.push_back({"Authorization", "Bearer " + *token});
    request.timeout = std::chrono::seconds(60);
    request.deadline = std::chrono::seconds(120); // a whole snapshot, up or down
    request.maxBodyBytes = maxBytes;

    http::Response response;
    try {
        response = http::send(request, session_, stop);
    } catch (const http::Error& e) {
        // Only the size failure is reworded here, since this is where the cap is known; other
        // transport errors pass unchanged.
        if (e.kind() == http::Error::Kind::tooLarge) throw oversizedReply(e.announcedBytes(), maxBytes);
        throw;
    }
    // Checked before the status, so a reply from any other address is invalid whatever its code
    // says.
    if (response.url.text != request.url) throw invalidReply();
    if (response.status < 200 || response.status > 299) throw cloudreply::failure(response.status, response.body);
    // A member is not moved implicitly on return, so without the move a large body would be
    // copied.
    return std::move(response.body);
}

CloudSession CloudAPIClient::login(const std::string& username, const std::string& password, std::stop_token stop) const
{
    const auto body = json::encode(Credentials{username, password});
    return cloudreply::login(exchange("v1/auth/login", "POST", nullptr, &body, maxReplyBytes, stop));
}

void CloudAPIClient::logout(const std::string& token, std::stop_token stop) const
{
    const std::string body = "{}";
    cloudreply::logout(exchange("v1/auth/logout", "POST", &token, &body, maxReplyBytes, stop));
}

CloudRevision CloudAPIClient::pull(const std::string& token, std::optional<std::int64_t> revision, std::stop_token stop) const
{
    // Revision 7 reads v1/backups/7. Zero is also a value and asks for a backup; only an absent
    // revision reads the current snapshot.
    const auto path = revision ? "v1/backups/" + std::to_string(*revision) : std::string("v1/snapshot");
    return cloudreply::pull(exchange(path, "GET", &token, nullptr, snapshotReplyBytes_, stop));
}

CloudRevision CloudAPIClient::push(const std::string& token, std::int64_t baseRevision, const CloudSnapshot& snapshot,
                                   const std::string& deviceID, const std::string& mutationID, std::stop_token stop) const
{
    // Throws before anything is encoded or sent.
    snapshot.validated();
    const auto body = json::encode(Update{baseRevision, &snapshot, deviceID, mutationID});
    return cloudreply::push(exchange("v1/snapshot", "PUT", &token, &body, snapshotReplyBytes_, stop));
}

std::vector<CloudBackup> CloudAPIClient::backups(const std::string& token, std::stop_token stop) const
{
    return cloudreply::backups(exchange("v1/backups", "GET", &token, nullptr, maxReplyBytes, stop));
}

CloudServices CloudAPIClient::services(const std::string& token, std::stop_token stop) const
{
    return cloudreply::services(exchange("v1/services", "GET", &token, nullptr, maxReplyBytes, stop));
}

} // namespace learnkit
