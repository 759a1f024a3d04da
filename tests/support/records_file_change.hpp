#pragma once

#include "learnapp/controller/records/records_edit.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnkit/records/learning_store.hpp"
#include "learnkit/records/learning_store_writer.hpp"

#include <filesystem>
#include <functional>

namespace testsupport {

// A records change as the records component makes it: applied, then the whole store written to
// `file`; when either fails every write of the edit is undone and the error rethrown.
inline void changeRecordsFile(learnkit::LearningStore& records, const std::filesystem::path& file,
                              const std::function<void(learnapp::RecordsEdit&)>& apply)
{
    learnapp::RecordsJournal journal;
    try {
        learnapp::RecordsEdit edit(records, &journal);
        apply(edit);
        learnapp::writeFileAtomically(file, learnkit::writeLearningStore(records));
    } catch (...) {
        journal.undo();
        throw;
    }
}

} // namespace testsupport
