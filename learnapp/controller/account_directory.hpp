#pragma once

#include "learnkit/cloud/cloud_session.hpp"

#include <filesystem>
#include <string_view>

namespace learnapp {

// A member's folder: root/accounts/<SHA-256 of the service address>/<account id>. Slashes at the
// ends of the address do not make another folder.
std::filesystem::path accountDirectory(const std::filesystem::path& root, std::string_view endpoint,
                                       const learnkit::CloudAccount& account);
// The root a member's folder of that form lies in.
std::filesystem::path rootOfAccountDirectory(const std::filesystem::path& memberFolder);

// The folder holding the member folders of one service address.
std::filesystem::path serviceAccountsDirectory(const std::filesystem::path& root, std::string_view endpoint);

// A member of the service has signed in on this machine: a member folder exists. Known without the keyring.
bool memberSignedInBefore(const std::filesystem::path& root, std::string_view endpoint);

// Something stands where the member folders of any service go (a link too): a member may have
// signed in on this machine. Known without the keyring.
bool memberFoldersPresent(const std::filesystem::path& root);

} // namespace learnapp
