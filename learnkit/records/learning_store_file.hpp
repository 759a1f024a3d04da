#pragma once

#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/json_layout.hpp"
#include "learnkit/support/mapped_file.hpp"

namespace learnkit {

// The records file read from its mapping, the memory of the text already read given back as the
// reading goes, so the file never sits in memory whole beside its records. Throws json::Error as
// readLearningStore(text) does, with the same result. With `layout`, also where its records lie in
// the file (left empty when the file is not laid out as the records file's writer lays it out).
LearningStore readLearningStore(MappedFile& file, json::Layout* layout = nullptr);

} // namespace learnkit
