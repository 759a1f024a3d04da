/*
 * Checks the support helpers against fixed expected values: identifiers, hashing and base64, text
 * measured in user-perceived characters, number text, random draws and error messages. The tests
 * stand alone and may run in any order. What they could pass on to one another is the process-wide
 * C locale, which the number test changes and then sets to "C".
 */
#include "learnkit/support/crypto.hpp"
#include "learnkit/support/numbers.hpp"
#include "learnkit/support/random.hpp"
#include "learnkit/support/study_error.hpp"
#include "learnkit/support/text.hpp"
#include "learnkit/support/uuid.hpp"
#include "support/sequence_random.hpp"

#include <gtest/gtest.h>

#include <clocale>

namespace learnkit {
namespace {

TEST(Uuid, ReadsEitherCaseWritesUpperCase)
{
    const auto lower = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    const auto upper = Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Stops the test here when either parse fails, as the lines below dereference both results.
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(lower->string(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Among these are missing hyphens, one digit too few, one too many, a letter past f, and a
    // brace in place of the first digit, which keeps the length right.
    for (const char* bad :
         {"", "e621e1f8c36c495a93fc0c247a3e6e5f", "e621e1f8-c36c-495a-93fc-0c247a3e6e5", "g621e1f8-c36c-495a-93fc-0c247a3e6e5f",
          "e621e1f8-c36c-495a-93fc-0c247a3e6e5f0", "{621e1f8-c36c-495a-93fc-0c247a3e6e5f"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    const auto random = Uuid::random();
    // Position 14 is the version digit: 8 digits, a hyphen, 4 digits and a hyphen come before it.
    // 4 marks a random UUID.
    EXPECT_EQ(random.string()[14], '4');
    EXPECT_NE(random, Uuid::random());
}

TEST(Crypto, Sha256AndBase64)
{
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // One, two and three bytes cover both padding lengths and none. 0xFB 0xFF splits into the
    // six-bit values 62, 63 and 60, so it reaches '+' and '/', the two signs that differ in the
    // URL-safe alphabet.
    const std::pair<std::vector<std::uint8_t>, const char*> cases[]
        = {{{}, ""}, {{'f'}, "Zg=="}, {{'f', 'o'}, "Zm8="}, {{'f', 'o', 'o'}, "Zm9v"}, {{0xFB, 0xFF}, "+/8="}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64Encode(bytes), text);
        EXPECT_EQ(base64Decode(text), bytes);
    }
    // Decoding is strict: padding must be complete and at the end, and neither a space nor a
    // trailing newline is skipped.
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zg=a", "Zm 9", "Zm9v\n", "=Zm9"}) EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(Crypto, Pbkdf2KnownVector)
{
    // RFC 7914 section 11 test vector for PBKDF2-HMAC-SHA256.
    const std::vector<std::uint8_t> salt{'s', 'a', 'l', 't'};
    // One iteration and 16 bytes of key, hence 32 hex digits: the beginning of the longer
    // published output.
    const auto key = pbkdf2Sha256("passwd", salt, 1, 16);
    EXPECT_EQ(hexLower(key.data(), key.size()), "55ac046e56e3089fec1691c22544b605");
}

TEST(Text, CountsUserPerceivedCharacters)
{
    // Counts are neither bytes nor code points: "数学" is six bytes but 2, and CR LF counts as one.
    const std::pair<const char*, std::size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\r\nb", 3},
        {"数学", 2},
        {"e\xCC\x81", 1},                                    // e + combining acute
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", 1}, // woman technologist (ZWJ sequence)
        {"\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3x", 2},            // flag + letter
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(text::graphemeCount(text), count) << text;
    EXPECT_TRUE(text::hasAtMostGraphemes("数学题", 3));
    EXPECT_FALSE(text::hasAtMostGraphemes("数学题", 2));
    EXPECT_EQ(text::graphemePrefix("数学题目", 2), "数学");
    EXPECT_EQ(text::graphemePrefix("ab", 5), "ab");
}

TEST(Text, TrimsUnicodeWhiteSpaceAndComparesCanonically)
{
    // The literal is split because a hex escape takes in every hex digit after it: unsplit,
    // "\x80a" would be read as one escape. The ideographic space and the no-break space are
    // trimmed too, the inner space stays.
    EXPECT_EQ(text::trimmed(" \t\n\xE3\x80\x80"
                            "a b\xC2\xA0\r\n"),
              "a b");
    EXPECT_TRUE(text::isBlank(" \n\xE2\x80\xA8"));
    EXPECT_FALSE(text::isBlank(" x "));
    EXPECT_TRUE(text::canonicallyEqual("caf\xC3\xA9", "cafe\xCC\x81"));
    EXPECT_FALSE(text::canonicallyEqual("Cafe", "cafe"));
    EXPECT_TRUE(text::containsIgnoringCase("A NATIVE Progress fixture here", "native progress FIXTURE"));
}

TEST(Numbers, ParsingAndFormattingIgnoreTheLocale)
{
    // If the locale is not installed, setlocale changes nothing and the checks run under the
    // current one.
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // where installed, this would make strtod read "9,8"
    EXPECT_EQ(numbers::parseDouble("9.84"), 9.84);
    EXPECT_EQ(numbers::parseDouble("+2"), 2.0);
    EXPECT_EQ(numbers::parseDouble("-1e3"), -1000.0);
    for (const char* bad : {"9,8", "", " 1", "1 ", "1.2.3", "abc", "++1", "+", "+-1"})
        EXPECT_FALSE(numbers::parseDouble(bad)) << bad;
    EXPECT_EQ(numbers::fixed(2.25, 1), "2.2"); // exact binary value, half to even
    EXPECT_EQ(numbers::fixed(0.5, 0), "0");
    EXPECT_EQ(numbers::fixed(1234.5678, 2), "1234.57");
    EXPECT_EQ(numbers::shortest(0.1), "0.1");
    EXPECT_EQ(numbers::parseInt("42"), 42);
    EXPECT_FALSE(numbers::parseInt("4.2"));
    EXPECT_FALSE(numbers::parseInt("+-4"));
    std::setlocale(LC_ALL, "C");
}

TEST(Random, UniformIndexUsesTheInjectedSource)
{
    // The expected indices are the remainders by 3: 5 gives 2, 7 gives 1, 2 gives 2, with one
    // value used per draw.
    testsupport::SequenceRandom random({5, 7, 2});
    EXPECT_EQ(uniformIndex(random, 3), 2u);
    EXPECT_EQ(uniformIndex(random, 3), 1u);
    EXPECT_EQ(uniformIndex(random, 3), 2u);
    // System randomness has no predictable value, so just the upper bounds are checked; both are
    // exclusive.
    EXPECT_LT(uniformIndex(systemRandom(), 10), 10u);
    EXPECT_LT(uniformUnit(systemRandom()), 1.0);
}

TEST(StudyError, DescribesItselfWithExactlyItsMessage)
{
    for (const auto& e :
         {StudyError::invalidBank("题库无效。"), StudyError::service("服务失败。"), StudyError::storage("存储失败。")})
        EXPECT_EQ(std::string(e.what()), e.message());
    EXPECT_EQ(StudyError::storage("x").kind(), StudyError::Kind::storage);
}

} // namespace
} // namespace learnkit
