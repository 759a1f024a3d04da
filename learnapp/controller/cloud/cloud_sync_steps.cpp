/*
 * Does the network and merge work of a sync cycle in three steps the controller runs on workers.
 * The first pulls the account's revision, the second merges it with this machine's records and
 * pushes the result, the third works out what this machine should hold afterwards. A step returns
 * its failure inside its result, beside whatever it had found by then, so the controller can still
 * use that part. Cache files are only prepared here; the controller puts them in place if the
 * records have not changed meanwhile.
 */
#include "learnapp/controller/cloud/cloud_sync_steps.hpp"

#include "learnapp/controller/cloud/cloud_exchange.hpp"
#include "learnapp/controller/cloud/cloud_files.hpp"
#include "learnkit/cloud/cloud_api_client.hpp"
#include "learnkit/cloud/cloud_api_error.hpp"
#include "learnkit/cloud/cloud_merge.hpp"
#include "learnkit/cloud/cloud_snapshot_text.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

// An exception_ptr can be examined only by rethrowing it. Anything but a CloudAPIError with this
// code counts as no lost race.
bool lostRace(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CloudAPIError& e) {
        return e.code() == "revision_conflict";
    } catch (...) {
        return false;
    }
}

// A null revision and one without a snapshot both count as empty: two empty ones are the same, an
// empty one and a filled one differ.
bool sameSnapshots(const SharedRevision& a, const SharedRevision& b)
{
    if (a && b && a->snapshot && b->snapshot) return CloudMerge::same(a->snapshot, b->snapshot);
    return !(a && a->snapshot) && !(b && b->snapshot);
}

CloudLocalCache cacheRest(const SyncRequest& request, std::optional<Date> lastSync, bool conflicted)
{
    CloudLocalCache rest;
    rest.lastSync = lastSync;
    rest.aiConfiguration = request.aiConfiguration;
    rest.conflicted = conflicted;
    return rest;
}

} // namespace

SyncPull pullForSync(const SyncRequest& request, std::stop_token stop)
{
    SyncPull pull;
    try {
        const CloudAPIClient client(request.endpoint, request.http, snapshotReplyCap(request.memberFolder));
        if (request.restoring) {
            // Asked before the pull, so that the services are already in the result if the pull
            // then throws.
            pull.services = client.services(request.token, stop);
            pull.serviceEndpoint = client.endpoint();
        }
        pull.remote = std::make_shared<const CloudRevision>(client.pull(request.token, std::nullopt, stop));
        pull.sameAsBase = sameSnapshots(pull.remote, request.base);
    } catch (...) {
        pull.failure = std::current_exception();
    }
    return pull;
}

bool nothingToSync(const SyncRequest& request, const SyncPull& pull)
{
    // A restoring cycle goes on even when both sides match, because mergeAndPush still has to
    // repair the snapshot.
    return !pull.failure && request.localUnchanged && !request.restoring && pull.sameAsBase;
}

SyncExchange mergeAndPush(const SyncRequest& request, const RecordsText& local, SharedRevision remote, std::stop_token stop)
{
    SyncExchange exchange;
    try {
        const CloudAPIClient client(request.endpoint, request.http, snapshotReplyCap(request.memberFolder));
        // Static and of the snapshot's own type, so that `base` below can refer to either one
        // without copying the snapshot.
        static const std::optional<CloudSnapshot> none;
        const auto& base = request.base ? request.base->snapshot : none;
        // Without a text there must be a base with a snapshot; syncCloud skips the encoding only
        // when there is one.
        exchange.localText = local.text ? local.text : std::make_shared<const std::string>(json::encode(*base));
        const auto& localText = *exchange.localText;
        // Attempt 0 merges with the revision already pulled, attempts 1 and 2 pull a newer one
        // first. A race lost at attempt 2 is thrown and becomes the failure.
        for (int attempt = 0;; ++attempt) {
            if (attempt > 0) {
                remote = std::make_shared<const CloudRevision>(client.pull(request.token, std::nullopt, stop));
                // The controller checked this for the first pull; a fresh pull can bring records
                // from elsewhere, which must wait until the practice is over.
                if (request.practising && !sameSnapshots(remote, request.base)) {
                    exchange.kind = SyncExchange::Kind::newerElsewhere;
                    return exchange;
                }
            }
            CloudSnapshot merged;
            try {
                merged = CloudMerge::merge(base, localText, remote->snapshot);
            } catch (const StudyError& e) {
                // Both versions are stored before the conflict cache is prepared: if storing
                // fails, the step returns a failure and no cache marked conflicted. That cache
                // keeps the old lastSync, as this cycle completed no sync.
                preserveCloudVersions(request.memberFolder, localText, *remote);
                exchange.kind = SyncExchange::Kind::conflict;
                exchange.conflictMessage = e.what();
                exchange.conflictCache = prepareCloudCache(request.memberFolder, localText, request.base.get(),
                                                           cacheRest(request, request.lastSync, true));
                return exchange;
            }
            if (request.restoring) merged = repairedSnapshot(std::move(merged));
            // Set before the comparison, so that when the merge adds nothing to the account the
            // pulled revision counts as the pushed one and no request is sent.
            exchange.pushed = remote;
            if (CloudMerge::same(merged, remote->snapshot)) break;
            try {
                exchange.pushed = std::make_shared<const CloudRevision>(
                    client.push(request.token, remote->revision, merged, request.deviceID, newMutationID(), stop));
                break;
            } catch (const CloudAPIError&) {
                if (attempt < 2 && lostRace(std::current_exception())) continue;
                throw;
            } catch (const Cancelled&) {
                throw;
            } catch (...) {
                // The push may have been stored although its reply was lost. If the account turns
                // out to hold the merge, that revision stands in for the reply; otherwise the
                // original error goes on. API errors and cancellation are caught above and do not
                // get here.
                auto stored = storedDespiteReply(client, request.token, merged, remote->revision, stop);
                if (!stored) throw;
                exchange.pushed = std::make_shared<const CloudRevision>(std::move(*stored));
                break;
            }
        }
        exchange.kind = SyncExchange::Kind::pushed;
    } catch (...) {
        exchange.failure = std::current_exception();
    }
    return exchange;
}

SyncInstall prepareInstall(const SyncRequest& request, bool practising, const RecordsText& local, const RecordsText& current,
                           const SharedRevision& pushed, Date now)
{
    SyncInstall install;
    try {
        const auto& pushedSnapshot = pushed->snapshot;
        // During practice the live records are left alone: the cache holds them as they are with
        // the pushed revision as base, and `dirty` tells whether they differ from it.
        if (!practising) {
            // Records changed during the push survive: this machine's records at the pull are the base.
            const bool unchangedHere = current.mark == local.mark;
            if (!(unchangedHere && CloudMerge::same(*current.text, pushedSnapshot))) {
                // A record added during the push is in `current` but in neither `local` nor the
                // pushed snapshot, so the merge sees it as new here and keeps it. If the account
                // brought nothing else, the merge equals `current`, `installed` stays empty and
                // `dirty` becomes true.
                auto merged = CloudMerge::merge(*local.text, *current.text, pushedSnapshot);
                if (!CloudMerge::same(*current.text, merged)) install.installed = std::move(merged);
            }
        }
        // Declared outside the condition because `text` may point into it until the cache is
        // prepared.
        std::string installedText;
        if (install.installed) installedText = json::encode(*install.installed);
        const std::string_view text = install.installed ? std::string_view(installedText) : std::string_view(*current.text);
        install.dirty = !CloudMerge::same(text, pushedSnapshot);
        install.cache = prepareCloudCache(request.memberFolder, text, pushed.get(), cacheRest(request, now, false));
    } catch (...) {
        install.failure = std::current_exception();
    }
    return install;
}

} // namespace learnapp
