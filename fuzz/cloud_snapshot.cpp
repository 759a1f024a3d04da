// A member's synchronised snapshot: decoded, checked, and once accepted written and read back accepted.
#include "fuzz/fuzz_input.hpp"
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    using namespace learnkit;
    return fuzzing::refusing<json::Error, StudyError>([&] {
        const auto snapshot = json::decode<CloudSnapshot>(fuzzing::text(data, size));
        snapshot.validated();
        const auto again = json::decode<CloudSnapshot>(json::encode(snapshot));
        try {
            again.validated();
        } catch (const StudyError&) {
            __builtin_trap();
        }
    });
}
