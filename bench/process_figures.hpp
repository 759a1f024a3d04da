#pragma once

#include "bench/main_thread_probe.hpp"

#include <cstdint>
#include <filesystem>

namespace benchfixture {

// When this process was started (exec), from its start time in /proc/self/stat (10 ms steps).
WalkClock::time_point processStart();

// Bytes this process has caused to be written so far (/proc/self/io write_bytes): counted when a
// page of a file is first dirtied in the page cache, by any of its threads, so a save counts in
// full once whether or not it has reached the disk yet. Files on tmpfs count nothing.
std::uint64_t bytesWritten();

// The folder's file system keeps its files in memory only (tmpfs), where bytesWritten() stays 0.
bool inMemoryFileSystem(const std::filesystem::path& folder);

// The peak resident memory of this process so far (VmHWM), in bytes.
std::uint64_t peakResidentBytes();
// The memory resident now (VmRSS), in bytes.
std::uint64_t residentBytes();
// Starts peakResidentBytes() again from the memory resident now, so that it tells one step's peak.
void resetPeakResident();

} // namespace benchfixture
