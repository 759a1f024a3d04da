/*
 * Tests the conversion of a generated draft, with its catalogue point, tier and review, into a
 * question for the bank. Each test starts from a valid written, numeric or choice input, changes a
 * few fields and looks at the resulting question or at the refusal's message. The messages reveal
 * the order of checks: general rules and the review first, then rules of the question kind, then
 * the bank's own check. Other tests fix how the id is derived from the content shown to the
 * student and confirm that accepted questions pass the cloud snapshot check.
 */
#include "learnkit/cloud/cloud_records.hpp"
#include "learnkit/records/generated_conversion.hpp"
#include "learnkit/support/crypto.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace learnkit {
namespace {

// Expected for any general refusal, whichever rule was broken, so a row using it shows that the
// draft was refused but not by which check.
const char* const general = "生成题目未通过结构、考点或内容审核，未进入题库。";

// Everything the conversion takes; each test changes what it needs.
struct Inputs {
    GeneratedDraft draft;
    KnowledgePoint point;
    // The defaults from here on suit the 0580 point used by the helpers; a test for another course
    // replaces what does not fit.
    CourseTier tier = CourseTier::extended;
    std::optional<std::string> component = "0580-P2";
    ContentReview review = testsupport::passingReview();
    std::string reference = "C1.1 Types of number";
    std::vector<Stimulus> shared;

    Question convert() const
    {
        // The two model names are fixed here, and the written-question test expects them unchanged
        // in the generation record.
        return question(draft, point, tier, component, "author-model", "reviewer-model", review, reference, shared);
    }
};

// A missing catalogue entry is reported with its id and gives an empty point, so the test carries
// on to a readable failure instead of following a null pointer.
KnowledgePoint catalogPoint(std::string_view id)
{
    const auto* point = KnowledgeCatalog::point(id);
    EXPECT_TRUE(point) << id;
    return point ? *point : KnowledgePoint{};
}

// A valid written draft worth 3 points, whose rubric marks have to add up to the same 3. The white
// space around the prompt is there on purpose: it lets the tests tell the stored prompt, which
// keeps it, from the text behind the id, which does not.
Inputs writtenInputs()
{
    Inputs in;
    in.point = catalogPoint("0580-1.1");
    in.draft.prompt = "  Find the sum of the primes below 10.\n";
    in.draft.kind = "written";
    in.draft.explanation = "2 + 3 + 5 + 7 = 17";
    in.draft.points = 3;
    in.draft.knowledgeIDs = {"0580-1.1"};
    in.draft.rubric = testsupport::generatedQuestion().generated->rubric;
    in.draft.stimuli = {{"S1", "Numbers", "Consider 1 to 10.", {}, {}, "", ""}};
    return in;
}

// Adds the fields for automatic grading to the written draft. The tolerance of 0 is set
// explicitly, because the bank refuses a numeric question that has none.
Inputs numericInputs()
{
    auto in = writtenInputs();
    in.draft.kind = "numeric";
    in.draft.answer = 17;
    in.draft.tolerance = 0;
    in.draft.unit = "m/s";
    return in;
}

// A choice question is worth exactly 1 point, so the rubric inherited from the written draft is
// replaced by a single criterion of 1 mark. Keeping the old one would break the rule that marks
// equal points.
Inputs choiceInputs()
{
    auto in = writtenInputs();
    in.draft.kind = "multipleChoice";
    in.draft.options = {"17", "10", "15", "18"};
    in.draft.correctIndex = 0;
    in.draft.points = 1;
    in.draft.rubric = {{"B1", "AO1", 1, "Chooses 17", "17", std::nullopt}};
    return in;
}

// Reduces a conversion to "accepted" or the refusal's message and drops the question itself. Other
// exception types pass through, which is why the test of unwritable material calls convert()
// directly.
std::string outcome(const Inputs& in)
{
    try {
        in.convert();
        return "accepted";
    } catch (const StudyError& e) {
        return e.message();
    }
}

// One row of a refusal table: a change to a valid input and the message it leads to, or
// "accepted".
struct Case {
    const char* what;
    std::function<void(Inputs&)> change;
    const char* message;
};

void expectAll(const Inputs& base, const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        // Every row works on a fresh copy, so its result comes from its own change to the valid
        // base.
        auto in = base;
        c.change(in);
        EXPECT_EQ(outcome(in), c.message) << c.what;
    }
}

TEST(GeneratedConversion, BuildsAWrittenQuestion)
{
    auto in = writtenInputs();
    // Aims the point at its first requirement, which is what puts a requirementID into the
    // generation record further down.
    in.point = in.point.focused((*in.point.requirements)[0]);
    // Taken before the conversion so that createdAt can be bracketed between two readings of the
    // clock.
    const Date before = Date::now();
    const auto q = in.convert();

    EXPECT_EQ(q.id.rfind("ai-2027-", 0), 0u);
    // The prefix "ai-2027-" has 8 characters and is followed by 24 hexadecimal digits, 32 in all.
    EXPECT_EQ(q.id.size(), 32u);
    EXPECT_EQ(q.chapterID, "cambridge-2027-0580-1");
    EXPECT_EQ(q.prompt, in.draft.prompt) << "the stored prompt is not trimmed";
    EXPECT_TRUE(q.options.empty());
    // A question without options carries the index -1, the same convention the attempts use for no
    // selection.
    EXPECT_EQ(q.correctIndex, -1);
    EXPECT_EQ(q.explanation, in.draft.explanation);
    EXPECT_EQ(q.points, 3);
    ASSERT_TRUE(q.response);
    EXPECT_EQ(q.response->kind, ResponseKind::written);
    // The marking criteria are the requirement texts of the rubric, in rubric order.
    EXPECT_EQ(q.response->criteria, (std::vector<std::string>{"Identifies the primes", "Correct total"}));
    EXPECT_FALSE(q.response->answer || q.response->tolerance || q.response->unit);
    ASSERT_TRUE(q.context);
    EXPECT_EQ(*q.context, CurriculumContext("0580", "2025–2027", CourseTier::extended, "1", "大纲约束原创题 · 模型审核通过"));
    EXPECT_EQ(q.context->examYear, 2027);

    ASSERT_TRUE(q.generated);
    const auto& g = *q.generated;
    EXPECT_EQ(g.knowledgeIDs, in.draft.knowledgeIDs);
    EXPECT_EQ(g.rubric, in.draft.rubric);
    EXPECT_EQ(g.stimuli, in.draft.stimuli);
    EXPECT_EQ(g.requirementID, "0580-1.1:Core:Content:1");
    EXPECT_EQ(g.componentID, "0580-P2");
    EXPECT_EQ(g.model, "author-model");
    EXPECT_EQ(g.reviewerModel, "reviewer-model");
    EXPECT_EQ(g.review, in.review);
    // The record holds a digest of the reference text, enough to check later which reference was
    // used without storing the text in this field.
    EXPECT_EQ(g.referenceDigest, sha256Hex(in.reference));
    EXPECT_FALSE(g.drawingAllowed);
    EXPECT_GE(g.createdAt, before);
    EXPECT_LE(g.createdAt, Date::now());
    EXPECT_TRUE(q.validResponse() && q.validGenerated());

    // Without a target requirement and a component the conversion still succeeds and leaves both
    // fields empty, so neither is a condition for acceptance.
    in.point.targetRequirement.reset();
    in.component.reset();
    const auto untargeted = in.convert();
    EXPECT_FALSE(untargeted.generated->requirementID);
    EXPECT_FALSE(untargeted.generated->componentID);
    EXPECT_EQ(untargeted.id, q.id) << "the id depends only on what the student sees";
}

TEST(GeneratedConversion, BuildsNumericAndChoiceQuestions)
{
    const auto numeric = numericInputs().convert();
    ASSERT_TRUE(numeric.response);
    // The draft's answer, tolerance and unit move into the response, and the rubric requirements
    // come along as criteria just as for written work.
    EXPECT_EQ(*numeric.response,
              (ResponseSpecification{ResponseKind::numeric, 17.0, 0.0, "m/s", {"Identifies the primes", "Correct total"}}));

    auto in = choiceInputs();
    // An explicit false is accepted for a choice question; the kind checks below refuse true.
    in.draft.drawingAllowed = false;
    const auto choice = in.convert();
    // A choice question has no response specification; the options and the index are all that
    // grading needs.
    EXPECT_FALSE(choice.response);
    EXPECT_EQ(choice.options, in.draft.options) << "options keep the draft's order";
    EXPECT_EQ(choice.correctIndex, 0);
}

// Whatever the conversion accepts is a question AI practice archives as it is: the member's cloud check takes
// it too, for every point of the catalogue, each tier it admits and every kind.
TEST(GeneratedConversion, EveryAcceptedQuestionPassesTheCloudSnapshotCheck)
{
    int accepted = 0;
    for (const auto& point : KnowledgeCatalog::points()) {
        for (const auto tier : {CourseTier::core, CourseTier::extended}) {
            if (!point.admits(tier)) continue;
            for (auto in : {writtenInputs(), numericInputs(), choiceInputs()}) {
                in.point = point;
                in.tier = tier;
                in.component = std::nullopt;
                // The draft has to name the point it is converted for, so its list follows the
                // point of each round.
                in.draft.knowledgeIDs = {point.id};
                // Knowledge ids on the criteria would tie the rubric to the fixture's own course
                // and get it refused for other courses, so they are removed.
                for (auto& criterion : in.draft.rubric) criterion.knowledgeIDs = std::nullopt;
                Question question;
                try {
                    question = in.convert();
                } catch (const StudyError&) {
                    // A refused draft says nothing about the rule under test, which concerns
                    // accepted questions alone.
                    continue;
                }
                ++accepted;
                CloudSnapshot snapshot;
                // The snapshot holds this single question, so a failure can be put down to the
                // point and kind named in the message.
                snapshot.learning.questionArchive = {question};
                try {
                    snapshot.validated();
                } catch (const StudyError& e) {
                    ADD_FAILURE() << point.id << " " << in.draft.kind << ": " << e.message();
                }
            }
        }
    }
    // Guards against an empty success: if the conversion refused nearly everything, the loop would
    // pass without checking much.
    EXPECT_GT(accepted, 10);
}

TEST(GeneratedConversion, UntieredCourseGetsNoTier)
{
    // The tier asked for is Extended, but this course has none, so the context leaves it empty
    // instead of recording the request. Point ids and rubric are replaced together, and the single
    // criterion carries all 3 marks to match the points.
    auto in = writtenInputs();
    in.point = catalogPoint("0452-1.1");
    in.draft.knowledgeIDs = {"0452-1.1"};
    in.draft.rubric = {{"M1", "AO1", 3, "Explains the purpose", "Records transactions", std::nullopt}};
    in.tier = CourseTier::extended;
    const auto q = in.convert();
    EXPECT_EQ(q.chapterID, "cambridge-2027-0452-1");
    EXPECT_FALSE(q.context->tier);
    EXPECT_EQ(q.context->syllabus, "2027–2029");
}

TEST(GeneratedConversion, IdIsTheDigestOfTheCanonicalStudentContent)
{
    auto in = numericInputs();
    // The slash and the outer spaces show two steps at once: the prompt enters the digest trimmed,
    // and slashes are written with a backslash before them.
    in.draft.prompt = " A/B ";
    in.draft.options = {};
    in.draft.stimuli = {{"S1", "Graph", "", {}, {{1, 2.5}}, "t/s", ""}};
    in.shared = {{"P1", "Shared", "Read this.", {{"h"}, {"v"}}, {}, "", ""}};
    // This is the exact text that gets hashed: keys in alphabetical order, no spaces, and empty
    // lists and strings written out. Changing any of this would give new ids to unchanged
    // questions. The answer, the tolerance and the rubric do not appear in it.
    const std::string canonical
        = R"({"course":"0580","options":[],"prompt":"A\/B",)"
          R"("shared":[{"id":"P1","plot":[],"table":[["h"],["v"]],"text":"Read this.","title":"Shared","xLabel":"","yLabel":""}],)"
          R"("stimuli":[{"id":"S1","plot":[{"x":1,"y":2.5}],"table":[],"text":"","title":"Graph","xLabel":"t\/s","yLabel":""}],)"
          R"("tier":"Extended","unit":"m\/s"})";
    EXPECT_EQ(in.convert().id, "ai-2027-" + sha256Hex(canonical).substr(0, 24));
}

TEST(GeneratedConversion, IdFollowsWhatTheStudentSees)
{
    const auto base = choiceInputs();
    const auto id = base.convert().id;
    const struct {
        const char* what;
        std::function<void(Inputs&)> change;
        bool same;
    } cases[] = {
        {"white space around the prompt", [](Inputs& in) { in.draft.prompt = "\n Find the sum of the primes below 10. "; }, true},
        {"option order",
         [](Inputs& in) {
             // The options are reordered and the index moves with them, so "17" stays the right
             // answer. The id is unchanged, so option order must be evened out before hashing,
             // although the stored question keeps the draft's order.
             in.draft.options = {"18", "15", "17", "10"};
             in.draft.correctIndex = 2;
         },
         true},
        {"explanation", [](Inputs& in) { in.draft.explanation = "Other words."; }, true},
        {"one option's text", [](Inputs& in) { in.draft.options[1] = "11"; }, false},
        {"tier", [](Inputs& in) { in.tier = CourseTier::core; }, false},
        {"shared material",
         [](Inputs& in) {
             in.shared = {{"P1", "Shared", "Read this.", {}, {}, "", ""}};
         },
         false},
        {"a stimulus", [](Inputs& in) { in.draft.stimuli[0].text = "Consider 1 to 20."; }, false},
    };
    for (const auto& c : cases) {
        auto in = base;
        c.change(in);
        // Comparing the equality with the expected flag lets one line check both rows that keep
        // the id and rows that change it.
        EXPECT_EQ(in.convert().id == id, c.same) << c.what;
    }

    // The unit is tested on a numeric draft, because a choice question with a unit is refused
    // before there is an id to compare.
    const auto numericID = numericInputs().convert().id;
    auto otherUnit = numericInputs();
    otherUnit.draft.unit = "km/h";
    EXPECT_NE(otherUnit.convert().id, numericID);
}

TEST(GeneratedConversion, GeneralRefusals)
{
    // Lengths are tested on both sides of the limit: a prompt of 30000 characters passes and one
    // of 30001 does not. The fixture phrase is found in spite of its mixed letter case.
    expectAll(
        writtenInputs(),
        {
            {"unknown course", [](Inputs& in) { in.point.courseCode = "9999"; }, general},
            {"empty prompt", [](Inputs& in) { in.draft.prompt = ""; }, general},
            {"fixture text in the prompt", [](Inputs& in) { in.draft.prompt += " native PROGRESS Fixture"; }, general},
            {"prompt of 30001 characters", [](Inputs& in) { in.draft.prompt = std::string(30001, 'p'); }, general},
            {"prompt of 30000 characters", [](Inputs& in) { in.draft.prompt = std::string(30000, 'p'); }, "accepted"},
            {"empty explanation", [](Inputs& in) { in.draft.explanation = ""; }, general},
            {"explanation of 30001 characters", [](Inputs& in) { in.draft.explanation = std::string(30001, 'e'); }, general},
            {"0 points", [](Inputs& in) { in.draft.points = 0; }, general},
            {"2.5 points",
             [](Inputs& in) {
                 in.draft.points = 2.5;
                 in.draft.rubric[1].marks = 0.5;
             },
             general},
            {"infinite points", [](Inputs& in) { in.draft.points = INFINITY; }, general},
            {"point id twice",
             [](Inputs& in) {
                 in.draft.knowledgeIDs = {"0580-1.1", "0580-1.1"};
             },
             general},
            {"another point's id", [](Inputs& in) { in.draft.knowledgeIDs = {"0580-1.2"}; }, general},
            {"no knowledge id", [](Inputs& in) { in.draft.knowledgeIDs.clear(); }, general},
            {"empty rubric", [](Inputs& in) { in.draft.rubric.clear(); }, general},
            {"criterion id twice", [](Inputs& in) { in.draft.rubric[1].id = "M1"; }, general},
            {"empty criterion id", [](Inputs& in) { in.draft.rubric[1].id = ""; }, general},
            {"empty objective", [](Inputs& in) { in.draft.rubric[0].objective = ""; }, general},
            {"empty requirement", [](Inputs& in) { in.draft.rubric[0].requirement = ""; }, general},
            {"empty expected answer", [](Inputs& in) { in.draft.rubric[0].expected = ""; }, general},
            {"marks short of the points", [](Inputs& in) { in.draft.points = 4; }, general},
            {"half marks adding up",
             [](Inputs& in) {
                 // The marks 1 + 2 + 1.5 + 0.5 do add up to the 5 points, so the refusal comes
                 // from the fractions and not from the sum.
                 in.draft.points = 5;
                 in.draft.rubric = {{"a", "o", 1, "r", "e", {}},
                                    {"b", "o", 2, "r", "e", {}},
                                    {"c", "o", 1.5, "r", "e", {}},
                                    {"d", "o", 0.5, "r", "e", {}}};
             },
             general},
            {"whole marks 1, 2, 2",
             [](Inputs& in) {
                 // The counterpart with whole marks: 1 + 2 + 2 = 5 is accepted, which shows that
                 // three criteria with such short texts are no obstacle.
                 in.draft.points = 5;
                 in.draft.rubric = {{"a", "o", 1, "r", "e", {}}, {"b", "o", 2, "r", "e", {}}, {"c", "o", 2, "r", "e", {}}};
             },
             "accepted"},
            {"criterion knowledge of another course",
             [](Inputs& in) { in.draft.rubric[0].knowledgeIDs = std::vector<std::string>{"0653-B1.1"}; }, general},
            {"criterion knowledge of another tier",
             [](Inputs& in) {
                 // The tier is lowered to Core so that the point cited by the criterion falls
                 // outside it. Criterion knowledge has to fit the tier as well as the course.
                 in.tier = CourseTier::core;
                 in.draft.rubric[0].knowledgeIDs = std::vector<std::string>{"0580-2.13"};
             },
             general},
            {"invalid stimulus", [](Inputs& in) { in.draft.stimuli[0].title = ""; }, general},
            {"stimulus id twice", [](Inputs& in) { in.draft.stimuli.push_back(in.draft.stimuli[0]); }, general},
            {"invalid shared material is not checked", [](Inputs& in) { in.shared = {Stimulus{}}; }, "accepted"},
            {"review not passed", [](Inputs& in) { in.review.concerns = {"Ambiguous."}; }, general},
        });
}

TEST(GeneratedConversion, RubricSizeLimits)
{
    std::vector<MarkCriterion> thirty;
    // Ten criteria of 2 marks and twenty of 1 mark make 40 points over 30 criteria, which is the
    // most that both limits allow together.
    for (int i = 0; i < 30; ++i) thirty.push_back({"C" + std::to_string(i), "AO1", i < 10 ? 2.0 : 1.0, "r", "e", std::nullopt});
    auto in = writtenInputs();
    in.draft.rubric = thirty;
    in.draft.points = 40;
    EXPECT_EQ(outcome(in), "accepted") << "40 points over 30 criteria";

    in.draft.rubric.push_back({"C30", "AO1", 1, "r", "e", std::nullopt});
    in.draft.points = 41;
    EXPECT_EQ(outcome(in), general) << "41 points";
    // Lowering one criterion from 2 marks to 1 brings the sum back from 41 to 40, so the count of
    // 31 criteria is now the sole reason to refuse.
    in.draft.rubric[0].marks = 1;
    in.draft.points = 40;
    EXPECT_EQ(outcome(in), general) << "31 criteria";
}

TEST(GeneratedConversion, KindRefusalsComeAfterTheGeneralChecks)
{
    const char* const choiceForm = "选择题的答案格式无效。";
    expectAll(choiceInputs(),
              {
                  {"2 points",
                   [](Inputs& in) {
                       // The rubric mark rises together with the points. With unequal sums the
                       // general check would refuse first and the message about the choice format
                       // would not be reached.
                       in.draft.points = 2;
                       in.draft.rubric[0].marks = 2;
                   },
                   choiceForm},
                  {"3 options", [](Inputs& in) { in.draft.options.pop_back(); }, choiceForm},
                  {"drawing allowed", [](Inputs& in) { in.draft.drawingAllowed = true; }, choiceForm},
                  {"an answer value", [](Inputs& in) { in.draft.answer = 17; }, choiceForm},
                  {"a unit", [](Inputs& in) { in.draft.unit = "cm"; }, choiceForm},
                  {"2 points and a failed review",
                   [](Inputs& in) {
                       // This repeats the 2-point case and adds a failed review. The general
                       // message wins, which proves that the review is judged before the rules of
                       // the question kind.
                       in.draft.points = 2;
                       in.draft.rubric[0].marks = 2;
                       in.review.accepted = false;
                   },
                   general},
                  {"kind in other letter case", [](Inputs& in) { in.draft.kind = "MultipleChoice"; }, "生成题型不受支持。"},
                  {"unknown kind", [](Inputs& in) { in.draft.kind = "drawing"; }, "生成题型不受支持。"},
              });
    expectAll(numericInputs(),
              {{"drawing allowed", [](Inputs& in) { in.draft.drawingAllowed = true; }, "带步骤或作图的题须用书面作答。"}});
    expectAll(writtenInputs(),
              {
                  {"a unit", [](Inputs& in) { in.draft.unit = "cm"; }, "书面题不能包含数字自动评分字段。"},
                  {"a tolerance", [](Inputs& in) { in.draft.tolerance = 0.1; }, "书面题不能包含数字自动评分字段。"},
                  {"an answer", [](Inputs& in) { in.draft.answer = 17; }, "书面题不能包含数字自动评分字段。"},
                  {"drawing allowed", [](Inputs& in) { in.draft.drawingAllowed = true; }, "accepted"},
              });

    // A written question with a unit is refused, so this draft can pass only if decoding turns the
    // null into an absent value and not into some text.
    auto nullUnit = writtenInputs();
    nullUnit.draft
        = json::decode<GeneratedDraft>(R"({"prompt":"Find the sum.","kind":"written","options":[],"correctIndex":-1,)"
                                       R"("unit":null,"explanation":"17","points":3,"knowledgeIDs":["0580-1.1"],)"
                                       R"("rubric":[{"id":"M1","objective":"AO1","marks":3,"requirement":"r","expected":"e"}],)"
                                       R"("stimuli":[],"drawingAllowed":false})");
    EXPECT_EQ(outcome(nullUnit), "accepted") << "a JSON null unit is absent";
}

TEST(GeneratedConversion, TheBankCheckHasTheLastWord)
{
    // The text comes from the bank's own validation, which sees the finished question. These
    // drafts break no general or kind rule, so without that last step they would be accepted.
    const char* const bankMessage = "题目章节、选项、正确答案或分值不合法。";
    expectAll(numericInputs(), {{"numeric without tolerance", [](Inputs& in) { in.draft.tolerance.reset(); }, bankMessage}});
    expectAll(writtenInputs(), {
                                   {"written with options",
                                    [](Inputs& in) {
                                        in.draft.options = {"a", "b"};
                                    },
                                    bankMessage},
                                   {"written with a correct index", [](Inputs& in) { in.draft.correctIndex = 0; }, bankMessage},
                               });
    expectAll(choiceInputs(), {
                                  {"repeated options", [](Inputs& in) { in.draft.options[3] = "17"; }, bankMessage},
                                  {"correct index past the options", [](Inputs& in) { in.draft.correctIndex = 4; }, bankMessage},
                              });
    // Index -1 is right for questions without options but not for a choice question. The table
    // helper compares messages only, so this case is written out to check the error kind, which
    // differs from the service kind expected elsewhere in these tests.
    auto in = choiceInputs();
    in.draft.correctIndex = -1;
    try {
        in.convert();
        ADD_FAILURE() << "accepted";
    } catch (const StudyError& e) {
        EXPECT_EQ(e.kind(), StudyError::Kind::invalidBank);
    }
}

TEST(GeneratedConversion, UnwritableSharedMaterialIsNotAQuestion)
{
    auto in = writtenInputs();
    // Shared material is not validated, but it is part of the text behind the id, and JSON has no
    // form for NaN. Building the id therefore fails with std::domain_error, which a handler for
    // StudyError alone does not catch.
    in.shared = {{"P1", "Plot", "", {}, {{0, NAN}}, "", ""}};
    EXPECT_THROW(in.convert(), std::domain_error);
}

} // namespace
} // namespace learnkit
