#pragma once

// What every fuzz target has in common: the entry point libFuzzer (or the replay main) calls, which
// runs the target's `decode` (linear_time.cpp), and the input as text.
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzzing {

// The target's own work on one input.
int decode(const std::uint8_t* data, std::size_t size);

inline std::string_view text(const std::uint8_t* data, std::size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Runs `decode` on the input; the decoders' own refusals are expected, anything else is a finding.
template <class Error, class F>
int refusing(F&& decode)
{
    try {
        decode();
    } catch (const Error&) {
    }
    return 0;
}

// The same for decoders that refuse with either of two errors.
template <class Error, class Other, class F>
int refusing(F&& decode)
{
    return refusing<Other>([&] { refusing<Error>(decode); });
}

} // namespace fuzzing
