/*
 * Times sync cycles from the account's change signals alone: a cycle's start and end are the
 * moments a signal first shows them, and overSince() counts only cycles already closed.
 */
#include "bench/sync_watch.hpp"

#include "learnapp/controller/cloud/cloud_account_controller.hpp"

#include <algorithm>

namespace benchfixture {

namespace {

// The account's status while a sync cycle runs.
constexpr const char* syncing = "正在同步会员资料…";

} // namespace

SyncWatch::SyncWatch(const learnapp::CloudAccountController& cloud) : cloud_(cloud)
{
    connect(&cloud, &learnapp::CloudAccountController::changed, this, &SyncWatch::changed);
}

void SyncWatch::changed()
{
    const auto now = WalkClock::now();
    // Busy work under another status opens no cycle, and later status changes within an open one
    // keep its first start time.
    if (!running_ && cloud_.cloudBusy() && cloud_.cloudStatus() == syncing) running_ = now;
    if (running_ && !cloud_.cloudBusy()) {
        syncs_.push_back({*running_, now, cloud_.cloudStatus(), {}});
        running_.reset();
    }
}

int SyncWatch::overSince(WalkClock::time_point since) const
{
    return static_cast<int>(std::count_if(syncs_.begin(), syncs_.end(), [&](const auto& sync) { return sync.start >= since; }));
}

} // namespace benchfixture
