#pragma once

#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/json_incremental_writer.hpp"

#include <string>

namespace learnkit {

// The records file's text, kept between saves: write(store) gives the same bytes as
// writeLearningStore(store) but encodes only the records the store's changes name as changed since
// the last write (the long lists only grow, so a save encodes little). Keep one per records file and
// give it every store that is saved; another store, or one replaced since, is written whole. After a
// refused write it starts afresh by itself.
class LearningStoreWriter {
public:
    const std::string& write(const LearningStore& store) { return writer_.write(store, store.changes); }
    const std::string& text() const { return writer_.text(); }
    // The text handed over and back without a copy (see json::IncrementalWriter).
    std::string lend() { return writer_.lend(); }
    void giveBack(std::string text) { writer_.giveBack(std::move(text)); }
    // The store last written was moved into `store`: its next write starts from this text.
    void adopt(const LearningStore& store) { writer_.adopt(store.changes); }
    // Room for a text of about `bytes` (the size of the file just read) before the first write.
    void reserve(std::size_t bytes) { writer_.reserve(bytes); }
    // List elements and other fields encoded by the last write (the rest kept their bytes).
    std::size_t encodedLastTime() const { return writer_.encodedLastTime(); }

private:
    json::IncrementalWriter<LearningStore> writer_;
};

} // namespace learnkit
