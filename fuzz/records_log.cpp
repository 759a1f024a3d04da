// The change log beside the records file, replayed as a launch replays it. The input is read twice:
// as a whole log, and framed as the one entry of a log with a matching checksum, so the fuzzer
// reaches the entry's contents too. Either way an entry is applied whole or not at all.
#include "learnkit/records/records_log.hpp"
#include "fuzz/fuzz_input.hpp"
#include "learnkit/support/crypto.hpp"

#include <string>

namespace {

using namespace learnkit;

// Records to replay onto (an event's id is random: made once).
const LearningStore& withEvent()
{
    static const LearningStore store = [] {
        LearningStore made;
        made.auditEvents.emplace_back(std::nullopt, AuditKind::focusLost, "x", Date(1));
        return made;
    }();
    return store;
}

// Replays `log` onto a store; what is left out must leave the store as the entries kept left it.
void replayChecked(std::string_view log)
{
    LearningStore store = withEvent();
    recordsLog::Replayed replayed;
    try {
        replayed = recordsLog::replay(log, store);
    } catch (const json::Error&) {
        return;
    }
    LearningStore kept = withEvent();
    const auto again = recordsLog::replay(log.substr(0, replayed.validBytes), kept);
    if (again.entries != replayed.entries || json::encode(kept) != json::encode(store)) __builtin_trap();
}

std::string framed(std::string_view payload)
{
    std::string log(recordsLog::header);
    for (int i = 0; i < 8; ++i) log.push_back(static_cast<char>((payload.size() >> (8 * i)) & 0xff));
    const auto digest = sha256(payload);
    log.append(reinterpret_cast<const char*>(digest.data()), 8);
    log.append(payload);
    return log;
}

} // namespace

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzzing::text(data, size);
    replayChecked(input);
    replayChecked(framed(input));
    return 0;
}
