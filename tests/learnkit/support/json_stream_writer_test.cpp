/*
 * Checks that the streaming JSON writer gives the same bytes as json::encode, which acts as the
 * reference. Each comparison starts from a small valid tree, changes the fields of interest and
 * sets the two texts side by side, so no expected JSON is spelled out here. Numbers that JSON
 * cannot express are the exception: there both writers must throw std::domain_error.
 */
#include "learnkit/support/json_stream_writer.hpp"
#include "support/json_tree_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace learnkit {
namespace {

using testsupport::Leaf;
using testsupport::Tree;

Tree sampleTree()
{
    Tree t;
    t.title = "t";
    t.id = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    t.leaves = {{"a", std::nullopt}};
    return t;
}

std::string streamed(const Tree& tree)
{
    // Filled beforehand so that the comparisons hold only if encodeStream replaces the old
    // contents of the string instead of appending to them.
    std::string out = "left over";
    json::encodeStream(tree, out);
    return out;
}

TEST(JsonStreamWriter, WritesTheStoredFormByteForByte)
{
    const struct {
        const char* name;
        std::function<void(Tree&)> change;
    } cases[] = {
        {"defaults", [](Tree&) {}},
        {"every optional present",
         [](Tree& t) {
             t.note = "n";
             t.extra = json::Value{nlohmann::json::parse(R"({"z":1,"a":[true,null,"x\/y",0.5,-3],"m":{}})")};
             t.later = {"x"};
         }},
        {"plain and non-ASCII text", [](Tree& t) { t.title = "数学 é 😀 / ~ \x7F"; }},
        {"escapes", [](Tree& t) { t.title = "q\"b\\s\n\t\r\b\f\x01\x1F end"; }},
        {"malformed UTF-8 becomes U+FFFD", [](Tree& t) { t.title = "a\xC3\x28 \xED\xA0\x80 \xF4\x90\x80\x80 \xC0\xAF z"; }},
        {"truncated sequence at the end", [](Tree& t) { t.note = "abc\xE6\x95"; }},
        {"keys of maps",
         [](Tree& t) {
             t.perCourse = {{"0580", 20}, {"a\"b", -1}, {"数学", 9223372036854775807}};
         }},
        {"sets and lists",
         [](Tree& t) {
             t.tags = {"b", "a", ""}, t.leaves = {{"x", 0.1}, {"y", -2.5e-300}, {"z", 1e300}};
         }},
        {"whole and fractional numbers",
         [](Tree& t) {
             t.score = 999999999999999.0;
             t.when = Date(-0.0);
             // The last two weights are the ends of the range: 5e-324 is the smallest positive
             // double and 1.7976931348623157e308 the largest finite one.
             t.leaves
                 = {{"1e15", 1e15}, {"neg", -123456789.0}, {"third", 1.0 / 3}, {"tiny", 5e-324}, {"max", 1.7976931348623157e308}};
         }},
        {"integer extremes", [](Tree& t) { t.count = std::numeric_limits<std::int64_t>::min(); }},
        {"bytes",
         [](Tree& t) {
             // The first two six-bit groups are 62 and 63, the last entries of a base64 alphabet,
             // and four bytes leave one over after a group of three, so padding comes into play.
             t.blob.data = {0xFB, 0xFF, 0x00, 'a'};
         }},
        {"dates with fractions", [](Tree& t) { t.when = Date(780000000.123456789); }},
    };
    for (const auto& c : cases) {
        auto tree = sampleTree();
        c.change(tree);
        EXPECT_EQ(streamed(tree), json::encode(tree, json::Form::stored)) << c.name;
    }
}

TEST(JsonStreamWriter, FindsEveryByteThatNeedsCareWhereverItStands)
{
    // Eight bytes are tested at once: put each kind of byte at every place of a word and beyond.
    for (const std::string special : {"\"", "\\", "\n", "\x1F", "\x7F", "\xC3\xA9", "\xE6\x95\xB0", "\xFF", "\xC3"}) {
        // Seventeen filler bytes are split around the special one: at = 0 puts it first, at = 8 at
        // the start of the second word, and at = 17 at the very end, where a lone \xC3 is cut off
        // by the end of the string.
        for (std::size_t at = 0; at <= 17; ++at) {
            auto tree = sampleTree();
            tree.title = std::string(at, 'a') + special + std::string(17 - at, 'b');
            EXPECT_EQ(streamed(tree), json::encode(tree)) << at;
        }
    }
}

TEST(JsonStreamWriter, RefusesNonFiniteNumbersLikeTheDocumentWriter)
{
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        auto tree = sampleTree();
        tree.leaves.push_back({"bad", bad});
        EXPECT_THROW(streamed(tree), std::domain_error);
        EXPECT_THROW(json::encode(tree), std::domain_error);
    }
}

} // namespace
} // namespace learnkit
