#pragma once

#include "learnapp/platform/atomic_file.hpp"
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/records/learning_store.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace learnapp {

// The member's files on this machine, in the member's folder (accountDirectory()). Member folders and
// the conflicts folder are made private to the user (0700) when they are created, files 0600, each
// written atomically; a folder of the data folder that is a symbolic link is refused, never followed.

// Writes "account.json" into the member folder, creating the folder first. Throws what failed.
WrittenFile writeCloudCache(const std::filesystem::path& memberFolder, const learnkit::CloudLocalCache& cache);
// The same written beside the one in place, not yet replacing it, from the records already in their
// stored form: the base is `base` (none: without one), the rest as `rest` says (its own snapshot and
// base are not looked at). Throws what failed.
PreparedFile prepareCloudCache(const std::filesystem::path& memberFolder, std::string_view snapshotText,
                               const learnkit::CloudRevision* base, const learnkit::CloudLocalCache& rest);
// What the member cache holds beside the records and the base.
learnkit::CloudLocalCache cacheBesideRecords(std::optional<learnkit::Date> lastSync,
                                             std::optional<learnkit::AIConfiguration> aiConfiguration, bool conflicted);
// The member cache, or nothing when the folder holds none. Throws what could not be read or decoded.
std::optional<learnkit::CloudLocalCache> readCloudCache(const std::filesystem::path& memberFolder);

// Keeps both versions as one pair in "conflicts": <UUID>-local.json and <UUID>-cloud.json. Returns the
// UUID. Throws what failed; a local file already written stays.
std::string preserveCloudVersions(const std::filesystem::path& memberFolder, const learnkit::CloudSnapshot& local,
                                  const learnkit::CloudRevision& remote);
// The same with this machine's version already in its stored form.
std::string preserveCloudVersions(const std::filesystem::path& memberFolder, std::string_view localText,
                                  const learnkit::CloudRevision& remote);

// This machine's signed-out records ("learning.json" in the root folder, with the changes logged beside it),
// or nothing without them.
std::optional<learnkit::LearningStore> readLocalRecords(const std::filesystem::path& root);
// This machine's signed-out question bank ("bank.json"), or nothing without one.
std::optional<learnkit::QuestionBank> readLocalBank(const std::filesystem::path& root);

} // namespace learnapp
