#include "learnkit/support/text.hpp"

#include "learnkit/support/icu_strings.hpp"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>
#include <stdexcept>

namespace learnkit::text {

using icustrings::fromUtf8;
using icustrings::toUtf8;

namespace {

bool isAscii(std::string_view s)
{
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// ICU character break iterators are costly to create; clone one prototype per call.
std::unique_ptr<icu::BreakIterator> characterBreaks()
{
    static const std::unique_ptr<icu::BreakIterator> prototype = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) throw std::runtime_error("ICU character break iterator unavailable");
        return it;
    }();
    return std::unique_ptr<icu::BreakIterator>(prototype->clone());
}

// Calls `boundary(offset)` for each grapheme boundary after the start until it returns false.
template <class F>
void forEachBoundary(std::string_view utf8, F boundary)
{
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU text unavailable");
    auto breaks = characterBreaks();
    breaks->setText(ut, status);
    if (U_SUCCESS(status)) {
        breaks->first();
        for (int32_t pos = breaks->next(); pos != icu::BreakIterator::DONE; pos = breaks->next())
            if (!boundary(static_cast<std::size_t>(pos))) break;
    }
    utext_close(ut);
    if (U_FAILURE(status)) throw std::runtime_error("ICU break iteration failed");
}

const icu::Normalizer2& nfcNormalizer()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU NFC unavailable");
    return *n;
}

} // namespace

std::size_t graphemeCount(std::string_view utf8, std::size_t stopAfter)
{
    if (isAscii(utf8)) {
        std::size_t count = utf8.size();
        for (std::size_t i = 0; i + 1 < utf8.size(); ++i)
            if (utf8[i] == '\r' && utf8[i + 1] == '\n') --count;
        return count;
    }
    std::size_t count = 0;
    forEachBoundary(utf8, [&](std::size_t) { return ++count <= stopAfter; });
    return count;
}

std::string graphemePrefix(std::string_view utf8, std::size_t count)
{
    if (count == 0) return {};
    std::size_t end = utf8.size();
    std::size_t seen = 0;
    forEachBoundary(utf8, [&](std::size_t pos) {
        if (++seen < count) return true;
        end = pos;
        return false;
    });
    return std::string(utf8.substr(0, end));
}

std::string nfc(std::string_view utf8)
{
    if (isAscii(utf8)) return std::string(utf8);
    const auto& normalizer = nfcNormalizer();
    UErrorCode status = U_ZERO_ERROR;
    const auto source = fromUtf8(utf8);
    if (normalizer.isNormalized(source, status) && U_SUCCESS(status)) return std::string(utf8);
    status = U_ZERO_ERROR;
    const auto result = normalizer.normalize(source, status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU NFC failed");
    return toUtf8(result);
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    if (a == b) return true;
    if (isAscii(a) && isAscii(b)) return false;
    return nfc(a) == nfc(b);
}

std::string trimmed(std::string_view utf8)
{
    const auto length = static_cast<int32_t>(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(s, 0, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return std::string(utf8.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

bool isBlank(std::string_view utf8) { return trimmed(utf8).empty(); }

std::string caseFolded(std::string_view utf8)
{
    auto s = fromUtf8(utf8);
    s.foldCase(U_FOLD_CASE_DEFAULT);
    return toUtf8(s);
}

bool containsIgnoringCase(std::string_view haystack, std::string_view needle)
{
    return caseFolded(haystack).find(caseFolded(needle)) != std::string::npos;
}

bool isValidUtf8(std::string_view bytes)
{
    const auto length = static_cast<int32_t>(bytes.size());
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    for (int32_t i = 0; i < length;) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string validUtf8(std::string_view bytes)
{
    if (isValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    const auto length = static_cast<int32_t>(bytes.size());
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

std::string insideSentence(std::string description)
{
    constexpr std::string_view fullStop = "。";
    while (description.ends_with(fullStop)) description.resize(description.size() - fullStop.size());
    return description;
}

} // namespace learnkit::text
