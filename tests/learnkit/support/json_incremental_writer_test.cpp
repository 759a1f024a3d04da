#include "learnkit/support/json_incremental_writer.hpp"
#include "learnkit/support/json_stream_reader.hpp"
#include "support/json_tree_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace learnkit {
namespace {

using testsupport::Leaf;
using testsupport::Tree;

Tree sampleTree()
{
    Tree t;
    t.title = "t";
    t.id = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    t.leaves = {{"a", std::nullopt}, {"b", 1.5}, {"c", -2.0}};
    t.later = {"x", "y"};
    return t;
}

// A writer and the file it writes: each plan spliced from the text last written, and taken as written.
struct Written {
    json::IncrementalWriter<Tree> writer;
    std::string text;

    const std::string& write(const Tree& tree, const RecordChanges& changes)
    {
        text = writer.plan(tree, changes).assemble(text);
        writer.written();
        return text;
    }
    std::size_t encodedLastTime() const { return writer.encodedLastTime(); }
};

// One writer goes through every step, each told to the changes as the records component tells its
// lists' changes; after each, its text must be what a fresh encode gives.
TEST(JsonIncrementalWriter, EveryWriteGivesTheBytesOfAFreshEncode)
{
    RecordChanges changes;
    const auto element = [&](const char* field, std::size_t index) { changes.tracker(field).element(index); };
    const auto whole = [&](const char* field) { changes.tracker(field).whole(); };
    const struct {
        const char* name;
        std::function<void(Tree&)> change;
        std::size_t encoded; // fields and list elements encoded again
    } steps[] = {
        {"unchanged", [](Tree&) {}, 0},
        {"appended leaf",
         [&](Tree& t) {
             t.leaves.push_back({"d", 4.0}), element("leaves", 3);
         },
         1},
        {"last leaf changed", [&](Tree& t) { t.leaves.back().weight = 4.25, element("leaves", 3); }, 1},
        {"first leaf changed", [&](Tree& t) { t.leaves.front().name = "a2", element("leaves", 0); }, 1},
        {"a middle leaf changed and one added",
         [&](Tree& t) {
             t.leaves[1].weight.reset(), element("leaves", 1);
             t.leaves.push_back({"e", 5.0}), element("leaves", 4);
         },
         2},
        {"leaves cut off at the end (seen by the length alone)", [](Tree& t) { t.leaves.resize(3); }, 0},
        {"all leaves removed", [&](Tree& t) { t.leaves.clear(), whole("leaves"); }, 0},
        {"leaves back",
         [&](Tree& t) {
             t.leaves = {{"p", 0.5}, {"q", std::nullopt}}, whole("leaves");
         },
         2},
        {"a scalar before the lists", [&](Tree& t) { t.count = 7, whole("count"); }, 1},
        {"an optional appears", [&](Tree& t) { t.note = "n\"ote", whole("note"); }, 1},
        {"the optional goes", [&](Tree& t) { t.note.reset(), whole("note"); }, 0},
        {"an opaque value appears",
         [&](Tree& t) { t.extra = json::Value{nlohmann::json::parse(R"({"k":[1,2]})")}, whole("extra"); }, 1},
        {"the last list grows", [&](Tree& t) { t.later.push_back("z"), element("later", t.later.size() - 1); }, 1},
        {"the last list empties", [&](Tree& t) { t.later.clear(), whole("later"); }, 0},
        {"two places at once",
         [&](Tree& t) {
             t.leaves.push_back({"r", 1e300}), element("leaves", 2);
             t.tags.insert("new"), whole("tags");
             t.later = {"w"}, whole("later");
         },
         3},
        {"a string that needs escapes", [&](Tree& t) { t.leaves[0].name = "数学\n/\x01", element("leaves", 0); }, 1},
        {"a leaf removed in the middle (the list rewritten)",
         [&](Tree& t) { t.leaves.erase(t.leaves.begin() + 1), whole("leaves"); }, 2},
        {"a leaf changed back as it was (still told)", [&](Tree& t) { t.leaves[1].name = "r", element("leaves", 1); }, 1},
    };
    auto tree = sampleTree();
    Written writer;
    EXPECT_EQ(writer.write(tree, changes), json::encode(tree));
    for (const auto& step : steps) {
        step.change(tree);
        EXPECT_EQ(writer.write(tree, changes), json::encode(tree)) << step.name;
        EXPECT_EQ(writer.encodedLastTime(), step.encoded) << step.name;
    }
}

TEST(JsonIncrementalWriter, AnotherRecordOrOneChangedWithoutTellingHowIsWrittenWhole)
{
    auto tree = sampleTree();
    RecordChanges changes;
    Written writer;
    writer.write(tree, changes);
    const auto everyField = writer.encodedLastTime();

    auto copy = tree; // a record of its own (a store read again, a restore)
    copy.title = "copy";
    copy.leaves[1].name = "B";
    const RecordChanges copied;
    EXPECT_EQ(writer.write(copy, copied), json::encode(copy));
    EXPECT_EQ(writer.encodedLastTime(), everyField);

    tree.leaves[2].name = "C";
    changes.everything();
    EXPECT_EQ(writer.write(tree, changes), json::encode(tree));
    EXPECT_EQ(writer.encodedLastTime(), everyField);
    changes.tracker("leaves").element(0);
    tree.leaves[0].name = "A";
    EXPECT_EQ(writer.write(tree, changes), json::encode(tree));
    EXPECT_EQ(writer.encodedLastTime(), 1u);
}

TEST(JsonIncrementalWriter, AfterARefusedNumberTheNextWriteStartsAfresh)
{
    auto tree = sampleTree();
    RecordChanges changes;
    Written writer;
    writer.write(tree, changes);
    tree.leaves.push_back({"bad", std::nan("")});
    changes.tracker("leaves").element(3);
    EXPECT_THROW(writer.write(tree, changes), std::domain_error);
    tree.leaves.back().weight = 2;
    changes.tracker("leaves").element(3);
    EXPECT_EQ(writer.write(tree, changes), json::encode(tree));
    tree.leaves.push_back({"next", 3.0});
    changes.tracker("leaves").element(4);
    EXPECT_EQ(writer.write(tree, changes), json::encode(tree));
    EXPECT_EQ(writer.encodedLastTime(), 1u);
}

TEST(JsonIncrementalWriter, SeesAChangeThatKeepsTheEncodedLength)
{
    // Same length, same position: only the change told says the bytes are old.
    auto tree = sampleTree();
    RecordChanges changes;
    Written writer;
    writer.write(tree, changes);
    tree.leaves[1].name = "B";
    tree.leaves[1].weight = 2.5;
    changes.tracker("leaves").element(1);
    EXPECT_EQ(writer.write(tree, changes), json::encode(tree));
    tree.id = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5e");
    changes.tracker("id").whole();
    EXPECT_EQ(writer.write(tree, changes), json::encode(tree));
}

// A text read from a file, laid out by the reader: the writer keeps that text's bytes of what did not
// change, whatever spacing or unknown members it has, and writes whole a text it cannot follow.
TEST(JsonIncrementalWriter, AWriterSeededFromATextReadKeepsItsBytesOfWhatDidNotChange)
{
    const auto canonical = json::encode(sampleTree());
    const auto replaced = [](std::string text, std::string_view from, std::string_view to) {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
        return text;
    };
    // The first two members ("title", then "count") swapped.
    const auto first = canonical.find(',');
    const auto second = canonical.find(',', first + 1);
    const auto swapped = "{" + canonical.substr(first + 1, second - first - 1) + "," + canonical.substr(1, first - 1) + canonical.substr(second);
    const struct {
        const char* name;
        std::string text;
        bool followed;
    } texts[] = {
        {"as written", canonical, true},
        {"spaced", " " + replaced(replaced(replaced(canonical, ",", " ,\n "), ":", " : "), "[", "[ ") + "\n", true},
        {"an unknown member and a null first", "{\"zzz\":[1,{\"k\":2}],\"note\":null," + canonical.substr(1), true},
        {"members out of order", swapped, false},
    };
    for (const auto& t : texts) {
        json::Layout layout;
        auto tree = json::decodeStream<Tree>(t.text, {}, &layout);
        EXPECT_EQ(layout.fields.empty(), !t.followed) << t.name;
        RecordChanges changes;
        json::IncrementalWriter<Tree> writer;
        writer.seed(layout, changes.mark(), t.text, &tree);
        tree.leaves.push_back({"d", 4.0}), changes.tracker("leaves").element(3);
        tree.leaves[0].name = "a2", changes.tracker("leaves").element(0);
        tree.count = 9, changes.tracker("count").whole();
        const auto splice = writer.plan(tree, changes);
        EXPECT_EQ(splice.keepsOld(), t.followed) << t.name;
        const auto written = splice.assemble(t.text);
        EXPECT_EQ(json::decode<Tree>(written), tree) << t.name;
        if (t.text == canonical) {
            EXPECT_EQ(written, json::encode(tree)) << t.name;
        }
        if (t.followed) {
            EXPECT_EQ(writer.encodedLastTime(), 3u) << t.name;
        }
    }
}

// A plan that was not written leaves the text before it as the one the next plan keeps bytes of.
TEST(JsonIncrementalWriter, APlanNotWrittenLeavesTheTextBeforeIt)
{
    auto tree = sampleTree();
    RecordChanges changes;
    Written file;
    file.write(tree, changes);
    tree.leaves.push_back({"d", 4.0}), changes.tracker("leaves").element(3);
    file.writer.plan(tree, changes);
    file.writer.notWritten();
    tree.later.push_back("z"), changes.tracker("later").element(2);
    EXPECT_EQ(file.write(tree, changes), json::encode(tree));
    EXPECT_EQ(file.encodedLastTime(), 2u);
}

} // namespace
} // namespace learnkit
