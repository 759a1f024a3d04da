#pragma once

#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/record_changes.hpp"

#include <cstddef>
#include <string>
#include <string_view>

// The change log kept beside a records file: each change of the records is one entry appended to it,
// so a change costs what changed instead of a rewrite of the whole file.
//
// The log is a header line, then entries. An entry is its payload's length (8 bytes, little-endian),
// the first 8 bytes of the payload's SHA-256, and the payload: operations in order, each a kind byte,
// the field's name (a length byte, then the name) and
//   'n' a list's length (8 bytes): the list is cut or extended to it;
//   'e' a list element: its index (8 bytes), then its stored form (8-byte length, then the text);
//   'w' the whole field: its value's stored form as {"value":…} (8-byte length, then the text).
// Every operation states a value, never a difference, so replaying entries onto a records file that
// already holds some of them ends in the same records: a crash between a rewrite of the records file
// and the restart of the log loses nothing and applies nothing twice.
namespace learnkit::recordsLog {

// The first bytes of every log.
inline constexpr std::string_view header = "FocusDesk records log 1\n";

// Appends to `out` the entry that takes records in the state of `since` to `store`, and says
// whether anything changed. A store that is not the one `since` was taken of is written whole.
// Throws std::domain_error for a non-finite number, as a write of the records file does.
bool appendEntry(std::string& out, const LearningStore& store, RecordChanges::Mark since);

// What a replay found.
struct Replayed {
    std::size_t entries = 0;      // applied
    std::size_t validBytes = 0;   // the header and the entries applied: where the next entry goes
    std::size_t ignoredBytes = 0; // a torn or corrupt last entry, left out
};

// Applies the entries of a whole log to `store`, each one whole or not at all. A torn or corrupt
// last entry (an append cut short by a crash) is left out and counted; a corrupt entry with more
// after it, or a log that is not one, throws json::Error with `store` as the entries before it left it.
Replayed replay(std::string_view log, LearningStore& store);

} // namespace learnkit::recordsLog
