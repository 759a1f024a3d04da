#pragma once

#include <chrono>
#include <ctime>

namespace testsupport {

// Processor time this thread has used: unlike the wall clock, it does not grow while other programs
// hold the cores, so time budgets stay meaningful on a loaded machine.
inline std::chrono::nanoseconds threadCpuTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace testsupport
