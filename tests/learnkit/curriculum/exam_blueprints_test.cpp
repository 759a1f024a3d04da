/*
 * Pins the layouts of the full exam papers and the rules that work on them. Every paper of every
 * course and tier is written out as JSON and compared line by line with a golden file, so a
 * deliberate layout change has to be made in both places. Further tests check that the marks add
 * up, which rubrics a slot accepts, which optional questions may be chosen, and how papers survive
 * being written to JSON and read back.
 */
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/support/json.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

namespace learnkit {
namespace {

// The golden file lists the courses in this order, so moving an entry breaks the comparison
// although no layout has changed.
const char* const courseIDs[] = {"0580", "0500", "0264", "0455", "0452", "0653"};

// The result refers into the vector passed in. Callers that pass a temporary must copy it in the
// same statement, as the tests below do by declaring a plain auto and not a reference.
const PaperBlueprint& component(const std::vector<PaperBlueprint>& papers, std::string_view id)
{
    // Gives the function something valid to refer to after a failed lookup; the failure is
    // recorded and the test goes on with an empty paper.
    static const PaperBlueprint none;
    for (const auto& b : papers)
        if (b.id == id) return b;
    ADD_FAILURE() << "no component " << id;
    return none;
}

std::vector<std::string> ids(const std::vector<ExamSlot>& slots)
{
    std::vector<std::string> result;
    for (const auto& s : slots) result.push_back(s.id);
    return result;
}

// Stored papers are compared with this table field by field: any change to it, however small,
// makes every stored paper of that component unreadable. The golden file was checked by hand.
TEST(ExamBlueprints, EveryComponentMatchesTheGoldenLayout)
{
    std::ostringstream actual;
    for (const char* course : courseIDs)
        for (const auto tier : allCourseTiers)
            for (auto b : ExamBlueprints::papers(course, tier)) {
                // The slots are taken out so that each gets its own line and a difference points
                // to one slot. This changes only the loop's copy of the paper, and the clear below
                // makes sure the moved-from vector is really empty when the header line is
                // written.
                const auto slots = std::move(b.slots);
                b.slots.clear();
                actual << json::encode(b) << "\n";
                for (const auto& s : slots) actual << "  " << json::encode(s) << "\n";
            }
    const auto path = std::filesystem::path(FOCUSDESK_SOURCE_DIR) / "tests" / "fixtures" / "exam_blueprints.golden.txt";
    std::ifstream file(path);
    ASSERT_TRUE(file) << path;
    std::stringstream golden;
    golden << file.rdbuf();

    std::istringstream want(golden.str()), got(actual.str());
    std::string wantLine, gotLine;
    // The golden line is read first, so when the golden text ends no generated line has been
    // consumed and the check after the loop can still see an extra one. The first difference stops
    // the test, since one inserted line would make all later ones differ too.
    for (int line = 1; std::getline(want, wantLine); ++line) {
        ASSERT_TRUE(std::getline(got, gotLine)) << "missing line " << line;
        ASSERT_EQ(gotLine, wantLine) << "line " << line;
    }
    EXPECT_FALSE(std::getline(got, gotLine)) << "extra line: " << gotLine;
}

TEST(ExamBlueprints, ComponentsAreInPaperOrderForTheTier)
{
    const std::pair<const char*, CourseTier> cases[] = {
        {"0580", CourseTier::core}, {"0580", CourseTier::extended}, {"0653", CourseTier::core}, {"0653", CourseTier::extended}};
    // Row i belongs to cases[i]. 0653-P6 appears for both tiers, yet the loop below expects it to
    // carry the tier that was asked for.
    const std::vector<std::vector<std::string>> expected
        = {{"0580-P1", "0580-P3"}, {"0580-P2", "0580-P4"}, {"0653-P1", "0653-P3", "0653-P6"}, {"0653-P2", "0653-P4", "0653-P6"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto papers = ExamBlueprints::papers(cases[i].first, cases[i].second);
        std::vector<std::string> got;
        for (const auto& b : papers) {
            got.push_back(b.id);
            EXPECT_EQ(b.tier, cases[i].second) << b.id;
        }
        EXPECT_EQ(got, expected[i]);
    }
    const auto core = ExamBlueprints::papers("0580", CourseTier::core);
    EXPECT_EQ(core[0].slots.size(), 20u);
    EXPECT_FALSE(core[0].calculator);
    EXPECT_TRUE(core[1].calculator);
    EXPECT_EQ(ExamBlueprints::papers("0580", CourseTier::extended)[0].slots.size(), 25u);

    EXPECT_EQ(ExamBlueprints::papers("0500", CourseTier::extended), ExamBlueprints::papers("0500", CourseTier::core));
    EXPECT_FALSE(ExamBlueprints::papers("0500", CourseTier::extended)[0].tier);
    // An unknown code gives an empty list and not an error, and the ID of a paper does not count
    // as a course code.
    for (const char* unknown : {"9999", "", "0580-P1"}) EXPECT_TRUE(ExamBlueprints::papers(unknown, CourseTier::core).empty());
}

TEST(ExamBlueprints, ObjectiveMarksAndSatMarksAddUp)
{
    for (const char* course : courseIDs)
        for (const auto tier : allCourseTiers)
            for (const auto& b : ExamBlueprints::papers(course, tier)) {
                // Adds up what one candidate can earn: all compulsory slots plus, for each
                // optional group, the required number of answers. Summing every slot would count
                // questions the candidate leaves out.
                double sat = 0;
                for (const auto& s : b.slots) {
                    const auto objectives = std::accumulate(s.objectiveMarks.begin(), s.objectiveMarks.end(), 0.0,
                                                            [](double sum, const auto& e) { return sum + e.second; });
                    EXPECT_EQ(objectives, s.marks) << b.id << " " << s.id;
                    if (!s.choiceGroup) sat += s.marks;
                }
                for (const auto& [group, count] : b.choicesRequired) {
                    // The first slot of the group stands for all of them, so the sum is right only
                    // while the questions of a group carry equal marks. For 0455-P2, where three
                    // must be chosen, it adds three times the marks of one question.
                    const auto it = std::ranges::find(b.slots, std::optional<std::string>(group), &ExamSlot::choiceGroup);
                    ASSERT_NE(it, b.slots.end());
                    sat += static_cast<double>(count) * it->marks;
                }
                EXPECT_EQ(sat, b.marks) << b.id;
            }
}

TEST(ExamSlot, RubricMustSplitTheMarksExactlyAsTheSlot)
{
    // Only the objective and the marks vary; the other fields are fillers.
    const auto criterion = [](std::string objective, double marks) {
        return MarkCriterion{"c", std::move(objective), marks, "r", "e", std::nullopt};
    };
    const ExamSlot reading{"Q2", 20, "written", "", std::nullopt, {{"R", 15}, {"W", 5}}};
    const ExamSlot maths{"Q1", 4, "written", "", std::nullopt, {{"AO1", 3}, {"AO2", 1}}};
    const ExamSlot bare{"Q1", 0, "written", "", std::nullopt, {}};
    // Numbered criteria are pooled under their letter: R1 with 10 and R2 with 5 make the 15 marks
    // of R. AO1, AO2 and AO3 stay separate, so the right total on the wrong objective fails. A
    // criterion worth 0 also fails when the slot lacks its objective.
    const struct {
        const char* what;
        const ExamSlot& slot;
        std::vector<MarkCriterion> rubric;
        bool matches;
    } cases[] = {
        {"numbered reading and writing criteria pool",
         reading,
         {criterion("R1", 10), criterion("R2", 5), criterion("W1", 5)},
         true},
        {"reading short by five", reading, {criterion("R1", 10), criterion("W1", 5)}, false},
        {"objective the slot lacks", reading, {criterion("R1", 15), criterion("W1", 5), criterion("AO1", 0)}, false},
        {"exact split", maths, {criterion("AO2", 1), criterion("AO1", 3)}, true},
        {"all marks on AO1", maths, {criterion("AO1", 4)}, false},
        {"AO3 in place of AO2", maths, {criterion("AO1", 3), criterion("AO3", 1)}, false},
        {"empty rubric, marked slot", maths, {}, false},
        {"empty rubric, slot without objectives", bare, {}, true},
        {"criterion, slot without objectives", bare, {criterion("AO1", 0)}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.slot.matchesRubric(c.rubric), c.matches) << c.what;
}

TEST(PaperBlueprint, ChoicesOfOptionalQuestions)
{
    const auto economics = component(ExamBlueprints::papers("0455", CourseTier::core), "0455-P2");
    const auto english = component(ExamBlueprints::papers("0500", CourseTier::core), "0500-P2");
    const auto maths = ExamBlueprints::papers("0580", CourseTier::core)[0];
    // The number chosen must be exact: 0455-P2 wants three, neither two nor four, and 0500-P2
    // wants one. Compulsory questions such as Q1 are not choices, so naming one makes the set
    // invalid, and a paper without options accepts only the empty set.
    const struct {
        const PaperBlueprint& paper;
        std::set<std::string> chosen;
        bool valid;
    } cases[] = {
        {economics, {"Q2", "Q3", "Q5"}, true},
        {economics, {"Q2", "Q3"}, false},
        {economics, {"Q1", "Q2", "Q3"}, false},
        {economics, {"Q2", "Q3", "Q4", "Q5"}, false},
        {english, {"Q4"}, true},
        {english, {}, false},
        {english, {"Q9"}, false},
        {maths, {}, true},
        {maths, {"Q1"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.paper.validChoices(c.chosen), c.valid) << c.paper.id << " " << c.chosen.size();

    // The compulsory Q1 comes along without being chosen, and the slots keep the order of the
    // paper.
    EXPECT_EQ(ids(economics.answerSlots({"Q5", "Q2", "Q3"})), (std::vector<std::string>{"Q1", "Q2", "Q3", "Q5"}));
    EXPECT_EQ(ids(economics.requiredSlots()), (std::vector<std::string>{"Q1"}));
    // Naming a compulsory question neither repeats it nor drops the others, so all 20 slots
    // remain.
    EXPECT_EQ(maths.answerSlots({"Q1"}).size(), 20u);

    // An optional group without a required count may be chosen freely.
    auto loose = economics;
    // Dropping the count lifts only the limit on how many; Q1 has no group and is still refused.
    loose.choicesRequired.clear();
    EXPECT_TRUE(loose.validChoices({"Q2"}));
    EXPECT_FALSE(loose.validChoices({"Q1"}));
}

TEST(PaperBlueprint, JsonLeavesAbsentOptionalsOut)
{
    // The text holds two optional fields as null and leaves others out. Both must be read as
    // absent, and writing the paper back must drop the nulls as well.
    const auto text = R"({"id":"0264-P1","courseCode":"0264","title":"T","minutes":90,"marks":80,"weight":0.5,)"
                      R"("calculator":true,"slots":[{"id":"Q1","marks":20,"kind":"written","instructions":"I",)"
                      R"("choiceGroup":null,"objectiveMarks":{}}],"choicesRequired":{},"materialInstructions":null})";
    const auto b = json::decode<PaperBlueprint>(text);
    EXPECT_FALSE(b.tier || b.materialInstructions || b.materialWordRange || b.dailyChapterIDs);
    EXPECT_FALSE(b.isDailyPractice());
    EXPECT_FALSE(b.slots[0].choiceGroup);
    EXPECT_EQ(json::encode(b), R"({"id":"0264-P1","courseCode":"0264","title":"T","minutes":90,"marks":80,"weight":0.5,)"
                               R"("calculator":true,"slots":[{"id":"Q1","marks":20,"kind":"written","instructions":"I",)"
                               R"("objectiveMarks":{}}],"choicesRequired":{}})");

    for (const char* missing : {"objectiveMarks", "choicesRequired", "slots"}) {
        // Parsed afresh each time, so exactly one key is missing per round. objectiveMarks belongs
        // to a slot and not to the paper, which is why it falls through to the second erase.
        // Unlike the optional fields, these three may not be left out, even if they would be
        // empty.
        auto broken = nlohmann::json::parse(text);
        if (broken.contains(missing))
            broken.erase(missing);
        else
            broken["slots"][0].erase(missing);
        EXPECT_THROW(json::decode<PaperBlueprint>(broken.dump()), json::Error) << missing;
    }
    const auto paper = component(ExamBlueprints::papers("0653", CourseTier::extended), "0653-P6");
    EXPECT_EQ(json::decode<PaperBlueprint>(json::encode(paper)), paper);
}

} // namespace
} // namespace learnkit
