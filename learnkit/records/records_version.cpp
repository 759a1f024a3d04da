/*
 * Takes a cheap snapshot of the store; two snapshots are comparable only when built from the same
 * field names in the same order.
 */
#include "learnkit/records/records_version.hpp"

namespace learnkit {

RecordsVersion RecordsVersion::of(const LearningStore& store, std::initializer_list<std::string_view> fields)
{
    RecordsVersion version{store.changes.mark().identity, {}, store.sessions.size(), store.attempts.size()};
    version.stamps.reserve(fields.size());
    for (const auto name : fields) {
        const auto* field = store.changes.field(name);
        // Zero holds the place of an untracked field.
        version.stamps.push_back(field ? field->latest : 0);
    }
    return version;
}

} // namespace learnkit
