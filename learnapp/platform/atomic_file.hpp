#pragma once

#include "learnkit/support/crypto.hpp"
#include "learnkit/support/file_descriptor.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace learnapp {

// Replaces `target` so that a reader sees either the old or the new file, never a part of one:
// a temporary file created with `mode` in the same folder, written, flushed to disk, renamed over
// the target, then the folder flushed. Throws FileError; the old file is intact after a failure.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, unsigned mode = 0600);

// What tells one version of a file from another: replaced by a rename, it is another inode; changed
// in place, its size or time of change differs.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    bool operator==(const FileIdentity&) const = default;
};

// A file as it was put in place: which file it is on disk, and the SHA-256 of the bytes written, by
// which a change log names the file it extends.
struct WrittenFile {
    FileIdentity identity;
    learnkit::Sha256Digest digest{};
};

// The same with the bytes written into the temporary file by `write` (writeBytes, copyBytes);
// returns the identity of the new file.
FileIdentity writeFileAtomically(const std::filesystem::path& target, const std::function<void(int fd)>& write,
                                 unsigned mode = 0600);

// The first half of writeFileAtomically(): the new file written and flushed beside the target, not yet
// in its place, so that a long write can run on one thread and the replacement happen on another, at a
// moment of its choosing. Dropped uncommitted, the temporary file is removed.
class PreparedFile {
public:
    PreparedFile(std::filesystem::path target, std::filesystem::path temporary, WrittenFile written);
    PreparedFile(PreparedFile&& other) noexcept;
    PreparedFile& operator=(PreparedFile&& other) noexcept;
    PreparedFile(const PreparedFile&) = delete;
    PreparedFile& operator=(const PreparedFile&) = delete;
    ~PreparedFile();

    const std::filesystem::path& target() const { return target_; }
    // The SHA-256 of the bytes written.
    const learnkit::Sha256Digest& digest() const { return written_.digest; }
    // Renames the new file over the target and flushes the folder. Throws FileError; the temporary file
    // is gone either way.
    WrittenFile commit();

private:
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_; // empty once committed or discarded
    WrittenFile written_;
};
PreparedFile prepareFileReplacement(const std::filesystem::path& target, const std::function<void(int fd)>& write,
                                    unsigned mode = 0600);
// All of `bytes` into `fd`; `path` names the file in errors. Throws FileError.
void writeBytes(int fd, std::string_view bytes, const std::filesystem::path& path);
// `length` bytes of file `from` at `at` appended to `to`. Throws FileError.
void copyBytes(int from, std::uint64_t at, std::uint64_t length, int to, const std::filesystem::path& path);

// Files of the data folder are refused above this size: a two-year history is about a tenth of it.
inline constexpr std::size_t maxDataFileBytes = std::size_t{1} << 30;

// A file of the data folder, whole, or nothing when it does not exist. Only a regular file the user
// owns is read (a symbolic link, FIFO, device or folder is refused without waiting on it); one that
// others may write is first made private (0600). Throws FileError for any other failure, also for a
// file larger than `maxBytes`.
std::optional<std::string> readFileIfPresent(const std::filesystem::path& path, std::size_t maxBytes = maxDataFileBytes);

// A file the user chose (links followed): the whole file when it holds at most `maxBytes` bytes;
// nothing when it is larger, which its size tells before anything is read (a file growing meanwhile
// is cut off at maxBytes + 1). Throws FileError, also for a file that does not exist or is not a
// regular file.
std::optional<std::string> readFileUpTo(const std::filesystem::path& path, std::size_t maxBytes);

// A file of the data folder opened to write into, checked as readFileIfPresent checks it (no link,
// a regular file the user owns, made private) and created private (0600) when missing, in which case
// `created` is set and the folder must be flushed to keep it. Throws FileError with `action` and `name`.
learnkit::FileDescriptor openDataFileToWrite(const std::filesystem::path& path, bool& created, const std::string& action,
                                             const std::filesystem::path& name);

// Flushes a folder's entries (files created, renamed or removed in it) to disk. Throws FileError.
void syncFolder(const std::filesystem::path& folder);

// Removes what saves killed midway left behind in `folder`: regular files of the temporary naming
// pattern only. Call it only while holding the instance lock, or a running save loses its file.
// Returns how many were removed. Throws FileError when the folder cannot be read.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path& folder);

// A file of the data folder opened to read, checked as readFileIfPresent checks it; nothing when it
// does not exist. Throws FileError.
std::optional<learnkit::FileDescriptor> openDataFileToRead(const std::filesystem::path& path, FileIdentity& identity);

// Whether `name` is the name of a temporary file of writeFileAtomically (for a .json or .pdf file).
bool isTemporaryFileName(std::string_view name);

// Deletes the file; a file that does not exist is no failure. Throws FileError.
void removeFileIfPresent(const std::filesystem::path& path);

} // namespace learnapp
