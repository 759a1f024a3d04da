/*
 * Guards the built-in course catalog against accidental edits and checks the lookups on it. The
 * first test fixes the totals, the order of courses and a few sample entries; the others cover
 * finding a course by chapter id, default tiers and the text form of tiers.
 */
#include "learnkit/records/course_catalog.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

TEST(CourseCatalog, HoldsSixCoursesWithTheirChaptersAndTopics)
{
    const auto& courses = CambridgeCurriculum::courses();
    ASSERT_EQ(courses.size(), 6u);
    std::vector<std::string> ids;
    std::size_t topics = 0;
    for (const auto& c : courses) {
        ids.push_back(c.id);
        for (const auto& u : c.units) {
            topics += u.topics.size();
            for (const auto& t : u.topics) EXPECT_FALSE(t.empty());
        }
    }
    // Order matters here, since the checks below reach courses by position: index 4 is 0653 and
    // index 0 is 0580.
    EXPECT_EQ(ids, (std::vector<std::string>{"0580", "0500", "0264", "0455", "0653", "0452"}));
    EXPECT_EQ(topics, 223u);

    const auto& chapters = CambridgeCurriculum::chapters();
    ASSERT_EQ(chapters.size(), 64u);
    EXPECT_EQ(chapters.front(), (Chapter{"cambridge-2027-0580-1", "数学 · 0580", "1 数与运算"}));
    EXPECT_EQ(chapters.back().id, "cambridge-2027-0452-7");

    const auto& science = courses[4];
    EXPECT_EQ(science.units.size(), 34u);
    EXPECT_EQ(science.units.back().title, "实验技能（跨章节）");
    EXPECT_EQ(science.units[0].topics, std::vector<std::string>{"生命活动与分类"});
    EXPECT_EQ(science.source, "https://www.cambridgeinternational.org/Images/662474-2025-2027-syllabus.pdf");
    EXPECT_EQ(courses[0].syllabus, "2025\u20132027");
}

// Only a complete chapter id finds its course. The id ending in 0580-10 must fail although 0580-1
// is a chapter and a prefix of it; a bare course number, a cut-off id and "exp" in lower case fail
// too.
TEST(CourseCatalog, FindsTheCourseOfAChapterByExactID)
{
    const std::pair<const char*, const char*> cases[] = {{"cambridge-2027-0653-EXP", "0653"},
                                                         {"cambridge-2027-0500-W", "0500"},
                                                         {"cambridge-2027-0580-9", "0580"},
                                                         {"cambridge-2027-0580-10", nullptr},
                                                         {"0580", nullptr},
                                                         {"", nullptr},
                                                         {"cambridge-2027-0653-exp", nullptr},
                                                         {"cambridge-2027-0580-", nullptr}};
    for (const auto& [chapter, course] : cases) {
        const auto* found = CambridgeCurriculum::course(chapter);
        if (course) {
            // Stops before the dereference on the next line if nothing was found.
            ASSERT_NE(found, nullptr) << chapter;
            EXPECT_EQ(found->id, course) << chapter;
        } else {
            EXPECT_EQ(found, nullptr) << chapter;
        }
    }
}

TEST(CourseCatalog, DefaultTiersAndTierNames)
{
    // 0580 is the one course that starts in the extended tier.
    for (const auto& c : CambridgeCurriculum::courses())
        EXPECT_EQ(c.defaultTier(), c.id == "0580" ? CourseTier::extended : CourseTier::core) << c.id;
    EXPECT_EQ(courseTier("Core"), CourseTier::core);
    EXPECT_EQ(courseTier("Extended"), CourseTier::extended);
    // Tier names are matched with their case, so "core" gives no tier.
    EXPECT_FALSE(courseTier("core"));
    EXPECT_EQ(rawValue(CourseTier::extended), "Extended");
    EXPECT_EQ(allCourseTiers.front(), CourseTier::core);
}

} // namespace
} // namespace learnkit
