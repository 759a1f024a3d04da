/*
 * Runs the practice question provider on scripted random words and compares the questions it
 * returns field by field, then checks the written task table and the sample bank drawn from the
 * same curriculum. Helpers turn the wanted a, b and c into raw words and make one provider call
 * for a single chapter, so a table row can state the numbers its prompt must show. The expected
 * texts depend on the order in which the provider draws: adding, dropping or moving a draw shifts
 * the words after it and changes prompts and question IDs. Separate tests cover the retry limit,
 * the refused chapters and the coverage of the units.
 */
#include "learnkit/curriculum/curriculum_source.hpp"
#include "learnkit/curriculum/practice_templates.hpp"
#include "learnkit/curriculum/sample_bank.hpp"
#include "learnkit/curriculum/written_tasks.hpp"
#include "learnkit/support/crypto.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/sequence_random.hpp"
#include "support/study_outcome.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

using testsupport::SequenceRandom;
constexpr auto core = CourseTier::core;
constexpr auto extended = CourseTier::extended;

std::string chapter(std::string_view course, std::string_view unit) { return CambridgeCurriculum::chapterID(course, unit); }

// Fixed draws for one task: chapter choice, a - 3, b - 4, c - 2, then any further words.
SequenceRandom practiceDraws(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::vector<std::uint64_t> more = {})
{
    // The provider adds the lower bounds back, so a = 3, b = 4, c = 2 becomes the words 0, 0, 0,
    // 0. The subtraction is unsigned: passing an a below 3, a b below 4 or a c below 2 would wrap
    // to a huge word instead of a small one.
    std::vector<std::uint64_t> words{0, a - 3, b - 4, c - 2};
    words.insert(words.end(), more.begin(), more.end());
    return SequenceRandom(words);
}

// Only one chapter is offered, so the chapter word cannot lead anywhere else, and nothing is
// excluded or rejected, so the first composed question is accepted. The source is taken by value
// and lives until the call ends, which matters because the provider draws from the object it is
// given and not from a copy.
Question practice(const std::string& chapterID, CourseTier tier, SequenceRandom random)
{
    return CambridgeQuestionProvider(tier, random).next({chapterID}, std::nullopt, {});
}

TEST(CambridgeQuestionProvider, NumericTemplatesUnderFixedDraws)
{
    struct Case {
        std::string course, unit;
        CourseTier tier;
        std::uint64_t a, b, c;
        std::string prompt;
        double answer, marks;
        std::string unitText;
        // The two probability rows replace this with 0.00051, just above the 0.0005 by which
        // rounding to 3 decimal places can move a value: 0.222 for 20/90 = 0.2222... is still
        // accepted. For answers to 2 decimal places rounding moves the value by at most 0.005,
        // which 0.01 covers.
        double tolerance = 0.01;
    };
    // Each row fixes how a, b and c enter the text. For 0580-2 Extended with 5, 7, 3 the sum in
    // the second equation is 3 * (5 + 1) + 7 = 25, so x is c; for Core, 5 * 3 = 15 stands on the
    // right and x is 7 + 3 = 10. In 0580-6 Core, c scales a 3-4-5 triangle: 3 gives 9, 12 and 15.
    // The paired 0653-P3 and 0653-P4 rows also pin the number format, where tenths print as 0.40
    // or 0.70 but a whole value prints as 1.
    const Case cases[] = {
        {"0580", "1", extended, 3, 10, 2,
         "A laptop costs $300. Its price rises by 10%, then the new price is reduced by 10%. Calculate the final price.\nGive "
         "your answer in $.",
         297, 3, "$"},
        {"0580", "2", extended, 5, 7, 3,
         "The equations are y = 5x + 7 and x + y = 25. Solve simultaneously and enter the value of x.", 3, 3, ""},
        {"0580", "2", core, 5, 7, 3, "Solve 5(x - 7) = 15. Enter x.", 10, 2, ""},
        {"0580", "3", core, 4, 9, 6, "A line passes through (4, 9) and (10, 21). Find its gradient.", 2, 2, ""},
        {"0580", "4", extended, 3, 4, 4,
         "A regular polygon has 7 sides. Calculate each exterior angle. Give your answer to 2 decimal places.\nGive your answer "
         "in degrees.",
         360.0 / 7, 2, "degrees"},
        {"0580", "5", extended, 3, 4, 2,
         "A cylinder has radius 3 cm and height 4 cm. Calculate its volume, using pi = 3.142. Give your answer to 2 decimal "
         "places.\nGive your answer in cm³.",
         113.112, 3, "cm³"},
        {"0580", "6", extended, 6, 8, 2,
         "Two sides of a triangle are 6 cm and 8 cm. Their included angle is 30 degrees. Calculate the area.\nGive your answer "
         "in cm².",
         12, 3, "cm²"},
        {"0580", "6", core, 6, 8, 3,
         "A right-angled triangle has perpendicular sides of 9 cm and 12 cm. Calculate the hypotenuse.\nGive your answer in cm.",
         15, 2, "cm"},
        {"0580", "7", core, 4, 9, 2,
         "Point A is (4, 9). A translation by the vector (2, -3) maps A to B. Enter the y-coordinate of B.", 6, 2, ""},
        {"0580", "8", extended, 5, 5, 2,
         "A bag contains 5 red and 5 blue counters. Two counters are selected without replacement. Calculate the probability "
         "that both are red. Give your answer to 3 decimal places.",
         20.0 / 90, 3, "", 0.00051},
        {"0580", "8", core, 3, 9, 2,
         "A bag contains 3 red and 9 blue counters. Calculate the probability of choosing a blue counter. Give your answer to 3 "
         "decimal places.",
         0.75, 2, "", 0.00051},
        {"0580", "9", core, 10, 4, 2,
         "The mean of 4 values is 10. One additional value is 4. Calculate the new mean to 2 decimal places.", 8.8, 3, ""},
        {"0452", "1", core, 3, 4, 2,
         "A business has assets of $3000 and liabilities of $400. Calculate owner's equity.\nGive your answer in $.", 2600, 2,
         "$"},
        {"0452", "4", core, 3, 4, 3,
         "Equipment costs $3000 and has a residual value of $400. Its useful life is 3 years. Calculate annual straight-line "
         "depreciation to 2 decimal places.\nGive your answer in $.",
         2600.0 / 3, 3, "$"},
        {"0452", "6", core, 3, 4, 2,
         "Current assets are $3000; current liabilities are $400. Calculate the current ratio to 2 decimal places, entering the "
         "number before ':1'.",
         7.5, 2, ""},
        {"0653", "P1", core, 9, 4, 2,
         "A trolley starts from rest and reaches 9 m/s in 4 s with constant acceleration. Calculate its acceleration to 2 "
         "decimal places.\nGive your answer in m/s².",
         2.25, 2, "m/s²"},
        {"0653", "P3", core, 3, 4, 2,
         "A wave has frequency 30 Hz and wavelength 0.40 m. Calculate its speed.\nGive your answer in m/s.", 12, 2, "m/s"},
        {"0653", "P3", core, 3, 10, 2,
         "A wave has frequency 30 Hz and wavelength 1 m. Calculate its speed.\nGive your answer in m/s.", 30, 2, "m/s"},
        {"0653", "P4", core, 10, 5, 2,
         "A resistor carries a current of 1 A at a potential difference of 5 V. Calculate the resistance to 2 decimal "
         "places.\nGive your answer in ohms.",
         5, 2, "ohms"},
        {"0653", "P4", extended, 7, 5, 2,
         "A resistor carries a current of 0.70 A at a potential difference of 5 V. Calculate the resistance to 2 decimal "
         "places.\nGive your answer in ohms.",
         50.0 / 7, 2, "ohms"},
        {"0455", "6", core, 3, 4, 2,
         "An exchange rate is 1 USD = 4 local currency units. An importer pays USD 300. Calculate the payment in local "
         "currency.\nGive your answer in local currency units.",
         1200, 2, "local currency units"},
    };
    for (const auto& c : cases) {
        const auto id = chapter(c.course, c.unit);
        SCOPED_TRACE(id);
        const auto q = practice(id, c.tier, practiceDraws(c.a, c.b, c.c));
        EXPECT_EQ(q.prompt, c.prompt);
        EXPECT_EQ(q.chapterID, id);
        EXPECT_EQ(q.points, c.marks);
        EXPECT_TRUE(q.options.empty());
        // No option can be the correct one when the list is empty, and -1 marks that.
        EXPECT_EQ(q.correctIndex, -1);
        // The lines below dereference response, so a missing one has to end the test here; the
        // EXPECT checks above only record a failure and go on.
        ASSERT_TRUE(q.response);
        EXPECT_EQ(q.response->kind, ResponseKind::numeric);
        // The stored answer must be unrounded even where the prompt asks for rounding: 360 / 7 is
        // kept as 51.428571... and not as 51.43. Rounding is allowed for by the question's own
        // tolerance, checked next.
        EXPECT_NEAR(*q.response->answer, c.answer, 1e-9);
        EXPECT_EQ(q.response->tolerance, c.tolerance);
        EXPECT_EQ(q.response->unit, c.unitText); // present even when empty
        EXPECT_TRUE(q.response->criteria.empty());
        EXPECT_FALSE(q.generated);
        // The ID hashes chapter, tier and prompt joined without separators. The same numbers
        // therefore give the same ID again, while any rewording of a template gives its questions
        // new IDs.
        EXPECT_EQ(q.id, "cambridge-practice-v1-" + sha256Hex(id + std::string(rawValue(c.tier)) + c.prompt));
        EXPECT_TRUE(q.validResponse());
    }
}

TEST(CambridgeQuestionProvider, ContextMarksUnreviewedPracticeAndTiersOnlyTieredCourses)
{
    // The third column is the tier asked for and the fourth the tier the context must carry. 0452
    // and 0500 are asked for as Extended and must still come back without a tier.
    const std::tuple<std::string, std::string, CourseTier, std::optional<CourseTier>, std::string> cases[] = {
        {"0580", "3", extended, extended, "2025–2027"},
        {"0653", "P1", core, core, "2025–2027"},
        {"0452", "1", extended, std::nullopt, "2027–2029"},
        {"0500", "R", extended, std::nullopt, "2027–2029"},
    };
    for (const auto& [course, unit, tier, contextTier, syllabus] : cases) {
        const auto q = practice(chapter(course, unit), tier, practiceDraws(3, 4, 2));
        ASSERT_TRUE(q.context);
        EXPECT_EQ(*q.context, CurriculumContext(course, syllabus, contextTier, unit, "原创练习 · 考试难度待审核校准"));
        // The year is not among the arguments above, so it is checked by itself. It is 2027 for
        // both syllabus ranges, the last year of one and the first of the other.
        EXPECT_EQ(q.context->examYear, 2027);
    }
}

// The second point lies c to the right of the first and 2c above it, as (4, 9) and (10, 21) show
// for c = 6, so c cancels and the gradient is 12 / 6 = 2. No random source is passed here, so the
// twenty rounds run on the provider's default one.
TEST(CambridgeQuestionProvider, GradientAnswerIsAlwaysTwo)
{
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(CambridgeQuestionProvider(core).next({chapter("0580", "3")}, std::nullopt, {}).response->answer, 2);
}

TEST(CambridgeQuestionProvider, WrittenTasksAreDressedPerCourse)
{
    const auto& tasks = writtenTasks();
    struct Case {
        std::string course, unit;
        std::vector<std::uint64_t> words; // after a, b, c: the 0500-W variant, then the place
        std::string key, prompt;
    };
    // The place words pin the order of the place names: 0 is Harbour, 1 Willow, 2 Summit, 3 Orion
    // and 4 Riverside. Only 0500-W spends a word on the variant first, so {1, 4} means description
    // at Riverside, whereas the single 1 of 0500-R is already the place. The 0653 rows show that
    // values go in as text, which is why the mass number reads "3 + 4" and not 7, and that this
    // course gets no scenario line.
    const Case cases[] = {
        {"0264",
         "1",
         {2},
         "0264-1",
         "Scenario Summit-5: the values A, B and C are 3, 4 and 5. Use only values requested in the task.\n\n"
             + tasks.at("0264-1").prompt},
        {"0452",
         "7",
         {0},
         "0452-7",
         "Scenario Harbour-5: the values A, B and C are 3, 4 and 5. Use only values requested in the task.\n\n"
             + tasks.at("0452-7").prompt},
        {"0653",
         "B2",
         {0},
         "0653-B2",
         "A plant cell image is 3 mm wide and the actual cell is 4 micrometres wide. Calculate magnification, showing the unit "
         "conversion. Explain the functions of the cell wall and chloroplasts."},
        {"0653",
         "C2",
         {0},
         "0653-C2",
         "An atom has proton number 3 and mass number 3 + 4. State the numbers of protons, neutrons and electrons in the neutral "
         "atom. Explain the difference between an element, a compound and a mixture."},
        {"0500",
         "W",
         {1, 4},
         "0500-W-description",
         "Describe the Riverside railway station in the moments before and after a storm arrives. Develop atmosphere through "
         "precise sensory details and an organised viewpoint. Write approximately 350–450 words. [20]\n\nThis is an original "
         "composition exercise with practice marks."},
        {"0500",
         "W",
         {2, 3},
         "0500-W-narrative",
         "Write a story set in Orion in which a character discovers that an apparently small decision has unexpected "
         "consequences. Develop character, events and a convincing ending. Write approximately 350–450 words. [20]\n\nThis is an "
         "original composition exercise with practice marks."},
        {"0500", "W", {0, 1}, "0500-W", ""},
        {"0500", "R", {1}, "0500-R", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto& task = tasks.at(c.key);
        const auto q = practice(chapter(c.course, c.unit), core, practiceDraws(3, 4, 5, c.words));
        if (!c.prompt.empty()) {
            EXPECT_EQ(q.prompt, c.prompt);
        } else { // 0500: every {place} replaced, the passage included, and nothing added
            auto expected = task.prompt;
            // The search restarts from the beginning after each replacement and still ends,
            // because "Willow" contains no placeholder. The 7 is the length of "{place}", and both
            // rows without a prompt draw place word 1.
            for (auto at = expected.find("{place}"); at != std::string::npos; at = expected.find("{place}"))
                expected.replace(at, 7, "Willow");
            EXPECT_EQ(q.prompt, expected);
        }
        EXPECT_EQ(q.explanation, task.guidance);
        EXPECT_EQ(q.points, task.marks);
        EXPECT_TRUE(q.options.empty());
        EXPECT_EQ(q.correctIndex, -1);
        ASSERT_TRUE(q.response);
        // Comparing the whole specification also proves that answer, tolerance and unit are
        // absent. A numeric task differs here: it has a unit even when that is an empty string.
        EXPECT_EQ(*q.response,
                  (ResponseSpecification{ResponseKind::written, std::nullopt, std::nullopt, std::nullopt, task.criteria}));
        EXPECT_TRUE(q.validResponse());
    }
}

TEST(CambridgeQuestionProvider, IdentityDependsOnTheTierAlsoForUntieredCourses)
{
    for (const auto& id : {chapter("0452", "1"), chapter("0264", "2"), chapter("0580", "1")}) {
        // The extra 0 leaves a place word ready for a task that needs one after a, b and c.
        const auto coreQuestion = practice(id, core, practiceDraws(3, 4, 2, {0}));
        const auto again = practice(id, core, practiceDraws(3, 4, 2, {0}));
        const auto extendedQuestion = practice(id, extended, practiceDraws(3, 4, 2, {0}));
        EXPECT_EQ(coreQuestion.id, again.id);
        // With the chapter the same and the prompts equal, the tier is what has to set the two IDs
        // apart.
        EXPECT_EQ(coreQuestion.prompt, extendedQuestion.prompt);
        EXPECT_NE(coreQuestion.id, extendedQuestion.id);
    }
}

// Counts the words drawn, to see how many tasks were composed.
class CountingRandom final : public RandomSource {
public:
    std::uint64_t next() override
    {
        ++drawn;
        // A constant 0 makes each attempt compose the same question, with a = 3, b = 4 and c = 2,
        // so a provider that turns it down can never find another one.
        return 0;
    }
    int drawn = 0;
};

TEST(CambridgeQuestionProvider, SelectionTriesAtMost64TimesAndFallsBackOnTheExcludedQuestion)
{
    const auto only = chapter("0580", "1");
    SequenceRandom fixed({0, 0, 0, 0});
    // These draws are 0 like those of CountingRandom, so this is the ID that each attempt below
    // arrives at.
    const auto same = CambridgeQuestionProvider(extended, fixed).generate({only, "", ""}).id;
    const std::string exhausted = "没有生成未作废的新题，请管理员结束后检查出题范围。";
    struct Case {
        const char* name;
        std::optional<std::string> excluding;
        std::set<std::string> rejecting;
        std::string result;
    };
    // Excluding is a preference and rejecting is absolute. An excluded question is returned once
    // the attempts run out, but a rejected one is not, even if it is also the excluded one; the
    // call then fails with the message.
    const Case cases[] = {
        {"excluded kept as fallback", same, {}, same},
        {"rejected", std::nullopt, {same}, exhausted},
        {"rejected beats the fallback", same, {same}, exhausted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingRandom random;
        const CambridgeQuestionProvider provider(extended, random);
        EXPECT_EQ(testsupport::questionIDOrFailure([&] { return provider.next({only}, c.excluding, c.rejecting, {}); }),
                  c.result);
        // All three rows use the full 64 * 4 = 256 words, so the excluded question is not handed
        // back early either.
        EXPECT_EQ(random.drawn, 64 * 4); // chapter, a, b and c for each attempt
    }
}

TEST(CambridgeQuestionProvider, RefusesChaptersOutsideTheCatalogue)
{
    // The sets hold a foreign ID, two strings that only resemble catalogue IDs, and nothing at
    // all. An empty selection is refused and does not mean every chapter.
    for (const std::set<std::string>& chapters :
         {std::set<std::string>{"math-algebra"}, std::set<std::string>{"cambridge-2027-0580-10", "0580"},
          std::set<std::string>{}})
        EXPECT_EQ(testsupport::studyFailure([&] { CambridgeQuestionProvider(core).next(chapters, std::nullopt, {}); }),
                  "请选择 Cambridge 2027 课程章节。");
    // generate is handed one chapter directly instead of a selection, and refuses it with a
    // message of its own. A plausible title does not help when the ID is not in the catalogue.
    EXPECT_EQ(testsupport::studyFailure([] {
                  CambridgeQuestionProvider(core).generate({"cambridge-2027-0580-10", "数学 · 0580", "10"});
              }),
              "章节不属于已配置的 2027 课程。");
}

TEST(WrittenTasks, CoverEveryUnitWithoutANumericTemplateOnce)
{
    const auto& tasks = writtenTasks();
    // The 64 chapters less the 16 units with a numeric template leave 48, and the two additional
    // variants of 0500-W bring the table to 50.
    EXPECT_EQ(tasks.size(), 50u);
    std::size_t keys = 0;
    for (const auto& course : CambridgeCurriculum::courses()) {
        for (const auto& unit : course.units) {
            SCOPED_TRACE(course.id + "-" + unit.id);
            const bool numeric = numericTask(course.id, unit.id, core, {}).has_value();
            EXPECT_EQ(numericTask(course.id, unit.id, extended, {}).has_value(), numeric); // a template for both tiers or none
            // A unit with a numeric template must have no written task, 0500-W has its base task
            // and two variants, and any other unit has exactly one.
            const std::size_t expected = numeric ? 0 : course.id == "0500" && unit.id == "W" ? 3 : 1;
            std::size_t found = tasks.count(course.id + "-" + unit.id);
            for (const auto* variant : {"-description", "-narrative"}) found += tasks.count(course.id + "-" + unit.id + variant);
            EXPECT_EQ(found, expected);
            keys += found;
        }
    }
    // Each key found was claimed by a unit, so equal totals rule out leftovers: a misspelt key
    // would be counted in the table but by no unit.
    EXPECT_EQ(keys, tasks.size());

    const std::vector<std::string> standard{"Scientific or subject accuracy", "Relevant evidence and clear reasoning",
                                            "Completeness and appropriate terminology"};
    for (const auto& [key, task] : tasks) {
        SCOPED_TRACE(key);
        EXPECT_GT(task.marks, 0);
        EXPECT_FALSE(task.guidance.empty());
        if (key.starts_with("0500")) {
            EXPECT_GE(task.criteria.size(), 3u);
            EXPECT_LE(task.criteria.size(), 4u);
            // A 0500 task may also have three criteria, so the size alone would not show that it
            // has its own instead of the shared ones.
            EXPECT_NE(task.criteria, standard);
        } else {
            EXPECT_EQ(task.criteria, standard);
        }
    }
}

TEST(SampleBank, HoldsOneCheckedQuestionPerChapterForEitherTier)
{
    for (const auto tier : allCourseTiers) {
        SCOPED_TRACE(std::string(rawValue(tier)));
        const auto bank = CambridgeCurriculum::sampleBank(tier, {});
        EXPECT_EQ(bank.schemaVersion, 2);
        EXPECT_EQ(bank.chapters, CambridgeCurriculum::chapters());
        // The loop indexes up to 63, so a shorter bank must stop the test before it starts.
        ASSERT_EQ(bank.questions.size(), 64u);
        for (std::size_t i = 0; i < 64; ++i) {
            // Question i has to belong to chapter i, which checks both the order and that no
            // chapter is skipped or served twice.
            EXPECT_EQ(bank.questions[i].chapterID, bank.chapters[i].id);
            EXPECT_EQ(bank.questions[i].prompt.find('{'), std::string::npos) << "placeholder left in " << bank.chapters[i].id;
        }
    }
}

} // namespace
} // namespace learnkit
