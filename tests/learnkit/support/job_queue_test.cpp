#include "learnkit/support/job_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace learnkit {
namespace {

TEST(JobQueue, RunsEveryJobAddedWhateverTheirPace)
{
    // Many more jobs than may wait at once, some taking a while, so the adder waits for room and the
    // threads for jobs over and over: a wake-up lost on either side would hang here.
    for (const std::size_t threads : {1u, 3u}) {
        std::atomic<int> ran = 0;
        JobQueue jobs(threads);
        for (int i = 0; i < 2000; ++i)
            jobs.add([&, i] {
                if (i % 97 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++ran;
            });
        jobs.finish();
        EXPECT_EQ(ran, 2000) << threads;
        // The queue serves again after finishing.
        jobs.add([&] { ++ran; });
        jobs.finish();
        EXPECT_EQ(ran, 2001) << threads;
    }
}

TEST(JobQueue, TheFirstFailureReachesTheAdderAndTheRestIsDropped)
{
    std::atomic<int> ranAfter = 0;
    JobQueue jobs(2);
    jobs.add([] { throw std::runtime_error("the first"); });
    const auto addUntilThrown = [&] {
        for (int i = 0; i < 100000; ++i) jobs.add([&] { ++ranAfter; });
        jobs.finish();
    };
    try {
        addUntilThrown();
        FAIL() << "the failure was not thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "the first");
    }
    EXPECT_THROW(jobs.finish(), std::runtime_error);
    EXPECT_LT(ranAfter, 100000);
}

} // namespace
} // namespace learnkit
