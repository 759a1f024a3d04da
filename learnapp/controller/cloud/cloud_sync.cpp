// The sync cycle: pull, merge, push when the merge differs, write the cache, install the result.
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/cloud/cloud_failure.hpp"
#include "learnkit/cloud/cloud_merge.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/text.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

std::string bankText(const std::optional<QuestionBank>& bank) { return bank ? json::encode(*bank) : std::string(); }

} // namespace

void CloudAccountController::syncCloud(std::function<void()> done)
{
    if (!syncAllowed()) {
        if (done) done();
        return;
    }
    begin("正在同步会员资料…");
    SyncRequest request{endpoint_,
                        environment_.http,
                        session_->token,
                        restoring_,
                        host_.activity().active,
                        liveSnapshot(),
                        base_ ? base_->snapshot : std::nullopt,
                        cloudDeviceID(),
                        host_.directory()};
    auto local = request.local;
    runWork<SyncOutcome>([request = std::move(request)](std::stop_token stop) { return exchangeSync(request, stop); },
                         [this, local = std::move(local), done = std::move(done)](TaskResult<SyncOutcome> result) {
                             finishSync(local, std::move(result.get()));
                             if (done) done();
                         });
}

void CloudAccountController::finishSync(const CloudSnapshot& local, SyncOutcome outcome)
{
    // The member's AI preset stays even when a later step failed.
    if (outcome.services && outcome.services->aiEnabled)
        host_.setAIConfiguration(memberAIPreset(outcome.serviceEndpoint, outcome.services->model));
    if (outcome.failure) return failSync(outcome.failure);

    try {
        if (outcome.kind == SyncOutcome::Kind::newerElsewhere)
            return finish("另一台电脑有新记录 · 本机作答已保存，交卷后合并同步");
        if (outcome.kind == SyncOutcome::Kind::conflict) {
            preserveCloudVersions(host_.directory(), local, outcome.remote);
            conflict_ = true;
            saveCloudCache();
            return finish(outcome.conflictMessage);
        }

        // Records saved while the push was under way are merged in, with the snapshot sent as base.
        const bool practising = host_.activity().active;
        const auto current = liveSnapshot();
        const auto installed = practising ? current : CloudMerge::merge(local, current, outcome.pushed.snapshot);
        const auto now = host_.now();
        writeCache(installed, outcome.pushed, now, std::nullopt);
        if (!practising && !CloudMerge::same(installed, current)) {
            const bool bankChanged = bankText(current.bank) != bankText(installed.bank);
            host_.replaceRecords(installed.learning);
            if (bankChanged) host_.useSnapshotBank(installed.bank);
        }

        base_ = outcome.pushed;
        lastSync_ = now;
        restoring_ = false;
        dirty_ = !CloudMerge::same(liveSnapshot(), outcome.pushed.snapshot);
        status_ = dirty_ ? std::string("本机已保存 · 有新记录等待下一次同步")
                         : "已同步 · 云端备份版本 " + std::to_string(outcome.pushed.revision);
        if (!practising) recoverOpenSession();
        busy_ = false;
        publish();
    } catch (...) {
        failSync(std::current_exception());
    }
}

void CloudAccountController::failSync(const std::exception_ptr& failure)
{
    if (cloudLoginExpired(failure)) return finish("登录已过期 · 本机记录保留，请在会员账号中重新登录后同步");
    finish("同步暂未完成：" + learnkit::text::insideSentence(describeCloudFailure(failure)) + "。本机记录保留，联网后重试。");
}

} // namespace learnapp
