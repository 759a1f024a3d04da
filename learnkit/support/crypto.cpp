#include "learnkit/support/crypto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <climits>
#include <stdexcept>

namespace learnkit {

Sha256Digest sha256(std::string_view bytes)
{
    Sha256Digest digest;
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
    return digest;
}

std::string hexLower(const std::uint8_t* bytes, std::size_t count)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(count * 2, '0');
    for (std::size_t i = 0; i < count; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return text;
}

std::string sha256Hex(std::string_view bytes)
{
    const auto digest = sha256(bytes);
    return hexLower(digest.data(), digest.size());
}

std::vector<std::uint8_t> pbkdf2Sha256(std::string_view password, const std::vector<std::uint8_t>& salt, unsigned rounds,
                                       std::size_t length)
{
    std::vector<std::uint8_t> key(length);
    if (password.size() > INT_MAX || salt.size() > INT_MAX || rounds == 0 || rounds > INT_MAX
        || PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                             static_cast<int>(rounds), EVP_sha256(), static_cast<int>(length), key.data())
               != 1) {
        throw std::runtime_error("key derivation failed");
    }
    return key;
}

void fillRandomBytes(std::uint8_t* out, std::size_t count)
{
    if (count > INT_MAX || RAND_bytes(out, static_cast<int>(count)) != 1) throw std::runtime_error("random generator failed");
}

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string base64Encode(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        text += alphabet[v >> 18];
        text += alphabet[(v >> 12) & 63];
        text += alphabet[(v >> 6) & 63];
        text += alphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const unsigned v = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
        text += alphabet[v >> 18];
        text += alphabet[(v >> 12) & 63];
        text += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        if (pad == 1 && text[i + 2] == '=') return std::nullopt; // "x=y=" style
        int values[4];
        for (int k = 0; k < 4 - pad; ++k) {
            values[k] = sextet(text[i + k]);
            if (values[k] < 0) return std::nullopt;
        }
        for (int k = 4 - pad; k < 4; ++k) values[k] = 0;
        const unsigned v = values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3];
        bytes.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2) bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        if (pad < 1) bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    }
    return bytes;
}

bool constantTimeEqual(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace learnkit
