// The member cache "account.json": written whole from the live records where they are, on this thread
// or, encoded by a reader and written by a worker, put in place on this thread only while the records
// are still those it holds. Every write goes through the records, whose change log then restarts from
// the new file.
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnkit/cloud/cloud_snapshot_text.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/json.hpp"

namespace learnapp {

using namespace learnkit;

void CloudAccountController::saveCloudCache()
{
    host_.replaceRecordsFile(prepareLiveCache(), host_.store().changes.mark(), std::nullopt);
}

PreparedFile CloudAccountController::prepareLiveCache() const
{
    // Encoded where the records are: a member's history is not copied to be written.
    std::string records;
    encodeCloudSnapshot(host_.store(), host_.bank(), records);
    return prepareCloudCache(host_.directory(), records, base_.get(), cacheBeside(lastSync_, std::nullopt));
}

WrittenFile CloudAccountController::writeCache(const CloudSnapshot& snapshot, const CloudRevision* base,
                                               std::optional<Date> lastSync, std::optional<bool> conflicted)
{
    return prepareCloudCache(host_.directory(), json::encode(snapshot), base, cacheBeside(lastSync, conflicted)).commit();
}

CloudLocalCache CloudAccountController::cacheBeside(std::optional<Date> lastSync, std::optional<bool> conflicted) const
{
    return cacheBesideRecords(lastSync, host_.aiConfiguration(), conflicted.value_or(conflict_));
}

void CloudAccountController::saveCloudCacheInBackground()
{
    // A running cloud operation writes the cache when it ends.
    if (busy_ || cacheWriting_ || !session_) return;
    cacheWriting_ = true;
    const auto generation = cacheGeneration_;
    encodeLiveRecords(
        [this, generation](RecordsText records) {
            if (generation != cacheGeneration_) {
                cacheWriting_ = false;
                return;
            }
            cacheWork_ = runInBackground<PreparedFile>(
                this,
                [folder = host_.directory(), records, base = base_, rest = cacheBeside(lastSync_, std::nullopt)](
                    std::stop_token) { return prepareCloudCache(folder, *records.text, base.get(), rest); },
                [this, generation, mark = records.mark](TaskResult<PreparedFile> written) {
                    cacheWriting_ = false;
                    if (generation != cacheGeneration_) return;
                    try {
                        host_.replaceRecordsFile(std::move(written.get()), mark, std::nullopt);
                    } catch (const std::exception&) {
                        // The change log keeps every change; the next rewrite tries again.
                    }
                });
        },
        [this](std::exception_ptr) { cacheWriting_ = false; });
}

void CloudAccountController::encodeLiveRecords(std::function<void(RecordsText)> use, std::function<void(std::exception_ptr)> failed)
{
    auto bank = host_.bank();
    const auto mark = host_.store().changes.mark();
    host_.readRecordsInBackground([this, guard = QPointer<QObject>(this), &store = host_.store(), bank = std::move(bank), mark,
                                   use = std::move(use), failed = std::move(failed)](std::stop_token stop) mutable {
        auto text = std::make_shared<std::string>();
        std::exception_ptr failure;
        bool stopped = false;
        try {
            encodeCloudSnapshot(store, bank, *text, stop);
        } catch (const Cancelled&) {
            stopped = true;
        } catch (...) {
            failure = std::current_exception();
        }
        postToMainThread(guard, [this, text = std::move(text), failure, stopped, mark, use = std::move(use),
                                 failed = std::move(failed)]() mutable {
            // Stopped by a change of the records: encoded again as they are now.
            if (stopped) return encodeLiveRecords(std::move(use), std::move(failed));
            if (failure) return failed(failure);
            use(RecordsText{std::move(text), mark});
        });
    });
}

} // namespace learnapp
