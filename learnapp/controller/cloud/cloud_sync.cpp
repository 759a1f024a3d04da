// The sync cycle: pull, merge, push when the merge differs, write the cache, install the result. The
// main thread only starts each step and applies what it found; the records are encoded where they live
// by a reader, and the cache takes the file's place only while the records are still those it holds.
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/cloud/cloud_failure.hpp"
#include "learnkit/cloud/cloud_snapshot_text.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/text.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

std::string bankText(const std::optional<QuestionBank>& bank) { return bank ? json::encode(*bank) : std::string(); }

} // namespace

struct CloudAccountController::SyncCycle {
    SyncRequest request;
    std::function<void()> done;
    RecordsText local;
    SharedRevision pushed;
};

void CloudAccountController::syncCloud(std::function<void()> done)
{
    if (!syncAllowed()) {
        if (done) done();
        return;
    }
    begin("正在同步会员资料…");
    auto cycle = std::make_shared<SyncCycle>();
    cycle->request = SyncRequest{endpoint_,
                                 environment_.http,
                                 session_->token,
                                 restoring_,
                                 host_.activity().active,
                                 !dirty_,
                                 base_,
                                 cloudDeviceID(),
                                 host_.directory(),
                                 host_.aiConfiguration(),
                                 lastSync_};
    cycle->done = std::move(done);
    cycle->local.mark = host_.store().changes.mark();
    // Records saved since the last sync are taken as they are now; unchanged ones only if the account
    // changed too.
    if (cycle->request.localUnchanged && base_ && base_->snapshot) return pull(cycle);
    encodeLiveRecords([this, cycle](RecordsText local) {
        cycle->local = std::move(local);
        pull(cycle);
    }, failedCycle(cycle));
}

void CloudAccountController::pull(const std::shared_ptr<SyncCycle>& cycle)
{
    runWork<SyncPull>([cycle](std::stop_token stop) { return pullForSync(cycle->request, stop); },
                      [this, cycle](TaskResult<SyncPull> result) {
                          afterPull(cycle, result);
                          // A pulled revision nobody keeps is freed away from the window's thread.
                          if (result.succeeded()) releaseInBackground(std::move(result.get().remote));
                      });
}

void CloudAccountController::afterPull(const std::shared_ptr<SyncCycle>& cycle, TaskResult<SyncPull>& result)
{
    try {
        auto& pull = result.get();
        // The member's AI preset stays even when a later step failed.
        if (pull.services && pull.services->aiEnabled) {
            host_.setAIConfiguration(memberAIPreset(pull.serviceEndpoint, pull.services->model));
            cycle->request.aiConfiguration = host_.aiConfiguration();
        }
        if (pull.failure) return endSync(cycle, pull.failure);
        if (nothingToSync(cycle->request, pull)) return finishUnchanged(cycle, pull.remote);
        if (cycle->request.practising && !pull.sameAsBase)
            return endSync(cycle, "另一台电脑有新记录 · 本机作答已保存，交卷后合并同步");
        // Unchanged since the last sync, the records were the base's when the cycle began (the base
        // stands in for them when they changed since).
        if (!cycle->local.text && cycle->local.mark == host_.store().changes.mark())
            return encodeLiveRecords(
                [this, cycle, remote = pull.remote](RecordsText local) {
                    cycle->local = std::move(local);
                    exchange(cycle, remote);
                },
                failedCycle(cycle));
        exchange(cycle, pull.remote);
    } catch (...) {
        endSync(cycle, std::current_exception());
    }
}

void CloudAccountController::exchange(const std::shared_ptr<SyncCycle>& cycle, SharedRevision remote)
{
    runWork<SyncExchange>(
        [cycle, remote](std::stop_token stop) { return mergeAndPush(cycle->request, cycle->local, remote, stop); },
        [this, cycle](TaskResult<SyncExchange> exchanged) { afterExchange(cycle, exchanged); });
}

void CloudAccountController::afterExchange(const std::shared_ptr<SyncCycle>& cycle, TaskResult<SyncExchange>& result)
{
    try {
        auto& exchange = result.get();
        if (exchange.failure) return endSync(cycle, exchange.failure);
        cycle->local.text = exchange.localText;
        if (exchange.kind == SyncExchange::Kind::newerElsewhere)
            return endSync(cycle, "另一台电脑有新记录 · 本机作答已保存，交卷后合并同步");
        if (exchange.kind == SyncExchange::Kind::conflict) {
            conflict_ = true;
            // Records changed since they were encoded: the cache is written from them as they are now.
            if (!host_.replaceRecordsFile(std::move(*exchange.conflictCache), cycle->local.mark, std::nullopt))
                saveCloudCache();
            return endSync(cycle, exchange.conflictMessage);
        }
        cycle->pushed = exchange.pushed;
        install(cycle, cycle->local);
    } catch (...) {
        endSync(cycle, std::current_exception());
    }
}

void CloudAccountController::install(const std::shared_ptr<SyncCycle>& cycle, const RecordsText& current)
{
    // Records saved while the push was under way are merged in, with the records sent as base.
    if (current.mark != host_.store().changes.mark())
        return encodeLiveRecords([this, cycle](RecordsText now) { install(cycle, now); }, failedCycle(cycle));
    const bool practising = host_.activity().active;
    const auto now = host_.now();
    runWork<SyncInstall>(
        [cycle, current, practising, now](std::stop_token) {
            return prepareInstall(cycle->request, practising, cycle->local, current, cycle->pushed, now);
        },
        [this, cycle, current, practising, now](TaskResult<SyncInstall> result) {
            try {
                auto& prepared = result.get();
                if (prepared.failure) return endSync(cycle, prepared.failure);
                if (practising != host_.activity().active) return install(cycle, current);
                finishSync(cycle, current, prepared, now);
            } catch (...) {
                endSync(cycle, std::current_exception());
            }
        });
}

void CloudAccountController::finishSync(const std::shared_ptr<SyncCycle>& cycle, const RecordsText& current,
                                        SyncInstall& prepared, Date now)
{
    const bool practising = host_.activity().active;
    const auto bankBefore = bankText(host_.bank());
    std::optional<LearningStore> records;
    std::optional<QuestionBank> bank;
    const bool replacing = !practising && prepared.installed;
    if (replacing) {
        records = std::move(prepared.installed->learning);
        bank = std::move(prepared.installed->bank);
    }
    // The cache goes in place only with the records it holds; changed meanwhile, the step is done again.
    if (!host_.replaceRecordsFile(std::move(*prepared.cache), current.mark, std::move(records)))
        return install(cycle, RecordsText{});
    if (replacing && bankBefore != bankText(bank)) host_.useSnapshotBank(bank);

    releaseInBackground(std::exchange(base_, cycle->pushed));
    lastSync_ = now;
    restoring_ = false;
    dirty_ = prepared.dirty;
    status_ = dirty_ ? std::string("本机已保存 · 有新记录等待下一次同步") : "已同步 · 云端备份版本 " + std::to_string(base_->revision);
    if (!practising) recoverOpenSession();
    busy_ = false;
    publish();
    if (cycle->done) cycle->done();
}

void CloudAccountController::finishUnchanged(const std::shared_ptr<SyncCycle>& cycle, SharedRevision remote)
{
    // The account still holds the base: what it says of itself (its time) is kept, the records are not
    // written again.
    if (remote) releaseInBackground(std::exchange(base_, std::move(remote)));
    lastSync_ = host_.now();
    status_ = dirty_ ? std::string("本机已保存 · 有新记录等待下一次同步") : "已同步 · 云端备份版本 " + std::to_string(base_->revision);
    if (!cycle->request.practising && !host_.activity().active) recoverOpenSession();
    busy_ = false;
    publish();
    if (cycle->done) cycle->done();
}

void CloudAccountController::endSync(const std::shared_ptr<SyncCycle>& cycle, const std::string& text)
{
    finish(text);
    if (cycle->done) cycle->done();
}

void CloudAccountController::endSync(const std::shared_ptr<SyncCycle>& cycle, const std::exception_ptr& failure)
{
    failSync(failure);
    if (cycle->done) cycle->done();
}

void CloudAccountController::failSync(const std::exception_ptr& failure)
{
    if (cloudLoginExpired(failure)) return finish("登录已过期 · 本机记录保留，请在会员账号中重新登录后同步");
    finish("同步暂未完成：" + learnkit::text::insideSentence(describeCloudFailure(failure)) + "。本机记录保留，联网后重试。");
}

std::function<void(std::exception_ptr)> CloudAccountController::failedCycle(const std::shared_ptr<SyncCycle>& cycle)
{
    return [this, cycle](std::exception_ptr failure) { endSync(cycle, failure); };
}

} // namespace learnapp
