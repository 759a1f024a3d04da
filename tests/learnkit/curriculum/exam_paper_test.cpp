/*
 * Exercises validatedPaper with papers that are built whole from a blueprint and then, for the
 * refusals, spoiled in some respect. A component from ExamBlueprints or a daily layout from
 * DailyPaperBlueprints is filled with fixture questions and shared material, then handed to
 * expectValidation, which compares the outcome with an exact message or with acceptance. The
 * expected messages also pin the order of the checks: slots first, then the length of the
 * material, then the names of the texts. The last test leaves validation aside and fixes the JSON
 * forms of ExamPaper and ExamAnswer.
 */
#include "learnkit/curriculum/daily_papers.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/curriculum/exam_paper_check.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/exam_paper_fixtures.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace learnkit {
namespace {

using testsupport::filledPaper;
using testsupport::textOfWords;

// The messages are compared with EXPECT_STREQ, so a change of wording or punctuation in the
// validator has to be repeated here. Which message arrives also tells which group of checks
// refused the paper.
constexpr const char* incomplete = "模拟卷结构、分值或题目审核不完整。";
constexpr const char* materialLength = "模拟卷阅读材料长度不符合该组件要求。";
constexpr const char* readingTexts = "英语阅读模拟卷须包含 Text A/B/C。";
constexpr const char* caseTables = "商务案例模拟卷须包含至少两张数据表。";

// Looks a component up by id and returns a copy, which the tests may edit freely. An unknown id
// records a failure and yields an empty blueprint, so the calling test carries on and may report
// further failures that stem from this one.
PaperBlueprint component(std::string_view course, CourseTier tier, std::string_view id)
{
    for (auto& b : ExamBlueprints::papers(course, tier))
        if (b.id == id) return b;
    ADD_FAILURE() << "no component " << id;
    return {};
}

// The rows are identical copies of one two-cell row and the body text is empty, so only the number
// of rows differs between tables.
Stimulus table(std::string id, std::size_t rows)
{
    return {std::move(id), "Figures", "", std::vector<std::vector<std::string>>(rows, {"Year", "Revenue"}), {}, "", ""};
}

// The shared material each component needs to pass the checks that follow the slot checks.
std::vector<Stimulus> material(const PaperBlueprint& b)
{
    // 500 + 500 + 400 = 1400 words, well inside the 1250 to 1550 that the reading paper accepts.
    // The ids must be exactly A, B and C.
    if (b.id == "0500-P1") return {textOfWords("A", 500), textOfWords("B", 500), textOfWords("C", 400)};
    if (b.id == "0500-P2") return {textOfWords("Opinion", 600)};
    if (b.id == "0264-P2") return {table("Sales", 3), table("Costs", 3)};
    return {};
}

// nullptr: the paper is accepted unchanged.
void expectValidation(const ExamPaper& paper, const char* message, const std::string& what)
{
    try {
        // Binding to a reference keeps the address of what validatedPaper returned. The comparison
        // below then proves that the caller gets its own paper back and not a copy.
        const auto& result = validatedPaper(paper);
        EXPECT_EQ(message, nullptr) << what << ": accepted";
        EXPECT_EQ(&result, &paper) << what;
    } catch (const StudyError& e) {
        // A refusal must be of the service kind whatever its message. Exceptions of other types
        // are not caught here and fail the test that made the call.
        EXPECT_EQ(e.kind(), StudyError::Kind::service) << what;
        // With a null message no refusal was expected, so the text of the exception goes into the
        // failure instead of being compared.
        if (message)
            EXPECT_STREQ(e.what(), message) << what;
        else
            ADD_FAILURE() << what << ": refused with " << e.what();
    }
}

std::string chapter(const char* course, const char* unit) { return CambridgeCurriculum::chapterID(course, unit); }

TEST(ExamPaper, EveryComponentAndDailyLayoutCanBeFilled)
{
    for (const char* course : {"0580", "0500", "0264", "0455", "0452", "0653"})
        for (const auto tier : allCourseTiers) {
            // Components without an entry in material() are filled with an empty list, so this
            // loop also shows that they need no shared material.
            for (const auto& b : ExamBlueprints::papers(course, tier))
                expectValidation(filledPaper(b, material(b)), nullptr, b.id);
            // The daily layout uses the chapter the fixture questions belong to. With a different
            // chapter the questions would be refused, as the end of EveryQuestionMustFitItsSlot
            // shows.
            const auto daily = DailyPaperBlueprints::make(course, tier, 40, {testsupport::fixtureChapter(course)});
            expectValidation(filledPaper(daily), nullptr, daily.id);
        }
}

// A stored blueprint has to equal one that the program can lay out itself. Each paper here is
// filled from the altered blueprint, or altered after filling, so the expected message is the
// general one about an incomplete structure.
TEST(ExamPaper, BlueprintMustBeOneThisProgramLaysOut)
{
    const auto maths = component("0580", CourseTier::core, "0580-P1");
    auto edited = maths;
    // One added sentence in the fourth slot is enough for a refusal: the instructions shown to the
    // student count as part of the layout, not just ids and points.
    edited.slots[3].instructions += " Show all working.";
    expectValidation(filledPaper(edited), incomplete, "an edited slot instruction");

    auto retitled = maths;
    retitled.title = "Paper 1 - Non-calculator";
    expectValidation(filledPaper(retitled), incomplete, "another title");

    auto untiered = component("0653", CourseTier::extended, "0653-P6");
    // The tier is optional in the type, but leaving it out of a tiered component does not act as a
    // wildcard.
    untiered.tier.reset();
    expectValidation(filledPaper(untiered), incomplete, "a tiered component stored without its tier");

    auto wrongTier = component("0580", CourseTier::extended, "0580-P2");
    wrongTier.tier = CourseTier::core;
    expectValidation(filledPaper(wrongTier), incomplete, "an Extended component under the Core tier");

    const std::set<std::string> chapters{chapter("0580", "1")};
    // The last argument of build switches pacing. A 30-minute maths paper is accepted in both
    // forms, while the 20-minute one is accepted only unpaced, and a paced business paper is
    // refused at 30 minutes too. The validator therefore has to know which paced layouts exist and
    // cannot simply try both.
    const struct {
        const char* what;
        PaperBlueprint blueprint;
        const char* message;
    } daily[] = {
        {"30 minutes paced", DailyPaperBlueprints::build("0580", CourseTier::core, 30, chapters, true), nullptr},
        {"30 minutes laid out before pacing", DailyPaperBlueprints::build("0580", CourseTier::core, 30, chapters, false),
         nullptr},
        {"20 minutes unpaced", DailyPaperBlueprints::build("0580", CourseTier::core, 20, chapters, false), nullptr},
        {"20 minutes paced", DailyPaperBlueprints::build("0580", CourseTier::core, 20, chapters, true), incomplete},
        {"business paced", DailyPaperBlueprints::build("0264", CourseTier::core, 30, {chapter("0264", "1")}, true), incomplete},
    };
    for (const auto& c : daily) expectValidation(filledPaper(c.blueprint), c.message, c.what);

    // Two chapters are needed, since reversing a list of one would change nothing. The order
    // make() gives them is the only one accepted.
    auto unsorted = DailyPaperBlueprints::make("0580", CourseTier::core, 30, {chapter("0580", "1"), chapter("0580", "2")});
    std::ranges::reverse(*unsorted.dailyChapterIDs);
    expectValidation(filledPaper(unsorted), incomplete, "daily chapters out of order");

    auto unknownCourse = filledPaper(DailyPaperBlueprints::make("0580", CourseTier::core, 30, chapters));
    // The course is changed after filling because no layout could be made for it. The exception
    // from the rebuild has to come out as the ordinary refusal, not escape to the caller.
    unknownCourse.blueprint.courseCode = "9999";
    expectValidation(unknownCourse, incomplete, "a daily paper whose rebuild throws");
}

TEST(ExamPaper, QuestionsAndSharedMaterialMustCorrespond)
{
    const auto b = component("0264", CourseTier::core, "0264-P2");
    // This paper carries two tables and passes as it stands, so a refusal below comes from the
    // change made to it.
    const auto base = filledPaper(b, material(b));
    // The first three cases break the one-to-one match between slots and questions: one too many,
    // one too few, and the same question twice. The last two show that stimuli must be valid one
    // by one and also have distinct ids.
    const struct {
        const char* what;
        std::function<void(ExamPaper&)> change;
    } cases[] = {
        {"a question for a slot that does not exist", [](ExamPaper& p) { p.questions["Q5"] = p.questions["Q4"]; }},
        {"a slot without a question", [](ExamPaper& p) { p.questions.erase("Q2"); }},
        {"one question in two slots", [](ExamPaper& p) { p.questions["Q2"] = p.questions["Q1"]; }},
        {"an invalid shared stimulus", [](ExamPaper& p) { p.sharedStimuli[0].title = ""; }},
        {"two valid stimuli with one id", [](ExamPaper& p) { p.sharedStimuli[1].id = p.sharedStimuli[0].id; }},
    };
    for (const auto& c : cases) {
        // Each case changes its own copy, so the changes do not add up.
        auto paper = base;
        c.change(paper);
        expectValidation(paper, incomplete, c.what);
    }
}

TEST(ExamPaper, EveryQuestionMustFitItsSlot)
{
    const auto maths = filledPaper(component("0580", CourseTier::extended, "0580-P2"));
    const auto choice = filledPaper(component("0455", CourseTier::core, "0455-P1"));
    const struct {
        const char* what;
        // A reference to one of the two papers above, which must outlive the table. The copy is
        // made in the loop.
        const ExamPaper& base;
        std::function<void(Question&)> change;
        const char* message;
    } cases[] = {
        {"points written as 2.0", maths, [](Question& q) { q.points = 2.0; }, nullptr},
        {"points 2.5 in a slot of 2", maths, [](Question& q) { q.points = 2.5; }, incomplete},
        {"no curriculum context", maths, [](Question& q) { q.context.reset(); }, incomplete},
        {"another course", maths, [](Question& q) { q.context->courseCode = "0653"; }, incomplete},
        {"context without tier", maths, [](Question& q) { q.context->tier.reset(); }, incomplete},
        {"context of the other tier", maths, [](Question& q) { q.context->tier = CourseTier::core; }, incomplete},
        {"no generation record", maths, [](Question& q) { q.generated.reset(); }, incomplete},
        {"written for another component", maths, [](Question& q) { q.generated.edit().componentID = "0580-P4"; }, incomplete},
        {"no component id", maths, [](Question& q) { q.generated.edit().componentID.reset(); }, incomplete},
        {"invalid generation record", maths, [](Question& q) { q.generated.edit().referenceDigest = "short"; }, incomplete},
        {"invalid response", maths, [](Question& q) { q.response->criteria.clear(); }, incomplete},
        {"rubric split differently", maths, [](Question& q) { q.generated.edit().rubric[0].objective = "AO2"; }, incomplete},
        {"five options", choice, [](Question& q) { q.options.push_back("E"); }, incomplete},
        {"numeric answer in a choice slot", choice,
         [](Question& q) {
             // Removing the options and the correct index leaves a question with a numeric
             // response only. The refusal then concerns the kind of answer the slot takes, not a
             // mixture of two kinds.
             q.options.clear();
             q.correctIndex = -1;
             q.response = testsupport::numericResponse();
         },
         incomplete},
        {"numeric answer in a written slot", maths, [](Question& q) { q.response = testsupport::numericResponse(); }, incomplete},
    };
    for (const auto& c : cases) {
        auto paper = c.base;
        // The change applies to Q1 alone, so one unfit question is enough to refuse the whole
        // paper. Q1 must exist, since the subscript would otherwise insert an empty question.
        c.change(paper.questions["Q1"]);
        expectValidation(paper, c.message, c.what);
    }

    // Questions that would fit a daily paper on their own chapter.
    const auto otherChapter = DailyPaperBlueprints::make("0580", CourseTier::extended, 30, {chapter("0580", "2")});
    // The blueprint comes straight from make() and is valid in itself, so what is refused here is
    // the chapter of the questions.
    expectValidation(filledPaper(otherChapter), incomplete, "chapter outside the daily chapters");
}

TEST(ExamPaper, MaterialChecksFollowTheSlotChecksInOrder)
{
    const auto reading = component("0500", CourseTier::core, "0500-P1");
    const auto business = component("0264", CourseTier::core, "0264-P2");
    // Three words, divided by a double space and a line break. With 700 + 547 they make 1250,
    // exactly the lower limit; if the line break did not separate words, the count would be 1249
    // and the paper refused.
    const auto threeWords = Stimulus{"C", "Text C", "one  two\nthree", {}, {}, "", ""};
    // The limits for reading are inclusive: 1250 and 1550 pass, 1249 and 1551 do not. The 90-row
    // table has 180 cells, which would lift 1247 words into the range if they counted. The cases
    // about names keep the total at 1400 so that the length check passes first. For the case study
    // the number of tables matters, not their rows: 2 + 1 rows in two tables pass, 6 rows in one
    // do not.
    const struct {
        const char* what;
        ExamPaper paper;
        const char* message;
    } cases[] = {
        {"1250 words", filledPaper(reading, {textOfWords("A", 500), textOfWords("B", 500), textOfWords("C", 250)}), nullptr},
        {"1550 words", filledPaper(reading, {textOfWords("A", 500), textOfWords("B", 500), textOfWords("C", 550)}), nullptr},
        {"1249 words", filledPaper(reading, {textOfWords("A", 500), textOfWords("B", 500), textOfWords("C", 249)}),
         materialLength},
        {"1551 words", filledPaper(reading, {textOfWords("A", 500), textOfWords("B", 500), textOfWords("C", 551)}),
         materialLength},
        {"runs of white space separate words", filledPaper(reading, {textOfWords("A", 700), textOfWords("B", 547), threeWords}),
         nullptr},
        {"titles and tables do not count", filledPaper(reading, {textOfWords("A", 700), textOfWords("B", 547), table("C", 90)}),
         materialLength},
        {"texts named in full",
         filledPaper(reading, {textOfWords("Text A", 500), textOfWords("Text B", 500), textOfWords("Text C", 400)}),
         readingTexts},
        {"a fourth text",
         filledPaper(reading, {textOfWords("A", 500), textOfWords("B", 500), textOfWords("C", 200), textOfWords("D", 200)}),
         readingTexts},
        {"length checked before the text names",
         filledPaper(reading, {textOfWords("X", 500), textOfWords("Y", 500), textOfWords("Z", 100)}), materialLength},
        {"composition material out of range",
         filledPaper(component("0500", CourseTier::core, "0500-P2"), {textOfWords("Opinion", 549)}), materialLength},
        {"two tables", filledPaper(business, {table("Sales", 2), table("Costs", 1), textOfWords("Case", 300)}), nullptr},
        {"one long table", filledPaper(business, {table("Sales", 6), textOfWords("Case", 300)}), caseTables},
        {"tables only required of the case study", filledPaper(component("0264", CourseTier::core, "0264-P1")), nullptr},
    };
    for (const auto& c : cases) expectValidation(c.paper, c.message, c.what);

    // Ten words under the name X would fail the checks on both length and names. The wrong points
    // of Q4 must still decide the message, because slots are checked first.
    auto unfit = filledPaper(reading, {textOfWords("X", 10)});
    unfit.questions["Q4"].points = 19;
    expectValidation(unfit, incomplete, "slot checks come before material checks");
}

TEST(ExamPaper, JsonForms)
{
    const auto paper = filledPaper(component("0455", CourseTier::core, "0455-P2"));
    const auto text = json::encode(paper);
    // Comparing the start of the raw text fixes the order of the fields, which a comparison of
    // decoded values would not notice.
    EXPECT_TRUE(text.starts_with(R"({"id":"6B0F3A52-1C0D-4E55-9A1B-2F6C7D8E9A01","blueprint":{"id":"0455-P2",)")) << text;
    EXPECT_NE(text.find(R"(,"sharedStimuli":[],"questions":{"Q1":{"id":"0455-P2-Q1",)"), std::string::npos);
    EXPECT_TRUE(text.ends_with(R"(},"createdAt":780000000})"));
    EXPECT_EQ(json::decode<ExamPaper>(text), paper);
    auto missing = nlohmann::json::parse(text);
    // The list is required even when it has no elements: an empty array is accepted above, an
    // absent key is an error.
    missing.erase("sharedStimuli");
    EXPECT_THROW(json::decode<ExamPaper>(missing.dump()), json::Error);

    // Only the text is required. An absent choice or drawing is left out when encoding, and an
    // explicit null is read as absent.
    const auto blank = json::decode<ExamAnswer>(R"({"text":""})");
    EXPECT_EQ(blank, ExamAnswer{});
    EXPECT_EQ(json::encode(blank), R"({"text":""})");
    // The drawing is written as Base64: the two bytes 0x89 0x50 become "iVA=", with one padding
    // sign.
    const ExamAnswer full{"x = 2", 3, json::Bytes{{0x89, 0x50}}};
    EXPECT_EQ(json::encode(full), R"({"text":"x = 2","choice":3,"drawingPNG":"iVA="})");
    EXPECT_EQ(json::decode<ExamAnswer>(json::encode(full)), full);
    EXPECT_EQ(json::decode<ExamAnswer>(R"({"text":"a","choice":null,"drawingPNG":null})"), ExamAnswer{"a"});
    EXPECT_THROW(json::decode<ExamAnswer>(R"({"choice":1})"), json::Error);
}

} // namespace
} // namespace learnkit
