// Numbers typed or read from text, whatever the process locale.
#include "fuzz/fuzz_input.hpp"
#include "learnkit/support/numbers.hpp"

#include <cmath>

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzzing::text(data, size);
    if (const auto value = learnkit::numbers::parseDouble(text); value && std::isfinite(*value)) {
        // What is written back reads as the same number.
        if (learnkit::numbers::parseDouble(learnkit::numbers::shortest(*value)) != *value) __builtin_trap();
        learnkit::numbers::fixed(*value, 2);
    }
    if (const auto value = learnkit::numbers::parseInt(text)) learnkit::numbers::integer(*value);
    return 0;
}
