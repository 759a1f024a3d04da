#include "bench/process_figures.hpp"

#include <linux/magic.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace benchfixture {

namespace {

// The number after `key` on its line of a /proc file.
std::uint64_t field(const char* file, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stoull(line.substr(key.size()));
    throw std::runtime_error(std::string("no ") + key + " in " + file);
}

} // namespace

WalkClock::time_point processStart()
{
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold spaces; the start time is the 22nd field.
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string value;
    for (int i = 3; i <= 22; ++i) rest >> value;
    const double started = static_cast<double>(std::stoull(value)) / static_cast<double>(sysconf(_SC_CLK_TCK));
    // The start time counts from boot, suspended time included.
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const auto sinceBoot = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9;
    return WalkClock::now() - std::chrono::duration_cast<WalkClock::duration>(std::chrono::duration<double>(sinceBoot - started));
}

std::uint64_t bytesWritten() { return field("/proc/self/io", "write_bytes:"); }

bool inMemoryFileSystem(const std::filesystem::path& folder)
{
    struct statfs info {};
    return statfs(folder.c_str(), &info) == 0 && static_cast<unsigned long>(info.f_type) == TMPFS_MAGIC;
}

std::uint64_t peakResidentBytes() { return field("/proc/self/status", "VmHWM:") * 1024; }

std::uint64_t residentBytes() { return field("/proc/self/status", "VmRSS:") * 1024; }

void resetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    if (!clear.flush()) throw std::runtime_error("the peak resident memory could not be reset");
}

} // namespace benchfixture
