#include "learnkit/records/records_log.hpp"

#include "learnkit/support/crypto.hpp"
#include "learnkit/support/json_stream_reader.hpp"
#include "learnkit/support/json_stream_writer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <type_traits>
#include <vector>

namespace learnkit::recordsLog {

namespace {

// A field written whole, in a form every field type has: a record of one field.
template <class T>
struct Whole {
    T value{};
};

template <class V, class T>
void fields(V& v, Whole<T>& w)
{
    v("value", w.value);
}

template <class F>
struct IsList : std::false_type {
};
template <class T>
struct IsList<std::vector<T>> : std::true_type {
};
template <class F>
constexpr bool isList = IsList<F>::value;

constexpr std::size_t frameBytes = 16; // the length and the checksum
// The fewest bytes an element's operation takes (kind, name, index, length, text). An entry extends
// a list by no more elements than it could hold, so a log cannot make far more records than its
// bytes could describe.
constexpr std::uint64_t smallestElementBytes = 20;

void putNumber(std::string& out, std::size_t at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
}

void appendNumber(std::string& out, std::uint64_t value)
{
    out.append(8, '\0');
    putNumber(out, out.size() - 8, value);
}

std::uint64_t numberAt(std::string_view bytes, std::size_t at)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::string checksum(std::string_view payload)
{
    const auto digest = sha256(payload);
    return std::string(reinterpret_cast<const char*>(digest.data()), 8);
}

// Writes the operations of one entry: every field that changed since the mark.
struct EntryWriter {
    std::string& out;
    const RecordChanges& changes;
    RecordChanges::Mark since;
    bool everything;

    void operation(char kind, std::string_view name)
    {
        out.push_back(kind);
        out.push_back(static_cast<char>(name.size()));
        out.append(name);
    }
    template <class T>
    void value(const T& value)
    {
        const auto at = out.size();
        out.append(8, '\0');
        json::stream::Output o(out);
        json::stream::write(o, value);
        putNumber(out, at, out.size() - at - 8);
    }

    template <class F>
    void operator()(std::string_view name, const F& field)
    {
        const auto* changed = changes.field(name);
        if (!everything && (!changed || changed->latest <= since.stamp)) return;
        if constexpr (isList<F>) {
            if (everything || changed->whole > since.stamp) return whole(name, field);
            operation('n', name);
            appendNumber(out, field.size());
            changed->forEachChanged(since.stamp, field.size(), [&](std::size_t j) {
                operation('e', name);
                appendNumber(out, j);
                value(field[j]);
                return true;
            });
        } else {
            whole(name, field);
        }
    }
    template <class F>
    void operator()(std::string_view name, const F& field, json::OrDefault)
    {
        (*this)(name, field);
    }
    template <class F>
    void whole(std::string_view name, const F& field)
    {
        operation('w', name);
        value(Whole<F>{field});
    }
};

// Reads one entry's payload into steps that apply it; nothing is applied while a step may still fail.
class EntryReader {
public:
    EntryReader(std::string_view payload, const LearningStore& store) : in_(payload), store_(store) {}

    std::vector<std::function<void(LearningStore&)>> steps()
    {
        while (at_ < in_.size()) {
            kind_ = static_cast<char>(byte());
            const auto nameLength = byte();
            name_ = take(nameLength);
            found_ = false;
            fields(*this, const_cast<LearningStore&>(store_)); // only read
            if (!found_) fail("unknown field");
        }
        return std::move(steps_);
    }

    template <class F>
    void operator()(std::string_view name, const F& field)
    {
        if (name != name_) return;
        found_ = true;
        auto target = [name](LearningStore& s) -> F& {
            F* result = nullptr;
            Locate<F> locate{name, result};
            fields(locate, s);
            return *result;
        };
        if (kind_ == 'w') {
            auto whole = decode<Whole<F>>();
            steps_.push_back(
                [target, name, value = std::move(whole.value)](LearningStore& s) mutable {
                    target(s) = std::move(value);
                    s.changes.tracker(name).whole();
                });
            return;
        }
        if constexpr (isList<F>) {
            if (kind_ == 'n') {
                const auto n = number();
                if (n > field.size() + in_.size() / smallestElementBytes) fail("list too long");
                lengths_[name_] = n;
                steps_.push_back([target, name, n](LearningStore& s) {
                    auto& list = target(s);
                    const auto was = list.size();
                    list.resize(static_cast<std::size_t>(n));
                    // Told like any change, so a writer of the records file sees what the log brought.
                    auto told = s.changes.tracker(name);
                    if (list.size() < was) told.whole();
                    for (auto j = was; j < list.size(); ++j) told.element(j);
                });
                return;
            }
            if (kind_ == 'e') {
                const auto index = number();
                const auto length = lengths_.find(name_);
                if (length == lengths_.end() || index >= length->second) fail("element outside its list");
                auto element = decode<typename F::value_type>();
                steps_.push_back([target, name, index, value = std::move(element)](LearningStore& s) mutable {
                    target(s)[static_cast<std::size_t>(index)] = std::move(value);
                    s.changes.tracker(name).element(static_cast<std::size_t>(index));
                });
                return;
            }
        }
        fail("unknown operation");
    }
    template <class F>
    void operator()(std::string_view name, const F& field, json::OrDefault)
    {
        (*this)(name, field);
    }

private:
    // Finds a field of another store by name.
    template <class F>
    struct Locate {
        std::string_view name;
        F*& result;
        template <class G>
        void operator()(std::string_view n, G& field)
        {
            if constexpr (std::is_same_v<F, G>)
                if (n == name) result = &field;
        }
        template <class G>
        void operator()(std::string_view n, G& field, json::OrDefault)
        {
            (*this)(n, field);
        }
    };

    [[noreturn]] static void fail(const std::string& why) { throw json::Error("broken log entry: " + why); }
    std::size_t byte()
    {
        if (at_ >= in_.size()) fail("cut short");
        return static_cast<unsigned char>(in_[at_++]);
    }
    std::string_view take(std::uint64_t length)
    {
        if (length > in_.size() - at_) fail("cut short");
        const auto part = in_.substr(at_, static_cast<std::size_t>(length));
        at_ += static_cast<std::size_t>(length);
        return part;
    }
    std::uint64_t number()
    {
        const auto bytes = take(8);
        return numberAt(bytes, 0);
    }
    template <class T>
    T decode()
    {
        return json::decodeStream<T>(take(number()));
    }

    std::string_view in_;
    std::size_t at_ = 0;
    const LearningStore& store_;
    char kind_ = 0;
    std::string_view name_;
    bool found_ = false;
    std::map<std::string_view, std::uint64_t> lengths_;
    std::vector<std::function<void(LearningStore&)>> steps_;
};

bool allZero(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

} // namespace

bool appendEntry(std::string& out, const LearningStore& store, RecordChanges::Mark since)
{
    const auto start = out.size();
    out.append(frameBytes, '\0');
    try {
        EntryWriter writer{out, store.changes, since, since.identity != store.changes.mark().identity};
        fields(writer, const_cast<LearningStore&>(store)); // only read
    } catch (...) {
        out.resize(start);
        throw;
    }
    const auto payload = std::string_view(out).substr(start + frameBytes);
    if (payload.empty()) {
        out.resize(start);
        return false;
    }
    putNumber(out, start, payload.size());
    const auto sum = checksum(payload);
    std::memcpy(out.data() + start + 8, sum.data(), 8);
    return true;
}

Replayed replay(std::string_view log, LearningStore& store)
{
    Replayed result;
    if (log.size() < header.size()) {
        // A log whose creation was cut short holds nothing yet.
        if (!header.starts_with(log)) throw json::Error("not a records log");
        result.ignoredBytes = log.size();
        return result;
    }
    if (!log.starts_with(header)) throw json::Error("not a records log");
    std::size_t at = header.size();
    while (at < log.size()) {
        const auto rest = log.substr(at);
        // Only the last entry may be broken: an append cut short, or a file extended with zeros.
        const auto tornHere = [&] {
            result.ignoredBytes = rest.size();
            result.validBytes = at;
            return result;
        };
        if (rest.size() < frameBytes) return tornHere();
        const auto length = numberAt(rest, 0);
        if (length > rest.size() - frameBytes) return tornHere();
        const auto payload = rest.substr(frameBytes, static_cast<std::size_t>(length));
        const bool last = frameBytes + payload.size() == rest.size();
        try {
            if (checksum(payload) != rest.substr(8, 8)) throw json::Error("broken log entry: checksum");
            auto steps = EntryReader(payload, store).steps();
            for (auto& step : steps) step(store);
        } catch (const json::Error&) {
            if (last || allZero(rest)) return tornHere();
            throw json::Error("entry " + std::to_string(result.entries + 1) + " of the records log is broken");
        }
        ++result.entries;
        at += frameBytes + payload.size();
    }
    result.validBytes = at;
    return result;
}

} // namespace learnkit::recordsLog
