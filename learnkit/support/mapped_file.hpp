#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace learnkit {

// A file's bytes mapped read-only, for reading a large file once from start to end without copying
// it: the pages already read can be given back, so the file never sits in memory whole. Pages given
// back are read from the file again if touched, so the text stays valid throughout. The file must not
// be cut short while mapped (files here are replaced by renaming, never rewritten in place).
class MappedFile {
public:
    // Maps the open file (it may be closed afterwards); throws std::system_error.
    explicit MappedFile(int fd);
    // Opens and maps the file; throws std::system_error.
    explicit MappedFile(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view text() const { return {data_, size_}; }
    // Gives back the memory of the whole pages before `upTo` (a place in text()).
    void release(const char* upTo);

private:
    void unmap();

    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t released_ = 0; // bytes from the start already given back
};

} // namespace learnkit
