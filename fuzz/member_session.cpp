// The signed-in member as the secret store keeps it: decoded, and written back to the same session.
#include "fuzz/fuzz_input.hpp"
#include "learnkit/cloud/cloud_session.hpp"
#include "learnkit/support/json.hpp"

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    using namespace learnkit;
    return fuzzing::refusing<json::Error>([&] {
        const auto session = json::decode<CloudSession>(fuzzing::text(data, size));
        if (json::decode<CloudSession>(json::encode(session)) != session) __builtin_trap();
    });
}
