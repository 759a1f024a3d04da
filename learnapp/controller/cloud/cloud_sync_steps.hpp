#pragma once

#include "learnapp/platform/atomic_file.hpp"
#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/http.hpp"
#include "learnkit/support/record_changes.hpp"

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace learnapp {

// The waiting and the heavy parts of a sync cycle, on worker threads. The records take part as text a
// reader encoded where they live (never a copy of them), the revisions as shared values nobody changes;
// the controller applies what the steps return on the main thread.

using SharedRevision = std::shared_ptr<const learnkit::CloudRevision>;

// The live records and bank in their stored form, with the change mark the records stood at. Without a
// text, the records stood at the mark as the base of the cycle holds them.
struct RecordsText {
    std::shared_ptr<const std::string> text;
    learnkit::RecordChanges::Mark mark;
};

// What one cycle needs to know, taken when it begins.
struct SyncRequest {
    std::string endpoint;
    learnkit::http::Session http;
    std::string token;
    bool restoring = false;
    bool practising = false;
    bool localUnchanged = false; // nothing was saved here since the last sync
    SharedRevision base;
    std::string deviceID;
    std::filesystem::path memberFolder;
    learnkit::AIConfiguration aiConfiguration; // for the member cache
    std::optional<learnkit::Date> lastSync;    // the same
};

struct SyncPull {
    // Read while restoring; applied even when a later step failed.
    std::optional<learnkit::CloudServices> services;
    std::string serviceEndpoint;
    SharedRevision remote;
    bool sameAsBase = false; // the account holds the snapshot of the base
    std::exception_ptr failure;
};
// Pulls the account's current revision.
SyncPull pullForSync(const SyncRequest& request, std::stop_token stop);
// Nothing to merge and nothing to push: the account holds the base and nothing changed here.
bool nothingToSync(const SyncRequest& request, const SyncPull& pull);

struct SyncExchange {
    enum class Kind { newerElsewhere, conflict, pushed };
    Kind kind = Kind::pushed;
    std::string conflictMessage;
    std::optional<PreparedFile> conflictCache; // the local records marked conflicted, not yet in place
    SharedRevision pushed;
    std::shared_ptr<const std::string> localText; // the records merged as this machine's
    std::exception_ptr failure;
};
// Merges `local` with the pulled `remote` against the base and pushes the result when it differs from
// the account's, pulling and merging again (up to three pushes) when another push came first. A
// conflict keeps both versions and prepares the cache that marks it.
SyncExchange mergeAndPush(const SyncRequest& request, const RecordsText& local, SharedRevision remote, std::stop_token stop);

struct SyncInstall {
    std::optional<learnkit::CloudSnapshot> installed; // when it differs from `current`
    bool dirty = false;                               // the records then differ from the pushed ones
    std::optional<PreparedFile> cache;                // of the records then, not yet in place
    std::exception_ptr failure;
};
// The records to install once the push is done, keeping what changed here meanwhile (`current`
// against `local`), and the member cache of them with `pushed` as its base, written at `now`.
SyncInstall prepareInstall(const SyncRequest& request, bool practising, const RecordsText& local, const RecordsText& current,
                           const SharedRevision& pushed, learnkit::Date now);

} // namespace learnapp
