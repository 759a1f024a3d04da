#include "learnkit/support/json_incremental_writer.hpp"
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

// One writer goes through every step; after each, its text must be what a fresh encode gives.
TEST(JsonIncrementalWriter, EveryWriteGivesTheBytesOfAFreshEncode)
{
    const struct {
        const char* name;
        std::function<void(Tree&)> change;
        std::size_t encoded; // fields and list elements encoded again
    } steps[] = {
        {"unchanged", [](Tree&) {}, 0},
        {"appended leaf",
         [](Tree& t) {
             t.leaves.push_back({"d", 4.0});
         },
         1},
        {"last leaf changed", [](Tree& t) { t.leaves.back().weight = 4.25; }, 1},
        {"first leaf changed", [](Tree& t) { t.leaves.front().name = "a2"; }, 1},
        {"a middle leaf changed and one added",
         [](Tree& t) {
             t.leaves[1].weight.reset(), t.leaves.push_back({"e", 5.0});
         },
         2},
        {"leaves removed", [](Tree& t) { t.leaves.resize(3); }, 0},
        {"all leaves removed", [](Tree& t) { t.leaves.clear(); }, 0},
        {"leaves back",
         [](Tree& t) {
             t.leaves = {{"p", 0.5}, {"q", std::nullopt}};
         },
         2},
        {"a scalar before the lists", [](Tree& t) { t.count = 7; }, 1},
        {"an optional appears", [](Tree& t) { t.note = "n\"ote"; }, 1},
        {"the optional goes", [](Tree& t) { t.note.reset(); }, 0},
        {"an opaque value appears", [](Tree& t) { t.extra = json::Value{nlohmann::json::parse(R"({"k":[1,2]})")}; }, 1},
        {"the last list grows", [](Tree& t) { t.later.push_back("z"); }, 1},
        {"the last list empties", [](Tree& t) { t.later.clear(); }, 0},
        {"two places at once",
         [](Tree& t) {
             t.leaves.push_back({"r", 1e300}), t.tags.insert("new"), t.later = {"w"};
         },
         3},
        {"a string that needs escapes", [](Tree& t) { t.leaves[0].name = "数学\n/\x01"; }, 1},
        {"a leaf removed in the middle", [](Tree& t) { t.leaves.erase(t.leaves.begin() + 1); }, 1},
    };
    auto tree = sampleTree();
    json::IncrementalWriter<Tree> writer;
    EXPECT_EQ(writer.write(tree), json::encode(tree));
    for (const auto& step : steps) {
        step.change(tree);
        EXPECT_EQ(writer.write(tree), json::encode(tree)) << step.name;
        EXPECT_EQ(writer.encodedLastTime(), step.encoded) << step.name;
    }
}

TEST(JsonIncrementalWriter, AfterARefusedNumberTheNextWriteStartsAfresh)
{
    auto tree = sampleTree();
    json::IncrementalWriter<Tree> writer;
    writer.write(tree);
    tree.leaves.push_back({"bad", std::nan("")});
    EXPECT_THROW(writer.write(tree), std::domain_error);
    tree.leaves.back().weight = 2;
    EXPECT_EQ(writer.write(tree), json::encode(tree));
    tree.leaves.push_back({"next", 3.0});
    EXPECT_EQ(writer.write(tree), json::encode(tree));
    EXPECT_EQ(writer.encodedLastTime(), 1u);
}

TEST(JsonIncrementalWriter, SeesAChangeThatKeepsTheEncodedLength)
{
    // Same length, same position: only the hash tells the old bytes from the new.
    auto tree = sampleTree();
    json::IncrementalWriter<Tree> writer;
    writer.write(tree);
    tree.leaves[1].name = "B";
    tree.leaves[1].weight = 2.5;
    EXPECT_EQ(writer.write(tree), json::encode(tree));
    tree.id = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5e");
    EXPECT_EQ(writer.write(tree), json::encode(tree));
}

} // namespace
} // namespace learnkit
