/*
 * Compares the streaming JSON reader with the document reader, json::decode, which serves as the
 * reference. Texts are mostly built from one valid base document by replacing or adding members,
 * then go through two checks: tryDecode shows whether the stream reader coped by itself, and
 * expectSameOutcome shows that decodeStream ends with the reference's value or error message. Both
 * are needed because decodeStream still has an answer where tryDecode gives up. Later tests add
 * writer output, long lists, progress reports and recorded element positions, and one drives the
 * Cursor directly.
 */
#include "learnkit/support/json_stream_reader.hpp"
#include "support/json_tree_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace learnkit {
namespace {

using testsupport::Leaf;
using testsupport::Tree;

// Every required key, with values the stream reader handles.
const std::vector<std::pair<std::string, std::string>> baseMembers{
    {"title", R"("t")"},      {"count", "3"},
    {"score", "1.5"},         {"done", "true"},
    {"shade", R"("dark")"},   {"leaves", R"([{"name":"a"}])"},
    {"when", "780000000.25"}, {"id", R"("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")"},
    {"blob", R"("Zm9v")"},    {"perCourse", R"({"0580":20})"},
    {"tags", R"(["b","a"])"},
};

// The base document with some members replaced (same key) or added (new key), in the base's key order.
std::string with(const std::vector<std::pair<std::string, std::string>>& changes)
{
    // Works on a copy, so baseMembers stays as it is for the next caller. A key already present is
    // overwritten where it stands, so the result has no repeated top-level key; tests that need
    // one go through appended.
    auto members = baseMembers;
    for (const auto& change : changes) {
        auto it = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == change.first; });
        if (it == members.end())
            members.push_back(change);
        else
            it->second = change.second;
    }
    std::string text = "{";
    // A size above 1 means a member already follows the opening brace, so a comma goes first. Keys
    // and values are pasted in as raw JSON, which lets a case carry its own escapes or malformed
    // text.
    for (const auto& [key, value] : members) text += (text.size() > 1 ? ",\"" : "\"") + key + "\":" + value;
    return text + "}";
}

// Must stay below baseMembers: namespace-scope objects of one source file are initialised in order
// of definition, and with() reads that list.
const std::string base = with({});

// Both readers agree: the same value, or the same error.
void expectSameOutcome(const std::string& text, const char* name)
{
    std::optional<Tree> document;
    std::string documentError;
    try {
        document = json::decode<Tree>(text);
    } catch (const json::Error& e) {
        documentError = e.what();
    }
    try {
        const auto streamed = json::decodeStream<Tree>(text);
        ASSERT_TRUE(document) << name << ": the document reader failed with " << documentError;
        EXPECT_EQ(streamed, *document) << name;
    } catch (const json::Error& e) {
        // A failure counts as equal only when the document reader failed too and the message
        // matches word for word.
        EXPECT_FALSE(document) << name;
        EXPECT_EQ(e.what(), documentError) << name;
    }
}

// The base document with raw members after its own, so that keys may repeat.
std::string appended(std::string_view members) { return base.substr(0, base.size() - 1) + "," + std::string(members) + "}"; }

TEST(JsonStreamReader, ReadsWhatTheDocumentReaderReadsWithoutGivingUp)
{
    // substr(13) cuts {"title":"t", off the base (1 + 7 + 1 + 3 + 1 characters), so the
    // white-space case can write that member afresh and carry on at "count". Changing the title in
    // baseMembers would shift this cut.
    const std::pair<const char*, std::string> cases[] = {
        {"plain", base},
        {"white space everywhere", " \n{ \"title\" :\t\"t\" ,\r\n" + base.substr(13) + " \n"},
        {"escapes", with({{"note", R"("q\"b\\s\/n\n\t\r\b\f \u00e9\u4e2d\ud83d\ude00 \u0000")"}})},
        {"raw UTF-8", with({{"note", "\"数学 é 😀\""}})},
        {"numbers",
         with({{"leaves", R"([{"name":"a","weight":-0.5},{"name":"b","weight":1e-3},{"name":"c","weight":2E+2},)"
                          R"({"name":"d","weight":-7},{"name":"e","weight":-0},{"name":"f","weight":123456789012345678}])"}})},
        {"nulls for optional keys", with({{"note", "null"}, {"extra", "null"}, {"later", "null"}})},
        {"unknown keys of every kind",
         with({{"x", R"({"a":[1,2.5e3,{"b":null}],"c":"\u0041"})"}, {"y", "[]"}, {"z", "false"}, {"w", "-0"}})},
        {"opaque value", with({{"extra", R"({"z":1,"a":[true,"x",{"n":null}],"f":0.1})"}})},
        {"later list", with({{"later", R"(["x","y"])"}})},
        {"empty containers", with({{"leaves", "[]"}, {"perCourse", "{}"}, {"tags", "[]"}, {"blob", R"("")"}})},
        {"repeated set elements", with({{"tags", R"(["a","a","b"])"}})},
        {"upper-case UUID", with({{"id", R"("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")"}})},
        {"integer extremes", with({{"count", "-9223372036854775808"}})},
    };
    for (const auto& [name, text] : cases) {
        // decodeStream alone could not prove this, as its answer may come from the document
        // reader; a filled result from tryDecode shows that the stream reader took the text
        // itself.
        EXPECT_TRUE(json::stream::tryDecode<Tree>(text)) << name;
        expectSameOutcome(text, name);
    }
}

TEST(JsonStreamReader, GivesUpOnWhatItDoesNotHandleAndKeepsTheDocumentReadersAnswer)
{
    // The integer limit meets the accepted case above: 9223372036854775808 is one more than a
    // signed 64-bit integer holds, while -9223372036854775808 still fits. Likewise 1e400 is
    // well-formed JSON but exceeds the largest double, about 1.8e308.
    const std::pair<const char*, std::string> cases[] = {
        // Valid for the document reader, left to it.
        {"byte order mark", "\xEF\xBB\xBF" + base},
        {"whole fraction for an integer", with({{"count", "3.0"}})},
        {"exponent for an integer", with({{"count", "1e2"}})},
        {"escaped key", with({{"n\\u006fte", R"("x")"}})},
        {"unsigned beyond 64-bit signed for a double", with({{"score", "18446744073709551615"}})},
        // Errors, reported as the document reader reports them.
        {"repeated key", appended(R"("title":"second")")},
        {"repeated key then null", appended(R"("later":["a"],"later":null)")},
        {"repeated map key", with({{"perCourse", R"({"a":1,"a":2})"}})},
        {"repeated unknown key", appended(R"("x":1,"x":2)")},
        {"repeated key inside an unknown value", with({{"x", R"([{"a":1,"a":1}])"}})},
        {"repeated key inside an opaque value", with({{"extra", R"({"z":{"a":1,"a":2}})"}})},
        {"missing required key", R"({"title":"t"})"},
        {"null required key", with({{"title", "null"}})},
        {"wrong type", with({{"count", R"("3")"}})},
        {"fraction for an integer", with({{"count", "2.5"}})},
        {"integer overflow", with({{"count", "9223372036854775808"}})},
        {"unknown enumeration name", with({{"shade", R"("Dark")"}})},
        {"bad UUID", with({{"id", R"("e621e1f8")"}})},
        {"bad base64", with({{"blob", R"("Zm9")"}})},
        {"malformed unknown value", with({{"x", "[1,]"}})},
        {"malformed opaque value", with({{"extra", R"({"a":})"}})},
        {"trailing junk", base + " x"},
        {"two documents", base + base},
        {"control character in a string", with({{"note", "\"a\x01\""}})},
        {"invalid UTF-8", with({{"note", "\"a\xC3\x28\""}})},
        {"overlong UTF-8", with({{"note", "\"\xC0\xAF\""}})},
        {"UTF-8 surrogate", with({{"note", "\"\xED\xA0\x80\""}})},
        {"lone high surrogate escape", with({{"note", R"("\ud83d")"}})},
        {"lone low surrogate escape", with({{"note", R"("\ude00x")"}})},
        {"bad escape", with({{"note", R"("\x41")"}})},
        {"leading zero", with({{"score", "01"}})},
        {"bare fraction", with({{"score", ".5"}})},
        {"infinite number", with({{"score", "1e400"}})},
        {"truncated", base.substr(0, base.size() - 1)},
        {"not an object", "[]"},
        {"empty", ""},
    };
    for (const auto& [name, text] : cases) {
        // An empty result is no verdict on the text: 3.0 for count is passed over here yet decodes
        // in the next check, while 2.5 must give an error there.
        EXPECT_FALSE(json::stream::tryDecode<Tree>(text)) << name;
        expectSameOutcome(text, name);
    }
}

TEST(JsonStreamReader, ReadsBackWhatTheWriterWrites)
{
    Tree tree = json::decode<Tree>(
        with({{"note", R"("line\nbreak \"quoted\" 数学")"}, {"extra", R"({"k":[1,2]})"}, {"later", R"(["z"])"}}));
    tree.leaves.push_back({"with weight", 0.1});
    for (const auto form : {json::Form::stored, json::Form::exported, json::Form::canonical}) {
        const auto text = json::encode(tree, form);
        const auto streamed = json::stream::tryDecode<Tree>(text);
        ASSERT_TRUE(streamed) << text;
        EXPECT_EQ(*streamed, tree);
    }
}

// Long lists are reserved ahead (from the size of their first elements) and the reader tells, between
// elements, how far it has read: what it then reads is the same.
TEST(JsonStreamReader, LongListsReadTheSameAndTellHowFarTheReaderHasRead)
{
    auto tree = json::decode<Tree>(base);
    for (int i = 0; i < 3000; ++i) {
        // Names end in zero to six x and each third leaf has no weight, so element sizes differ
        // and an estimate from the first few is not exact: i = 0 gives "leaf " without a weight, i
        // = 1 gives "leaf x" with 0.5.
        tree.leaves.push_back(
            {"leaf " + std::string(static_cast<std::size_t>(i % 7), 'x'), i % 3 ? std::optional(i * 0.5) : std::nullopt});
        tree.later.push_back(std::to_string(i));
    }
    const auto text = json::encode(tree);
    std::vector<const char*> told;
    const auto streamed = json::stream::tryDecode<Tree>(
        text, [&](const char* at) { told.push_back(at); }, 4096);
    ASSERT_TRUE(streamed);
    EXPECT_EQ(*streamed, tree);
    EXPECT_EQ(json::decodeStream<Tree>(text, [](const char*) {}), tree);

    // Asks for one report per two full steps of 4096 bytes: a text of 100000 bytes gives 100000 /
    // 4096 = 24, then 12 reports. Reports wait for the end of an element, so one per step would be
    // too strict.
    ASSERT_GE(told.size(), text.size() / 4096 / 2);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GE(told.front(), text.data() + 4096);
    for (const char* at : told) {
        ASSERT_LE(at, text.data() + text.size());
        EXPECT_TRUE(*at == ',' || *at == ']') << "told in the middle of an element: " << std::string_view(at, 20);
    }
}

// What finds where each element of a long list ends, with escapes and brackets in strings at every
// place within the blocks it reads at once.
TEST(JsonStreamReader, FindsTheEndOfAnObjectWhateverItsStringsHold)
{
    // A quote ends a string only after an even run of backslashes. In "\\" two precede the last
    // quote, so it closes; in "\\\"{[" three precede the inner quote, so it is text and the
    // brackets behind it do not count towards nesting.
    const std::string strings[] = {R"("a\"}]")", R"("\\")", R"("\\\"{[")", R"("x\\\\")", R"("\u005c\"")", "\"数学\"", R"("}]{[ ]")"};
    for (std::size_t pad = 0; pad < 150; ++pad)
        for (const auto& string : strings) {
            const auto object = "{\"" + std::string(pad, 'k') + "\":[" + string + ",{\"n\":" + string + "}]}";
            const auto text = object + ",{\"next\":1}]";
            json::stream::Cursor c(text);
            EXPECT_EQ(c.skipUnchecked(), object) << object;
            EXPECT_EQ(c.offset(), object.size());
            // Without its last brace the nesting is still one level deep when the text ends, which
            // must throw GiveUp rather than return a partial object.
            const auto unclosed = object.substr(0, object.size() - 1);
            json::stream::Cursor cut(unclosed);
            EXPECT_THROW(cut.skipUnchecked(), json::stream::GiveUp) << object;
        }
}

// Past its first elements a long list of records is read on several threads, this one only finding
// where each element ends: the same records, the same places of its elements, the same errors.
TEST(JsonStreamReader, ALongListOfRecordsReadOnThreadsReadsAsOneThreadWould)
{
    // Returns the elements separately because the tests need the length of each and replace single
    // ones. For i = 8 and nameBytes = 0 the name is "leaf x" (8 % 7 = 1) and the weight is 4.
    const auto encodedLeaves = [](std::size_t count, std::size_t nameBytes) {
        std::vector<std::string> leaves;
        for (std::size_t i = 0; i < count; ++i)
            leaves.push_back(json::encode(Leaf{"leaf " + std::string(nameBytes + i % 7, 'x'), i % 3 ? std::optional(i * 0.5) : std::nullopt}));
        return leaves;
    };
    const auto withLeaves = [](std::vector<std::string> list, std::string_view separator = ",") {
        std::string text;
        // The opening bracket is written with the first element, so the list must not be empty: an
        // empty one would yield just "]".
        for (const auto& element : list) text += (text.empty() ? "[" : std::string(separator)) + element;
        return with({{"leaves", text + "]"}});
    };

    // Many small records, and fewer large ones (the text, not the count, makes those long): the
    // records, and each element's end where the writer placed it.
    for (const auto& leaves : {encodedLeaves(3000, 0), encodedLeaves(300, 8000)}) {
        json::Layout layout;
        const auto text = withLeaves(leaves);
        const auto tree = json::decodeStream<Tree>(text, {}, &layout);
        ASSERT_EQ(tree.leaves.size(), leaves.size());
        EXPECT_EQ(tree, json::decode<Tree>(text));
        const auto& place = layout.fields[5];
        ASSERT_EQ(place.count, leaves.size());
        // Ends are counted from just behind the list's opening bracket and exclude the comma that
        // follows. Elements of 10 and 12 bytes end at 10 and 10 + 1 + 12 = 23.
        std::size_t end = 0;
        for (std::size_t i = 0; i < leaves.size(); ++i) {
            end += leaves[i].size() + (i ? 1 : 0);
            ASSERT_EQ(place.ends[i], end) << i;
        }
    }

    const auto leaves = encodedLeaves(3000, 0);
    const auto withLeaf = [&](std::size_t at, const std::string& leaf, std::string_view separator = ",") {
        auto list = leaves;
        list[at] = leaf;
        return withLeaves(list, separator);
    };
    const std::pair<const char*, std::string> valid[] = {
        {"quotes, backslashes and brackets in strings", withLeaf(2000, R"({"name":"a\\\"}]\\","weight":1})")},
        {"a string ending in backslashes", withLeaf(2999, R"({"name":"\\\\"})")},
        {"white space between elements", withLeaf(1500, leaves[1500], " ,\n ")},
    };
    for (const auto& [name, text] : valid) {
        EXPECT_TRUE(json::stream::tryDecode<Tree>(text)) << name;
        expectSameOutcome(text, name);
    }
    // Some faults disturb the search for element ends itself: the escaped quote in the
    // unterminated string keeps it open past the record's brace. Others, such as a number for the
    // name, leave the brackets balanced and show only when the record is decoded.
    const std::pair<const char*, std::string> faults[] = {
        {"wrong type", withLeaf(2000, R"({"name":3})")},
        {"missing required key", withLeaf(2000, R"({"weight":3})")},
        {"mismatched brackets", withLeaf(2000, R"({"name":"a"])")},
        {"not a record", withLeaf(2000, "17")},
        {"junk after a record", withLeaf(2000, R"({"name":"a"} x)")},
        {"trailing comma", withLeaf(2999, leaves[2999] + ",")},
        {"unterminated string", withLeaf(2999, R"({"name":"a\"})")},
        {"invalid UTF-8", withLeaf(2500, "{\"name\":\"\xC3\x28\"}")},
    };
    for (const auto& [name, text] : faults) {
        // A fault in one element must empty the result for the whole document, not leave a list
        // with a gap.
        EXPECT_FALSE(json::stream::tryDecode<Tree>(text)) << name;
        expectSameOutcome(text, name);
    }
}

} // namespace
} // namespace learnkit
