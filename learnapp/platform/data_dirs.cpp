#include "learnapp/platform/data_dirs.hpp"

#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/file_error.hpp"
#include "learnkit/support/file_descriptor.hpp"

#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <optional>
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

void createFoldersInside(const std::filesystem::path& base, const std::filesystem::path& folder)
{
    std::optional<learnkit::FileDescriptor> parent;
    parent.emplace(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent->get() < 0) throw FileError("无法打开文件夹", base, errno);
    auto current = base;
    for (const auto& part : folder.lexically_relative(base)) {
        if (part == ".") continue;
        current /= part;
        if (part == ".." || part.empty()) throw FileError("无法创建文件夹", current, EINVAL);
        if (::mkdirat(parent->get(), part.c_str(), 0700) != 0 && errno != EEXIST)
            throw FileError("无法创建文件夹", current, errno);
        learnkit::FileDescriptor child(::openat(parent->get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (child.get() < 0) {
            const int error = errno;
            struct stat info {};
            if (::fstatat(parent->get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
                throw FileError(current, "是符号链接，不是文件夹");
            throw FileError("无法打开文件夹", current, error);
        }
        parent.emplace(child.release());
    }
}

void securePrivateFolder(const std::filesystem::path& folder)
{
    // Checked and changed through what was opened, not through the name a second time.
    learnkit::FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.get() < 0) throw FileError("无法打开文件夹", folder, errno);
    struct stat info {};
    if (::fstat(opened.get(), &info) != 0) throw FileError("无法打开文件夹", folder, errno);
    if (info.st_uid != ::geteuid()) throw FileError("无法使用文件夹", folder, EACCES);
    if ((info.st_mode & 077) != 0 && ::fchmod(opened.get(), 0700) != 0) throw FileError("无法设为仅本人可用", folder, errno);
}

std::filesystem::path syllabusFolder(const std::filesystem::path& folder) { return folder / "syllabi-2027"; }

void sweepDataFolder(const std::filesystem::path& folder)
{
    removeStaleTemporaryFiles(folder);
    const auto syllabi = syllabusFolder(folder);
    struct stat info {};
    if (::lstat(syllabi.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) removeStaleTemporaryFiles(syllabi);
}

} // namespace learnapp
