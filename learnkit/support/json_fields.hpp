#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

// What record headers need to declare their JSON form, without pulling in the codec.
//
//   template <class V> void fields(V& v, Chapter& c) { v("id", c.id); v("subject", c.subject); }
//
// Fields are listed once, in declaration order (which is also the written key order). The codec
// derives encoding and strict decoding from that list. A field passed with `json::orDefault` keeps
// its default value when its key is missing or null on read (fields added after the first release).
namespace learnkit::json {

struct OrDefault {};
inline constexpr OrDefault orDefault{};

// Enumerations are their raw strings. Specialise with
//   template <> struct EnumNames<CourseTier> { static constexpr std::array values{
//       std::pair{CourseTier::core, std::string_view("Core")}, ... }; };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = requires
{
    EnumNames<E>::values;
};

// Values of a type often written more than once in one file (one question kept in several records),
// read into `Shared` fields, are kept once by the stream reader. Specialise as true for such a type.
template <class T>
inline constexpr bool keptOnceWhenRead = false;

template <NamedEnum E>
constexpr std::string_view enumName(E value)
{
    for (const auto& [v, name] : EnumNames<E>::values)
        if (v == value) return name;
    return {};
}

template <NamedEnum E>
constexpr std::optional<E> enumFromName(std::string_view name)
{
    for (const auto& [v, n] : EnumNames<E>::values)
        if (n == name) return v;
    return std::nullopt;
}

} // namespace learnkit::json
