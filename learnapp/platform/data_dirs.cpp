#include "learnapp/platform/data_dirs.hpp"

#include "learnapp/platform/file_error.hpp"

#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace learnapp {

std::filesystem::path defaultDataFolder()
{
    const auto home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::filesystem::path(home.toStdString()) / "FocusDesk";
}

void createPrivateFolders(const std::filesystem::path& folder)
{
    std::filesystem::path current;
    for (const auto& part : folder) {
        current /= part;
        if (::mkdir(current.c_str(), 0700) == 0 || errno == EEXIST) continue;
        throw FileError("无法创建文件夹", current, errno);
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) throw FileError("无法创建文件夹", folder, errno);
    if (!S_ISDIR(info.st_mode)) throw FileError("无法创建文件夹", folder, ENOTDIR);
}

void securePrivateFolder(const std::filesystem::path& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) throw FileError("无法打开文件夹", folder, errno);
    if (!S_ISDIR(info.st_mode)) throw FileError("无法打开文件夹", folder, ENOTDIR);
    if (info.st_uid != ::geteuid()) throw FileError("无法使用文件夹", folder, EACCES);
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) throw FileError("无法设为仅本人可用", folder, errno);
}

} // namespace learnapp
