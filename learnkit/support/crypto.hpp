#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace learnkit {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::string_view bytes);
std::string sha256Hex(std::string_view bytes); // lower-case, two digits per byte
std::string hexLower(const std::uint8_t* bytes, std::size_t count);

// PBKDF2-HMAC-SHA256; throws std::runtime_error when the derivation fails.
std::vector<std::uint8_t> pbkdf2Sha256(std::string_view password, const std::vector<std::uint8_t>& salt, unsigned rounds,
                                       std::size_t length);

// Cryptographically strong random bytes; throws std::runtime_error if the generator fails.
void fillRandomBytes(std::uint8_t* out, std::size_t count);

std::string base64Encode(const std::vector<std::uint8_t>& bytes);
// Standard alphabet with padding; anything else (whitespace, bad length, bad padding) gives nothing.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

// Constant-time comparison for secrets.
bool constantTimeEqual(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

} // namespace learnkit
