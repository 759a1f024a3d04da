// The knowledge catalogue.
#include "fuzz/fuzz_input.hpp"
#include "learnkit/records/knowledge_catalog.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    learnkit::KnowledgeCatalog::load(fuzzing::text(data, size));
    return 0;
}
