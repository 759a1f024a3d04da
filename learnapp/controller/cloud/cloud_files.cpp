/*
 * Reads and writes the JSON files that keep a member's records on this machine, and reads the
 * signed-out records and bank from the root folder. A write first creates the folder it needs,
 * then puts the file in place through the atomic file helpers. The cache can be written in two
 * ways: one commits at once, the other hands back a prepared file, so that the caller decides
 * when, or whether, it replaces the old one. An absent cache or bank reads as nothing, while one
 * that is there but cannot be decoded is an error.
 */
#include "learnapp/controller/cloud/cloud_files.hpp"

#include "learnapp/controller/account_directory.hpp"
#include "learnapp/controller/records/records_storage.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/data_dirs.hpp"
#include "learnapp/platform/file_error.hpp"
#include "learnkit/cloud/cloud_snapshot_text.hpp"
#include "learnkit/records/learning_store_writer.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/json_stream_reader.hpp"
#include "learnkit/support/uuid.hpp"

namespace learnapp {

using namespace learnkit;

namespace {

// Keeps absent and damaged apart: without a file the result is nullopt, while text that `decode`
// rejects becomes a FileError naming the file. Just json::Error is translated; another exception
// from `decode` passes through unchanged.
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

WrittenFile writeCloudCache(const std::filesystem::path& memberFolder, const CloudLocalCache& cache)
{
    createFoldersInside(rootOfAccountDirectory(memberFolder), memberFolder);
    const auto file = memberFolder / "account.json";
    const auto text = json::encode(cache);
    return prepareFileReplacement(file, [&](int fd) { writeBytes(fd, text, file); }).commit();
}

PreparedFile prepareCloudCache(const std::filesystem::path& memberFolder, std::string_view snapshotText,
                               const CloudRevision* base, const CloudLocalCache& rest)
{
    createFoldersInside(rootOfAccountDirectory(memberFolder), memberFolder);
    const auto file = memberFolder / "account.json";
    // The lambda refers to the arguments and to the local `file`, so it has to run before this
    // function returns; what is left for the caller is the commit.
    return prepareFileReplacement(file, [&](int fd) {
        // Qualified because learnapp has a writeCloudCache of its own, which commits a whole
        // cache.
        learnkit::writeCloudCache(snapshotText, base, rest, [&](std::string_view bytes) { writeBytes(fd, bytes, file); });
    });
}

// Snapshot and base stay at their defaults, since prepareCloudCache takes those two separately.
CloudLocalCache cacheBesideRecords(std::optional<Date> lastSync, std::optional<AIConfiguration> aiConfiguration, bool conflicted)
{
    CloudLocalCache rest;
    rest.lastSync = lastSync;
    rest.aiConfiguration = std::move(aiConfiguration);
    rest.conflicted = conflicted;
    return rest;
}

std::optional<CloudLocalCache> readCloudCache(const std::filesystem::path& memberFolder)
{
    return readIfPresent<CloudLocalCache>(memberFolder / "account.json",
                                          [](const std::string& text) { return json::decodeStream<CloudLocalCache>(text); });
}

std::string preserveCloudVersions(const std::filesystem::path& memberFolder, const CloudSnapshot& local,
                                  const CloudRevision& remote)
{
    return preserveCloudVersions(memberFolder, json::encode(local), remote);
}

std::string preserveCloudVersions(const std::filesystem::path& memberFolder, std::string_view localText,
                                  const CloudRevision& remote)
{
    const auto folder = memberFolder / "conflicts";
    createFoldersInside(rootOfAccountDirectory(memberFolder), folder);
    // One random name for both files ties the pair together and keeps a later conflict from
    // overwriting an earlier one.
    auto name = Uuid::random().string();
    writeFileAtomically(folder / (name + "-local.json"), localText, 0600);
    writeFileAtomically(folder / (name + "-cloud.json"), json::encode(remote), 0600);
    return name;
}

std::optional<LearningStore> readLocalRecords(const std::filesystem::path& root)
{
    // With the changes logged beside the file: those are this machine's records as much as the file's.
    const auto file = root / "learning.json";
    // The reader reports through this how it found the file; a one-time read has no use for it.
    std::optional<RecordsStorage::FileAsRead> unused;
    return withLoggedChanges(file, readRecordsFile(file, unused));
}

std::optional<QuestionBank> readLocalBank(const std::filesystem::path& root)
{
    return readIfPresent<QuestionBank>(root / "bank.json",
                                       [](const std::string& text) { return json::decode<QuestionBank>(text); });
}

} // namespace learnapp
