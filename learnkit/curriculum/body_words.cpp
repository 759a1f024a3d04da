#include "learnkit/curriculum/body_words.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace learnkit {

std::size_t wordCount(std::string_view text)
{
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::size_t words = 0;
    bool inWord = false;
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        const bool space = c >= 0 && u_isUWhiteSpace(c);
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

std::int64_t bodyWords(const std::vector<Stimulus>& stimuli)
{
    std::int64_t total = 0;
    for (const auto& stimulus : stimuli) total += static_cast<std::int64_t>(wordCount(stimulus.text));
    return total;
}

} // namespace learnkit
