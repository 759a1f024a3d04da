// Choosing a side of a conflict, and the account's backups.
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/cloud/cloud_failure.hpp"
#include "learnkit/cloud/cloud_api_client.hpp"
#include "learnkit/cloud/cloud_merge.hpp"

namespace learnapp {

using namespace learnkit;

// Runs only when signed in and idle. The worker gets copies of endpoint, session and token, so it
// reads no member off the main thread. A failed request throws at result.get() before the
// assignment, so the earlier list stays in backups_; success leaves the status line as it was.
void CloudAccountController::refreshCloudBackups()
{
    if (!session_ || busy_) return;
    busy_ = true;
    publish();
    runWork<std::vector<CloudBackup>>([endpoint = endpoint_, http = environment_.http, token = session_->token](
                                          std::stop_token stop) { return CloudAPIClient(endpoint, http).backups(token, stop); },
                                      [this](TaskResult<std::vector<CloudBackup>> result) {
                                          try {
                                              backups_ = std::move(result.get());
                                              busy_ = false;
                                              publish();
                                          } catch (...) {
                                              finish(describeCloudFailure(std::current_exception()));
                                          }
                                      });
}

void CloudAccountController::resolveCloudConflict(bool useLocal)
{
    startChoice(
        [useLocal](const ChoiceRequest& request, std::stop_token stop) { return exchangeResolution(request, useLocal, stop); },
        [](const ChoiceOutcome&) { return std::string("已保留所选版本 · 双方原始副本仍有备份"); }, "");
}

void CloudAccountController::restoreCloudBackup(std::int64_t revision)
{
    startChoice(
        [revision](const ChoiceRequest& request, std::stop_token stop) { return exchangeRestore(request, revision, stop); },
        [](const ChoiceOutcome& outcome) {
            // With backup 12 restored and the push answered by revision 21, the text names 12 as
            // restored and 21 as the account's current version.
            return "已恢复备份 " + std::to_string(outcome.requested) + " · 当前云端版本 " + std::to_string(outcome.base.revision)
                   + "，恢复前记录仍有备份";
        },
        "恢复失败，原资料保留：");
}

// Shared path of resolution and restore: capture the live records, run exchange on a worker, then
// install through finishChoice(). An exception from the worker, from doneText or from the install
// ends in the same catch, shown after failurePrefix.
void CloudAccountController::startChoice(std::function<ChoiceOutcome(const ChoiceRequest&, std::stop_token)> exchange,
                                         std::function<std::string(const ChoiceOutcome&)> doneText, std::string failurePrefix)
{
    if (!canChangeCloudAccount() || !session_) return;
    busy_ = true;
    publish();
    ChoiceRequest request{endpoint_, environment_.http, session_->token, host_.directory(), liveSnapshot(), cloudDeviceID()};
    // Copied before request moves into the worker's closure; carriedOver() later needs it to tell
    // which live changes were made during the wait.
    auto captured = request.live;
    runWork<ChoiceOutcome>(
        [request = std::move(request), exchange = std::move(exchange)](std::stop_token stop) { return exchange(request, stop); },
        [this, captured = std::move(captured), doneText = std::move(doneText),
         failurePrefix = std::move(failurePrefix)](TaskResult<ChoiceOutcome> result) {
            try {
                const auto& outcome = result.get();
                // An ignored outcome has no pushed revision to report, so doneText is not asked
                // for a text.
                finishChoice(captured, outcome, outcome.ignored ? std::string() : doneText(outcome));
            } catch (...) {
                finish(failurePrefix + describeCloudFailure(std::current_exception()));
            }
        });
}

void CloudAccountController::finishChoice(const CloudSnapshot& captured, const ChoiceOutcome& outcome, const std::string& done)
{
    if (outcome.ignored) {
        busy_ = false;
        publish();
        return;
    }
    const auto installed = carriedOver(captured, outcome.chosen);
    const auto now = host_.now();
    // The cache is written before the live records are replaced: if writing throws, the records,
    // base_ and conflict_ are still the old ones.
    const auto cache = writeCache(installed, &outcome.base, now, false);
    host_.installSnapshot(installed, cache);
    base_ = std::make_shared<const CloudRevision>(outcome.base);
    lastSync_ = now;
    conflict_ = false;
    // Without edits during the wait the installed records match the new base and nothing is left
    // to push; an edit carried over makes them differ, which marks them dirty.
    dirty_ = !CloudMerge::same(installed, outcome.base.snapshot);
    status_ = done;
    recoverOpenSession();
    busy_ = false;
    publish();
}

} // namespace learnapp
