#pragma once

#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/cloud/cloud_session.hpp"
#include "learnkit/support/http.hpp"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace learnkit {

// The client of the membership service's REST API. It holds only the checked base URL and how to send; every
// operation is one request, never retried, and changes nothing local.
//
// Failures: StudyError (unusable address or token, invalid reply, snapshot checks), CloudAPIError (a reply outside
// 2xx), json::Error (a 2xx reply of the wrong shape), http::Error (transport) and Cancelled. No failure text carries
// the token, a URL or a body.
class CloudAPIClient {
public:
    // Accepts "https://host[/path]", or plain http for 127.0.0.1, localhost and ::1 only, after trimming white space;
    // no user, password, query or fragment. Throws StudyError::service otherwise. Redirects are never followed,
    // whatever `session` says: a 3xx reply is an error reply.
    explicit CloudAPIClient(std::string_view endpoint, http::Session session = {});

    // The checked base URL (trimmed), which requests are placed below.
    const std::string& endpoint() const { return endpoint_.text; }

    CloudSession login(const std::string& username, const std::string& password, std::stop_token stop = {}) const;
    void logout(const std::string& token, std::stop_token stop = {}) const;
    // The current state, or the backed-up `revision`; the reply's revision and snapshot must pair up.
    CloudRevision pull(const std::string& token, std::optional<std::int64_t> revision = std::nullopt,
                       std::stop_token stop = {}) const;
    // Sends nothing unless the snapshot passes its checks; returns the new current revision as received.
    CloudRevision push(const std::string& token, std::int64_t baseRevision, const CloudSnapshot& snapshot,
                       const std::string& deviceID, const std::string& mutationID, std::stop_token stop = {}) const;
    std::vector<CloudBackup> backups(const std::string& token, std::stop_token stop = {}) const;
    CloudServices services(const std::string& token, std::stop_token stop = {}) const;

    // Longest reply body accepted.
    static constexpr std::size_t maxReplyBytes = 52'428'800;

private:
    // The one exchange: returns the body of a 2xx reply.
    std::string exchange(std::string_view path, const std::string& method, const std::string* token, const std::string* body,
                         const std::stop_token& stop) const;

    http::Url endpoint_;
    http::Session session_;
};

} // namespace learnkit
