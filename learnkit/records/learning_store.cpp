/*
 * Finds the study goal in force at a date and converts the whole store to and from JSON text with
 * the streaming reader and writer.
 */
#include "learnkit/records/learning_store.hpp"

#include "learnkit/support/json_stream_reader.hpp"
#include "learnkit/support/json_stream_writer.hpp"

namespace learnkit {

const StudyGoal* LearningStore::goal(const Uuid& studentID, std::string_view courseCode, Date at) const
{
    // The result points into studyGoals, so changing that list can leave it dangling. With goals
    // created on days 1, 5 and 9, asking for day 6 gives the one from day 5.
    const StudyGoal* found = nullptr;
    for (const auto& g : studyGoals)
        if (g.studentID == studentID && g.courseCode == courseCode && g.createdAt <= at
            && (!found || found->createdAt < g.createdAt))
            found = &g;
    return found;
}

LearningStore readLearningStore(std::string_view json) { return json::decodeStream<LearningStore>(json); }

std::string writeLearningStore(const LearningStore& store)
{
    std::string out;
    writeLearningStore(store, out);
    return out;
}

void writeLearningStore(const LearningStore& store, std::string& out) { json::encodeStream(store, out); }

} // namespace learnkit
