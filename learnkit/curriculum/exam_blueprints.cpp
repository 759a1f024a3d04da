#include "learnkit/curriculum/exam_blueprints.hpp"

#include "learnkit/support/numbers.hpp"

#include <cmath>

namespace learnkit::ExamBlueprints {

namespace {

using ObjectiveMarks = std::map<std::string, double>;

constexpr const char* written = "written";
constexpr const char* multipleChoice = "multipleChoice";

ExamSlot slot(double marks, std::string instructions, std::string kind = written,
              std::optional<std::string> choiceGroup = std::nullopt)
{
    return {{}, marks, std::move(kind), std::move(instructions), std::move(choiceGroup), {}};
}

std::vector<ExamSlot> repeated(std::size_t count, const ExamSlot& s) { return std::vector<ExamSlot>(count, s); }

struct Layout {
    int paper = 0;
    std::string title;
    std::int64_t minutes = 0;
    double marks = 0;
    double weight = 0;
    std::vector<ExamSlot> slots;
    std::map<std::string, std::int64_t> choicesRequired = {};
    std::optional<std::string> materialInstructions = std::nullopt;
    std::optional<std::vector<std::int64_t>> materialWordRange = std::nullopt;
};

PaperBlueprint component(std::string_view course, std::optional<CourseTier> tier, Layout layout)
{
    PaperBlueprint b;
    b.id = std::string(course) + "-P" + numbers::integer(layout.paper);
    b.courseCode = std::string(course);
    b.tier = tier;
    b.title = std::move(layout.title);
    b.minutes = layout.minutes;
    b.marks = layout.marks;
    b.weight = layout.weight;
    b.slots = std::move(layout.slots);
    for (std::size_t i = 0; i < b.slots.size(); ++i) b.slots[i].id = "Q" + numbers::integer(static_cast<std::int64_t>(i) + 1);
    b.choicesRequired = std::move(layout.choicesRequired);
    b.materialInstructions = std::move(layout.materialInstructions);
    b.materialWordRange = std::move(layout.materialWordRange);
    return b;
}

std::string paperTitle(int paper, std::string_view name)
{
    return "Paper " + numbers::integer(paper) + " \u00B7 " + std::string(name);
}

std::vector<PaperBlueprint> mathematics(CourseTier tier)
{
    const bool core = tier == CourseTier::core;
    const std::string method = "Structured or unstructured mathematics. Require meaningful method/reasoning as appropriate, not "
                               "only a final-number drill. At least half the marks in Extended should require "
                               "analysis/connections. ";
    const auto slots = [&](const std::string& tools) {
        std::vector<ExamSlot> result;
        for (int round = 0; round < (core ? 4 : 5); ++round)
            for (double marks : {2, 3, 4, 5, 6}) result.push_back(slot(marks, method + tools));
        return result;
    };
    const int first = core ? 1 : 2;
    const int second = core ? 3 : 4;
    const std::int64_t minutes = core ? 90 : 120;
    const double marks = core ? 80 : 100;
    return {
        component("0580", tier,
                  {first, paperTitle(first, "Non-calculator"), minutes, marks, 0.5,
                   slots("No calculator: choose exact or hand-computable values.")}),
        component("0580", tier,
                  {second, paperTitle(second, "Calculator"), minutes, marks, 0.5,
                   slots("Scientific calculator allowed; state precision.")}),
    };
}

std::vector<PaperBlueprint> english()
{
    const auto composition = [](const char* instructions) { return slot(40, instructions, written, "composition"); };
    return {
        component("0500", std::nullopt,
                  {1,
                   "Paper 1 \u00B7 Reading",
                   120,
                   80,
                   0.5,
                   {
                       slot(20, "Text A comprehension: explicit/inferred meanings with varied short subquestions, all reading "
                                "objectives as appropriate. Total 20 reading marks."),
                       slot(20, "Text B: (a) own-words continuous summary, no more than 120 words, reading 10 + writing 5; (b) "
                                "attitudes/opinions inference and evaluation 5 reading marks."),
                       slot(20, "Text C: short-answer subquestions total 10 reading marks; writer's language effects response "
                                "about 200\u2013250 words, 10 reading marks. Award explained effects, not terminology alone."),
                       slot(20, "Text C: extended reading response about 250\u2013300 words, "
                                "letter/report/journal/speech/interview/article; 10 reading + 10 writing marks."),
                   },
                   {},
                   "Create three ORIGINAL engaging texts, clearly labelled Text A, Text B, Text C, with explicit/inferred "
                   "attitudes and rich language; they may share a theme. Combined text body approximately 1400 words. Ensure Q3 "
                   "and Q4 both use Text C.",
                   std::vector<std::int64_t>{1250, 1550}}),
        component("0500", std::nullopt,
                  {2,
                   "Paper 2 \u00B7 Directed Writing and Composition",
                   120,
                   80,
                   0.5,
                   {
                       slot(40, "Section A: (a) evaluation/analysis R3/R4 5 marks; (b) directed "
                                "persuasive/discursive/argumentative speech/letter/article/report about 250\u2013350 words, "
                                "reading 10 + writing 25 marks. Use the common insert."),
                       composition("Section B descriptive composition, 350\u2013450 words, first distinct descriptive title. "
                                   "Rubric content/structure 16, style/accuracy 24."),
                       composition("Section B descriptive composition, 350\u2013450 words, second distinct descriptive title. "
                                   "Rubric content/structure 16, style/accuracy 24."),
                       composition("Section B narrative composition, 350\u2013450 words, first distinct narrative title. Rubric "
                                   "content/structure 16, style/accuracy 24."),
                       composition("Section B narrative composition, 350\u2013450 words, second distinct narrative title. "
                                   "Rubric content/structure 16, style/accuracy 24."),
                   },
                   {{"composition", 1}},
                   "Create one or two ORIGINAL opinion texts, contrasting viewpoints suitable for directed writing analysis. "
                   "Combined text body 550\u2013650 words.",
                   std::vector<std::int64_t>{550, 650}}),
    };
}

std::vector<PaperBlueprint> business()
{
    return {
        component("0264", std::nullopt,
                  {1, "Paper 1 \u00B7 Short Answer and Data Response", 90, 80, 0.5,
                   repeated(4, slot(20, "A distinct business data-response scenario with short and extended subquestions. "
                                        "Include definition/knowledge, contextual application, developed analysis and "
                                        "supported evaluation. Total 20 marks."))}),
        component("0264", std::nullopt,
                  {2,
                   "Paper 2 \u00B7 Case Study",
                   90,
                   80,
                   0.5,
                   repeated(4, slot(20, "Use the SAME common business case. Structured subparts totalling 20 marks, "
                                        "prioritise application/analysis and justified evaluation. Use different business "
                                        "issues for each question.")),
                   {},
                   "Create one ORIGINAL multi-issue business case insert with realistic figures and at least two data "
                   "tables, covering business objectives, people, marketing, operations, finance and external "
                   "constraints."}),
    };
}

std::vector<PaperBlueprint> economics()
{
    auto structured = repeated(4, slot(20,
                                       "Section B optional structured question, typically four subparts of 2,4,6,8 marks: "
                                       "define/identify; explain; analyse; discuss a balanced judgement.",
                                       written, "sectionB"));
    structured.insert(structured.begin(),
                      slot(20, "Section A compulsory source-based question, SIX subparts totalling 20 marks, mix data "
                               "extraction/calculation, explanation and analysis. Include original source data."));
    return {
        component("0455", std::nullopt,
                  {1, "Paper 1 \u00B7 Multiple Choice", 60, 40, 0.3,
                   repeated(40, slot(1,
                                     "Four options, exactly one defensible answer; demand knowledge or "
                                     "analysis/calculation. Plausible distractors.",
                                     multipleChoice))}),
        component("0455", std::nullopt,
                  {2, "Paper 2 \u00B7 Structured Questions", 120, 80, 0.7, std::move(structured), {{"sectionB", 3}}}),
    };
}

std::vector<PaperBlueprint> accounting()
{
    return {
        component("0452", std::nullopt,
                  {1, "Paper 1 \u00B7 Multiple Choice", 90, 40, 0.3,
                   repeated(40, slot(1,
                                     "Four options with one correct answer, include accounting calculations and "
                                     "conceptual interpretation.",
                                     multipleChoice))}),
        component("0452", std::nullopt,
                  {2, "Paper 2 \u00B7 Structured Written Paper", 105, 100, 0.7,
                   repeated(5, slot(20, "Compulsory structured accounting question with transactions/data tables. Require "
                                        "appropriate ledgers/statements/calculations and written interpretation; mark "
                                        "working and accounting treatment, not only totals."))}),
    };
}

std::vector<PaperBlueprint> science(CourseTier tier)
{
    const bool core = tier == CourseTier::core;
    const int choicePaper = core ? 1 : 2;
    const int theoryPaper = core ? 3 : 4;
    const std::string theory = "Structured scientific subparts with knowledge, explanation, application/data analysis; "
                               "include figures where needed. Balanced biology/chemistry/physics, respect Core vs "
                               "Supplement.";
    std::vector<ExamSlot> theorySlots;
    for (int pair = 0; pair < 8; ++pair) {
        theorySlots.push_back(slot(4, theory));
        theorySlots.push_back(slot(6, theory));
    }
    std::vector<ExamSlot> practicalSlots;
    for (const char* context : {"Biology", "Chemistry", "Physics", "Physics"})
        practicalSlots.push_back(slot(10, std::string("Required context: ") + context
                                              + ". Written experimental skills: realistic observations/data, apparatus or "
                                                "measurements, planning/variables/safety, graphing, conclusions, "
                                                "uncertainty or improvements. Biology/chemistry/physics. No physical "
                                                "practical claimed."));
    return {
        component("0653", tier,
                  {choicePaper, paperTitle(choicePaper, "Multiple Choice"), 45, 40, 0.3,
                   repeated(40, slot(1,
                                     "Four scientific options, one correct answer. Balanced biology/chemistry/physics, "
                                     "knowledge and data reasoning.",
                                     multipleChoice))}),
        component("0653", tier, {theoryPaper, paperTitle(theoryPaper, "Theory"), 75, 80, 0.5, std::move(theorySlots)}),
        component("0653", tier, {6, "Paper 6 \u00B7 Alternative to Practical", 60, 40, 0.2, std::move(practicalSlots)}),
    };
}

// The components as laid out, before objective marks and calculator use are settled.
std::vector<PaperBlueprint> basePapers(std::string_view course, CourseTier tier)
{
    if (course == "0580") return mathematics(tier);
    if (course == "0500") return english();
    if (course == "0264") return business();
    if (course == "0455") return economics();
    if (course == "0452") return accounting();
    if (course == "0653") return science(tier);
    return {};
}

bool calculatorAllowed(std::string_view course, const PaperBlueprint& b)
{
    if (course == "0500") return false;
    if (course == "0580") return b.id.ends_with("P3") || b.id.ends_with("P4");
    return true;
}

ObjectiveMarks oneMark(bool first, const char* firstObjective, const char* otherObjective)
{
    return {{first ? firstObjective : otherObjective, 1}};
}

ObjectiveMarks objectiveMarks(std::string_view course, CourseTier tier, const PaperBlueprint& b, std::size_t i, const ExamSlot& s)
{
    const bool firstPaper = b.id.ends_with("P1");
    if (course == "0580") {
        const double ao1 = std::round(s.marks * (tier == CourseTier::core ? 0.65 : 0.45));
        return {{"AO1", ao1}, {"AO2", s.marks - ao1}};
    }
    if (course == "0500") {
        if (firstPaper) {
            if (s.id == "Q2") return {{"R", 15}, {"W", 5}};
            if (s.id == "Q4") return {{"R", 10}, {"W", 10}};
            return {{"R", 20}};
        }
        if (s.id == "Q1") return {{"R", 15}, {"W", 25}};
        return {{"W", 40}};
    }
    if (course == "0264") {
        if (firstPaper) return {{"AO1", 8}, {"AO2", 6}, {"AO3", 4}, {"AO4", 2}};
        return {{"AO1", 6}, {"AO2", 6}, {"AO3", 5}, {"AO4", 3}};
    }
    if (course == "0455") {
        if (firstPaper) return oneMark(i % 2 == 0, "AO1", "AO2");
        return {{"AO1", 8}, {"AO2", 9}, {"AO3", 3}};
    }
    if (course == "0452") {
        if (firstPaper) return oneMark((i + 1) % 5 != 0, "AO1", "AO2");
        return {{"AO1", 12}, {"AO2", 5}, {"AO3", 3}};
    }
    if (course == "0653") {
        if (b.id.ends_with("P6")) return {{"AO3", 10}};
        if (s.kind == multipleChoice) return oneMark(i % 8 < 5, "AO1", "AO2");
        const double ao1 = s.marks == 4 ? 3 : (i < 4 ? 4 : 3);
        return {{"AO1", ao1}, {"AO2", s.marks - ao1}};
    }
    return {};
}

} // namespace

std::vector<PaperBlueprint> papers(std::string_view course, CourseTier tier)
{
    auto result = basePapers(course, tier);
    for (auto& b : result) {
        b.calculator = calculatorAllowed(course, b);
        for (std::size_t i = 0; i < b.slots.size(); ++i)
            b.slots[i].objectiveMarks = objectiveMarks(course, tier, b, i, b.slots[i]);
    }
    return result;
}

} // namespace learnkit::ExamBlueprints
