/*
 * Checks how paperWorks gives the slots of a paper their knowledge points and excerpts. Random
 * words are scripted and the syllabus source counts its calls, so the first test can follow units
 * and targets through a whole paper, and the second can show that a paper without any point to
 * choose from fails before an excerpt is requested.
 */
#include "learnkit/ai/paper_points.hpp"
#include "learnkit/curriculum/daily_papers.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/model_engine_fixture.hpp"
#include "support/sequence_random.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

TEST(PaperPointsTest, UnitsRotateInTheirDrawnOrderAndUnusedTargetsComeFirst)
{
    const auto blueprint = ExamBlueprints::papers("0580", CourseTier::core).front();
    // Two units take turns, so 8 slots give unit 1 at least four turns for its three targets and
    // force a repeat.
    ASSERT_GE(blueprint.slots.size(), 8u);
    for (const std::uint64_t word : {0u, 1u}) {
        SCOPED_TRACE(word);
        testsupport::FixedSyllabusSource source;
        testsupport::SequenceRandom random({word});
        const auto works = paperWorks(blueprint, CourseTier::core, source, random, {});

        ASSERT_EQ(works.size(), blueprint.slots.size());
        // One excerpt is fetched per slot, even where a target comes up again.
        EXPECT_EQ(source.calls.load(), static_cast<int>(works.size()));
        EXPECT_NE(works[0].point.unitID, works[1].point.unitID);
        std::map<std::string, std::set<std::string>> keysOfUnit;
        for (std::size_t i = 0; i < works.size(); ++i) {
            EXPECT_EQ(works[i].slot, blueprint.slots[i]);
            // Slots 0 and 1 fix the order of the two units; even slots must follow the first and
            // odd slots the second.
            EXPECT_EQ(works[i].point.unitID, works[i % 2].point.unitID) << i;
            EXPECT_EQ(works[i].reference, source.referenceText);
            keysOfUnit[works[i].point.unitID].insert(works[i].point.coverageKey());
        }
        // Unit 1 of the test catalogue has three core targets: slots 0, 2 and 4 take one each before any repeats.
        const auto unit1 = works[0].point.unitID == "1" ? 0u : 1u;
        const std::set<std::string> firstThree{works[unit1].point.coverageKey(), works[unit1 + 2].point.coverageKey(),
                                               works[unit1 + 4].point.coverageKey()};
        EXPECT_EQ(firstThree.size(), 3u);
        EXPECT_EQ(keysOfUnit["1"].size(), 3u);
    }
}

TEST(PaperPointsTest, ARangeWithoutPointsFailsBeforeAnyExcerpt)
{
    auto daily = DailyPaperBlueprints::make("0580", CourseTier::core, 30, {CambridgeCurriculum::chapterID("0580", "1")});
    // An empty list is not the same as no list: it selects no chapter at all, so no point is left.
    daily.dailyChapterIDs = std::vector<std::string>{};
    auto unknown = ExamBlueprints::papers("0580", CourseTier::core).front();
    unknown.courseCode = "9999";
    struct Case {
        PaperBlueprint blueprint;
        std::string message;
    };
    for (const auto& c : {Case{daily, "所选范围没有适用考点，请重新选择章节。"}, Case{unknown, "模拟卷课程不在课程表中。"}}) {
        testsupport::FixedSyllabusSource source;
        testsupport::SequenceRandom random({0});
        try {
            paperWorks(c.blueprint, CourseTier::core, source, random, {});
            ADD_FAILURE() << "works made";
        } catch (const StudyError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(source.calls.load(), 0);
    }
}

} // namespace
} // namespace learnkit
