#include "learnkit/records/rubric.hpp"
#include "learnkit/support/json.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace learnkit {
namespace {

using Ids = std::optional<std::vector<std::string>>;

MarkCriterion criterion(Ids ids, std::string objective = "AO1")
{
    return {"c1", std::move(objective), 1, "r", "e", std::move(ids)};
}

TEST(MarkCriterion, KnowledgeIdsMustBeEligibleForCourseAndTier)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        Ids ids;
        const char* course;
        CourseTier tier;
        std::string objective;
        bool ok;
    };
    const Case cases[] = {
        {"absent, any course", std::nullopt, "9999", CourseTier::core, "AO1", true},
        {"0500 objective id", V{"0500-R1"}, "0500", CourseTier::core, "R1", true},
        {"0500 twice", V{"0500-R1", "0500-R1"}, "0500", CourseTier::core, "R1", false},
        {"0500 other objective", V{"0500-W1"}, "0500", CourseTier::core, "R1", false},
        {"0500 empty", V{}, "0500", CourseTier::core, "R1", false},
        {"plain point id", V{"0580-1.1"}, "0580", CourseTier::core, "AO1", true},
        {"coverage key of a target", V{"0580-1.1:Core:Content:3"}, "0580", CourseTier::core, "AO1", true},
        {"extended requirement asked at core", V{"0580-1.1:Extended:Content:2"}, "0580", CourseTier::core, "AO1", false},
        {"extended requirement at extended", V{"0580-1.1:Extended:Content:2"}, "0580", CourseTier::extended, "AO1", true},
        {"extended-only point at core", V{"0580-2.13"}, "0580", CourseTier::core, "AO1", false},
        {"extended-only point at extended", V{"0580-2.13"}, "0580", CourseTier::extended, "AO1", true},
        {"point of another course", V{"0653-B1.1"}, "0580", CourseTier::core, "AO1", false},
        {"allowed id twice", V{"0580-1.1", "0580-1.1"}, "0580", CourseTier::core, "AO1", false},
        {"empty list", V{}, "0580", CourseTier::core, "AO1", false},
        {"course without points", V{"x"}, "0500x", CourseTier::core, "AO1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(criterion(c.ids, c.objective).validKnowledge(c.course, c.tier), c.ok) << c.what;
}

Stimulus material() { return {"S1", "Data", "", {}, {}, "", ""}; }

TEST(Stimulus, SizeAndShapeLimits)
{
    const auto row = [](std::size_t cells, std::string cell = "x") { return std::vector<std::string>(cells, cell); };
    struct Case {
        const char* what;
        void (*change)(Stimulus&);
        bool ok;
    };
    static auto row20 = row(20);
    const Case cases[] = {
        {"only a title", [](Stimulus&) {}, false},
        {"one-cell table", [](Stimulus& s) { s.table = {{"x"}}; }, true},
        {"100 rows of 20 cells", [](Stimulus& s) { s.table.assign(100, row20); }, true},
        {"101 rows", [](Stimulus& s) { s.table.assign(101, {"x"}); }, false},
        {"21 cells", [](Stimulus& s) { s.table = {std::vector<std::string>(21, "x")}; }, false},
        {"empty row",
         [](Stimulus& s) {
             s.table = {{"x"}, {}};
         },
         false},
        {"ragged rows",
         [](Stimulus& s) {
             s.table = {{"a", "b", "c"}, {"a", "b", "c", "d"}};
         },
         false},
        {"cell of 1000 characters", [](Stimulus& s) { s.table = {{std::string(1000, 'x')}}; }, true},
        {"cell of 1001 characters", [](Stimulus& s) { s.table = {{std::string(1001, 'x')}}; }, false},
        {"text of 30000 Chinese characters",
         [](Stimulus& s) {
             for (int i = 0; i < 30000; ++i) s.text += "字";
         },
         true},
        {"text of 30001 characters", [](Stimulus& s) { s.text = std::string(30001, 'x'); }, false},
        {"200 plot points",
         [](Stimulus& s) {
             s.plot.assign(200, {1, 2});
         },
         true},
        {"201 plot points",
         [](Stimulus& s) {
             s.plot.assign(201, {1, 2});
         },
         false},
        {"infinite coordinate",
         [](Stimulus& s) {
             s.plot = {{1, INFINITY}};
         },
         false},
        {"NaN coordinate",
         [](Stimulus& s) {
             s.plot = {{NAN, 1}};
         },
         false},
        {"no id",
         [](Stimulus& s) {
             s.id.clear();
             s.text = "t";
         },
         false},
        {"no title",
         [](Stimulus& s) {
             s.title.clear();
             s.text = "t";
         },
         false},
    };
    for (const auto& c : cases) {
        auto s = material();
        c.change(s);
        EXPECT_EQ(s.valid(), c.ok) << c.what;
    }
}

TEST(Stimulus, JsonRequiresEveryKey)
{
    auto s = material();
    s.plot = {{1.5, -2}};
    const auto text = json::encode(s);
    EXPECT_EQ(text, R"({"id":"S1","title":"Data","text":"","table":[],"plot":[{"x":1.5,"y":-2}],"xLabel":"","yLabel":""})");
    EXPECT_EQ(json::decode<Stimulus>(text), s);
    EXPECT_THROW(json::decode<Stimulus>(R"({"id":"S1","title":"Data","text":"","table":[],"plot":[],"yLabel":""})"), json::Error);
    const auto c = criterion(std::nullopt);
    EXPECT_EQ(json::encode(c), R"({"id":"c1","objective":"AO1","marks":1,"requirement":"r","expected":"e"})");
}

} // namespace
} // namespace learnkit
