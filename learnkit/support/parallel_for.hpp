#pragma once

#include "learnkit/support/job_queue.hpp"

#include <algorithm>
#include <cstddef>
#include <thread>

namespace learnkit {

// Runs body(i) for every i in [0, count), spread over up to one thread per processor in contiguous
// runs of at least `least` indexes (fewer are not worth a thread: then all run on the caller's
// thread). The caller waits for all of them. Bodies may share only what they read. The first
// exception a body throws ends its run and is thrown again on the caller's thread.
template <class Body>
void forEachOnThreads(std::size_t count, std::size_t least, Body body)
{
    const auto workers = std::min<std::size_t>(std::thread::hardware_concurrency(), count / std::max<std::size_t>(least, 1));
    if (workers < 2) {
        for (std::size_t i = 0; i < count; ++i) body(i);
        return;
    }
    const auto share = (count + workers - 1) / workers;
    JobQueue runs(workers);
    for (std::size_t w = 0; w < workers; ++w)
        runs.add([&, w] {
            for (auto i = w * share; i < std::min(count, (w + 1) * share); ++i) body(i);
        });
    runs.finish();
}

} // namespace learnkit
