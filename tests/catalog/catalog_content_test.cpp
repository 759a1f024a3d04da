#include "learnkit/records/knowledge_catalog.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace learnkit {
namespace {

TEST(ShippedCatalog, DecodesWithUniqueIdsInKnownChapters)
{
    const auto& points = KnowledgeCatalog::points();
    ASSERT_GT(points.size(), 250u);
    std::set<std::string> ids;
    for (const auto& p : points) {
        EXPECT_TRUE(ids.insert(p.id).second) << "duplicate id " << p.id;
        const auto* course = CambridgeCurriculum::course(p.chapterID());
        ASSERT_NE(course, nullptr) << p.id;
        EXPECT_EQ(course->id, p.courseCode) << p.id;
        EXPECT_FALSE(p.title.empty()) << p.id;
        EXPECT_FALSE(p.syllabusID.empty()) << p.id;
        EXPECT_FALSE(p.targetRequirement) << p.id;
        if (p.courseCode == "0500") {
            EXPECT_TRUE(p.syllabusID.starts_with("R") || p.syllabusID.starts_with("W")) << p.id;
        }
        if (!course->tiered) {
            EXPECT_TRUE(p.tiers.empty()) << p.id;
        }
    }
}

TEST(ShippedCatalog, EveryUnitHasPointsAndTieredUnitsHaveCorePoints)
{
    std::map<std::string, int> all, core;
    for (const auto& p : KnowledgeCatalog::points()) {
        ++all[p.chapterID()];
        if (p.admits(CourseTier::core)) ++core[p.chapterID()];
    }
    for (const auto& course : CambridgeCurriculum::courses())
        for (const auto& chapter : course.chapters()) {
            EXPECT_GT(all[chapter.id], 0) << chapter.id;
            if (course.tiered) {
                EXPECT_GT(core[chapter.id], 0) << chapter.id;
            }
        }
}

TEST(ShippedCatalog, RequirementsAreWellFormed)
{
    for (const auto& p : KnowledgeCatalog::points()) {
        for (auto page : p.referencePages) EXPECT_GE(page, 0) << p.id;
        std::set<std::string> keys;
        for (const auto& r : p.requirements.value_or(std::vector<RequirementSelector>{})) {
            EXPECT_TRUE(keys.insert(r.key()).second) << p.id << " repeats " << r.key();
            EXPECT_EQ(r.kind.find(':'), std::string::npos) << p.id;
            EXPECT_FALSE(r.kind.empty()) << p.id;
            for (auto page : r.referencePages) EXPECT_GE(page, 0) << p.id;
        }
        // A point every tier can practise has at least one requirement a Core student is asked.
        if (p.tiers.empty() && p.requirements && !p.requirements->empty()) {
            EXPECT_TRUE(KnowledgeCatalog::targets({p}, CourseTier::core).front().targetRequirement) << p.id;
        }
    }
}

} // namespace
} // namespace learnkit
