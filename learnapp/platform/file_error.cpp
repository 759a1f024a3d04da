#include "learnapp/platform/file_error.hpp"

#include <system_error>

namespace learnapp {

FileError::FileError(const std::string& action, const std::filesystem::path& path, int error)
    : std::runtime_error(action + "“" + path.filename().string() + "”：" + std::generic_category().message(error)), error_(error)
{
}

FileError::FileError(const std::filesystem::path& path, const std::string& reason)
    : std::runtime_error("“" + path.filename().string() + "”的内容无法读取（" + reason + "）"), error_(0)
{
}

} // namespace learnapp
