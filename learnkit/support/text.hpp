#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace learnkit::text {

// User-perceived characters (extended grapheme clusters). Counting stops once `stopAfter` is
// exceeded, so a limit check on a huge text costs only the limit.
std::size_t graphemeCount(std::string_view utf8, std::size_t stopAfter = std::numeric_limits<std::size_t>::max());
inline bool hasAtMostGraphemes(std::string_view utf8, std::size_t limit) { return graphemeCount(utf8, limit) <= limit; }

// The first `count` user-perceived characters.
std::string graphemePrefix(std::string_view utf8, std::size_t count);

std::string nfc(std::string_view utf8);
// Equality under Unicode canonical equivalence (precomposed and decomposed forms are equal).
bool canonicallyEqual(std::string_view a, std::string_view b);

// Removes leading and trailing Unicode White_Space (which includes every line break).
std::string trimmed(std::string_view utf8);
bool isBlank(std::string_view utf8);

std::string caseFolded(std::string_view utf8);
bool containsIgnoringCase(std::string_view haystack, std::string_view needle);

// The description inside a sentence of its own: a closing full stop is left to the sentence.
std::string insideSentence(std::string description);

// Replaces malformed UTF-8 sequences with U+FFFD; valid input comes back unchanged.
std::string validUtf8(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

} // namespace learnkit::text
