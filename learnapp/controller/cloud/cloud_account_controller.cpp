// State, launch, the member cache and the account sheet of the cloud account.
#include "learnapp/controller/cloud/cloud_account_controller.hpp"

#include "learnapp/controller/account_directory.hpp"
#include "learnapp/controller/cloud/cloud_failure.hpp"
#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnapp/platform/settings_store.hpp"
#include "learnkit/cloud/cloud_merge.hpp"
#include "learnkit/support/uuid.hpp"

#include <algorithm>

namespace learnapp {

using namespace learnkit;

namespace {
constexpr int syncMilliseconds = 60'000;
}

// A stored address takes precedence over the built-in one. The member's folder is derived from
// endpoint_ as well as the account, so the same account under another address can lead to another
// folder.
CloudAccountController::CloudAccountController(Host& host, Environment environment, QObject* parent)
    : QObject(parent), host_(host), environment_(std::move(environment)),
      endpoint_(environment_.defaults->text("cloudEndpoint").value_or(builtInEndpoint()))
{
}

// The ticker goes first so that it starts no further sync, then the remaining work is asked to
// stop. Dropping the handles alone would leave that work running.
CloudAccountController::~CloudAccountController()
{
    syncTicker_.reset();
    if (firstSync_) firstSync_->cancel();
    if (work_) work_->cancel();
    if (cacheWork_) cacheWork_->cancel();
}

// The id is made on first use and saved, so later calls return the same one. A saved but empty
// text counts as absent and is replaced.
std::string CloudAccountController::cloudDeviceID()
{
    if (auto saved = environment_.defaults->text("cloudDeviceID"); saved && !saved->empty()) return *saved;
    auto made = Uuid::random().string();
    environment_.defaults->setText("cloudDeviceID", made);
    return made;
}

bool CloudAccountController::canChangeCloudAccount() const
{
    const auto a = host_.activity();
    if (!a.storageHealthy || busy_ || a.active || a.starting || a.busy || a.calibrating) return false;
    if (a.gradingCount != 0 || a.explainingReport) return false;
    const auto& sessions = host_.store().sessions;
    // Every stored session must have ended: with three sessions, one without endedAt is enough to
    // refuse. An empty history passes, since all_of is true for no elements.
    return std::all_of(sessions.begin(), sessions.end(), [](const SessionRecord& s) { return s.endedAt.has_value(); });
}

// Less strict than canChangeCloudAccount() about practice: neither an active session nor an open
// one in the records prevents a sync. In return it needs a signed-in member and no unresolved
// conflict.
bool CloudAccountController::syncAllowed() const
{
    const auto a = host_.activity();
    return session_ && a.storageHealthy && !busy_ && !a.busy && !a.starting && !a.calibrating && a.gradingCount == 0
           && !a.explainingReport && !conflict_;
}

namespace {

// Turns an exception into a value, so the read can happen on another thread and its failure still
// surface in useMemberSession(), where get() rethrows it.
TaskResult<std::optional<CloudSession>> readKeyring(CloudCredentialStorage& credentials)
{
    try {
        return TaskResult<std::optional<CloudSession>>::success(credentials.load());
    } catch (...) {
        return TaskResult<std::optional<CloudSession>>::failure(std::current_exception());
    }
}

} // namespace

void CloudAccountController::loadMemberSession() { useMemberSession(readKeyring(*environment_.credentials)); }

// Splits loadMemberSession() in two: the returned function does the slow reading, and
// useMemberSessionRead() applies the result. It captures copies and not `this`, so it can run off
// the main thread. The result must be handed back, because useLocalRecords() refuses for as long
// as readingSession_ is set.
std::function<CloudAccountController::MemberSessionRead()> CloudAccountController::memberSessionReader()
{
    readingSession_ = true;
    return [credentials = environment_.credentials, root = host_.rootDirectory(), directory = host_.directory(),
            endpoint = endpoint_] {
        // The current folder is the default; it is replaced only when a login was read.
        // succeeded() is asked first because get() would throw on a failed read.
        MemberSessionRead read{readKeyring(*credentials), directory};
        if (read.session.succeeded() && read.session.get()) {
            read.directory = accountDirectory(root, endpoint, read.session.get()->account);
            read.member = true;
        }
        return read;
    };
}

void CloudAccountController::useMemberSessionRead(MemberSessionRead read)
{
    // Cleared before the result is used, so a failed read also ends the waiting state.
    readingSession_ = false;
    useMemberSession(std::move(read.session));
}

void CloudAccountController::useMemberSession(TaskResult<std::optional<CloudSession>> read)
{
    try {
        auto session = std::move(read.get());
        if (!session) return;
        // The folder is switched before session_ is set. If the switch throws, no member counts as
        // signed in, and the catch decides whether to show it. The session is moved last because
        // the status text still needs its username.
        host_.useDirectory(accountDirectory(host_.rootDirectory(), endpoint_, session->account));
        status_ = session->account.username + " · 等待同步，本地资料可用";
        session_ = std::move(session);
    } catch (const std::exception& e) {
        // Someone who never signed in here has no login to lose (the failure is in the log).
        if (memberSignedInBefore(host_.rootDirectory(), endpoint_))
            status_ = std::string("登录凭据读取失败，请重新登录：") + e.what();
    }
}

// Returns the cached records for the caller to put in use, while base, sync time, conflict and AI
// settings are taken over here. Without a cache it returns nothing and enters the restoring state.
std::optional<CloudSnapshot> CloudAccountController::useMemberCache(std::optional<CloudLocalCache> cache)
{
    // This machine may hold records the account lacks until a sync says otherwise.
    dirty_ = true;
    if (!cache) {
        restoring_ = true;
        status_ = "正在等待首次恢复会员资料，请联网同步后开始学习";
        return std::nullopt;
    }
    if (cache->base) base_ = std::make_shared<const CloudRevision>(std::move(*cache->base));
    lastSync_ = cache->lastSync;
    // A cache that does not carry the flag counts as having no conflict.
    conflict_ = cache->conflicted.value_or(false);
    if (cache->aiConfiguration) host_.setAIConfiguration(*cache->aiConfiguration);
    return std::move(cache->snapshot);
}

// A second call does nothing while the ticker exists. The first sync is queued for a later turn of
// the event loop instead of waiting for the first 60,000 ms interval.
void CloudAccountController::startCloudSync()
{
    if (syncTicker_) return;
    syncTicker_ = host_.repeat("cloudSync", syncMilliseconds, [this] { syncCloud(); });
    firstSync_ = runOnMainThread(this, [this] { syncCloud(); });
}

CloudSnapshot CloudAccountController::liveSnapshot() const { return CloudSnapshot{1, host_.store(), host_.bank()}; }

void CloudAccountController::recordsSaved()
{
    dirty_ = true;
    // The status changes only when signed in and idle, so a save does not overwrite the text of a
    // running operation or of a conflict.
    if (session_ && !busy_ && !conflict_) status_ = "本机已保存 · 等待云端同步";
    publish();
}

void CloudAccountController::openCloudAccount()
{
    const auto a = host_.activity();
    if (a.active || a.starting || a.busy || busy_) return;
    host_.closeStudentProfile(false);
    visible_ = true;
    publish();
}

void CloudAccountController::closeCloudAccount()
{
    if (!visible_) return;
    visible_ = false;
    publish();
}

void CloudAccountController::useLocalRecords()
{
    // Refused while the login is still being read, since that read may yet turn out to be a
    // member's.
    if (session_ || busy_ || readingSession_) return;
    localMode_ = true;
    visible_ = false;
    publish();
    host_.prepareStudentEntry();
}

// Pairs with finish(). In between, busy_ holds back syncs and account changes, so each path of an
// operation has to end in finish() or the account stays blocked.
void CloudAccountController::begin(const std::string& text)
{
    // The operation writes the cache itself: one begun before must not put an older one in place.
    ++cacheGeneration_;
    busy_ = true;
    status_ = text;
    publish();
}

void CloudAccountController::finish(const std::string& text)
{
    status_ = text;
    busy_ = false;
    publish();
}

// `captured` is the state when an operation began and `result` is what it produced. If the live
// records are unchanged since then, the result stands as it is; otherwise the merge uses
// `captured` as the common starting point, so records saved meanwhile are taken into account.
CloudSnapshot CloudAccountController::carriedOver(const CloudSnapshot& captured, const CloudSnapshot& result) const
{
    const auto live = liveSnapshot();
    if (CloudMerge::same(captured, live)) return result;
    return CloudMerge::merge(captured, live, result);
}

void CloudAccountController::recoverOpenSession()
{
    const auto& sessions = host_.store().sessions;
    // With no sessions, or only ended ones, there is nothing to recover and the account sheet
    // stays as it is. One open session is enough to hide the sheet and hand over to the host.
    if (std::all_of(sessions.begin(), sessions.end(), [](const SessionRecord& s) { return s.endedAt.has_value(); })) return;
    visible_ = false;
    host_.recoverIfNeeded();
}

void CloudAccountController::publish() { Q_EMIT changed(); }

} // namespace learnapp
