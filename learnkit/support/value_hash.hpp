#pragma once

#include "learnkit/support/json.hpp"

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <type_traits>

// A 64-bit hash of a value over the same field lists the codec reads, for telling whether a record
// changed since it was last written without writing it again. Every field, optional presence and
// container length goes in, so values that encode differently hash differently but for chance
// collisions (one in 2^64).
namespace learnkit::json {

class Hasher {
public:
    void add(std::uint64_t v) { h_ = mix(h_ ^ v, 0x9E3779B97F4A7C15ULL); }
    void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
    void bytes(std::string_view s)
    {
        add(static_cast<std::uint64_t>(s.size()));
        const char* p = s.data();
        std::size_t n = s.size();
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            add(word);
        }
        if (n) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, n);
            add(word);
        }
    }
    std::uint64_t value() const { return mix(h_, 0xC2B2AE3D27D4EB4FULL); }

private:
    static std::uint64_t mix(std::uint64_t a, std::uint64_t b)
    {
        const auto product = static_cast<unsigned __int128>(a) * b;
        return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    }

    std::uint64_t h_ = 0x243F6A8885A308D3ULL;
};

template <class T>
void hash(Hasher& h, const T& value);

class FieldHasher {
public:
    explicit FieldHasher(Hasher& h) : h_(h) {}

    template <class T>
    void operator()(std::string_view, const T& value)
    {
        hash(h_, value);
    }
    template <class T>
    void operator()(std::string_view, const T& value, OrDefault)
    {
        hash(h_, value);
    }

private:
    Hasher& h_;
};

template <class T>
void hash(Hasher& h, const T& value)
{
    if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T>) {
        h.add(static_cast<std::uint64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        h.add(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        h.bytes(value);
    } else if constexpr (std::is_same_v<T, Date>) {
        h.add(value.secondsSinceReferenceDate());
    } else if constexpr (std::is_same_v<T, Uuid>) {
        h.bytes({reinterpret_cast<const char*>(value.bytes().data()), value.bytes().size()});
    } else if constexpr (std::is_same_v<T, Bytes>) {
        h.bytes({reinterpret_cast<const char*>(value.data.data()), value.data.size()});
    } else if constexpr (std::is_same_v<T, Value>) {
        h.add(static_cast<std::uint64_t>(std::hash<nlohmann::json>{}(value.value)));
    } else if constexpr (NamedEnum<T>) {
        h.bytes(enumName(value));
    } else if constexpr (requires {
                             typename T::value_type;
                             value.has_value();
                         }) {
        h.add(std::uint64_t{value.has_value()});
        if (value) hash(h, *value);
    } else if constexpr (requires {
                             typename T::key_type;
                             typename T::mapped_type;
                         }) {
        h.add(static_cast<std::uint64_t>(value.size()));
        for (const auto& [k, v] : value) {
            h.bytes(k);
            hash(h, v);
        }
    } else if constexpr (requires {
                             typename T::value_type;
                             value.begin();
                         }) {
        h.add(static_cast<std::uint64_t>(value.size()));
        for (const auto& element : value) hash(h, element);
    } else {
        static_assert(Record<T>, "no hash for this type");
        FieldHasher fh(h);
        fields(fh, const_cast<T&>(value)); // the hasher only reads
    }
}

template <class T>
std::uint64_t valueHash(const T& value)
{
    Hasher h;
    hash(h, value);
    return h.value();
}

} // namespace learnkit::json
