#include "bench/atomic_write.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace benchfixture {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

class Descriptor {
public:
    Descriptor(const std::filesystem::path& path, int flags) : fd_(::open(path.c_str(), flags | O_CLOEXEC, 0600))
    {
        if (fd_ < 0) fail("open " + path.string());
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }

    void write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const auto written = ::write(fd_, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) fail("write");
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    void sync()
    {
        if (::fsync(fd_) != 0) fail("fsync");
    }
    void close()
    {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) fail("close");
    }

private:
    int fd_;
};

} // namespace

void writeAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    auto temporary = path;
    temporary += ".tmp-" + std::to_string(::getpid());
    try {
        Descriptor file(temporary, O_WRONLY | O_CREAT | O_EXCL);
        file.write(bytes);
        file.sync();
        file.close();
        if (::rename(temporary.c_str(), path.c_str()) != 0) fail("rename");
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    Descriptor folder(path.parent_path().empty() ? "." : path.parent_path(), O_RDONLY | O_DIRECTORY);
    folder.sync();
}

void writeAndSync(const std::filesystem::path& path, std::string_view bytes)
{
    Descriptor file(path, O_WRONLY | O_CREAT | O_EXCL);
    file.write(bytes);
    file.sync();
    file.close();
}

} // namespace benchfixture
