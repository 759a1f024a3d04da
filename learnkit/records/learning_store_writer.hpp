#pragma once

#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/json_incremental_writer.hpp"

#include <string>

namespace learnkit {

// Writes the records file without keeping its text: plan(store) gives the bytes writeLearningStore(store)
// gives, as runs of the file last written and fresh bytes, encoding only the records the store's
// changes name as changed since (the long lists only grow, so a plan encodes little). Keep one per
// records file and give it every store that is saved; another store, or one replaced since, is
// planned whole, as is every plan after a refused one until a plan was written.
class LearningStoreWriter {
public:
    json::Splice plan(const LearningStore& store) { return writer_.plan(store, store.changes); }
    // The file last planned replaced the one before, or it did not.
    void written() { writer_.written(); }
    void notWritten() { writer_.notWritten(); }
    // The file was just read as `store` (before anything changed it) and laid out as `layout`.
    void seed(const json::Layout& layout, const LearningStore& store, std::string_view text = {})
    {
        writer_.seed(layout, store.changes.mark(), text, &store);
    }
    bool knowsFile() const { return writer_.knowsText(); }
    void clear() { writer_.clear(); }
    // List elements and other fields encoded by the last plan (the rest kept their bytes).
    std::size_t encodedLastTime() const { return writer_.encodedLastTime(); }

private:
    json::IncrementalWriter<LearningStore> writer_;
};

} // namespace learnkit
