#include "learnapp/controller/account_directory.hpp"

#include "learnkit/support/crypto.hpp"

namespace learnapp {

std::filesystem::path accountDirectory(const std::filesystem::path& root, std::string_view endpoint,
                                       const learnkit::CloudAccount& account)
{
    const auto first = endpoint.find_first_not_of('/');
    const auto trimmed = first == std::string_view::npos ? std::string_view()
                                                         : endpoint.substr(first, endpoint.find_last_not_of('/') - first + 1);
    return root / "accounts" / learnkit::sha256Hex(trimmed) / account.id.string();
}

std::filesystem::path rootOfAccountDirectory(const std::filesystem::path& memberFolder)
{
    return memberFolder.parent_path().parent_path().parent_path();
}

} // namespace learnapp
