#include "learnkit/records/learning_store_file.hpp"

#include "learnkit/support/json_stream_reader.hpp"

namespace learnkit {

LearningStore readLearningStore(MappedFile& file, json::Layout* layout)
{
    return json::decodeStream<LearningStore>(file.text(), [&file](const char* upTo) { file.release(upTo); }, layout);
}

} // namespace learnkit
