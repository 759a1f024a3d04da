#include "learnapp/platform/atomic_file.hpp"
#include "learnapp/platform/mapped_data_file.hpp"

#include "learnapp/platform/file_error.hpp"
#include "learnkit/support/file_descriptor.hpp"
#include "learnkit/support/mapped_file.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

namespace learnapp {

namespace {

// ".<target name>.XXXXXX", the last six from mkstemp's alphabet.
constexpr std::string_view temporarySuffix = ".XXXXXX";

bool isMkstempCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The digest of the bytes as they reached the file, whichever way they were written into it.
learnkit::Sha256Digest digestOf(int fd, const std::filesystem::path& target)
{
    try {
        return learnkit::sha256(learnkit::MappedFile(fd).text());
    } catch (const std::system_error& e) {
        throw FileError("无法保存", target, e.code().value());
    }
}

} // namespace

void writeBytes(int fd, std::string_view bytes, const std::filesystem::path& path)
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

bool isTemporaryFileName(std::string_view name)
{
    constexpr auto random = temporarySuffix.size() - 1;
    if (name.size() < 2 + temporarySuffix.size() || name.front() != '.') return false;
    const auto tail = name.substr(name.size() - random);
    if (name[name.size() - random - 1] != '.' || !std::all_of(tail.begin(), tail.end(), isMkstempCharacter)) return false;
    const auto target = name.substr(1, name.size() - temporarySuffix.size() - 1);
    // Records files, their change logs and downloaded syllabi.
    return (target.size() > 5 && target.ends_with(".json")) || (target.size() > 9 && target.ends_with(".json.log"))
           || (target.size() > 4 && target.ends_with(".pdf"));
}

void copyBytes(int from, std::uint64_t at, std::uint64_t length, int to, const std::filesystem::path& path)
{
    // In the kernel where it can (no copy through this process's memory), else read and written.
    auto offset = static_cast<loff_t>(at);
    while (length > 0) {
        const auto copied = ::copy_file_range(from, &offset, to, nullptr, static_cast<std::size_t>(length), 0);
        if (copied > 0) {
            length -= static_cast<std::uint64_t>(copied);
            continue;
        }
        if (copied == 0) throw FileError(path, "文件比预期短");
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) throw FileError("无法写入", path, errno);
        std::vector<char> buffer(std::size_t{1} << 20);
        while (length > 0) {
            const auto got = ::pread(from, buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size())), offset);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw FileError("无法读取", path, errno);
            if (got == 0) throw FileError(path, "文件比预期短");
            writeBytes(to, std::string_view(buffer.data(), static_cast<std::size_t>(got)), path);
            offset += got;
            length -= static_cast<std::uint64_t>(got);
        }
    }
}

FileIdentity identityOf(const struct stat& info)
{
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, unsigned mode)
{
    writeFileAtomically(target, [&](int fd) { writeBytes(fd, bytes, target); }, mode);
}

FileIdentity writeFileAtomically(const std::filesystem::path& target, const std::function<void(int fd)>& write, unsigned mode)
{
    return prepareFileReplacement(target, write, mode).commit().identity;
}

PreparedFile prepareFileReplacement(const std::filesystem::path& target, const std::function<void(int fd)>& write, unsigned mode)
{
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + std::string(temporarySuffix))).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');

    learnkit::FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC)); // created 0600
    if (fd.get() < 0) throw FileError("无法保存", target, errno);
    const std::filesystem::path temporary(name.data());
    try {
        if (mode != 0600 && ::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) throw FileError("无法保存", target, errno);
        write(fd.get());
        if (::fsync(fd.get()) != 0) throw FileError("无法保存", target, errno);
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0) throw FileError("无法保存", target, errno);
        WrittenFile written{identityOf(info), digestOf(fd.get(), target)};
        if (fd.close() != 0) throw FileError("无法保存", target, errno);
        return PreparedFile(target, temporary, written);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

PreparedFile::PreparedFile(std::filesystem::path target, std::filesystem::path temporary, WrittenFile written)
    : target_(std::move(target)), temporary_(std::move(temporary)), written_(written)
{
}

PreparedFile::PreparedFile(PreparedFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::exchange(other.temporary_, {})), written_(other.written_)
{
}

PreparedFile& PreparedFile::operator=(PreparedFile&& other) noexcept
{
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
        written_ = other.written_;
    }
    return *this;
}

PreparedFile::~PreparedFile() { discard(); }

void PreparedFile::discard() noexcept
{
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

WrittenFile PreparedFile::commit()
{
    if (temporary_.empty()) throw FileError(target_, "已写入或已放弃");
    const auto temporary = std::exchange(temporary_, {});
    if (::rename(temporary.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw FileError("无法保存", target_, error);
    }
    syncFolder(target_.has_parent_path() ? target_.parent_path() : std::filesystem::path("."));
    return written_;
}

namespace {

enum class ReadOutcome { read, missing, tooLarge };
enum class Links { follow, refuse };

std::string megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// The status of an open file that may be used: a regular file, and with links refused one the user
// owns, made private when others could use it.
struct stat checkedFile(const learnkit::FileDescriptor& fd, const std::filesystem::path& path, const std::string& action,
                        Links links)
{
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError(action, path, errno);
    if (S_ISDIR(info.st_mode)) throw FileError(action, path, EISDIR);
    if (!S_ISREG(info.st_mode)) throw FileError(path, "不是普通文件");
    if (links == Links::refuse) {
        if (info.st_uid != ::geteuid()) throw FileError(path, "属于其他用户");
        if ((info.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0) throw FileError("无法设为仅本人可用", path, errno);
    }
    return info;
}

// Opens a file to read after the checks; `opened` holds it and `size` its size when the outcome is `read`.
ReadOutcome openToRead(const std::filesystem::path& path, std::size_t maxBytes, Links links,
                       std::optional<learnkit::FileDescriptor>& opened, std::size_t& size, FileIdentity* identity = nullptr)
{
    // Non-blocking, so a FIFO without a writer cannot hold the open; fstat then refuses it.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (links == Links::refuse ? O_NOFOLLOW : 0);
    learnkit::FileDescriptor fd(::open(path.c_str(), flags));
    if (fd.get() < 0) {
        if (errno == ENOENT) return ReadOutcome::missing;
        if (errno == ELOOP && links == Links::refuse) throw FileError(path, "是符号链接，不是普通文件");
        throw FileError("无法读取", path, errno);
    }
    const auto info = checkedFile(fd, path, "无法读取", links);
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return ReadOutcome::tooLarge;
    size = static_cast<std::size_t>(info.st_size);
    if (identity) *identity = identityOf(info);
    opened.emplace(fd.release());
    return ReadOutcome::read;
}

ReadOutcome readInto(const std::filesystem::path& path, std::size_t maxBytes, Links links, std::string& content)
{
    std::optional<learnkit::FileDescriptor> fd;
    std::size_t size = 0;
    if (const auto outcome = openToRead(path, maxBytes, links, fd, size); outcome != ReadOutcome::read) return outcome;
    content.reserve(size);
    std::vector<char> buffer(std::size_t{1} << 16);
    for (;;) {
        const auto got = ::read(fd->get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError("无法读取", path, errno);
        }
        if (got == 0) return ReadOutcome::read;
        content.append(buffer.data(), static_cast<std::size_t>(got));
        if (content.size() > maxBytes) return ReadOutcome::tooLarge;
    }
}

} // namespace

std::optional<std::string> readFileIfPresent(const std::filesystem::path& path, std::size_t maxBytes)
{
    std::string content;
    switch (readInto(path, maxBytes, Links::refuse, content)) {
    case ReadOutcome::missing: return std::nullopt;
    case ReadOutcome::tooLarge: throw FileError(path, "文件超过 " + megabytes(maxBytes));
    case ReadOutcome::read: break;
    }
    return content;
}

std::optional<learnkit::FileDescriptor> openDataFileToRead(const std::filesystem::path& path, FileIdentity& identity)
{
    std::optional<learnkit::FileDescriptor> fd;
    std::size_t size = 0;
    switch (openToRead(path, maxDataFileBytes, Links::refuse, fd, size, &identity)) {
    case ReadOutcome::missing: return std::nullopt;
    case ReadOutcome::tooLarge: throw FileError(path, "文件超过 " + megabytes(maxDataFileBytes));
    case ReadOutcome::read: break;
    }
    return fd;
}

std::optional<learnkit::MappedFile> mapFileIfPresent(const std::filesystem::path& path, std::size_t maxBytes, FileIdentity* identity)
{
    std::optional<learnkit::FileDescriptor> fd;
    std::size_t size = 0;
    switch (openToRead(path, maxBytes, Links::refuse, fd, size, identity)) {
    case ReadOutcome::missing: return std::nullopt;
    case ReadOutcome::tooLarge: throw FileError(path, "文件超过 " + megabytes(maxBytes));
    case ReadOutcome::read: break;
    }
    try {
        return learnkit::MappedFile(fd->get());
    } catch (const std::system_error& e) {
        throw FileError("无法读取", path, e.code().value());
    }
}

learnkit::FileDescriptor openDataFileToWrite(const std::filesystem::path& path, bool& created, const std::string& action,
                                             const std::filesystem::path& name)
{
    constexpr int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    learnkit::FileDescriptor fd(::open(path.c_str(), flags));
    created = false;
    if (fd.get() < 0 && errno == ENOENT) {
        fd = learnkit::FileDescriptor(::open(path.c_str(), flags | O_CREAT | O_EXCL, 0600));
        created = fd.get() >= 0;
    }
    if (fd.get() < 0) {
        if (errno == ELOOP) throw FileError(path, "是符号链接，不是普通文件");
        throw FileError(action, name, errno);
    }
    checkedFile(fd, path, action, Links::refuse);
    return fd;
}

std::optional<std::string> readFileUpTo(const std::filesystem::path& path, std::size_t maxBytes)
{
    std::string content;
    switch (readInto(path, maxBytes, Links::follow, content)) {
    case ReadOutcome::missing: throw FileError("无法读取", path, ENOENT);
    case ReadOutcome::tooLarge: return std::nullopt;
    case ReadOutcome::read: break;
    }
    return content;
}

std::size_t removeStaleTemporaryFiles(const std::filesystem::path& folder)
{
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) throw FileError("无法打开文件夹", folder, errno);
    DIR* entries = ::fdopendir(folderFd);
    if (!entries) {
        const int error = errno;
        ::close(folderFd);
        throw FileError("无法打开文件夹", folder, error);
    }
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(entries)) {
        if (!isTemporaryFileName(entry->d_name)) continue;
        struct stat info {};
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::unlinkat(folderFd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(entries);
    return removed;
}

void removeFileIfPresent(const std::filesystem::path& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw FileError("无法删除", path, errno);
}

} // namespace learnapp
