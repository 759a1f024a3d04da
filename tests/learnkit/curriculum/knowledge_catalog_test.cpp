/*
 * Checks how syllabus points are loaded and narrowed down to the next one to practise. Loading
 * yields the points, eligible keeps those of a course, chapter and tier, targets splits them into
 * single requirements, and next picks one of the least practised. The coverage key links these
 * steps, because the practice counts given to next are looked up by it. Several expectations
 * depend on the content of the linked catalogue, so a change to that data can fail them.
 */
#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/sequence_random.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

// Reduces points to their coverage keys, so that a comparison shows both which targets came out
// and in what order.
std::vector<std::string> keys(const std::vector<KnowledgePoint>& points)
{
    std::vector<std::string> result;
    for (const auto& p : points) result.push_back(p.coverageKey());
    return result;
}

TEST(KnowledgeCatalog, LoadsTheLinkedCatalogue)
{
    const auto& points = KnowledgeCatalog::points();
    // The assertion ends the test here if loading failed, before front() is called on an empty
    // vector.
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front().id, "0580-1.1");
    EXPECT_EQ(points.front().chapterID(), "cambridge-2027-0580-1");
    EXPECT_FALSE(points[1].requirements); // missing requirements decode as absent
    EXPECT_NE(KnowledgeCatalog::point("0653-B1.1"), nullptr);
}

// Loading is all or nothing and reports failure by an empty result, not by an exception. Most of
// the bad texts put the good element first, to show that it is dropped along with the faulty one.
TEST(KnowledgeCatalog, AnyBadElementEmptiesTheWholeCatalogue)
{
    const std::string good
        = R"({"id":"a","courseCode":"0580","unitID":"1","syllabusID":"C1.1","title":"t","tiers":[],"referencePages":[1]})";
    // Proves that the sample element loads by itself, so the failures below come from what is
    // added around it.
    EXPECT_EQ(KnowledgeCatalog::load("[" + good + "]").size(), 1u);
    const std::string bad[] = {
        "{\"points\":[" + good + "]}",
        "[" + good
            + R"(,{"id":"b","courseCode":"0580","unitID":"1","syllabusID":"x","title":"t","tiers":["core"],"referencePages":[]}])",
        "[" + good
            + R"(,{"id":"b","courseCode":"0580","unitID":"1","syllabusID":"x","title":"t","tiers":[],"referencePages":[1.5]}])",
        "[" + good + R"(,{"id":"b","courseCode":"0580","unitID":"1","title":"t","tiers":[],"referencePages":[]}])",
        "[" + good,
        "",
    };
    for (const auto& text : bad) EXPECT_TRUE(KnowledgeCatalog::load(text).empty()) << text;
}

// At Extended, Core requirements apply as well; at Core, Extended ones are dropped. The point with
// requirements 1, 2 and 3 thus gives three targets at Extended but only 1 and 3 at Core, in their
// original order. A point without an applicable requirement is passed through whole, with its bare
// id as the key.
TEST(KnowledgeCatalog, TargetsExpandRequirementsThatApplyAtTheTier)
{
    const auto* mixed = KnowledgeCatalog::point("0580-1.1"); // Core 1, Extended 2, Core 3
    const auto* plain = KnowledgeCatalog::point("0580-1.2"); // no requirements
    const auto* extendedOnly = KnowledgeCatalog::point("0580-2.1");
    // A lookup that finds nothing gives null, so this must hold before the pointers are
    // dereferenced.
    ASSERT_TRUE(mixed && plain && extendedOnly);

    EXPECT_EQ(keys(KnowledgeCatalog::targets({*mixed}, CourseTier::extended)),
              (std::vector<std::string>{"0580-1.1:Core:Content:1", "0580-1.1:Extended:Content:2", "0580-1.1:Core:Content:3"}));
    EXPECT_EQ(keys(KnowledgeCatalog::targets({*mixed, *plain, *extendedOnly}, CourseTier::core)),
              (std::vector<std::string>{"0580-1.1:Core:Content:1", "0580-1.1:Core:Content:3", "0580-1.2", "0580-2.1"}));
    const auto unchanged = KnowledgeCatalog::targets({*extendedOnly}, CourseTier::core);
    ASSERT_EQ(unchanged.size(), 1u);
    EXPECT_EQ(unchanged.front(), *extendedOnly);
}

TEST(KnowledgeCatalog, EligibleFiltersByCourseChapterAndTier)
{
    const std::set<std::string> units12{"cambridge-2027-0580-1", "cambridge-2027-0580-2"};
    auto ids = [](const std::vector<KnowledgePoint>& points) {
        std::vector<std::string> r;
        for (const auto& p : points) r.push_back(p.id);
        return r;
    };
    // The result keeps the catalogue's order: 2.13 stands before 2.1, which sorting by id would
    // reverse.
    EXPECT_EQ(ids(KnowledgeCatalog::eligible("0580", CourseTier::extended, units12)),
              (std::vector<std::string>{"0580-1.1", "0580-1.2", "0580-2.13", "0580-2.1"}));
    // Core loses 2.13 but keeps 2.1, even though targets finds no Core requirement in that point.
    EXPECT_EQ(ids(KnowledgeCatalog::eligible("0580", CourseTier::core, units12)),
              (std::vector<std::string>{"0580-1.1", "0580-1.2", "0580-2.1"}));
    // An empty set of chapters selects nothing; it does not mean all chapters.
    EXPECT_TRUE(KnowledgeCatalog::eligible("0580", CourseTier::core, {}).empty());
    EXPECT_TRUE(KnowledgeCatalog::eligible("0653", CourseTier::core, units12).empty());
}

TEST(KnowledgeCatalog, NextChoosesAmongTheLeastPractisedAtRandom)
{
    KnowledgePoint a, b, c;
    a.id = "A";
    b.id = "B";
    c.id = "C";
    // C has no entry and counts as 0, which ties it with B. A, at 2, is out of the draw while
    // either of them is available.
    const std::map<std::string, std::int64_t> counts{{"A", 2}, {"B", 0}};
    // The scripted values pick the first and then the second of the tied points, B and C.
    testsupport::SequenceRandom random({0, 1});
    EXPECT_EQ(KnowledgeCatalog::next({a, b, c}, counts, {}, random).id, "B");
    EXPECT_EQ(KnowledgeCatalog::next({a, b, c}, counts, {}, random).id, "C");

    std::map<std::string, int> seen;
    // Without a scripted source the draw is random. An even split gives about 200 each with a
    // standard deviation of 10, so the bound of 100 leaves ample room against chance failures.
    for (int i = 0; i < 400; ++i) ++seen[KnowledgeCatalog::next({a, b, c}, counts, {}).id];
    EXPECT_EQ(seen.count("A"), 0u);
    EXPECT_GT(seen["B"], 100);
    EXPECT_GT(seen["C"], 100);

    // The third argument excludes ids before the lowest count is sought. With B and C excluded, A
    // is chosen despite its count of 2.
    EXPECT_EQ(KnowledgeCatalog::next({a, b, c}, counts, {"B"}).id, "C");
    EXPECT_EQ(KnowledgeCatalog::next({a, b, c}, counts, {"B", "C"}).id, "A");
    try {
        KnowledgeCatalog::next({a, b}, counts, {"A", "B"});
        // Reached only if next returned a point although both were excluded.
        FAIL();
    } catch (const StudyError& e) {
        EXPECT_STREQ(e.what(), "所选范围没有对应层级的考点。");
    }
    EXPECT_THROW(KnowledgeCatalog::next({}, counts, {}), StudyError);
}

TEST(KnowledgeCatalog, CountsAreKeyedPerTarget)
{
    const auto targets = KnowledgeCatalog::targets({*KnowledgeCatalog::point("0452-1.1")}, CourseTier::core);
    // One practice of requirement 1 must not count for its sibling. Requirement 2 is then the only
    // least practised target, so the result is certain without a scripted random source.
    const std::map<std::string, std::int64_t> counts{{"0452-1.1:Core:Content:1", 1}};
    EXPECT_EQ(KnowledgeCatalog::next(targets, counts, {}).coverageKey(), "0452-1.1:Core:Content:2");
}

TEST(KnowledgeCatalog, PointJsonOmitsAbsentRequirementFields)
{
    const auto* plain = KnowledgeCatalog::point("0580-1.2");
    const auto text = json::encode(*plain);
    EXPECT_EQ(text.find("requirements"), std::string::npos);
    // The selector need not match a requirement of the point: number 7 in group K is taken as
    // given and appears in the key.
    const auto focused = KnowledgeCatalog::point("0580-1.1")->focused(RequirementSelector{CourseTier::core, 7, "K", {2}});
    EXPECT_EQ(focused.coverageKey(), "0580-1.1:Core:K:7");
    EXPECT_EQ(json::decode<KnowledgePoint>(json::encode(focused)), focused);
}

} // namespace
} // namespace learnkit
