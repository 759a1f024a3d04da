#pragma once

#include "learnkit/support/job_queue.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/json_layout.hpp"
#include "learnkit/support/shared.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

// A second reader for the same field lists, for large files read whole (the records file): it decodes
// straight from the text without building a document first. It only ever accepts what decode<T>()
// accepts, with the same result; on anything it does not handle, and on every error, it gives up
// and decode<T>() reads the text again, so errors are exactly those of the document reader.
namespace learnkit::json {

namespace stream {

// The stream reader gave up; the document reader decides.
struct GiveUp {};

[[noreturn]] inline void giveUp() { throw GiveUp{}; }

// The values of one read kept once: a value of a type marked `keptOnceWhenRead` whose text was read
// before is shared with the one read first (a question in the archive and in the answers to it).
// Safe to use from several threads.
class KeptOnce {
public:
    template <class T>
    void keep(Shared<T>& value, std::string_view text)
    {
        const auto key = std::hash<std::string_view>{}(text) ^ text.size();
        auto& shard = shards_[key % shards_.size()];
        auto candidate = std::make_shared<Shared<T>>(value); // made before locking: threads wait less
        const std::lock_guard lock(shard.mutex);
        auto& held = shard.held[key];
        for (const auto& one : held) {
            if (one.type != &typeid(T)) continue;
            const auto& earlier = *static_cast<const Shared<T>*>(one.value.get());
            if (earlier == value) {
                value = earlier;
                return;
            }
        }
        held.push_back({&typeid(T), std::move(candidate)});
    }

private:
    struct Held {
        const std::type_info* type;
        std::shared_ptr<const void> value;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::size_t, std::vector<Held>> held;
    };
    std::array<Shard, 64> shards_;
};

class Cursor {
public:
    // `consumed`, when given, is told between list elements, once at least `every` more bytes were
    // read, that the text before a place will not be read again.
    explicit Cursor(std::string_view text, std::function<void(const char*)> consumed = {},
                    std::size_t every = std::size_t{16} << 20)
        : begin_(text.data()), p_(begin_), end_(begin_ + text.size()), consumed_(std::move(consumed)), every_(every),
          nextConsumed_(every)
    {
    }

    // Skips white space and returns the next character, or 0 at the end.
    char peek()
    {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
        return p_ == end_ ? '\0' : *p_;
    }
    bool consume(char c)
    {
        if (peek() != c) return false;
        ++p_;
        return true;
    }
    void expect(char c)
    {
        if (!consume(c)) giveUp();
    }
    bool atEnd() { return peek() == '\0' && p_ == end_; }

    bool null(); // consumes a null literal when one comes next
    bool boolean();
    std::int64_t integer();
    double number();
    // A string's content, valid until the next string is read.
    std::string_view string();
    void stringInto(std::string& out);
    // A key without escapes (keys with escapes are left to the document reader).
    std::string_view key();
    // Checks one complete value and returns its text.
    std::string_view skipValue();
    // Moves past the next object or array and returns its text, finding only where it ends (strings
    // and nesting): for text that is checked when read afterwards.
    std::string_view skipUnchecked();

    const char* position() const { return p_; }
    std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
    // Whether a list element read here would be told as read.
    bool dueToTell() const { return consumed_ && static_cast<std::size_t>(p_ - begin_) >= nextConsumed_; }
    // Where values read are kept once (none: each is kept as read).
    KeptOnce* keptOnce() const { return keptOnce_; }
    void keepOnceIn(KeptOnce* keptOnce) { keptOnce_ = keptOnce; }

    // A list element was read: the text before here will not be read again.
    void elementRead()
    {
        if (dueToTell()) {
            consumed_(p_);
            nextConsumed_ = static_cast<std::size_t>(p_ - begin_) + every_;
        }
    }

private:
    std::string_view numberToken(bool& integral);
    // Reads the content of a string whose opening quote is consumed; escapes are decoded into `out`.
    std::string_view stringBody(std::string& out);
    void skipValue(int depth);

    const char* begin_;
    const char* p_;
    const char* end_;
    std::string scratch_;
    std::function<void(const char*)> consumed_;
    std::size_t every_;
    std::size_t nextConsumed_; // counted from begin_
    KeptOnce* keptOnce_ = nullptr;
};

template <class T>
void read(Cursor& c, T& out);

// Calls `member(key)` for each member of an object; `member` reads the value.
template <class F>
void forEachMember(Cursor& c, F&& member)
{
    c.expect('{');
    if (c.consume('}')) return;
    do {
        const auto key = c.key();
        c.expect(':');
        member(key);
    } while (c.consume(','));
    c.expect('}');
}

template <class F>
void forEachElement(Cursor& c, F&& element)
{
    c.expect('[');
    if (c.consume(']')) return;
    do {
        element();
        c.elementRead();
    } while (c.consume(','));
    c.expect(']');
}

template <class T>
constexpr bool isOptional = requires(T& t)
{
    typename T::value_type;
    t.has_value();
    t.reset();
};

template <class T, class OnElement>
void readList(Cursor& c, T& out, OnElement&& onElement);

// Reads the value of the member whose key matched field `index` of a record; with `places`, notes
// where the value lies (and each element of a list).
class FieldMatcher {
public:
    FieldMatcher(Cursor& c, std::string_view key, FieldPlace* places = nullptr) : c_(c), key_(key), places_(places) {}

    template <class T>
    void operator()(std::string_view name, T& field)
    {
        if (matched_ < 0 && name == key_) {
            matched_ = index_;
            if (c_.null()) {
                if constexpr (isOptional<T>)
                    field.reset();
                else
                    giveUp(); // a required key that is null
            } else {
                readPlaced(field);
            }
        }
        ++index_;
    }
    template <class T>
    void operator()(std::string_view name, T& field, OrDefault)
    {
        if (matched_ < 0 && name == key_) {
            matched_ = index_;
            if (!c_.null()) readPlaced(field);
        }
        ++index_;
    }
    int matched() const { return matched_; }

private:
    template <class T>
    void readPlaced(T& field)
    {
        if (!places_) return read(c_, field);
        auto& place = places_[index_];
        c_.peek();
        place.begin = c_.offset();
        place.present = true;
        if constexpr (isListField<T>) {
            place.ends.clear();
            readList(c_, field, [&] { place.ends.push_back(c_.offset() - (place.begin + 1)); });
            place.count = field.size();
        } else {
            read(c_, field);
        }
        place.end = c_.offset();
    }

    Cursor& c_;
    std::string_view key_;
    FieldPlace* places_;
    int index_ = 0;
    int matched_ = -1;
};

// After an object: optional fields whose key was missing are absent; a missing required key gives up.
class FieldCompleter {
public:
    explicit FieldCompleter(std::uint64_t seen) : seen_(seen) {}

    template <class T>
    void operator()(std::string_view, T& field)
    {
        if (!((seen_ >> index_++) & 1)) {
            if constexpr (isOptional<T>)
                field.reset();
            else
                giveUp();
        }
    }
    template <class T>
    void operator()(std::string_view, T&, OrDefault)
    {
        ++index_;
    }

private:
    std::uint64_t seen_;
    int index_ = 0;
};

// Counts a record's fields and marks its list fields.
struct FieldKinds {
    std::vector<FieldPlace>& places;
    template <class T>
    void operator()(std::string_view, T&)
    {
        places.emplace_back().list = isListField<T>;
    }
    template <class T>
    void operator()(std::string_view, T&, OrDefault)
    {
        places.emplace_back().list = isListField<T>;
    }
};

// After a record read with its layout: each field's start, and whether the known fields came in the
// order of the field list (else the layout is of no use to a writer and is cleared).
inline void completeLayout(Layout& layout, std::size_t afterBrace, std::size_t size)
{
    std::size_t lastEnd = afterBrace;
    for (auto& place : layout.fields) {
        place.start = lastEnd;
        if (!place.present) continue;
        if (place.begin < lastEnd) {
            layout = {};
            return;
        }
        lastEnd = place.end;
    }
    layout.size = size;
}

template <class T>
void readRecord(Cursor& c, T& out, Layout* layout = nullptr)
{
    std::uint64_t seen = 0;
    std::vector<std::string> unknown;
    std::size_t afterBrace = 0;
    if (layout) {
        layout->fields.clear();
        FieldKinds kinds{layout->fields};
        fields(kinds, out);
        c.peek();
        afterBrace = c.offset() + 1;
    }
    forEachMember(c, [&](std::string_view key) {
        FieldMatcher matcher(c, key, layout ? layout->fields.data() : nullptr);
        fields(matcher, out);
        const int index = matcher.matched();
        if (index < 0) {
            // Unknown keys are ignored, but must still be valid JSON and must not repeat.
            if (std::find(unknown.begin(), unknown.end(), key) != unknown.end() || unknown.size() > 64) giveUp();
            unknown.emplace_back(key);
            c.skipValue();
            return;
        }
        if (index >= 64 || ((seen >> index) & 1)) giveUp(); // repeated keys: the document reader keeps the last
        seen |= std::uint64_t{1} << index;
    });
    FieldCompleter completer(seen);
    fields(completer, out);
    if constexpr (requires { shareEqualParts(out); }) shareEqualParts(out);
    if (layout) completeLayout(*layout, afterBrace, c.offset() + c.remaining());
}

template <class T>
void readInteger(Cursor& c, T& out)
{
    const auto v = c.integer();
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min())
        || (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
        giveUp();
    out = static_cast<T>(v);
}

// Asks for the memory of a large block not yet touched to come in large pages (fewer page faults).
void preferLargePages(const void* begin, std::size_t bytes);

// A list this long is likely one of a file's long lists.
inline constexpr std::size_t longList = 1024;

// Room for as many more elements of the size seen so far as the rest of the text could hold (at most
// twice its bytes), so a long list is not moved as it grows. Room never used is address space only:
// its pages are never touched.
template <class T>
void reserveForRest(const Cursor& c, const char* first, T& list, std::size_t pending = 0)
{
    const auto read = list.size() + pending; // `pending` elements were passed over but are not in the list yet
    const auto average = std::max<std::size_t>(static_cast<std::size_t>(c.position() - first) / read, 1);
    const auto more = std::min(c.remaining() / average, 2 * c.remaining() / sizeof(typename T::value_type));
    list.reserve(read + more + 1);
    preferLargePages(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(typename T::value_type));
}

template <class T>
void read(Cursor& c, T& out)
{
    if constexpr (std::is_same_v<T, bool>) {
        out = c.boolean();
    } else if constexpr (std::is_integral_v<T>) {
        readInteger(c, out);
    } else if constexpr (std::is_floating_point_v<T>) {
        out = static_cast<T>(c.number());
    } else if constexpr (std::is_same_v<T, std::string>) {
        c.stringInto(out);
    } else if constexpr (std::is_same_v<T, Date>) {
        out = Date(c.number());
    } else if constexpr (std::is_same_v<T, Uuid>) {
        const auto id = Uuid::parse(c.string());
        if (!id) giveUp();
        out = *id;
    } else if constexpr (std::is_same_v<T, Bytes>) {
        auto bytes = base64Decode(c.string());
        if (!bytes) giveUp();
        out.data = std::move(*bytes);
    } else if constexpr (std::is_same_v<T, Value>) {
        const auto text = c.skipValue();
        out.value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
        if (out.value.is_discarded()) giveUp();
    } else if constexpr (NamedEnum<T>) {
        const auto value = enumFromName<T>(c.string());
        if (!value) giveUp();
        out = *value;
    } else if constexpr (isOptional<T>) {
        if (c.null()) {
            out.reset();
        } else {
            c.peek();
            const char* start = c.position();
            read(c, out.emplace()); // in place: no move of a large record
            if constexpr (std::is_same_v<T, Shared<typename T::value_type>> && keptOnceWhenRead<typename T::value_type>)
                if (c.keptOnce()) c.keptOnce()->keep(out, {start, static_cast<std::size_t>(c.position() - start)});
        }
    } else if constexpr (requires {
                             typename T::key_type;
                             typename T::mapped_type;
                         }) {
        T result;
        forEachMember(c, [&](std::string_view key) {
            typename T::mapped_type element{};
            read(c, element);
            if (!result.emplace(std::string(key), std::move(element)).second) giveUp(); // repeated key
        });
        out = std::move(result);
    } else if constexpr (requires { typename T::value_type; out.push_back(std::declval<typename T::value_type>()); }
                         || requires { typename T::key_type; out.insert(std::declval<typename T::value_type>()); }) {
        readList(c, out, [] {});
    } else {
        static_assert(Record<T>, "no JSON form for this type");
        readRecord(c, out);
    }
}

// Whether the rest of a list of records, `count` elements into it, is worth reading on several threads.
inline bool worthThreads(const Cursor& c, const char* first, std::size_t count)
{
    constexpr std::size_t longListBytes = std::size_t{1} << 20;
    return count > 0 && (count >= longList || static_cast<std::size_t>(c.position() - first) >= longListBytes)
           && JobQueue::threadsBesideCaller() > 0 && !JobQueue::onJobThread();
}

template <class T>
concept RecordVector = requires
{
    typename T::value_type;
}
&&std::is_same_v<T, std::vector<typename T::value_type>>&& Record<typename T::value_type>;

// The rest of a long list of records, from its next element up to its closing bracket (left for the
// caller): this thread finds where each element ends while other threads read runs of them in
// place. It tells how far it has read as often as reading on one thread would, each time once the
// runs handed over are read.
template <class T, class OnElement>
void readRestOnThreads(Cursor& c, std::vector<T>& list, const char* first, OnElement& onElement)
{
    constexpr std::size_t runBytes = std::size_t{64} << 10, runElements = 128;
    // Long reads beside the window (the records read at launch): they yield.
    JobQueue jobs(JobQueue::threadsBesideCaller(), JobQueue::Pace::behindTheWindow);
    std::vector<std::string_view> run;
    std::size_t bytes = 0;
    const auto handOver = [&] {
        if (list.size() + run.size() > list.capacity()) {
            jobs.finish(); // no element may move while it is being read
            reserveForRest(c, first, list, run.size());
        }
        const auto start = list.size();
        list.resize(start + run.size());
        jobs.add([elements = std::move(run), out = list.data() + start, keptOnce = c.keptOnce()] {
            for (std::size_t i = 0; i < elements.size(); ++i) {
                Cursor element(elements[i]);
                element.keepOnceIn(keptOnce);
                read(element, out[i]);
                if (!element.atEnd()) giveUp();
            }
        });
        run.clear();
        bytes = 0;
        if (c.dueToTell()) {
            jobs.finish();
            c.elementRead();
        }
    };
    for (;;) {
        run.push_back(c.skipUnchecked());
        bytes += run.back().size();
        onElement();
        if (bytes >= runBytes || run.size() == runElements) handOver();
        if (c.peek() != ',') break;
        c.expect(',');
    }
    if (!run.empty()) handOver();
    jobs.finish();
}

// `onElement` is told after each element is read.
template <class T, class OnElement>
void readList(Cursor& c, T& out, OnElement&& onElement)
{
    T result;
    const char* first = c.position();
    c.expect('[');
    if (!c.consume(']')) {
        do {
            if constexpr (requires { result.emplace_back(); }) {
                if constexpr (requires { result.reserve(1); })
                    if (result.size() == longList) reserveForRest(c, first, result);
                if constexpr (RecordVector<T>)
                    if (worthThreads(c, first, result.size())) {
                        readRestOnThreads(c, result, first, onElement);
                        break;
                    }
                read(c, result.emplace_back()); // in place: no move of a large record
            } else {
                typename T::value_type value{};
                read(c, value);
                result.insert(std::move(value));
            }
            onElement();
            c.elementRead();
        } while (c.consume(','));
        c.expect(']');
    }
    out = fitted(std::move(result), longList);
}

// The value, or nothing when the stream reader gave up (the text may still be valid). With `layout`
// (a record only), also where its fields lie in the text.
template <class T>
std::optional<T> tryDecode(std::string_view text, std::function<void(const char*)> consumed = {},
                           std::size_t every = std::size_t{16} << 20, Layout* layout = nullptr)
{
    try {
        KeptOnce keptOnce;
        Cursor c(text, std::move(consumed), every);
        c.keepOnceIn(&keptOnce);
        T value{};
        if constexpr (Record<T>)
            if (layout) {
                readRecord(c, value, layout);
                return c.atEnd() ? std::optional<T>(std::move(value)) : std::nullopt;
            }
        read(c, value);
        if (!c.atEnd()) return std::nullopt;
        return value;
    } catch (const GiveUp&) {
        if (layout) *layout = {};
        return std::nullopt;
    }
}

} // namespace stream

// Reads text like decode<T>(), faster for large documents; throws json::Error exactly as decode<T>() does.
// `consumed` is told of text the stream reader has read and will not read again (the document reader,
// when it decides, reads the whole text again).
// With `layout`, also where the record's fields lie in the text; left empty when the document reader decided.
template <class T>
T decodeStream(std::string_view text, std::function<void(const char*)> consumed = {}, Layout* layout = nullptr)
{
    if (auto value = stream::tryDecode<T>(text, std::move(consumed), std::size_t{16} << 20, layout)) return std::move(*value);
    if (layout) *layout = {};
    return decode<T>(text);
}

} // namespace learnkit::json
