#include "learnapp/platform/atomic_file.hpp"

#include "learnapp/platform/file_error.hpp"
#include "learnkit/support/file_descriptor.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace learnapp {

namespace {

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path)
{
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileError("无法写入", path, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void syncFolder(const std::filesystem::path& folder)
{
    learnkit::FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) throw FileError("无法打开文件夹", folder, errno);
    if (::fsync(fd.get()) != 0) throw FileError("无法写入文件夹", folder, errno);
}

} // namespace

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, unsigned mode)
{
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');

    learnkit::FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC)); // created 0600
    if (fd.get() < 0) throw FileError("无法保存", target, errno);
    const std::filesystem::path temporary(name.data());
    try {
        if (mode != 0600 && ::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) throw FileError("无法保存", target, errno);
        writeAll(fd.get(), bytes, target);
        if (::fsync(fd.get()) != 0) throw FileError("无法保存", target, errno);
        if (fd.close() != 0) throw FileError("无法保存", target, errno);
        if (::rename(temporary.c_str(), target.c_str()) != 0) throw FileError("无法保存", target, errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    syncFolder(folder);
}

namespace {

enum class ReadOutcome { read, missing, tooLarge };

ReadOutcome readInto(const std::filesystem::path& path, std::size_t maxBytes, std::string& content)
{
    learnkit::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return ReadOutcome::missing;
        throw FileError("无法读取", path, errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError("无法读取", path, errno);
    if (S_ISDIR(info.st_mode)) throw FileError("无法读取", path, EISDIR);
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > maxBytes) return ReadOutcome::tooLarge;

    content.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    for (;;) {
        const auto got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError("无法读取", path, errno);
        }
        if (got == 0) return ReadOutcome::read;
        content.append(buffer, static_cast<std::size_t>(got));
        if (content.size() > maxBytes) return ReadOutcome::tooLarge;
    }
}

} // namespace

std::optional<std::string> readFileIfPresent(const std::filesystem::path& path)
{
    std::string content;
    if (readInto(path, std::numeric_limits<std::size_t>::max(), content) == ReadOutcome::missing) return std::nullopt;
    return content;
}

std::optional<std::string> readFileUpTo(const std::filesystem::path& path, std::size_t maxBytes)
{
    std::string content;
    switch (readInto(path, maxBytes, content)) {
    case ReadOutcome::missing: throw FileError("无法读取", path, ENOENT);
    case ReadOutcome::tooLarge: return std::nullopt;
    case ReadOutcome::read: break;
    }
    return content;
}

void removeFileIfPresent(const std::filesystem::path& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw FileError("无法删除", path, errno);
}

} // namespace learnapp
