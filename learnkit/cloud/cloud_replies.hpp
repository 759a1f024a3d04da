#pragma once

#include "learnkit/cloud/cloud_api_error.hpp"
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/cloud/cloud_session.hpp"

#include <string_view>
#include <vector>

// The membership service's reply bodies, decoded strictly and apart from the exchange that brought them.
// A 2xx body of the wrong shape throws json::Error; a pulled revision that fails its checks, StudyError.
namespace learnkit::cloudreply {

CloudSession login(std::string_view body);
void logout(std::string_view body);
// The revision and its snapshot must pair up (revision 0 has none) and the snapshot must pass its checks.
CloudRevision pull(std::string_view body);
CloudRevision push(std::string_view body);
std::vector<CloudBackup> backups(std::string_view body);
CloudServices services(std::string_view body);
// The error a reply outside 2xx stands for: the service's own code and message when the body carries them.
CloudAPIError failure(long status, std::string_view body);

} // namespace learnkit::cloudreply
