/*
 * Derives the member folder paths by nesting one function in the other, and answers sign-in
 * questions by looking at those folders alone, without opening a file in them.
 */
#include "learnapp/controller/account_directory.hpp"

#include "learnkit/support/crypto.hpp"

namespace learnapp {

std::filesystem::path serviceAccountsDirectory(const std::filesystem::path& root, std::string_view endpoint)
{
    const auto first = endpoint.find_first_not_of('/');
    // Cuts from the first to the last character that is not a slash: "//a/b/" gives first 2, last
    // 4, length 3, so "a/b". Only slashes give an empty view, since substr would throw at npos.
    const auto trimmed = first == std::string_view::npos ? std::string_view()
                                                         : endpoint.substr(first, endpoint.find_last_not_of('/') - first + 1);
    return root / "accounts" / learnkit::sha256Hex(trimmed);
}

std::filesystem::path accountDirectory(const std::filesystem::path& root, std::string_view endpoint,
                                       const learnkit::CloudAccount& account)
{
    return serviceAccountsDirectory(root, endpoint) / account.id.string();
}

bool memberSignedInBefore(const std::filesystem::path& root, std::string_view endpoint)
{
    std::error_code ignored;
    // The order matters: is_empty sets the error that the second test reads. A missing folder
    // therefore gives false.
    return !std::filesystem::is_empty(serviceAccountsDirectory(root, endpoint), ignored) && !ignored;
}

bool memberFoldersPresent(const std::filesystem::path& root)
{
    const auto folders = root / "accounts";
    std::error_code error;
    const auto status = std::filesystem::symlink_status(folders, error);
    if (error || !std::filesystem::exists(status)) return false;
    // Anything but an empty folder is left to the records to judge once the keyring has been read.
    return !std::filesystem::is_directory(status) || !std::filesystem::is_empty(folders, error) || error;
}

std::filesystem::path rootOfAccountDirectory(const std::filesystem::path& memberFolder)
{
    // Drops the account id, the hash and "accounts". A trailing separator would use up one step
    // and return the wrong folder.
    return memberFolder.parent_path().parent_path().parent_path();
}

} // namespace learnapp
