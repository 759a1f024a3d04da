// Every change of the records is written when it is made; nothing is saved at termination.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/data_dirs.hpp"

namespace learnapp {

using namespace learnkit;

void AppModel::persist()
{
    if (cloudSession()) {
        saveCloudCache();
    } else {
        writeFileAtomically(directory() / "learning.json", recordsWriter.write(store()));
    }

    cloudDirty = true;
    if (cloudSession() && !cloudBusy() && !cloudConflict()) cloudStatus = "本机已保存 · 等待云端同步";
    // Every write saves the whole store, audit events kept from a failed write among them.
    auditWriteFailure = std::nullopt;
    auditWriteErrorShown = false;
    publish();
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
