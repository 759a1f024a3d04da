// The member's records kept on this machine (account.json), read as a launch reads them: the cache, then the
// question bank it carries.
#include "fuzz/fuzz_input.hpp"
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    using namespace learnkit;
    return fuzzing::refusing<json::Error, StudyError>([&] {
        const auto cache = json::decode<CloudLocalCache>(fuzzing::text(data, size));
        if (cache.snapshot.bank) cache.snapshot.bank->validated();
    });
}
