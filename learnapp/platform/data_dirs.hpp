#pragma once

#include <filesystem>

namespace learnapp {

// "FocusDesk" inside the user's data home (XDG_DATA_HOME, usually ~/.local/share).
std::filesystem::path defaultDataFolder();

// Creates the folder and any missing parent, each new one private to the user (0700); existing
// folders are left as they are. For the data folder itself, which may lie behind a symbolic link of
// the user's; folders inside it go through createFoldersInside. Throws FileError.
void createPrivateFolders(const std::filesystem::path& folder);

// Creates `folder`, which lies below `base` (a folder already in use), and every missing folder
// between them, each new one private (0700). None of those below `base` may be a symbolic link: a
// linked one is refused, never followed, so nothing is written or made private outside the data
// folder. Throws FileError.
void createFoldersInside(const std::filesystem::path& base, const std::filesystem::path& folder);

// A data folder others may write could hold files planted by them: one the user owns is made
// private (0700), one owned by someone else is refused. Throws FileError.
void securePrivateFolder(const std::filesystem::path& folder);

// Where a data folder (the root or a member's) keeps the syllabus documents it downloaded.
std::filesystem::path syllabusFolder(const std::filesystem::path& folder);

// Removes what saves killed midway left in `folder` and in its syllabus folder (see
// removeStaleTemporaryFiles): only while holding the instance lock. A syllabus folder that is a link
// is left alone here; using it refuses it. Throws FileError.
void sweepDataFolder(const std::filesystem::path& folder);

} // namespace learnapp
