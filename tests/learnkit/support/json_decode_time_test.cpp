// Decoding time grows with the input, not with its square. Measured as this thread's processor time,
// so a loaded machine does not count, and against a small input of the same shape measured in the same
// run, so the speed of the machine and of the build does not count either.
#include "learnkit/support/json.hpp"
#include "support/thread_cpu_time.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace learnkit {
namespace {

std::string arrayOf(const std::string& element, std::size_t count)
{
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) (text += i == 0 ? "" : ",") += element;
    return text + "]";
}

// The least processor time of a few decodes (tearing the tree down included): the least is the run
// the fewest interruptions disturbed.
std::chrono::nanoseconds decodeTime(const std::string& text, int runs)
{
    auto least = std::chrono::nanoseconds::max();
    for (int run = 0; run < runs; ++run) {
        const auto begin = testsupport::threadCpuTime();
        json::parse(text);
        least = std::min(least, testsupport::threadCpuTime() - begin);
    }
    return least;
}

TEST(JsonDecodeTime, SixtyFourTimesTheObjectsTakeAboutSixtyFourTimesAsLong)
{
    // Linear: about 64 times as long, up to about 160 with the caches and fresh memory the larger tree
    // needs. Quadratic, as a reader that rescans the array after each object: over 3,000 times. The
    // budget sits between, with room on both sides.
    constexpr std::size_t small = 2'500, factor = 64, allowance = 9;
    for (const std::string element : {"{}", R"({"a":{}})"}) {
        SCOPED_TRACE(element);
        const auto base = decodeTime(arrayOf(element, small), 5);
        const auto large = decodeTime(arrayOf(element, small * factor), 2);
        EXPECT_LT(large, base * factor * allowance)
            << "small " << base.count() / 1000 << " µs, large " << large.count() / 1000 << " µs";
    }
}

} // namespace
} // namespace learnkit
