#pragma once

#include "learnkit/support/json.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// A lean writer of the stored form for large files written whole (the records file): the same bytes
// as encode(value, Form::stored), appended straight to one buffer.
namespace learnkit::json {

namespace stream {

class Output {
public:
    explicit Output(std::string& out) : out_(out) {}

    void raw(std::string_view text) { out_.append(text); }
    void raw(char c) { out_.push_back(c); }
    void boolean(bool value) { raw(value ? std::string_view("true") : std::string_view("false")); }
    void integer(std::int64_t value);
    void number(double value); // throws std::domain_error for infinities and NaN, like Writer
    void string(std::string_view value);
    void key(std::string_view name);
    void fieldKey(std::string_view name);

private:
    std::string& out_;
};

template <class T>
void write(Output& o, const T& value);

class FieldOutput {
public:
    explicit FieldOutput(Output& o) : o_(o) {}

    template <class T>
    void operator()(std::string_view name, const T& value)
    {
        if constexpr (requires { value.has_value(); }) {
            if (!value) return;
        }
        if (!first_) o_.raw(',');
        first_ = false;
        o_.fieldKey(name);
        write(o_, value);
    }
    template <class T>
    void operator()(std::string_view name, const T& value, OrDefault)
    {
        (*this)(name, value);
    }

private:
    Output& o_;
    bool first_ = true;
};

void writeValue(Output& o, const Value& value);

template <class T>
void write(Output& o, const T& value)
{
    if constexpr (std::is_same_v<T, bool>) {
        o.boolean(value);
    } else if constexpr (std::is_integral_v<T>) {
        o.integer(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        o.number(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        o.string(value);
    } else if constexpr (std::is_same_v<T, Date>) {
        o.number(value.secondsSinceReferenceDate());
    } else if constexpr (std::is_same_v<T, Uuid>) {
        o.string(value.string());
    } else if constexpr (std::is_same_v<T, Bytes>) {
        o.string(base64Encode(value.data));
    } else if constexpr (std::is_same_v<T, Value>) {
        writeValue(o, value);
    } else if constexpr (NamedEnum<T>) {
        o.string(enumName(value));
    } else if constexpr (requires {
                             typename T::value_type;
                             value.has_value();
                         }) {
        if (value)
            write(o, *value);
        else
            o.raw("null");
    } else if constexpr (requires {
                             typename T::key_type;
                             typename T::mapped_type;
                         }) {
        o.raw('{');
        bool first = true;
        for (const auto& [k, v] : value) {
            if (!first) o.raw(',');
            first = false;
            o.key(k);
            write(o, v);
        }
        o.raw('}');
    } else if constexpr (requires {
                             typename T::value_type;
                             value.begin();
                         }) {
        o.raw('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first) o.raw(',');
            first = false;
            write(o, element);
        }
        o.raw(']');
    } else {
        static_assert(Record<T>, "no JSON form for this type");
        o.raw('{');
        FieldOutput fo(o);
        fields(fo, const_cast<T&>(value)); // the writer only reads
        o.raw('}');
    }
}

} // namespace stream

// The same text as encode(value, Form::stored), written into `out` (cleared first, capacity kept).
template <class T>
void encodeStream(const T& value, std::string& out)
{
    out.clear();
    stream::Output o(out);
    stream::write(o, value);
}

} // namespace learnkit::json
