#pragma once

#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/json_incremental_writer.hpp"

namespace learnkit {

// The records file's text, kept between saves: write(store) gives the same bytes as
// writeLearningStore(store) but encodes only the records that changed since the last write (list
// elements are compared by place, so appending and changing in place are cheap; the long lists only
// grow). Keep one per records file and give it every store that is saved; after a refused write it
// starts afresh by itself.
using LearningStoreWriter = json::IncrementalWriter<LearningStore>;

} // namespace learnkit
