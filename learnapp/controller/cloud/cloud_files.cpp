#include "learnapp/controller/cloud/cloud_files.hpp"

#include "learnapp/controller/account_directory.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/data_dirs.hpp"
#include "learnapp/platform/file_error.hpp"
#include "learnkit/records/learning_store_writer.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/uuid.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

template <class T, class Decode>
std::optional<T> readIfPresent(const std::filesystem::path& file, Decode decode)
{
    const auto text = readFileIfPresent(file);
    if (!text) return std::nullopt;
    try {
        return decode(*text);
    } catch (const json::Error& e) {
        throw FileError(file, e.what());
    }
}

} // namespace

void writeCloudCache(const std::filesystem::path& memberFolder, const CloudLocalCache& cache)
{
    createFoldersInside(rootOfAccountDirectory(memberFolder), memberFolder);
    writeFileAtomically(memberFolder / "account.json", json::encode(cache), 0600);
}

std::optional<CloudLocalCache> readCloudCache(const std::filesystem::path& memberFolder)
{
    return readIfPresent<CloudLocalCache>(memberFolder / "account.json",
                                          [](const std::string& text) { return json::decode<CloudLocalCache>(text); });
}

std::string preserveCloudVersions(const std::filesystem::path& memberFolder, const CloudSnapshot& local,
                                  const CloudRevision& remote)
{
    const auto folder = memberFolder / "conflicts";
    createFoldersInside(rootOfAccountDirectory(memberFolder), folder);
    auto name = Uuid::random().string();
    writeFileAtomically(folder / (name + "-local.json"), json::encode(local), 0600);
    writeFileAtomically(folder / (name + "-cloud.json"), json::encode(remote), 0600);
    return name;
}

std::optional<LearningStore> readLocalRecords(const std::filesystem::path& root)
{
    return readIfPresent<LearningStore>(root / "learning.json", [](const std::string& text) { return readLearningStore(text); });
}

std::optional<QuestionBank> readLocalBank(const std::filesystem::path& root)
{
    return readIfPresent<QuestionBank>(root / "bank.json",
                                       [](const std::string& text) { return json::decode<QuestionBank>(text); });
}

} // namespace learnapp
