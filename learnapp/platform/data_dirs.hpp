#pragma once

#include <filesystem>

namespace learnapp {

// "FocusDesk" inside the user's data home (XDG_DATA_HOME, usually ~/.local/share).
std::filesystem::path defaultDataFolder();

// Creates the folder and any missing parent, each new one private to the user (0700); existing
// folders are left as they are. Throws FileError.
void createPrivateFolders(const std::filesystem::path& folder);

// A data folder others may write could hold files planted by them: one the user owns is made
// private (0700), one owned by someone else is refused. Throws FileError.
void securePrivateFolder(const std::filesystem::path& folder);

} // namespace learnapp
