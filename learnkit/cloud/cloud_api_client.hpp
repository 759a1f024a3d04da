#pragma once

#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/cloud/cloud_session.hpp"
#include "learnkit/support/http.hpp"

#include <cstddef>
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
    // Longest reply body accepted, and the least a snapshot reply is allowed.
    static constexpr std::size_t maxReplyBytes = 52'428'800;
    // How long the snapshot replies of a member whose snapshot takes `snapshotBytes` may be: four times that, at
    // least maxReplyBytes and at most `ceiling` (what the caller could keep at all).
    static std::size_t snapshotReplyCap(std::size_t snapshotBytes, std::size_t ceiling);

    // Accepts "https://host[/path]", or plain http for 127.0.0.1, localhost and ::1 only, after trimming white space;
    // no user, password, query or fragment. Throws StudyError::service otherwise. Redirects are never followed,
    // whatever `session` says: a 3xx reply is an error reply. The replies that carry the member's whole snapshot
    // (pull, a backup's pull, push) may be up to `snapshotReplyBytes` long (see snapshotReplyCap()); every other
    // reply up to maxReplyBytes.
    explicit CloudAPIClient(std::string_view endpoint, http::Session session = {},
                            std::size_t snapshotReplyBytes = maxReplyBytes);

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

private:
    // The one exchange: returns the body of a 2xx reply of at most `maxBytes`.
    std::string exchange(std::string_view path, const std::string& method, const std::string* token, const std::string* body,
                         std::size_t maxBytes, const std::stop_token& stop) const;

    http::Url endpoint_;
    http::Session session_;
    std::size_t snapshotReplyBytes_;
};

} // namespace learnkit
