#include "learnkit/records/records_log.hpp"

#include "learnkit/support/crypto.hpp"
#include "learnkit/support/json_stream_reader.hpp"
#include "learnkit/support/json_stream_writer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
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
constexpr std::size_t digestBytes = std::tuple_size_v<FileDigest>;
// The fewest bytes an element's operation takes (kind, name, index, length, text). An entry extends
// lists by no more elements in all than it could hold, so a log cannot make far more records than
// its bytes could describe, nor keep cutting and extending a long list.
constexpr std::uint64_t smallestElementBytes = 20;
std::string_view bytesOf(const FileDigest& digest) { return {reinterpret_cast<const char*>(digest.data()), digest.size()}; }

// The bytes the records take in their stored form, followed as a log is replayed onto them: every
// operation says what it adds or removes before it changes anything.
struct Budget {
    std::int64_t bytes = 0;
    std::uint64_t most = UINT64_MAX;

    void change(std::int64_t delta)
    {
        bytes += delta;
        if (bytes > 0 && static_cast<std::uint64_t>(bytes) > most)
            throw TooLarge("the records log makes the records larger than a records file may be");
    }
};

template <class T>
std::int64_t storedBytes(const T& value)
{
    thread_local std::string scratch;
    json::encodeStream(value, scratch);
    const auto size = static_cast<std::int64_t>(scratch.size());
    if (scratch.capacity() > (std::size_t{1} << 20)) std::string().swap(scratch);
    return size;
}

// A list's element by element (with their commas), so a long list is never encoded whole at once.
template <class F>
std::int64_t fieldBytes(const F& field)
{
    if constexpr (isList<F>) {
        std::int64_t total = field.empty() ? 2 : 1; // the brackets and the commas between elements
        for (const auto& element : field) total += storedBytes(element) + 1;
        return total;
    } else {
        return storedBytes(field);
    }
}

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
// Each list's length is followed through the operations, so an element's index is checked against
// the list as the operations before it leave it.
class EntryReader {
public:
    using Step = std::function<void(LearningStore&, Budget&)>;

    EntryReader(std::string_view payload, const LearningStore& store) : in_(payload), store_(store) {}

    std::vector<Step> steps()
    {
        while (at_ < in_.size()) {
            kind_ = static_cast<char>(byte());
            if (kind_ == 'f') {
                take(digestBytes); // the records file rewritten: nothing to apply
                continue;
            }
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
            auto whole = json::decodeStream<Whole<F>>(take(number()));
            if constexpr (isList<F>) lengths_[name_] = whole.value.size();
            steps_.push_back([target, name, value = std::move(whole.value)](LearningStore& s, Budget& budget) mutable {
                auto& field = target(s);
                budget.change(fieldBytes(value) - fieldBytes(field));
                field = std::move(value);
                s.changes.tracker(name).whole();
            });
            return;
        }
        if constexpr (isList<F>) {
            auto& length = lengths_.try_emplace(name_, field.size()).first->second;
            if (kind_ == 'n') {
                const auto n = number();
                if (n > length) {
                    if (n - length > in_.size() / smallestElementBytes - grown_) fail("list too long");
                    grown_ += n - length;
                }
                length = n;
                steps_.push_back([target, name, n](LearningStore& s, Budget& budget) {
                    auto& list = target(s);
                    const auto was = list.size();
                    if (n > was) {
                        budget.change(static_cast<std::int64_t>(n - was) * (storedBytes(typename F::value_type{}) + 1));
                    } else {
                        std::int64_t cut = 0;
                        for (auto j = static_cast<std::size_t>(n); j < was; ++j) cut += storedBytes(list[j]) + 1;
                        budget.change(n == 0 && was > 0 ? 1 - cut : -cut);
                    }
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
                if (index >= length) fail("element outside its list");
                auto element = json::decodeStream<typename F::value_type>(take(number()));
                steps_.push_back([target, name, index, value = std::move(element)](LearningStore& s, Budget& budget) mutable {
                    auto& item = target(s)[static_cast<std::size_t>(index)];
                    budget.change(storedBytes(value) - storedBytes(item));
                    item = std::move(value);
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

    std::string_view in_;
    std::size_t at_ = 0;
    const LearningStore& store_;
    char kind_ = 0;
    std::string_view name_;
    bool found_ = false;
    std::map<std::string_view, std::uint64_t> lengths_; // of the lists named so far, as the entry leaves them
    std::uint64_t grown_ = 0;                           // elements the entry added to its lists
    std::vector<Step> steps_;
};

bool allZero(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

// Closes the entry begun at `start` (its frame left blank): its length and checksum.
void frame(std::string& out, std::size_t start)
{
    const auto payload = std::string_view(out).substr(start + frameBytes);
    putNumber(out, start, payload.size());
    const auto sum = checksum(payload);
    std::memcpy(out.data() + start + 8, sum.data(), 8);
}

// Whether the log whose entries begin at `at` names `file`: in its header, or in an entry saying
// the file was rewritten. Only the frames are read (a torn end stops the search).
bool names(std::string_view log, std::size_t at, const FileDigest& file)
{
    const auto wanted = bytesOf(file);
    if (log.substr(header.size(), digestBytes) == wanted) return true;
    while (log.size() - at >= frameBytes) {
        const auto length = numberAt(log, at);
        if (length > log.size() - at - frameBytes) return false;
        const auto payload = log.substr(at + frameBytes, static_cast<std::size_t>(length));
        if (payload.size() == 1 + digestBytes && payload[0] == 'f' && payload.substr(1) == wanted
            && checksum(payload) == log.substr(at + 8, 8))
            return true;
        at += frameBytes + payload.size();
    }
    return false;
}

// Where the entries of `log` begin and whether it names its file; nothing when its creation was cut
// short. Throws json::Error for what is not a log.
std::optional<std::pair<std::size_t, bool>> entriesOf(std::string_view log)
{
    if (log.starts_with(unnamedHeader)) return std::pair{unnamedHeader.size(), false};
    const auto named = header.size() + digestBytes;
    if (log.size() >= named && log.starts_with(header)) return std::pair{named, true};
    const bool cut = log.size() < named && log.substr(0, header.size()) == header.substr(0, std::min(log.size(), header.size()));
    if (cut || (log.size() < unnamedHeader.size() && unnamedHeader.starts_with(log))) return std::nullopt;
    throw json::Error("not a records log");
}

} // namespace

FileDigest fileDigest(std::string_view fileBytes) { return sha256(fileBytes); }

std::string start(const FileDigest& file)
{
    std::string log(header);
    log.append(bytesOf(file));
    return log;
}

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
    if (out.size() == start + frameBytes) {
        out.resize(start);
        return false;
    }
    frame(out, start);
    return true;
}

void appendFileEntry(std::string& out, const FileDigest& next)
{
    const auto start = out.size();
    out.append(frameBytes, '\0');
    out.push_back('f');
    out.append(bytesOf(next));
    frame(out, start);
}

Replayed replay(std::string_view log, LearningStore& store, const Base& base)
{
    Replayed result;
    const auto entries = entriesOf(log);
    if (!entries) {
        // A log whose creation was cut short holds nothing yet.
        result.ignoredBytes = log.size();
        return result;
    }
    std::size_t at = entries->first;
    result.named = entries->second;
    if (result.named && !names(log, at, base.file)) {
        result.otherFile = true;
        return result;
    }
    Budget budget{static_cast<std::int64_t>(std::min<std::uint64_t>(base.fileBytes, INT64_MAX)), base.maxRecordsBytes};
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
            for (auto& step : steps) step(store, budget);
        } catch (const TooLarge&) {
            throw;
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
