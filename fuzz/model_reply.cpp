// Model service replies as the transport takes the written JSON object out of them, for both kinds of service.
#include "fuzz/fuzz_input.hpp"
#include "learnkit/ai/ai_wire_format.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    for (const auto kind : learnkit::allServiceKinds)
        fuzzing::refusing<learnkit::json::Error, learnkit::StudyError>([&] {
            // What comes out is always the text of one JSON object.
            if (!learnkit::json::parse(learnkit::aiwire::replyObject(kind, fuzzing::text(data, size))).is_object())
                __builtin_trap();
        });
    return 0;
}
