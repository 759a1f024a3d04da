/*
 * Checks how a course, tier, duration and set of chapters become a daily paper: total marks, their
 * split into slots and objectives, the minutes quoted in the instructions, and the refusals.
 * Papers come from two entry points: make accepts only the durations offered to learners, while
 * build also takes shorter ones and a flag that turns the mathematics pacing on or off. Paced
 * mathematics derives its marks from the component's mark rate and gives longer tasks more time;
 * the other layouts use half a mark a minute and equal times. One table holds the layouts, and
 * later tests cover the rounding of AO1, the order of chapters and the exact instruction text.
 */
#include "learnkit/curriculum/daily_papers.hpp"
#include "learnkit/support/study_error.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace learnkit {
namespace {

using Objectives = std::map<std::string, double>;

std::string chapter(const char* course, const char* unit) { return CambridgeCurriculum::chapterID(course, unit); }

// Returning the marks as one vector lets a single comparison check the number of slots, their
// order and their marks.
std::vector<double> slotMarks(const PaperBlueprint& b)
{
    std::vector<double> result;
    for (const auto& s : b.slots) result.push_back(s.marks);
    return result;
}

std::vector<Objectives> slotObjectives(const PaperBlueprint& b)
{
    std::vector<Objectives> result;
    for (const auto& s : b.slots) result.push_back(s.objectiveMarks);
    return result;
}

// The minutes text sits between these two fixed phrases of every slot's instructions.
std::string minutesText(const ExamSlot& s)
{
    const std::string before = "take about ";
    // Moves past the phrase itself, so that "take about 5.6 minutes including" yields "5.6". The
    // result stays text because its form matters: paced papers print one decimal, as in "6.0", and
    // the others whole minutes, as in "10".
    const auto start = s.instructions.find(before) + before.size();
    return s.instructions.substr(start, s.instructions.find(" minutes including") - start);
}

TEST(DailyPaperBlueprints, LayoutsScaledFromTheComponents)
{
    const auto maths = chapter("0580", "1");
    const struct {
        const char* what;
        // The paper is built while the array is being initialised. A row that is refused therefore
        // throws before the first row is checked and ends the whole test.
        PaperBlueprint paper;
        // Only paced mathematics carries the suffix -v2. The same course and duration built
        // without pacing is plain 0580-D30, so the two layouts cannot share an ID.
        const char* id;
        // Unpaced papers give half a mark a minute, rounded down: 40 minutes make 20 marks and 15
        // minutes make 7. Paced mathematics gives more, and by tier: 30 minutes are worth 27 marks
        // at Core and 25 at Extended.
        double total;
        // Paced mathematics uses as few slots as a limit of 5 marks allows and puts the larger
        // ones first: 27 marks need six slots, 5, 5, 5, 4, 4, 4. Elsewhere each slot gets the
        // rounded-down share and the last one takes the rest, so 20 marks in three slots become 6,
        // 6 and 8.
        std::vector<double> marks;
        // Within a slot one objective absorbs what rounding leaves over. In the business paper it
        // is AO3: 6 marks split into 1, 1, 3, 1 and 8 marks into 1, 1, 5, 1, while a slot of 3
        // leaves AO3 nothing and the entry disappears. The chapters count too: experimental
        // science alone is all AO3, but mixed with B1 it becomes AO1 and AO2.
        std::vector<Objectives> objectives; // empty: not checked here
        // A paced slot gets time in proportion to its marks: 4 of 27 marks in 30 minutes is 4.44,
        // printed as 4.4. Otherwise the minutes are divided equally and cut to whole ones, so 50
        // minutes over three slots read 16, not 17.
        std::vector<std::string> minutes;   // per slot; one entry: every slot
    } cases[] = {
        {"maths Core 30, paced",
         DailyPaperBlueprints::make("0580", CourseTier::core, 30, {maths}),
         "0580-D30-v2",
         27,
         {5, 5, 5, 4, 4, 4},
         {{{"AO1", 3}, {"AO2", 2}},
          {{"AO1", 4}, {"AO2", 1}},
          {{"AO1", 3}, {"AO2", 2}},
          {{"AO1", 3}, {"AO2", 1}},
          {{"AO1", 2}, {"AO2", 2}},
          {{"AO1", 3}, {"AO2", 1}}},
         {"5.6", "5.6", "5.6", "4.4", "4.4", "4.4"}},
        {"maths Extended 30, paced",
         DailyPaperBlueprints::make("0580", CourseTier::extended, 30, {maths}),
         "0580-D30-v2",
         25,
         {5, 5, 5, 5, 5},
         {{{"AO1", 2}, {"AO2", 3}},
          {{"AO1", 2}, {"AO2", 3}},
          {{"AO1", 3}, {"AO2", 2}},
          {{"AO1", 2}, {"AO2", 3}},
          {{"AO1", 2}, {"AO2", 3}}},
         {"6.0"}},
        {"maths Core 60, paced",
         DailyPaperBlueprints::make("0580", CourseTier::core, 60, {maths}),
         "0580-D60-v2",
         53,
         {5, 5, 5, 5, 5, 5, 5, 5, 5, 4, 4},
         {},
         {"5.7", "5.7", "5.7", "5.7", "5.7", "5.7", "5.7", "5.7", "5.7", "4.5", "4.5"}},
        {"maths Extended 40, paced",
         DailyPaperBlueprints::make("0580", CourseTier::extended, 40, {maths}),
         "0580-D40-v2",
         33,
         {5, 5, 5, 5, 5, 4, 4},
         {},
         {"6.1", "6.1", "6.1", "6.1", "6.1", "4.8", "4.8"}},
        {"maths 30, unpaced",
         DailyPaperBlueprints::build("0580", CourseTier::core, 30, {maths}, false),
         "0580-D30",
         15,
         {5, 5, 5},
         {{{"AO1", 3}, {"AO2", 2}}, {{"AO1", 3}, {"AO2", 2}}, {{"AO1", 3}, {"AO2", 2}}},
         {"10"}},
        {"maths 20, unpaced: two slots",
         DailyPaperBlueprints::build("0580", CourseTier::core, 20, {maths}, false),
         "0580-D20",
         10,
         {5, 5},
         {},
         {"10"}},
        {"English 30, reading and writing",
         DailyPaperBlueprints::make("0500", CourseTier::extended, 30, {chapter("0500", "W"), chapter("0500", "R")}),
         "0500-D30",
         15,
         {7, 8},
         {{{"R", 7}}, {{"W", 8}}},
         {"15"}},
        {"English 60, writing only",
         DailyPaperBlueprints::make("0500", CourseTier::core, 60, {chapter("0500", "W")}),
         "0500-D60",
         30,
         {15, 15},
         {{{"W", 15}}, {{"W", 15}}},
         {"30"}},
        {"English 40, reading only",
         DailyPaperBlueprints::make("0500", CourseTier::core, 40, {chapter("0500", "R")}),
         "0500-D40",
         20,
         {10, 10},
         {{{"R", 10}}, {{"R", 10}}},
         {"20"}},
        {"business 40",
         DailyPaperBlueprints::make("0264", CourseTier::core, 40, {chapter("0264", "1")}),
         "0264-D40",
         20,
         {6, 6, 8},
         {{{"AO1", 1}, {"AO2", 1}, {"AO3", 3}, {"AO4", 1}},
          {{"AO1", 1}, {"AO2", 1}, {"AO3", 3}, {"AO4", 1}},
          {{"AO1", 1}, {"AO2", 1}, {"AO3", 5}, {"AO4", 1}}},
         {"13"}},
        {"science 50, experimental only",
         DailyPaperBlueprints::make("0653", CourseTier::core, 50, {chapter("0653", "EXP")}),
         "0653-D50",
         25,
         {8, 8, 9},
         {{{"AO3", 8}}, {{"AO3", 8}}, {{"AO3", 9}}},
         {"16"}},
        {"science 50, mixed",
         DailyPaperBlueprints::make("0653", CourseTier::extended, 50, {chapter("0653", "EXP"), chapter("0653", "B1")}),
         "0653-D50",
         25,
         {8, 8, 9},
         {{{"AO1", 4}, {"AO2", 4}}, {{"AO1", 4}, {"AO2", 4}}, {{"AO1", 5}, {"AO2", 4}}},
         {"16"}},
        {"economics 15 through build",
         DailyPaperBlueprints::build("0455", CourseTier::core, 15, {chapter("0455", "1")}, false),
         "0455-D15",
         7,
         {3, 4},
         {{{"AO1", 1}, {"AO2", 1}, {"AO3", 1}}, {{"AO1", 1}, {"AO2", 2}, {"AO3", 1}}},
         {"7"}},
        {"business 15 through build: an objective without marks is left out",
         DailyPaperBlueprints::build("0264", CourseTier::core, 15, {chapter("0264", "1")}, false),
         "0264-D15",
         7,
         {3, 4},
         {{{"AO1", 1}, {"AO2", 1}, {"AO4", 1}}, {{"AO1", 1}, {"AO2", 1}, {"AO3", 1}, {"AO4", 1}}},
         {"7"}},
        {"accounting 20 through build",
         DailyPaperBlueprints::build("0452", CourseTier::core, 20, {chapter("0452", "1")}, false),
         "0452-D20",
         10,
         {5, 5},
         {{{"AO1", 1}, {"AO2", 3}, {"AO3", 1}}, {{"AO1", 1}, {"AO2", 3}, {"AO3", 1}}},
         {"10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& b = c.paper;
        EXPECT_EQ(b.id, c.id);
        EXPECT_EQ(b.marks, c.total);
        EXPECT_EQ(slotMarks(b), c.marks);
        if (!c.objectives.empty()) {
            EXPECT_EQ(slotObjectives(b), c.objectives);
        }
        for (std::size_t i = 0; i < b.slots.size(); ++i) {
            EXPECT_EQ(b.slots[i].id, "Q" + std::to_string(i + 1));
            EXPECT_EQ(b.slots[i].kind, "written");
            EXPECT_FALSE(b.slots[i].choiceGroup);
            EXPECT_EQ(minutesText(b.slots[i]), c.minutes[c.minutes.size() == 1 ? 0 : i]) << b.slots[i].id;
            // Comparing the two conditions checks both directions: the pacing text must be there
            // on a -v2 paper and must not be there on any other.
            EXPECT_EQ(b.slots[i].instructions.find("Mathematics pacing budget") != std::string::npos, b.id.ends_with("-v2"));
        }
        EXPECT_EQ(b.weight, 0);
        EXPECT_TRUE(b.choicesRequired.empty());
        EXPECT_FALSE(b.materialInstructions || b.materialWordRange);
        EXPECT_EQ(b.calculator, b.courseCode != "0500");
        // The tier is dropped for the other courses even when the caller passes one, as the
        // Extended English row does.
        EXPECT_EQ(b.tier.has_value(), b.courseCode == "0580" || b.courseCode == "0653");
    }
}

TEST(DailyPaperBlueprints, PacedMathematicsSpreadsTheWholeAO1Share)
{
    for (const auto tier : allCourseTiers)
        for (const auto minutes : DailyPaperBlueprints::durations) {
            const auto b = DailyPaperBlueprints::make("0580", tier, minutes, {chapter("0580", "2")});
            double ao1 = 0;
            for (const auto& s : b.slots) {
                EXPECT_LE(s.marks, 5);
                // An objective without marks has no entry, and at would throw for a missing key,
                // so such a slot counts as 0.
                ao1 += s.objectiveMarks.contains("AO1") ? s.objectiveMarks.at("AO1") : 0;
            }
            // Rounding must happen once for the paper and not slot by slot. At Core, 60 minutes
            // give 53 marks and 0.65 * 53 = 34.45, so 34; rounding each slot would give 3 for each
            // of the eleven and lose a mark with 33.
            EXPECT_EQ(ao1, std::round((tier == CourseTier::core ? 0.65 : 0.45) * b.marks)) << b.id;
        }
}

TEST(DailyPaperBlueprints, TitleTierAndSortedChapters)
{
    const auto b = DailyPaperBlueprints::make("0580", CourseTier::extended, 50,
                                              {chapter("0580", "9"), chapter("0580", "1"), chapter("0580", "4")});
    EXPECT_EQ(b.title, "每日小卷 · 数学");
    EXPECT_EQ(b.tier, CourseTier::extended);
    EXPECT_EQ(b.minutes, 50);
    // The chapters went in as 9, 1, 4 and must be stored in sorted order.
    EXPECT_EQ(b.dailyChapterIDs, (std::vector<std::string>{chapter("0580", "1"), chapter("0580", "4"), chapter("0580", "9")}));
    EXPECT_TRUE(b.isDailyPractice());
    // The same chapters in another order have to give an equal blueprint, so the order in which a
    // learner ticks them makes no difference.
    EXPECT_EQ(DailyPaperBlueprints::make("0580", CourseTier::extended, 50,
                                         {chapter("0580", "4"), chapter("0580", "9"), chapter("0580", "1")}),
              b);
}

TEST(DailyPaperBlueprints, InstructionsAreExactEnglish)
{
    // The word limits follow the length of the paper, not of the slot: 30 minutes allow 300 words
    // of reading and 120 of writing, ten and four a minute, although this task itself takes 5.6
    // minutes. The sentences about English stand in the mathematics paper as well.
    const auto paced = DailyPaperBlueprints::make("0580", CourseTier::core, 30, {chapter("0580", "1")});
    EXPECT_EQ(paced.slots[0].instructions,
              "Daily timed mini-paper, not a full official component. This task should take about 5.6 minutes including "
              "reading and checking. Assess the selected syllabus skill with exam-style reasoning and meaningful partial "
              "credit, but keep the number of subparts and response length within this time. Supply all needed data. For "
              "English, use a self-contained ORIGINAL short passage of at most 300 words when reading is assessed; for "
              "writing require a focused response of about 120 words at most. Do not impose full Paper 1/2 word counts or "
              "assess unselected reading/writing chapters. Mathematics pacing budget: 5.0 marks, approximately 5.6 minutes "
              "at the Core component mark rate. Include meaningful labelled subparts with their individual marks, "
              "typically 2\u20134 subparts; supply specific expressions, values, data and all required diagrams. A short "
              "problem is acceptable when its mark allocation is proportionate; do not pad a trivial calculation with prose "
              "to consume time. AO2 criteria must genuinely assess analysis/connections/reasoning rather than relabel "
              "routine substitution. The whole paper follows the component mark/time budget, but this is an uncalibrated "
              "original mini-paper, not an official paper. Scientific calculator allowed.");
    // At Extended the 30 minutes carry 25 marks, so the same 5 marks get 5 * 30 / 25 = 6.0
    // minutes.
    EXPECT_NE(DailyPaperBlueprints::make("0580", CourseTier::extended, 30, {chapter("0580", "1")})
                  .slots[0]
                  .instructions.find("5.0 marks, approximately 6.0 minutes at the Extended component mark rate."),
              std::string::npos);

    const auto unpaced = DailyPaperBlueprints::make("0264", CourseTier::core, 40, {chapter("0264", "1")});
    // This third slot has 8 marks against 6 for the others and still quotes 13 minutes, because
    // unpaced time is shared equally. The limits grow to 400 and 160 words with the 40 minutes,
    // and the pacing and calculator sentences are missing.
    EXPECT_EQ(unpaced.slots[2].instructions,
              "Daily timed mini-paper, not a full official component. This task should take about 13 minutes including "
              "reading and checking. Assess the selected syllabus skill with exam-style reasoning and meaningful partial "
              "credit, but keep the number of subparts and response length within this time. Supply all needed data. For "
              "English, use a self-contained ORIGINAL short passage of at most 400 words when reading is assessed; for "
              "writing require a focused response of about 160 words at most. Do not impose full Paper 1/2 word counts or "
              "assess unselected reading/writing chapters.");
}

TEST(DailyPaperBlueprints, RefusesWhatCannotBeLaidOut)
{
    const auto maths = chapter("0580", "1");
    // Checks the kind as well as the message. A call that returns normally is recorded as a
    // failure without stopping the test, so the remaining refusals are still tried; an exception
    // of another type is not caught here.
    const auto expectRefusal = [](const std::function<void()>& call, const char* message, const char* what) {
        try {
            call();
            ADD_FAILURE() << what << ": no error";
        } catch (const StudyError& e) {
            EXPECT_EQ(e.kind(), StudyError::Kind::service) << what;
            EXPECT_STREQ(e.what(), message) << what;
        }
    };
    const char* duration = "每日小卷请选择 30/40/50/60 分钟时长。";
    const char* invalid = "每日小卷的科目、章节或时长不合法。";
    // make has its own duration check with its own message. It also turns down 15 minutes, which
    // build accepts in the layout table.
    expectRefusal([&] { DailyPaperBlueprints::make("0580", CourseTier::core, 45, {maths}); }, duration, "make 45");
    expectRefusal([&] { DailyPaperBlueprints::make("0580", CourseTier::core, 15, {maths}); }, duration, "make 15");
    // Course, chapters and duration are all wrong here, and the duration message must win because
    // that check comes first.
    expectRefusal([&] { DailyPaperBlueprints::make("9999", CourseTier::core, 45, {}); }, duration, "minutes first");
    expectRefusal([&] { DailyPaperBlueprints::make("0580", CourseTier::core, 30, {}); }, invalid, "no chapter");
    expectRefusal(
        [&] {
            DailyPaperBlueprints::make("0580", CourseTier::core, 30, {maths, chapter("0264", "1")});
        },
        invalid, "chapter of another course");
    expectRefusal([&] { DailyPaperBlueprints::make("0580", CourseTier::core, 30, {"math-algebra"}); }, invalid,
                  "demonstration chapter");
    // The chapter is a real one, but the course code is not known, and the same message covers
    // both kinds of mismatch.
    expectRefusal([&] { DailyPaperBlueprints::make("9999", CourseTier::core, 30, {maths}); }, invalid, "unknown course");
    // build takes 15 and 20 minutes but not any number: 45 and 0 are refused, and with the general
    // message, since the duration message belongs to make.
    expectRefusal([&] { DailyPaperBlueprints::build("0580", CourseTier::core, 45, {maths}, false); }, invalid, "build 45");
    expectRefusal([&] { DailyPaperBlueprints::build("0580", CourseTier::core, 0, {maths}, true); }, invalid, "build 0");
}

} // namespace
} // namespace learnkit
