// The entry point of every fuzz target: the target's decoders must finish within a time linear in the
// size of the input, or a hostile reply of a megabyte keeps a core busy for minutes without a crash.
// The budget is processor time of this thread, generous enough for sanitizer builds on a loaded machine;
// a decoder whose time grows with the square of its input exceeds it from some hundred kilobytes on.
#include "fuzz/fuzz_input.hpp"
#include "tests/support/thread_cpu_time.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

// A first decode also builds the constant tables (courses, catalogue), which takes a few hundred
// milliseconds in a sanitizer build.
constexpr std::chrono::milliseconds fixedBudget{2000};
constexpr std::chrono::microseconds budgetPerByte{20};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto begin = testsupport::threadCpuTime();
    fuzzing::decode(data, size);
    const auto spent = testsupport::threadCpuTime() - begin;
    const auto budget = fixedBudget + budgetPerByte * size;
    if (spent > budget) {
        std::fprintf(stderr, "decoding %zu bytes took %lld ms, over the linear budget of %lld ms\n", size,
                     static_cast<long long>(spent.count() / 1'000'000),
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(budget).count()));
        std::abort();
    }
    return 0;
}
