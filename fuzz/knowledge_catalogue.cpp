// The knowledge catalogue.
#include "fuzz/fuzz_input.hpp"
#include "learnkit/records/knowledge_catalog.hpp"

// Loads the input as a catalogue outside `refusing`, so any exception escapes as a finding.
int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    learnkit::KnowledgeCatalog::load(fuzzing::text(data, size));
    return 0;
}
