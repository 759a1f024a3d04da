/*
 * Runs the blocking half of login, logout, conflict resolution and backup restore, returning
 * outcomes for the main thread to apply. Login gets the session first, because its account names
 * the member folder whose cache is then merged with the service's head. Resolution and restore
 * pull the head, keep the two competing versions on disk, and only then push. Failures of these
 * four leave as exceptions, and login and logout change the keyring as their last step.
 */
#include "learnapp/controller/cloud/cloud_exchange.hpp"

#include "learnapp/controller/account_directory.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnkit/cloud/cloud_api_client.hpp"
#include "learnkit/cloud/cloud_api_error.hpp"
#include "learnkit/cloud/cloud_merge.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/uuid.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

// A missing revision and a revision without records both give nothing, which the merge receives as
// having no common base.
std::optional<CloudSnapshot> snapshotOf(const std::optional<CloudRevision>& revision)
{
    return revision ? revision->snapshot : std::nullopt;
}

} // namespace

std::string newMutationID() { return Uuid::random().string(); }

std::size_t snapshotReplyCap(const std::filesystem::path& memberFolder)
{
    // The error_code overload keeps a missing cache from throwing, so a first login simply gets
    // the largest cap.
    std::error_code error;
    const auto cached = std::filesystem::file_size(memberFolder / "account.json", error);
    if (error) return maxDataFileBytes;
    return CloudAPIClient::snapshotReplyCap(static_cast<std::size_t>(cached), maxDataFileBytes);
}

std::optional<CloudRevision> storedDespiteReply(const CloudAPIClient& client, const std::string& token, const CloudSnapshot& sent,
                                                std::int64_t baseRevision, const std::stop_token& stop)
{
    try {
        auto head = client.pull(token, std::nullopt, stop);
        // Both tests are needed. With base 7, a head of 8 holding the sent records is the stored
        // push; a head still at 7 means nothing was stored, even if its records are equal; a head
        // of 8 with other records came from another push.
        if (head.revision > baseRevision && CloudMerge::same(head.snapshot, sent)) return head;
    } catch (...) {
        // The head could not be read either: the push's own failure stands.
    }
    return std::nullopt;
}

CloudSnapshot repairedSnapshot(CloudSnapshot snapshot)
{
    // Insights are filled in before the check, so validated() judges the snapshot in the form that
    // is returned.
    snapshot.learning.bootstrapInsights();
    snapshot.validated();
    return snapshot;
}

std::string endpointKey(const std::string& clientEndpoint)
{
    // Inner slashes stay: "/a/b/" has first 1 and last 3, giving the three characters "a/b". Text
    // made of slashes alone returns empty before the subtraction.
    const auto first = clientEndpoint.find_first_not_of('/');
    if (first == std::string::npos) return {};
    const auto last = clientEndpoint.find_last_not_of('/');
    return clientEndpoint.substr(first, last - first + 1);
}

AIConfiguration memberAIPreset(const std::string& serviceEndpoint, const std::string& model)
{
    AIConfiguration preset;
    preset.enabled = true;
    preset.kind = AIServiceKind::compatible;
    // Trimming first leaves exactly one slash at the join, whether or not the address ended in
    // one.
    preset.endpoint = endpointKey(serviceEndpoint) + "/v1/ai/chat/completions";
    preset.model = model;
    preset.reviewerModel = "";
    preset.autoGrade = true;
    preset.vision = true;
    preset.reasoningEffort = "medium";
    preset.strictOutput = true;
    return preset;
}

LoginOutcome exchangeLogin(const LoginRequest& request, std::stop_token stop)
{
    // Slashes typed after the address neither reach the requests nor name another member folder.
    const CloudAPIClient client(endpointKey(CloudAPIClient(request.endpoint, request.http).endpoint()), request.http);
    LoginOutcome out;
    out.session = client.login(request.username, request.password, stop);
    out.endpointKey = endpointKey(client.endpoint());
    out.folder = accountDirectory(request.root, out.endpointKey, out.session.account);
    out.cache = readCloudCache(out.folder);
    out.records = out.cache ? out.cache->snapshot : CloudSnapshot{};
    if (request.importLocal) {
        if (auto store = readLocalRecords(request.root)) {
            const CloudSnapshot local{1, std::move(*store), readLocalBank(request.root)};
            // Merged without a base, since these local records share no synced revision with the
            // member's. It stands outside the later try, so a failure here fails the login instead
            // of becoming a conflict.
            out.records = CloudMerge::merge(std::nullopt, out.records, local);
        }
    }
    // A second client is made because the reply cap depends on the member folder, known only after
    // signing in.
    out.remote = CloudAPIClient(client.endpoint(), request.http, snapshotReplyCap(out.folder))
                     .pull(out.session.token, std::nullopt, stop);
    const auto services = client.services(out.session.token, stop);

    // A conflict left open in the cache is not merged again: this machine's records are installed
    // and the choice remains with the member.
    if (out.cache && out.cache->conflicted.value_or(false)) {
        out.records.validated();
        out.installed = out.records;
        out.conflict = true;
    } else {
        try {
            // Merges three ways from the cached base. A StudyError means the sides do not combine,
            // so the local records are kept and flagged; other exceptions end the login.
            out.installed
                = CloudMerge::merge(out.cache ? snapshotOf(out.cache->base) : std::nullopt, out.records, out.remote.snapshot);
        } catch (const StudyError&) {
            out.records.validated();
            out.installed = out.records;
            out.conflict = true;
        }
    }
    out.installed = repairedSnapshot(std::move(out.installed));
    if (services.aiEnabled)
        out.ai = memberAIPreset(client.endpoint(), services.model);
    else if (out.cache)
        out.ai = out.cache->aiConfiguration;

    // Last chance to cancel: beyond this point the session is saved, and before it the keyring is
    // untouched.
    if (stop.stop_requested()) throw StudyError::service("登录已取消。");
    request.credentials->save(out.session);
    return out;
}

LearningStore exchangeLogout(const std::string& endpoint, const http::Session& http, const std::string& token,
                             const std::filesystem::path& root, const std::shared_ptr<CloudCredentialStorage>& credentials,
                             std::stop_token stop)
{
    // Local records are read first, so a failure there ends the logout while the session still
    // works. The keyring is cleared only after the service has accepted the logout.
    auto records = readLocalRecords(root).value_or(LearningStore{});
    records.bootstrapInsights();
    const CloudAPIClient client(endpoint, http);
    client.logout(token, stop);
    credentials->save(std::nullopt);
    return records;
}

ChoiceOutcome exchangeResolution(const ChoiceRequest& request, bool useLocal, std::stop_token stop)
{
    const CloudAPIClient client(request.endpoint, request.http, snapshotReplyCap(request.memberFolder));
    const auto remote = client.pull(request.token, std::nullopt, stop);
    preserveCloudVersions(request.memberFolder, request.live, remote);
    ChoiceOutcome out;
    out.base = remote;
    if (useLocal) {
        out.chosen = request.live;
        // The push names the head just pulled as its base, and the revision it returns replaces
        // that head in the outcome.
        out.base = client.push(request.token, remote.revision, out.chosen, request.deviceID, newMutationID(), stop);
    } else {
        if (!remote.snapshot) throw StudyError::storage("云端没有可恢复的备份。");
        out.chosen = *remote.snapshot;
    }
    return out;
}

ChoiceOutcome exchangeRestore(const ChoiceRequest& request, std::int64_t revision, std::stop_token stop)
{
    const CloudAPIClient client(request.endpoint, request.http, snapshotReplyCap(request.memberFolder));
    const auto backup = client.pull(request.token, revision, stop);
    // The head is pulled besides the backup because the push builds on it: restoring 12 while the
    // head is 20 pushes the records of 12 on base 20.
    const auto current = client.pull(request.token, std::nullopt, stop);
    ChoiceOutcome out;
    out.requested = revision;
    if (!backup.snapshot) {
        out.ignored = true;
        return out;
    }
    preserveCloudVersions(request.memberFolder, request.live, current);
    out.chosen = *backup.snapshot;
    out.base = client.push(request.token, current.revision, out.chosen, request.deviceID, newMutationID(), stop);
    return out;
}

} // namespace learnapp
