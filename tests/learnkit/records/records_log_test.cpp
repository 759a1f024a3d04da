#include "learnkit/records/records_log.hpp"
#include "learnkit/support/crypto.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace learnkit;

std::string number(std::uint64_t value)
{
    std::string out;
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}

std::string named(char kind, std::string_view field) { return std::string(1, kind) + char(field.size()) + std::string(field); }
std::string length(std::string_view field, std::uint64_t n) { return named('n', field) + number(n); }
std::string element(std::string_view field, std::uint64_t index, std::string_view text)
{
    return named('e', field) + number(index) + number(text.size()) + std::string(text);
}
std::string whole(std::string_view field, std::string_view value)
{
    const auto text = "{\"value\":" + std::string(value) + "}";
    return named('w', field) + number(text.size()) + text;
}

// Operations that change nothing, so an entry may extend its lists further (by one element for
// each 20 bytes it holds).
std::string room() { return std::string(1, 'f') + std::string(32, '\0'); }
std::string grown(std::string_view field, std::uint64_t n) { return length(field, n) + room() + room() + room(); }

std::string entry(std::string_view payload)
{
    const auto digest = sha256(payload);
    return number(payload.size()) + std::string(reinterpret_cast<const char*>(digest.data()), 8) + std::string(payload);
}

const std::string& event()
{
    static const std::string text = [] {
        LearningStore store;
        store.auditEvents.emplace_back(std::nullopt, AuditKind::focusLost, "x", Date(1));
        const auto all = json::encode(store.auditEvents);
        return all.substr(1, all.size() - 2);
    }();
    return text;
}

LearningStore oneEvent()
{
    LearningStore store;
    store.auditEvents.emplace_back(std::nullopt, AuditKind::focusLost, "kept", Date(2));
    return store;
}

// An element's index is checked against its list as the operations of the entry before it leave
// it, whatever they are: a broken entry is left out whole (here the last: as a torn one).
TEST(RecordsLog, AnElementMustLieInItsListAsTheEntryLeavesIt)
{
    struct Case {
        const char* name;
        std::string payload;
        bool applied;
        std::size_t events;
    };
    const auto two = "[" + event() + "," + event() + "]";
    const std::vector<Case> cases{
        {"replaced by an empty list, then written into",
         grown("auditEvents", 3) + whole("auditEvents", "[]") + element("auditEvents", 1, event()), false, 1},
        {"cut, then written into", length("auditEvents", 0) + element("auditEvents", 0, event()), false, 1},
        {"written past its end", element("auditEvents", 1, event()), false, 1},
        {"replaced by a longer list, then written into", whole("auditEvents", two) + element("auditEvents", 1, event()), true, 2},
        {"extended, then written into", grown("auditEvents", 3) + element("auditEvents", 2, event()), true, 3},
        {"written into as it is", element("auditEvents", 0, event()), true, 1},
    };
    for (const auto& c : cases) {
        auto store = oneEvent();
        const auto log = recordsLog::start(recordsLog::noFile) + entry(c.payload);
        const auto replayed = recordsLog::replay(log, store);
        EXPECT_EQ(replayed.entries, c.applied ? 1u : 0u) << c.name;
        EXPECT_EQ(store.auditEvents.size(), c.events) << c.name;
        if (!c.applied) {
            EXPECT_EQ(store.auditEvents[0].detail, "kept") << c.name;
        }
    }
}

// A log is replayed only onto the file it names: in its header, or in an entry saying the file was
// rewritten; the first version's header names none and is replayed onto any file.
TEST(RecordsLog, ALogIsReplayedOnlyOntoTheFileItNames)
{
    const auto mine = recordsLog::fileDigest("{\"sessions\":[]}");
    const auto other = recordsLog::fileDigest("{\"sessions\":[{}]}");
    const auto grow = entry(grown("auditEvents", 2));
    struct Case {
        const char* name;
        std::string log;
        bool applied;
    };
    std::string rewritten;
    recordsLog::appendFileEntry(rewritten, mine);
    const std::vector<Case> cases{
        {"names it", recordsLog::start(mine) + grow, true},
        {"names another", recordsLog::start(other) + grow, false},
        {"names no file yet", recordsLog::start(recordsLog::noFile) + grow, false},
        {"names it as rewritten", recordsLog::start(other) + grow + rewritten, true},
        {"names it as rewritten in a torn entry", recordsLog::start(other) + grow + rewritten.substr(0, rewritten.size() - 1), false},
        {"first version", std::string(recordsLog::unnamedHeader) + grow, true},
    };
    for (const auto& c : cases) {
        auto store = oneEvent();
        const auto replayed = recordsLog::replay(c.log, store, {mine, 100});
        EXPECT_EQ(replayed.otherFile, !c.applied) << c.name;
        EXPECT_EQ(store.auditEvents.size(), c.applied ? 2u : 1u) << c.name;
        if (!c.applied) {
            EXPECT_EQ(replayed.validBytes, 0u) << c.name;
        }
    }
}

// The records as replayed may take no more than a records file may: the operation that would take
// them past it is refused before it changes them, however the log reaches it.
TEST(RecordsLog, ReplayStopsWhereTheRecordsWouldOutgrowTheirFile)
{
    const auto base = [] {
        const auto store = oneEvent();
        return recordsLog::Base{recordsLog::noFile, json::encode(store).size(), json::encode(store).size() + 10 * event().size()};
    }();
    const std::string padding(2000, 'p'); // a detail that makes one event large
    const auto large = "[" + event().substr(0, event().find("\"x\"")) + "\"" + padding + "\"" + event().substr(event().find("\"x\"") + 3) + "]";
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        bool refused;
    };
    std::vector<std::string> manySmall;
    for (int i = 2; i <= 30; ++i) manySmall.push_back(entry(length("auditEvents", static_cast<std::uint64_t>(i))));
    const std::vector<Case> cases{
        {"within the cap", {entry(grown("auditEvents", 5))}, false},
        {"entry by entry past the cap", manySmall, true},
        {"a whole list past the cap", {entry(whole("auditEvents", large))}, true},
        {"grown, cut and grown again", {entry(grown("auditEvents", 6)), entry(length("auditEvents", 0)), entry(grown("auditEvents", 6))}, false},
    };
    for (const auto& c : cases) {
        auto log = recordsLog::start(recordsLog::noFile);
        for (const auto& e : c.entries) log += e;
        auto store = oneEvent();
        if (c.refused) {
            EXPECT_THROW(recordsLog::replay(log, store, base), recordsLog::TooLarge) << c.name;
            EXPECT_LE(json::encode(store).size(), base.maxRecordsBytes) << c.name;
        } else {
            EXPECT_NO_THROW(recordsLog::replay(log, store, base)) << c.name;
        }
    }
}

} // namespace
