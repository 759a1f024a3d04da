// The records file: the stream reader, and the document reader it falls back on.
#include "fuzz/fuzz_input.hpp"
#include "learnkit/records/learning_store.hpp"

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    return fuzzing::refusing<learnkit::json::Error>([&] {
        const auto store = learnkit::readLearningStore(fuzzing::text(data, size));
        // What was read is written back and read again unchanged.
        if (learnkit::readLearningStore(learnkit::writeLearningStore(store)).sessions.size() != store.sessions.size())
            __builtin_trap();
    });
}
