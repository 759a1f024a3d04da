// The change log beside the records file, replayed as a launch replays it. The input is read three
// times: as a whole log; framed as the one entry of a log with a matching checksum, so the fuzzer
// reaches the entry's contents too; and as a recipe from which a log is built operation by
// operation (lengths, elements, whole fields and rewritten files, in any order, on any field, with
// well-formed values), so the fuzzer reaches the order in which operations meet. Either way an entry
// is applied whole or not at all, and a replay onto records capped in size never passes the cap.
#include "learnkit/records/records_log.hpp"
#include "fuzz/fuzz_input.hpp"
#include "learnkit/support/crypto.hpp"
#include "learnkit/support/json_stream_writer.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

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
void replayChecked(std::string_view log, const recordsLog::Base& base = {})
{
    LearningStore store = withEvent();
    recordsLog::Replayed replayed;
    try {
        replayed = recordsLog::replay(log, store, base);
    } catch (const json::Error&) {
        return;
    }
    if (replayed.otherFile) return;
    if (base.maxRecordsBytes != UINT64_MAX && json::encode(store).size() > base.maxRecordsBytes + 4096)
        __builtin_trap();
    LearningStore kept = withEvent();
    const auto again = recordsLog::replay(log.substr(0, replayed.validBytes), kept, base);
    if (again.entries != replayed.entries || json::encode(kept) != json::encode(store)) __builtin_trap();
}

void appendNumber(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void appendFrame(std::string& log, std::string_view payload)
{
    appendNumber(log, payload.size());
    const auto digest = sha256(payload);
    log.append(reinterpret_cast<const char*>(digest.data()), 8);
    log.append(payload);
}

std::string framed(std::string_view payload)
{
    auto log = recordsLog::start(recordsLog::noFile);
    appendFrame(log, payload);
    return log;
}

// The input as a source of choices; zeros once it is used up.
class Choices {
public:
    explicit Choices(std::string_view input) : in_(input) {}
    bool left() const { return at_ < in_.size(); }
    unsigned byte() { return at_ < in_.size() ? static_cast<unsigned char>(in_[at_++]) : 0u; }
    std::uint64_t number(int bytes)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= std::uint64_t{byte()} << (8 * i);
        return value;
    }
    std::string_view bytes(std::size_t most)
    {
        // The length is taken first: it moves past its byte.
        const std::size_t wanted = byte() % (most + 1);
        const auto n = std::min<std::size_t>(wanted, in_.size() - at_);
        const auto part = in_.substr(at_, n);
        at_ += n;
        return part;
    }

private:
    std::string_view in_;
    std::size_t at_ = 0;
};

// A field of the records as the generator knows it: its name and well-formed texts of it.
struct Field {
    std::string name;
    bool list = false;
    std::string element; // stored form of one element (lists)
    std::string value;   // stored form of the field's default value
};

template <class T>
std::string stored(const T& value)
{
    std::string out;
    json::encodeStream(value, out);
    return out;
}

template <class F>
struct IsList : std::false_type {
};
template <class T>
struct IsList<std::vector<T>> : std::true_type {
};

struct FieldLister {
    std::vector<Field>& out;
    template <class F>
    void operator()(std::string_view name, const F& field)
    {
        Field made{std::string(name), IsList<F>::value, {}, stored(field)};
        if constexpr (IsList<F>::value) made.element = stored(typename F::value_type{});
        out.push_back(std::move(made));
    }
    template <class F>
    void operator()(std::string_view name, const F& field, json::OrDefault)
    {
        (*this)(name, field);
    }
};

const std::vector<Field>& knownFields()
{
    static const std::vector<Field> all = [] {
        std::vector<Field> made;
        FieldLister lister{made};
        LearningStore store;
        fields(lister, store);
        return made;
    }();
    return all;
}

void appendText(std::string& out, std::string_view text)
{
    appendNumber(out, text.size());
    out.append(text);
}

// A small number mostly, now and then any.
std::uint64_t count(Choices& c)
{
    const auto pick = c.byte();
    if (pick < 200) return pick % 8;
    if (pick < 250) return c.number(2);
    return c.number(8);
}

std::string elements(Choices& c, const Field& field)
{
    std::string list = "[";
    for (std::uint64_t i = 0, n = c.byte() % 4; i < n; ++i) list += (i ? "," : "") + field.element;
    return list + "]";
}

// One operation on some field; its texts well-formed mostly.
void appendOperation(Choices& c, std::string& payload)
{
    const auto& all = knownFields();
    const auto& field = all[c.byte() % all.size()];
    const auto kind = c.byte() % 16;
    if (kind == 0) {
        payload.push_back('f');
        payload.append(32, static_cast<char>(c.byte()));
        return;
    }
    const char kinds[] = {'n', 'e', 'w'};
    payload.push_back(kind == 1 ? static_cast<char>(c.byte()) : kinds[kind % 3]);
    const bool unknownName = c.byte() == 0;
    const auto name = unknownName ? std::string("x") : field.name;
    payload.push_back(static_cast<char>(name.size()));
    payload.append(name);
    switch (payload[payload.size() - name.size() - 2]) {
    case 'n': appendNumber(payload, count(c)); break;
    case 'e':
        appendNumber(payload, count(c));
        appendText(payload, c.byte() < 240 ? std::string_view(field.list ? field.element : field.value) : c.bytes(32));
        break;
    case 'w': {
        const auto pick = c.byte();
        const auto value = pick < 240 ? (field.list && pick % 2 ? elements(c, field) : field.value) : std::string(c.bytes(32));
        appendText(payload, "{\"value\":" + value + "}");
        break;
    }
    default: break;
    }
}

// A log built from the input: a header naming the file or another (or the first version's), then
// entries of operations, each framed with its checksum (or, now and then, not).
std::string builtLog(Choices& c, std::size_t most)
{
    const auto header = c.byte();
    std::string log = header < 200 ? recordsLog::start(recordsLog::noFile)
                      : header < 230
                          ? std::string(recordsLog::unnamedHeader)
                          : recordsLog::start(recordsLog::fileDigest(std::string(1, static_cast<char>(header))));
    std::string payload;
    while (c.left() && log.size() < most) {
        payload.clear();
        for (std::uint64_t i = 0, n = 1 + c.byte() % 6; i < n; ++i) appendOperation(c, payload);
        if (c.byte() == 0) {
            log.append(c.bytes(24)); // a broken frame
            continue;
        }
        appendFrame(log, payload);
    }
    return log;
}

} // namespace

int fuzzing::decode(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzzing::text(data, size);
    replayChecked(input);
    replayChecked(framed(input));
    Choices choices(input);
    // Records already near the cap, so a few operations reach it.
    const recordsLog::Base capped{recordsLog::noFile, 1000, 1000 + (choices.number(2) << 4)};
    // The log stays within a few times the input, so its time still grows with the input alone.
    const auto log = builtLog(choices, 4096 + 8 * size);
    replayChecked(log);
    replayChecked(log, capped);
    return 0;
}
