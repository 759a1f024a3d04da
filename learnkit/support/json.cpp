#include "learnkit/support/json.hpp"

#include "learnkit/support/numbers.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>
#include <cmath>

namespace learnkit::json {

Writer::Writer(Form form) : form_(form) {}

std::string Writer::take() { return std::move(out_); }

void Writer::restart()
{
    out_.clear();
    frames_.clear();
    members_.clear();
}

void Writer::newline(std::string& out, std::size_t depth) const
{
    out += '\n';
    out.append(depth * 2, ' ');
}

void Writer::beforeValue()
{
    if (frames_.empty()) return;
    auto& frame = frames_.back();
    if (frame.object) return; // the key already placed the value
    if (!frame.empty) out_ += ',';
    frame.empty = false;
    if (pretty()) newline(out_, frames_.size());
}

void Writer::null()
{
    beforeValue();
    out_ += "null";
}

void Writer::boolean(bool value)
{
    beforeValue();
    out_ += value ? "true" : "false";
}

void Writer::integer(std::int64_t value)
{
    beforeValue();
    out_ += numbers::integer(value);
}

void Writer::number(double value)
{
    if (!std::isfinite(value)) {
        if (form_ != Form::fingerprint) throw std::domain_error("a non-finite number cannot be written as JSON");
        string(std::isnan(value) ? "NaN" : value < 0 ? "-Infinity" : "Infinity");
        return;
    }
    beforeValue();
    // Whole numbers are written without a fraction, like the integers they are.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        out_ += numbers::integer(static_cast<std::int64_t>(value));
    else
        out_ += numbers::shortest(value);
}

void Writer::string(std::string_view value)
{
    beforeValue();
    if (text::isValidUtf8(value))
        writeEscaped(value);
    else
        writeEscaped(text::validUtf8(value));
}

void Writer::writeEscaped(std::string& out, std::string_view value) const
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        const bool slash = c == '/' && escapesSlash();
        if (c >= 0x20 && c != '"' && c != '\\' && !slash) continue;
        out.append(value.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    out.append(value.substr(plain));
    out += '"';
}

void Writer::beginArray()
{
    beforeValue();
    out_ += '[';
    frames_.push_back({});
}

void Writer::endArray()
{
    const bool empty = frames_.back().empty;
    frames_.pop_back();
    if (pretty() && !empty) newline(out_, frames_.size());
    out_ += ']';
}

void Writer::beginObject()
{
    beforeValue();
    Frame frame;
    frame.object = true;
    // Sorted forms: members are written in the order given and put in key order when the object ends.
    if (sorted()) {
        frame.start = out_.size();
        frame.firstMember = members_.size();
    } else {
        out_ += '{';
    }
    frames_.push_back(frame);
}

void Writer::beginObjectInKeyOrder()
{
    beforeValue();
    Frame frame;
    frame.object = true;
    frame.inKeyOrder = true;
    out_ += '{';
    frames_.push_back(frame);
}

void Writer::key(std::string_view name)
{
    auto& frame = frames_.back();
    if (sorted() && !frame.inKeyOrder) {
        members_.push_back({std::string(name), out_.size()});
        frame.empty = false;
        return;
    }
    if (!frame.empty) out_ += ',';
    frame.empty = false;
    if (pretty()) newline(out_, frames_.size());
    writeEscaped(name);
    out_ += pretty() ? ": " : ":";
}

void Writer::endObject()
{
    const auto frame = frames_.back();
    frames_.pop_back();
    if (sorted() && !frame.inKeyOrder) {
        emitSorted(frame);
        return;
    }
    if (pretty() && !frame.empty) newline(out_, frames_.size());
    out_ += '}';
}

void Writer::emitSorted(const Frame& frame)
{
    const auto first = members_.begin() + static_cast<std::ptrdiff_t>(frame.firstMember);
    for (auto it = first; it != members_.end(); ++it)
        it->end = std::next(it) != members_.end() ? std::next(it)->begin : out_.size();
    // Objects are small: an insertion sort, stable like the order of equal keys must be.
    for (auto it = first; it != members_.end(); ++it)
        for (auto at = it; at != first && at->name < std::prev(at)->name; --at) std::iter_swap(at, std::prev(at));
    scratch_.clear();
    scratch_ += '{';
    for (auto it = first; it != members_.end(); ++it) {
        if (it != first) scratch_ += ',';
        if (pretty()) newline(scratch_, frames_.size() + 1);
        writeEscaped(scratch_, it->name);
        scratch_ += pretty() ? ": " : ":";
        scratch_.append(out_, it->begin, it->end - it->begin);
    }
    if (pretty() && first != members_.end()) newline(scratch_, frames_.size());
    scratch_ += '}';
    members_.erase(first, members_.end());
    out_.resize(frame.start);
    out_ += scratch_;
}

bool FieldCollector::writeInKeyOrder(Writer& w)
{
    if (overflow_) return false;
    const auto first = fields_.begin();
    const auto last = first + static_cast<std::ptrdiff_t>(count_);
    // A handful of fields: an insertion sort, stable like the rearranging one.
    for (auto it = first; it != last; ++it)
        for (auto at = it; at != first && at->name < std::prev(at)->name; --at) std::iter_swap(at, std::prev(at));
    w.beginObjectInKeyOrder();
    for (auto it = first; it != last; ++it) {
        w.key(it->name);
        it->write(w, it->value);
    }
    w.endObject();
    return true;
}

void Writer::raw(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null: null(); break;
    case nlohmann::json::value_t::boolean: boolean(value.get<bool>()); break;
    case nlohmann::json::value_t::number_integer: integer(value.get<std::int64_t>()); break;
    case nlohmann::json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            integer(static_cast<std::int64_t>(u));
        else
            number(static_cast<double>(u));
        break;
    }
    case nlohmann::json::value_t::number_float: number(value.get<double>()); break;
    case nlohmann::json::value_t::string: string(value.get_ref<const std::string&>()); break;
    case nlohmann::json::value_t::array:
        beginArray();
        for (const auto& element : value) raw(element);
        endArray();
        break;
    case nlohmann::json::value_t::object:
        beginObject();
        for (const auto& [k, v] : value.items()) {
            key(k);
            raw(v);
        }
        endObject();
        break;
    default: null(); break;
    }
}

void fail(const std::string& what) { throw Error(what); }

void rethrowAt(std::string_view place, const Error& inner)
{
    std::string path(place);
    if (!inner.path().empty() && inner.path().front() != '[') path += '.';
    path += inner.path();
    throw Error(inner.reason(), std::move(path));
}

std::int64_t readInteger(const nlohmann::json& j)
{
    if (j.is_number_integer() && !j.is_number_unsigned()) return j.get<std::int64_t>();
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) fail("integer out of range");
        return static_cast<std::int64_t>(u);
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
        fail("expected an integer");
    }
    fail("expected an integer");
}

double readNumber(const nlohmann::json& j)
{
    if (!j.is_number()) fail("expected a number");
    const double d = j.get<double>();
    if (!std::isfinite(d)) fail("number out of range");
    return d;
}

const std::string& readString(const nlohmann::json& j)
{
    if (!j.is_string()) fail("expected a string");
    return j.get_ref<const std::string&>();
}

Date readDate(const nlohmann::json& j) { return Date(readNumber(j)); }

Uuid readUuid(const nlohmann::json& j)
{
    const auto id = Uuid::parse(readString(j));
    if (!id) fail("malformed UUID");
    return *id;
}

Bytes readBytes(const nlohmann::json& j)
{
    auto bytes = base64Decode(readString(j));
    if (!bytes) fail("malformed base64");
    return Bytes{std::move(*bytes)};
}

} // namespace learnkit::json
