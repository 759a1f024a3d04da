#pragma once

#include "learnkit/support/crypto.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/json_fields.hpp"
#include "learnkit/support/uuid.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The JSON codec. Records declare their fields once (json_fields.hpp); this header turns that list
// into text and back. The JSON library stays inside this layer.
namespace learnkit::json {

// Bytes are written as base64 text.
struct Bytes {
    std::vector<std::uint8_t> data;
    bool operator==(const Bytes&) const = default;
};

// An arbitrary JSON value kept as it was read (records this program does not interpret).
struct Value {
    nlohmann::json value;
    bool operator==(const Value&) const = default;
};

// Reading failed: malformed text, a missing or null required key, a value of the wrong type.
// The text names the place (a key path) but never a value, so secrets cannot leak through it.
class Error : public std::runtime_error {
public:
    explicit Error(std::string reason, std::string path = {})
        : std::runtime_error(path.empty() ? reason : path + ": " + reason), reason_(std::move(reason)), path_(std::move(path))
    {
    }
    const std::string& reason() const { return reason_; }
    const std::string& path() const { return path_; } // such as questions[3].points

private:
    std::string reason_;
    std::string path_;
};

// stored: compact, keys in declaration order (records files).
// exported: pretty-printed, keys sorted (user exports).
// canonical: compact, keys sorted, "/" written as "\/" (digest input).
// fingerprint: canonical, but writing cannot fail: a non-finite number becomes the string "NaN",
//   "Infinity" or "-Infinity" (no field holds both numbers and strings, so values stay distinct), for
//   digests that must tell every input apart.
enum class Form { stored, exported, canonical, fingerprint };

class Writer {
public:
    explicit Writer(Form form);

    void null();
    void boolean(bool value);
    void integer(std::int64_t value);
    void number(double value); // throws std::domain_error for infinities and NaN, except in fingerprints
    void string(std::string_view value);
    void beginArray();
    void endArray();
    void beginObject();
    // An object whose keys come in ascending order: written as they come, also in the sorted forms.
    void beginObjectInKeyOrder();
    void key(std::string_view name);
    void endObject();
    void raw(const nlohmann::json& value);

    std::string take();
    // What was written since the last restart(); a writer restarted for each of many values grows
    // its buffers once instead of once per value.
    std::string_view text() const { return out_; }
    void restart();
    bool sortsKeys() const { return sorted(); }

private:
    struct Frame {
        bool object = false;
        bool inKeyOrder = false;
        bool empty = true;
        std::size_t start = 0;       // sorted forms: where the object's members begin in out_
        std::size_t firstMember = 0; // sorted forms: the object's first entry in members_
    };
    // A member of an object being written in a sorted form: its key and its value's place in out_.
    struct Member {
        std::string name;
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    void beforeValue();
    void newline(std::string& out, std::size_t depth) const;
    void writeEscaped(std::string_view value) { writeEscaped(out_, value); }
    void writeEscaped(std::string& out, std::string_view value) const;
    void emitSorted(const Frame& frame);
    bool sorted() const { return form_ != Form::stored; }
    bool pretty() const { return form_ == Form::exported; }
    bool escapesSlash() const { return form_ == Form::canonical || form_ == Form::fingerprint; }

    Form form_;
    std::string out_;
    std::vector<Frame> frames_;
    std::vector<Member> members_; // of every open object, innermost last (sorted forms)
    std::string scratch_;         // an object's members in key order, before they replace the written ones
};

struct Probe {
    template <class T>
    void operator()(std::string_view, T&)
    {
    }
    template <class T>
    void operator()(std::string_view, T&, OrDefault)
    {
    }
};

template <class T>
concept Record = requires(T& record, Probe& probe)
{
    fields(probe, record);
};

// ---- encoding ----

template <class T>
void write(Writer& w, const T& value);

class FieldWriter {
public:
    explicit FieldWriter(Writer& w) : w_(w) {}

    template <class T>
    void operator()(std::string_view name, const T& value)
    {
        if constexpr (requires { value.has_value(); }) {
            if (!value) return;
        }
        w_.key(name);
        write(w_, value);
    }
    template <class T>
    void operator()(std::string_view name, const T& value, OrDefault)
    {
        (*this)(name, value);
    }

private:
    Writer& w_;
};

// The fields of one record, collected so that the sorted forms can write them in key order
// straight away instead of rearranging the written text.
class FieldCollector {
public:
    struct Field {
        std::string_view name;
        const void* value = nullptr;
        void (*write)(Writer&, const void*) = nullptr;
    };
    static constexpr std::size_t capacity = 64;

    template <class T>
    void operator()(std::string_view name, const T& value)
    {
        if constexpr (requires { value.has_value(); }) {
            if (!value) return;
        }
        if (count_ == capacity) {
            overflow_ = true;
            return;
        }
        fields_[count_++] = {name, &value, +[](Writer& w, const void* p) { json::write(w, *static_cast<const T*>(p)); }};
    }
    template <class T>
    void operator()(std::string_view name, const T& value, OrDefault)
    {
        (*this)(name, value);
    }

    // False when the record has more fields than fit.
    bool writeInKeyOrder(Writer& w);

private:
    std::array<Field, capacity> fields_{};
    std::size_t count_ = 0;
    bool overflow_ = false;
};

template <class T>
void write(Writer& w, const T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        w.boolean(value);
    } else if constexpr (std::is_integral_v<T>) {
        w.integer(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        w.number(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        w.string(value);
    } else if constexpr (std::is_same_v<T, Date>) {
        w.number(value.secondsSinceReferenceDate());
    } else if constexpr (std::is_same_v<T, Uuid>) {
        w.string(value.string());
    } else if constexpr (std::is_same_v<T, Bytes>) {
        w.string(base64Encode(value.data));
    } else if constexpr (std::is_same_v<T, Value>) {
        w.raw(value.value);
    } else if constexpr (std::is_pointer_v<T>) {
        if (value)
            write(w, *value); // what it points to
        else
            w.null();
    } else if constexpr (NamedEnum<T>) {
        w.string(enumName(value));
    } else if constexpr (requires {
                             typename T::value_type;
                             value.has_value();
                         }) {
        if (value)
            write(w, *value);
        else
            w.null();
    } else if constexpr (requires {
                             typename T::key_type;
                             typename T::mapped_type;
                         }) {
        w.beginObject();
        for (const auto& [k, v] : value) {
            w.key(k);
            write(w, v);
        }
        w.endObject();
    } else if constexpr (requires {
                             typename T::value_type;
                             value.begin();
                         }) {
        w.beginArray();
        for (const auto& element : value) write(w, element);
        w.endArray();
    } else if constexpr (requires { value.writeJSON(w); }) {
        value.writeJSON(w); // a view of records that writes what it stands for
    } else {
        static_assert(Record<T>, "no JSON form for this type");
        if (w.sortsKeys()) {
            FieldCollector collector;
            fields(collector, const_cast<T&>(value)); // the writer only reads
            if (collector.writeInKeyOrder(w)) return;
        }
        w.beginObject();
        FieldWriter fw(w);
        fields(fw, const_cast<T&>(value)); // the writer only reads
        w.endObject();
    }
}

template <class T>
std::string encode(const T& value, Form form = Form::stored)
{
    Writer w(form);
    write(w, value);
    return w.take();
}

// ---- decoding ----

// A list read element by element, shorter than `longList`, gives back the room its growth left over:
// records hold hundreds of thousands of short lists. Long ones keep theirs (no copy of a long history).
template <class List>
List fitted(List list, std::size_t longList)
{
    if constexpr (requires { list.shrink_to_fit(); })
        if (list.size() < longList && list.capacity() > list.size()) list.shrink_to_fit();
    return list;
}

// Parses strict JSON text (valid UTF-8, nothing after the value); throws json::Error.
nlohmann::json parse(std::string_view text);

[[noreturn]] void fail(const std::string& what);
[[noreturn]] void rethrowAt(std::string_view place, const Error& inner);

template <class T>
void read(const nlohmann::json& j, T& out);

class FieldReader {
public:
    explicit FieldReader(const nlohmann::json& object) : object_(object) {}

    template <class T>
    void operator()(std::string_view name, T& field)
    {
        const auto* j = find(name);
        if constexpr (requires { field.has_value(); }) {
            if (!j) {
                field.reset();
                return;
            }
        } else {
            if (!j) fail("missing key \"" + std::string(name) + "\"");
        }
        at(name, *j, field);
    }
    template <class T>
    void operator()(std::string_view name, T& field, OrDefault)
    {
        if (const auto* j = find(name)) at(name, *j, field);
    }

private:
    // Missing and null are the same on read.
    const nlohmann::json* find(std::string_view name) const
    {
        const auto it = object_.find(name);
        if (it == object_.end() || it->is_null()) return nullptr;
        return &*it;
    }
    template <class T>
    static void at(std::string_view name, const nlohmann::json& j, T& field)
    {
        try {
            read(j, field);
        } catch (const Error& e) {
            rethrowAt(name, e);
        }
    }

    const nlohmann::json& object_;
};

std::int64_t readInteger(const nlohmann::json& j);
double readNumber(const nlohmann::json& j);
const std::string& readString(const nlohmann::json& j);
Date readDate(const nlohmann::json& j);
Uuid readUuid(const nlohmann::json& j);
Bytes readBytes(const nlohmann::json& j);

template <class T>
void read(const nlohmann::json& j, T& out)
{
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) fail("expected a Boolean");
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        const auto v = readInteger(j);
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min())
            || (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
            fail("integer out of range");
        out = static_cast<T>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        out = static_cast<T>(readNumber(j));
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = readString(j);
    } else if constexpr (std::is_same_v<T, Date>) {
        out = readDate(j);
    } else if constexpr (std::is_same_v<T, Uuid>) {
        out = readUuid(j);
    } else if constexpr (std::is_same_v<T, Bytes>) {
        out = readBytes(j);
    } else if constexpr (std::is_same_v<T, Value>) {
        out.value = j;
    } else if constexpr (NamedEnum<T>) {
        const auto value = enumFromName<T>(readString(j));
        if (!value) fail("unknown enumeration value");
        out = *value;
    } else if constexpr (requires {
                             typename T::value_type;
                             out.has_value();
                         }) {
        if (j.is_null()) {
            out.reset();
        } else {
            typename T::value_type inner{};
            read(j, inner);
            out = std::move(inner);
        }
    } else if constexpr (requires {
                             typename T::key_type;
                             typename T::mapped_type;
                         }) {
        if (!j.is_object()) fail("expected an object");
        T result;
        for (const auto& [k, v] : j.items()) {
            typename T::mapped_type element{};
            try {
                read(v, element);
            } catch (const Error& e) {
                rethrowAt(k, e);
            }
            result.emplace(k, std::move(element));
        }
        out = std::move(result);
    } else if constexpr (requires { typename T::value_type; out.push_back(std::declval<typename T::value_type>()); }
                         || requires { typename T::key_type; out.insert(std::declval<typename T::value_type>()); }) {
        // Lists, and sets (arrays in no particular order; a repeated element is kept once).
        if (!j.is_array()) fail("expected an array");
        T result;
        if constexpr (requires { result.reserve(j.size()); }) result.reserve(j.size());
        std::size_t index = 0;
        for (const auto& element : j) {
            typename T::value_type value{};
            try {
                read(element, value);
            } catch (const Error& e) {
                rethrowAt("[" + std::to_string(index) + "]", e);
            }
            if constexpr (requires { result.push_back(std::move(value)); })
                result.push_back(std::move(value));
            else
                result.insert(std::move(value));
            ++index;
        }
        out = std::move(result);
    } else {
        static_assert(Record<T>, "no JSON form for this type");
        if (!j.is_object()) fail("expected an object");
        FieldReader reader(j);
        fields(reader, out);
        if constexpr (requires { shareEqualParts(out); }) shareEqualParts(out);
    }
}

template <class T>
T fromValue(const nlohmann::json& j)
{
    T value{};
    read(j, value);
    return value;
}

template <class T>
T decode(std::string_view text)
{
    return fromValue<T>(parse(text));
}

} // namespace learnkit::json
