/*
 * Moves one pointer forward over JSON text and leaves it just past each value accepted. The value
 * readers are strict: malformed text, and valid forms left to the document reader, end in
 * giveUp(), which tryDecode turns into an empty result. Strings without escapes come back as views
 * of the text, others by way of the shared buffer scratch_, which the next escaped string
 * overwrites. skipValue checks what it passes over, while skipUnchecked only tracks strings and
 * brackets, so that readRestOnThreads can find where elements end and leave the checking to the
 * threads that read them.
 */
#include "learnkit/support/json_stream_reader.hpp"

#include "learnkit/support/json_string_bytes.hpp"
#include "learnkit/support/utf8.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <sys/mman.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <unordered_set>

namespace learnkit::json::stream {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Expects a code point up to 0x10FFFF that is no surrogate; stringBody rules those out before
// calling. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

#ifdef __SSE2__
// Sixty-four bytes of text, for finding bytes in them all at once.
class Block {
public:
    // Needs 64 readable bytes at `p`, but no alignment, as the loads are unaligned ones.
    explicit Block(const char* p)
    {
        for (int i = 0; i < 4; ++i) parts_[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    }
    // One bit per byte equal to `c`, the first byte's lowest.
    std::uint64_t bitsOf(char c) const
    {
        const auto pattern = _mm_set1_epi8(c);
        std::uint64_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(parts_[i], pattern)))} << (16 * i);
        return bits;
    }

private:
    __m128i parts_[4];
};

// Each bit the parity of the bits up to it: between an opening quote and its closing one.
std::uint64_t prefixXor(std::uint64_t bits)
{
    // Each round doubles how many bits a bit's parity covers: 2, 4, and so on up to 64. Quotes at
    // bits 1 and 4 (10010) give 01110: the opening quote and the content are set, the closing
    // quote is clear.
    for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
    return bits;
}
#endif

} // namespace

void preferLargePages(const void* begin, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::size_t large = std::size_t{2} << 20;
    // The outer remainder turns a full 2 MiB into 0 when `begin` is already on a boundary.
    const auto skip = (large - reinterpret_cast<std::uintptr_t>(begin) % large) % large; // to the first whole large page
    if (bytes <= skip) return;
    // Rounded down so that the advice covers whole large pages within the block only: 5 MiB
    // starting 1 MiB past a boundary skips 1 MiB and advises 4 MiB.
    const auto length = (bytes - skip) / large * large;
    if (length > 0) ::madvise(const_cast<char*>(static_cast<const char*>(begin)) + skip, length, MADV_HUGEPAGE); // a hint only
#else
    (void)begin;
    (void)bytes;
#endif
}

// On false only white space has been passed, so the caller can go on to read the value at the same
// place.
bool Cursor::null()
{
    if (peek() != 'n') return false;
    if (end_ - p_ < 4 || std::memcmp(p_, "null", 4) != 0) giveUp();
    p_ += 4;
    return true;
}

bool Cursor::boolean()
{
    const char c = peek();
    if (c == 't' && end_ - p_ >= 4 && std::memcmp(p_, "true", 4) == 0) {
        p_ += 4;
        return true;
    }
    if (c == 'f' && end_ - p_ >= 5 && std::memcmp(p_, "false", 5) == 0) {
        p_ += 5;
        return false;
    }
    giveUp();
}

// Follows the JSON number grammar and returns the token as a view of the text. A leading zero ends
// the integer part, so of 012 only 0 is taken and the caller stumbles over the 12. `integral`
// turns false on a fraction or exponent, even for 1.0 or 1e2.
std::string_view Cursor::numberToken(bool& integral)
{
    peek();
    const char* start = p_;
    const auto digits = [&] {
        const char* first = p_;
        while (p_ != end_ && isDigit(*p_)) ++p_;
        return p_ != first;
    };
    if (p_ != end_ && *p_ == '-') ++p_;
    if (p_ != end_ && *p_ == '0')
        ++p_;
    else if (!digits())
        giveUp();
    integral = true;
    if (p_ != end_ && *p_ == '.') {
        ++p_;
        if (!digits()) giveUp();
        integral = false;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
        ++p_;
        if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
        if (!digits()) giveUp();
        integral = false;
    }
    return {start, static_cast<std::size_t>(p_ - start)};
}

std::int64_t Cursor::integer()
{
    bool integral = false;
    const auto token = numberToken(integral);
    std::int64_t value = 0;
    // Fractions and exponents that happen to be whole are left to the document reader.
    if (!integral || std::from_chars(token.data(), token.data() + token.size(), value).ec != std::errc{}) giveUp();
    return value;
}

double Cursor::number()
{
    bool integral = false;
    const auto token = numberToken(integral);
    if (integral) {
        // The document reader holds integers as 64-bit integers and converts them, so do the same.
        std::int64_t value = 0;
        // An integer beyond 64 signed bits, such as 9223372036854775808, gives up here instead of
        // being read as a double. Going through an integer also makes -0 come out as plain 0.
        if (std::from_chars(token.data(), token.data() + token.size(), value).ec != std::errc{}) giveUp();
        return static_cast<double>(value);
    }
    double value = 0;
    if (std::from_chars(token.data(), token.data() + token.size(), value).ec != std::errc{}) giveUp();
    return value;
}

// Scans up to the closing quote and moves p_ only once that is found. Without escapes the result
// is a view of the text and `out` is left alone; with the first escape `out` is cleared and from
// then on collects the decoded content.
std::string_view Cursor::stringBody(std::string& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(p_);
    const auto* end = reinterpret_cast<const unsigned char*>(end_);
    const auto* start = p;
    bool escaped = false;
    const auto* copied = p; // start of the text not yet copied to `out`
    for (;;) {
        while (end - p >= 8 && plainStringWord(p)) p += 8;
        while (p != end && plainStringBytes[*p]) ++p;
        if (p == end) giveUp();
        const unsigned char c = *p;
        if (c == '"') break;
        if (c < 0x20) giveUp();
        if (c >= 0x80) {
            const auto length = utf8::sequenceLength(p, end);
            if (length == 0) giveUp();
            // A valid multi-byte sequence stays in the run not yet copied, so it needs no append
            // of its own.
            p += length;
            continue;
        }
        // A backslash.
        if (!escaped) {
            out.clear();
            escaped = true;
        }
        // Copies the plain run before the escape. For ab\ncd this appends ab, the switch adds the
        // line feed, and cd follows after the loop.
        out.append(reinterpret_cast<const char*>(copied), static_cast<std::size_t>(p - copied));
        if (end - p < 2) giveUp();
        const unsigned char e = p[1];
        p += 2;
        switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            const auto hex4 = [&]() -> char32_t {
                if (end - p < 4) giveUp();
                unsigned v = 0;
                const auto r = std::from_chars(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(p + 4), v, 16);
                // from_chars stops quietly at the first character that is no hex digit, so the end
                // pointer must be checked too: 00g1 would otherwise pass as 0.
                if (r.ec != std::errc{} || r.ptr != reinterpret_cast<const char*>(p + 4)) giveUp();
                p += 4;
                return v;
            };
            char32_t cp = hex4();
            if (cp >= 0xDC00 && cp <= 0xDFFF) giveUp(); // a lone low surrogate
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                // A high surrogate means something only with a low one escaped right after it.
                if (end - p < 2 || p[0] != '\\' || p[1] != 'u') giveUp();
                p += 2;
                const char32_t low = hex4();
                if (low < 0xDC00 || low > 0xDFFF) giveUp();
                // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(out, cp);
            break;
        }
        default: giveUp();
        }
        copied = p;
    }
    const auto* close = p;
    p_ = reinterpret_cast<const char*>(close + 1);
    if (!escaped) return {reinterpret_cast<const char*>(start), static_cast<std::size_t>(close - start)};
    out.append(reinterpret_cast<const char*>(copied), static_cast<std::size_t>(close - copied));
    return out;
}

std::string_view Cursor::string()
{
    expect('"');
    return stringBody(scratch_);
}

void Cursor::stringInto(std::string& out)
{
    expect('"');
    const auto view = stringBody(scratch_);
    // The content lies in scratch_ only if an escape was decoded. Swapping then hands over the
    // buffer without a copy, and scratch_ keeps the old one of `out` for reuse.
    if (view.data() == scratch_.data())
        out.swap(scratch_);
    else
        out.assign(view);
}

std::string_view Cursor::key()
{
    expect('"');
    const auto view = stringBody(scratch_);
    // Callers of forEachMember may use the key after reading its value, as the map branch of read
    // does. A key held in scratch_ could be overwritten by then; a view of the text cannot.
    if (view.data() == scratch_.data()) giveUp(); // an escaped key
    return view;
}

std::string_view Cursor::skipValue()
{
    peek();
    const char* start = p_;
    skipValue(0);
    return {start, static_cast<std::size_t>(p_ - start)};
}

// Does not match kinds of brackets, so [} counts as complete; the later read of the returned text
// has to refuse it. Depth is at least 1 from the first byte until the value ends, so it never
// drops below zero.
std::string_view Cursor::skipUnchecked()
{
    const char open = peek();
    if (open != '{' && open != '[') giveUp();
    const char* start = p_;
    // The only bytes that matter: quotes, backslashes within strings, brackets outside them.
    std::size_t depth = 0;
    bool inString = false;
    const char* p = p_;
    // Byte by byte up to `limit` (an escape may carry one past it): where the value ends, when it does.
    const auto byteByByte = [&](const char* limit) -> const char* {
        // Works on the same `p`, `depth` and `inString` as the block loop, so either can take over
        // where the other stopped.
        for (; p < limit; ++p) {
            const char c = *p;
            if (inString) {
                if (c == '\\')
                    ++p; // the escaped byte
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return p + 1;
            }
        }
        return nullptr;
    };
    const auto endingAt = [&](const char* after) {
        p_ = after;
        return std::string_view(start, static_cast<std::size_t>(after - start));
    };
#ifdef __SSE2__
    // Sixty-four bytes at a time, counting brackets outside strings.
    while (end_ - p >= 64) {
        const Block block(p);
        // An escaped quote would upset the quote parity, so such a block is walked byte by byte.
        // That walk has already moved `p` on, hence no further step of 64.
        if (block.bitsOf('\\') != 0) { // rare
            if (const char* after = byteByByte(p + 64)) return endingAt(after);
            continue;
        }
        // Which bytes lie within strings (an opening quote counts in, a closing one out).
        const auto strings = prefixXor(block.bitsOf('"')) ^ (inString ? ~std::uint64_t{0} : 0);
        // The last byte's state carries over to the next block; a closing quote there counts as
        // outside.
        inString = (strings >> 63) != 0;
        const auto opens = (block.bitsOf('{') | block.bitsOf('[')) & ~strings;
        const auto closes = (block.bitsOf('}') | block.bitsOf(']')) & ~strings;
        const auto closeCount = static_cast<std::size_t>(std::popcount(closes));
        // With fewer closing brackets than open levels, depth cannot reach zero whatever their
        // order, so counting is enough: depth 3 with 2 closes and 4 opens becomes 5. The first
        // block starts at depth 0 and so takes the other branch.
        if (closeCount < depth) {
            depth = depth + static_cast<std::size_t>(std::popcount(opens)) - closeCount;
        } else { // the value may end here
            // Visits brackets in text order, as the lowest bit is the first byte and each round
            // clears the lowest one set.
            for (auto brackets = opens | closes; brackets != 0; brackets &= brackets - 1) {
                const auto at = std::countr_zero(brackets);
                if ((opens >> at) & 1)
                    ++depth;
                else if (--depth == 0)
                    return endingAt(p + at + 1);
            }
        }
        p += 64;
    }
#endif
    // Takes the tail shorter than a block, or the whole value where there is no SSE2.
    if (const char* after = byteByByte(end_)) return endingAt(after);
    giveUp();
}

void Cursor::skipValue(int depth)
{
    // Bounds the recursion, and with it the stack, on deeply nested text.
    if (depth > 256) giveUp();
    bool integral = false;
    switch (peek()) {
    case '{': {
        std::unordered_set<std::string> keys; // a repeated key is refused by the document reader
        forEachMember(*this, [&](std::string_view key) {
            if (!keys.emplace(key).second) giveUp();
            skipValue(depth + 1);
        });
    } break;
    case '[': forEachElement(*this, [&] { skipValue(depth + 1); }); break;
    case '"': string(); break;
    case 't':
    case 'f': boolean(); break;
    case 'n': null(); break;
    default: {
        // A number the document reader cannot hold (1e999) is its to refuse, even where nobody reads it.
        const auto token = numberToken(integral);
        double value = 0;
        if (std::from_chars(token.data(), token.data() + token.size(), value).ec != std::errc{}) giveUp();
    }
    }
}

} // namespace learnkit::json::stream
