#pragma once

#include "learnkit/records/learning_store.hpp"
#include "learnkit/support/crypto.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/record_changes.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The change log kept beside a records file: each change of the records is one entry appended to it,
// so a change costs what changed instead of a rewrite of the whole file.
//
// The log is a header line, the identity of the records file it extends (the SHA-256 of the file's
// bytes, 32 bytes; all zeros: no file yet), then entries. An entry is its payload's length (8 bytes,
// little-endian), the first 8 bytes of the payload's SHA-256, and the payload: operations in order,
// each a kind byte, the field's name (a length byte, then the name) and
//   'n' a list's length (8 bytes): the list is cut or extended to it;
//   'e' a list element: its index (8 bytes, within the list as the operations before left it), then
//       its stored form (8-byte length, then the text);
//   'w' the whole field: its value's stored form as {"value":…} (8-byte length, then the text).
// An entry of the one operation 'f' and a file's identity (32 bytes, no name) says that the records
// file was rewritten from the records the entries before it describe: the log extends that file too.
// Every operation states a value, never a difference, so replaying entries onto a records file that
// already holds some of them ends in the same records: a crash between a rewrite of the records file
// and the restart of the log loses nothing and applies nothing twice. A log is replayed only onto a
// file it names; one naming another file (a file restored or copied without its log) is not applied.
// A log never holds entries older than the file it extends: whoever replaces the records file whole
// restarts the log right after, naming the new file and keeping only the entries appended after the
// records the new file was written from. Before the replacement an 'f' entry may name the new file
// only when that file holds every record the log describes; a file bringing other records (a login,
// a merge, a restore) is never named so, and a crash between its replacement and the restart of the
// log leaves a log naming only the file replaced, which is not applied.
// The first version's header ("... log 1") names no file: such a log is replayed onto any.
namespace learnkit::recordsLog {

// The first bytes of every log, before the identity of its file.
inline constexpr std::string_view header = "FocusDesk records log 2\n";
// The same of the first version, which names no file.
inline constexpr std::string_view unnamedHeader = "FocusDesk records log 1\n";

// The identity of a records file: the SHA-256 of its bytes. Whoever writes a records file whole
// takes it of the bytes written, for the log that goes on from that file.
using FileDigest = Sha256Digest;
FileDigest fileDigest(std::string_view fileBytes);
// The identity a log names while its records file does not exist yet.
inline constexpr FileDigest noFile{};

// The start of a log extending the records file `file`: the header and the file's identity.
std::string start(const FileDigest& file);

// Appends to `out` the entry that takes records in the state of `since` to `store`, and says
// whether anything changed. A store that is not the one `since` was taken of is written whole.
// Throws std::domain_error for a non-finite number, as a write of the records file does.
bool appendEntry(std::string& out, const LearningStore& store, RecordChanges::Mark since);
// Appends to `out` the entry saying that the records file is being replaced by `next`, written from
// the records the log describes so far.
void appendFileEntry(std::string& out, const FileDigest& next);

// The records file a log is replayed onto.
struct Base {
    FileDigest file = noFile;
    std::uint64_t fileBytes = 0; // its size
    // The most the records may take in their stored form as replayed.
    std::uint64_t maxRecordsBytes = UINT64_MAX;
};

// What a replay found.
struct Replayed {
    std::size_t entries = 0;      // applied
    std::size_t validBytes = 0;   // the header and the entries applied: where the next entry goes
    std::size_t ignoredBytes = 0; // a torn or corrupt last entry, left out
    bool otherFile = false;       // the log names another records file: nothing applied
    bool named = false;           // the log names its file (not the first version)
};

// A log whose entries would make the records larger than the base allows.
class TooLarge : public json::Error {
public:
    using json::Error::Error;
};

// Applies the entries of a whole log to `store`, each one whole or not at all, when the log names
// the base's file. A torn or corrupt last entry (an append cut short by a crash) is left out and
// counted; a corrupt entry with more after it, or a log that is not one, throws json::Error with
// `store` as the entries before it left it. An operation that would take the records past
// `base.maxRecordsBytes` throws TooLarge before it changes them, with its entry partly applied.
Replayed replay(std::string_view log, LearningStore& store, const Base& base = {});

} // namespace learnkit::recordsLog
