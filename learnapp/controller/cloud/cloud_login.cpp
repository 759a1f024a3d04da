// Login, logout and taking an account's records over.
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/cloud/cloud_failure.hpp"
#include "learnapp/platform/cloud_credential_store.hpp"
#include "learnapp/platform/settings_store.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/text.hpp"

namespace learnapp {

using namespace learnkit;

// Returns as soon as the worker is started; the login ends later in finishLogin or loginFailed,
// which clear busy_. An exception thrown by finishLogin itself ends in loginFailed too.
void CloudAccountController::loginCloud(const std::string& endpoint, const std::string& username, const std::string& password,
                                        bool importLocal)
{
    if (!canChangeCloudAccount()) {
        status_ = "请先完成学习、批改和同步，再登录或切换账号。";
        publish();
        return;
    }
    begin("正在验证账号并读取云端资料…");
    LoginRequest request{
        endpoint, environment_.http, username, password, importLocal, host_.rootDirectory(), environment_.credentials};
    // The callback takes a copy of the session in force at this moment, because finishLogin needs
    // it to put the stored credentials back when the cache cannot be written.
    runWork<LoginOutcome>([request = std::move(request)](std::stop_token stop) { return exchangeLogin(request, stop); },
                          [this, previous = session_](TaskResult<LoginOutcome> result) {
                              try {
                                  finishLogin(std::move(result.get()), previous);
                              } catch (...) {
                                  loginFailed(describeCloudFailure(std::current_exception()));
                              }
                          });
}

// Puts the cache file in place first, because that step can fail, and switches the session, folder
// and records after it. When it fails, the controller still has its old session and base, and the
// exception goes on to the callback in loginCloud.
void CloudAccountController::finishLogin(LoginOutcome outcome, const std::optional<CloudSession>& previous)
{
    WrittenFile cache;
    try {
        // The same member again: records saved here while the login waited are kept.
        if (session_ && outcome.cache && host_.directory() == outcome.folder) {
            // The file prepared by the worker lacks what was saved here during the wait, so it is
            // dropped and the cache is written anew from the carried-over records.
            outcome.cacheFile.reset();
            outcome.installed = carriedOver(outcome.cache->snapshot, outcome.installed);
            std::optional<Date> lastSync = outcome.cache->lastSync;
            // The snapshot and the remote revision are copied into the cache, since both are moved
            // into the host and base_ further down.
            cache = writeCloudCache(outcome.folder,
                                    CloudLocalCache{outcome.installed, outcome.remote, lastSync, outcome.ai, outcome.conflict});
        } else {
            cache = outcome.cacheFile->commit();
        }
    } catch (...) {
        // The keyring already holds the new session: put the one in force back.
        runInBackground<bool>(
            this,
            [credentials = environment_.credentials, previous](std::stop_token) {
                // Without an earlier login `previous` is empty, and the store is given that empty
                // value in place of the new session.
                credentials->save(previous);
                return true;
            },
            [](const TaskResult<bool>&) {});
        // The credentials are restored on a worker whose outcome is ignored; the error passed on
        // is the one that stopped the cache.
        throw;
    }

    endpoint_ = outcome.endpointKey;
    environment_.defaults->setText("cloudEndpoint", endpoint_);
    session_ = outcome.session;
    host_.useDirectory(outcome.folder);
    base_ = std::make_shared<const CloudRevision>(std::move(outcome.remote));
    // Read before outcome.cache is moved away for release below. A member without a cache here
    // starts with no last sync.
    lastSync_ = outcome.cache ? outcome.cache->lastSync : std::nullopt;
    if (outcome.ai) host_.setAIConfiguration(*outcome.ai);
    host_.installSnapshot(std::move(outcome.installed), cache);
    releaseInBackground(std::move(outcome.records));
    releaseInBackground(std::move(outcome.cache));
    // Makes the sync started at the end treat the records as changed (localUnchanged is false), so
    // it encodes and merges them even if the account still holds the base.
    dirty_ = true;
    conflict_ = outcome.conflict;
    localMode_ = false;
    restoring_ = false;
    visible_ = false;
    host_.closeStudentProfile(true);
    status_ = conflict_ ? std::string("已登录 · 本机与云端有冲突，双方已保留，请选择需要的版本")
                        : "登录成功 · " + outcome.session.account.username + " · 资料已读取，等待上传本机更新";
    host_.recoverIfNeeded();
    busy_ = false;
    publish();
    syncCloud();
}

void CloudAccountController::loginFailed(const std::string& description)
{
    status_ = "登录未完成：" + learnkit::text::insideSentence(description) + "。原有本地资料未替换。";
    busy_ = false;
    publish();
    // A failed login leaves an earlier session in force, so that account is synced; with nobody
    // signed in there is nothing to sync.
    if (session_) syncCloud();
}

// Logging out starts with a last sync, and the rest waits in its callback. syncCloud runs that
// callback after a failure as well, and at once when no sync is allowed, so being called does not
// mean the records were uploaded.
void CloudAccountController::logoutCloud()
{
    if (!canChangeCloudAccount() || !session_) return;
    syncCloud([this] { afterFinalSync(); });
}

void CloudAccountController::afterFinalSync()
{
    if (!session_ || busy_) return;
    // Decides by the flags and not by how the sync ended. A record saved while the push was under
    // way, for example, makes finishSync set dirty_, and the logout stops here with the session
    // kept.
    if (conflict_ || dirty_) return finish("仍有记录未同步，请同步成功后退出账号。");
    busy_ = true;
    publish();
    // The worker brings back the records to show once signed out. Until it succeeds session_ and
    // the member's records stay in force, so a failure has nothing to undo here.
    runWork<LearningStore>([endpoint = endpoint_, http = environment_.http, token = session_->token, root = host_.rootDirectory(),
                            credentials = environment_.credentials](
                               std::stop_token stop) { return exchangeLogout(endpoint, http, token, root, credentials, stop); },
                           [this](TaskResult<LearningStore> result) {
                               try {
                                   finishLogout(std::move(result.get()));
                               } catch (...) {
                                   finish("退出未完成：" + describeCloudFailure(std::current_exception()));
                               }
                           });
}

// Drops the member's state, then points the host at the root folder before handing it the
// signed-out records.
void CloudAccountController::finishLogout(LearningStore records)
{
    session_ = std::nullopt;
    // base_ is null from here on, while the old revision is freed on another thread.
    releaseInBackground(std::exchange(base_, nullptr));
    lastSync_ = std::nullopt;
    backups_.clear();
    host_.useDirectory(host_.rootDirectory());
    host_.installLocalRecords(std::move(records));
    visible_ = false;
    localMode_ = false;
    status_ = "已退出会员账号 · 账号资料仍有云端备份";
    // The preset is the fallback: a saved configuration replaces it only after decoding in full,
    // so damaged settings leave the preset and do not stop the logout.
    auto configuration = AIConfiguration::remotePreset();
    if (const auto saved = environment_.defaults->bytes("aiConfiguration")) {
        try {
            configuration = json::decode<AIConfiguration>(*saved);
        } catch (const std::exception&) {
        }
    }
    host_.setAIConfiguration(configuration);
    busy_ = false;
    publish();
}

} // namespace learnapp
