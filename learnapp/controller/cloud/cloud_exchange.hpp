#pragma once

#include "learnapp/controller/cloud/cloud_files.hpp"
#include "learnkit/cloud/cloud_api_client.hpp"
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/support/http.hpp"

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace learnapp {

class CloudCredentialStorage;

// The parts of the cloud operations that wait on the network, the keyring or the disk. Each runs on
// a worker thread over copies it was given and touches no controller state; the controller applies
// what they return on the main thread.

struct LoginRequest {
    std::string endpoint;
    learnkit::http::Session http;
    std::string username;
    std::string password;
    bool importLocal = false;
    std::filesystem::path root;
    std::shared_ptr<CloudCredentialStorage> credentials;
};

struct LoginOutcome {
    learnkit::CloudSession session;
    std::string endpointKey;
    std::filesystem::path folder;
    std::optional<learnkit::CloudLocalCache> cache;
    learnkit::CloudSnapshot records; // the cache's records with any import
    learnkit::CloudRevision remote;
    std::optional<learnkit::AIConfiguration> ai;
    learnkit::CloudSnapshot installed;
    bool conflict = false;
};

// Signs in, reads what this machine holds for the account, merges it with the account's records and
// keeps the session in the keyring. Throws what failed.
LoginOutcome exchangeLogin(const LoginRequest& request, std::stop_token stop);

// Reads this machine's own records, signs out at the service and forgets the session. Throws.
learnkit::LearningStore exchangeLogout(const std::string& endpoint, const learnkit::http::Session& http, const std::string& token,
                                       const std::filesystem::path& root,
                                       const std::shared_ptr<CloudCredentialStorage>& credentials, std::stop_token stop);

struct ChoiceOutcome {
    bool ignored = false;           // a backup without records
    learnkit::CloudSnapshot chosen; // the records to install
    learnkit::CloudRevision base;   // the account's head afterwards
    std::int64_t requested = 0;     // the backup restored
};

struct ChoiceRequest {
    std::string endpoint;
    learnkit::http::Session http;
    std::string token;
    std::filesystem::path memberFolder;
    learnkit::CloudSnapshot live;
    std::string deviceID;
};

// Keeps both versions, then takes this machine's or the account's version, pushing this machine's.
ChoiceOutcome exchangeResolution(const ChoiceRequest& request, bool useLocal, std::stop_token stop);
// Keeps both versions, then pushes the backup as the account's new head.
ChoiceOutcome exchangeRestore(const ChoiceRequest& request, std::int64_t revision, std::stop_token stop);

// The configuration of the service's own AI proxy for a member whose membership includes it.
learnkit::AIConfiguration memberAIPreset(const std::string& serviceEndpoint, const std::string& model);
// The service address without slashes at either end: what is saved and names the member folder.
std::string endpointKey(const std::string& clientEndpoint);
// A fresh upper-case UUID text.
std::string newMutationID();
// The member's snapshot replies may be four times the cache this machine keeps of the member (the records and
// the last synced snapshot); with no cache here yet, anything the data folder could hold.
std::size_t snapshotReplyCap(const std::filesystem::path& memberFolder);
// A push whose reply was lost or unreadable may have been stored all the same: the service's head then holds
// exactly what was sent, and is taken as the push's reply. Nothing when it does not, or cannot be read.
std::optional<learnkit::CloudRevision> storedDespiteReply(const learnkit::CloudAPIClient& client, const std::string& token,
                                                          const learnkit::CloudSnapshot& sent, std::int64_t baseRevision,
                                                          const std::stop_token& stop);
// A snapshot repaired the way loaded records are, then checked before it is trusted. Throws.
learnkit::CloudSnapshot repairedSnapshot(learnkit::CloudSnapshot snapshot);

} // namespace learnapp
