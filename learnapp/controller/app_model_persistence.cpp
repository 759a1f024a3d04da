// Signed in, the records live in the member cache with the bank and the sync state.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/data_dirs.hpp"

namespace learnapp {

using namespace learnkit;

void AppModel::persist()
{
    records_->save();
}

void AppModel::saveCloudCache()
{
    writeCloudCache(CloudSnapshot{1, store(), bank()}, cloudBase(), cloudLastSync(), std::nullopt);
}

void AppModel::writeCloudCache(const CloudSnapshot& snapshot, const std::optional<CloudRevision>& base,
                               std::optional<Date> lastSync, std::optional<bool> conflicted)
{
    createPrivateFolders(directory());
    const CloudLocalCache cache{snapshot, base, lastSync, aiConfiguration(), conflicted.value_or(cloudConflict())};
    writeFileAtomically(directory() / "account.json", json::encode(cache), 0600);
}

} // namespace learnapp
