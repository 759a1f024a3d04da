#include "learnkit/support/random.hpp"

#include "learnkit/support/crypto.hpp"

#include <limits>

namespace learnkit {

namespace {

class SystemRandom final : public RandomSource {
public:
    std::uint64_t next() override
    {
        std::uint64_t value = 0;
        fillRandomBytes(reinterpret_cast<std::uint8_t*>(&value), sizeof value);
        return value;
    }
};

} // namespace

RandomSource& systemRandom()
{
    static SystemRandom instance; // stateless: safe to share between threads
    return instance;
}

std::size_t uniformIndex(RandomSource& random, std::size_t count)
{
    const std::uint64_t n = count;
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % n;
    for (;;) {
        const std::uint64_t value = random.next();
        if (value < limit) return static_cast<std::size_t>(value % n);
    }
}

double uniformUnit(RandomSource& random) { return static_cast<double>(random.next() >> 11) * 0x1.0p-53; }

} // namespace learnkit
