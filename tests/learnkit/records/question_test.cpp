#include "learnkit/records/question.hpp"
#include "learnkit/support/json.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace learnkit {
namespace {

using testsupport::choiceQuestion;
using testsupport::mathsContext;
using testsupport::numericResponse;
using testsupport::writtenResponse;

struct Case {
    const char* what;
    std::function<void(Question&)> change;
    bool valid;
};

void expectAll(const Question& base, const std::vector<Case>& cases, bool (Question::*check)() const)
{
    for (const auto& c : cases) {
        auto q = base;
        c.change(q);
        EXPECT_EQ((q.*check)(), c.valid) << c.what;
    }
}

TEST(Question, TypeLabelFollowsTheResponse)
{
    auto q = choiceQuestion();
    EXPECT_EQ(q.typeLabel(), "单选题");
    q.options.clear();
    EXPECT_EQ(q.typeLabel(), "单选题");
    q.response = numericResponse();
    EXPECT_EQ(q.typeLabel(), "计算填空");
    q.response = writtenResponse();
    EXPECT_EQ(q.typeLabel(), "书面作答");
}

TEST(Question, ChoiceAnswerForm)
{
    expectAll(choiceQuestion(),
              {
                  {"three options", [](Question&) {}, true},
                  {"eight distinct options", [](Question& q) { q.options = {"1", "2", "3", "4", "5", "6", "7", "8"}; }, true},
                  {"nine options", [](Question& q) { q.options = {"1", "2", "3", "4", "5", "6", "7", "8", "9"}; }, false},
                  {"one option",
                   [](Question& q) {
                       q.options = {"1"};
                       q.correctIndex = 0;
                   },
                   false},
                  {"identical options",
                   [](Question& q) {
                       q.options = {"4", "4"};
                   },
                   false},
                  {"empty option", [](Question& q) { q.options[0] = ""; }, false},
                  {"option of spaces", [](Question& q) { q.options[0] = "  "; }, true},
                  {"index -1", [](Question& q) { q.correctIndex = -1; }, false},
                  {"index past the end", [](Question& q) { q.correctIndex = 3; }, false},
                  {"no context, any chapter", [](Question& q) { q.chapterID = "anything"; }, true},
              },
              &Question::validResponse);
}

TEST(Question, NumericAndWrittenAnswerForms)
{
    auto numeric = choiceQuestion();
    numeric.options.clear();
    numeric.correctIndex = -1;
    numeric.response = numericResponse(12.5, 0);
    expectAll(numeric,
              {
                  {"answer, zero tolerance, no unit", [](Question&) {}, true},
                  {"negative tolerance", [](Question& q) { q.response->tolerance = -0.01; }, false},
                  {"missing tolerance", [](Question& q) { q.response->tolerance.reset(); }, false},
                  {"infinite answer", [](Question& q) { q.response->answer = INFINITY; }, false},
                  {"NaN tolerance", [](Question& q) { q.response->tolerance = NAN; }, false},
                  {"an option", [](Question& q) { q.options = {"x"}; }, false},
                  {"correct index 0", [](Question& q) { q.correctIndex = 0; }, false},
              },
              &Question::validResponse);

    auto written = numeric;
    written.response = writtenResponse();
    expectAll(written,
              {
                  {"criteria", [](Question&) {}, true},
                  {"an empty criterion", [](Question& q) { q.response->criteria.push_back(""); }, false},
                  {"a criterion of spaces and a line break", [](Question& q) { q.response->criteria.push_back(" \n "); }, false},
                  {"no criteria", [](Question& q) { q.response->criteria.clear(); }, false},
                  {"an answer value", [](Question& q) { q.response->answer = 1; }, false},
                  {"a tolerance", [](Question& q) { q.response->tolerance = 0; }, false},
              },
              &Question::validResponse);
}

TEST(Question, CurriculumPlacement)
{
    auto placed = choiceQuestion("q1", "cambridge-2027-0580-1");
    placed.context = mathsContext("1");
    expectAll(placed,
              {
                  {"placed", [](Question&) {}, true},
                  {"tiered course without tier", [](Question& q) { q.context->tier.reset(); }, false},
                  {"untiered course with tier",
                   [](Question& q) {
                       q.chapterID = "cambridge-2027-0500-R";
                       q.context = CurriculumContext{"0500", "2027\u20132029", CourseTier::core, "R", "x"};
                   },
                   false},
                  {"untiered course without tier",
                   [](Question& q) {
                       q.chapterID = "cambridge-2027-0500-R";
                       q.context = CurriculumContext{"0500", "2027\u20132029", std::nullopt, "R", "x"};
                   },
                   true},
                  {"topic of another unit", [](Question& q) { q.chapterID = "cambridge-2027-0580-2"; }, false},
                  {"exam year 2026", [](Question& q) { q.context->examYear = 2026; }, false},
                  {"syllabus with a hyphen", [](Question& q) { q.context->syllabus = "2025-2027"; }, false},
                  {"other course code", [](Question& q) { q.context->courseCode = "0653"; }, false},
                  {"unknown chapter", [](Question& q) { q.chapterID = "c1"; }, false},
                  {"empty quality", [](Question& q) { q.context->quality.clear(); }, false},
                  {"quality of spaces", [](Question& q) { q.context->quality = " "; }, true},
              },
              &Question::validResponse);
}

TEST(Question, GeneratedRecordRules)
{
    const auto base = testsupport::generatedQuestion();
    auto rubricWith31 = [](Question& q) {
        q.generated.edit().rubric.clear();
        for (int i = 0; i < 31; ++i) q.generated.edit().rubric.push_back({"c" + std::to_string(i), "AO1", 1, "r", "e", std::nullopt});
        q.points = 31;
    };
    expectAll(
        base,
        {
            {"valid", [](Question&) {}, true},
            {"no generation record", [](Question& q) { q.generated.reset(); }, true},
            {"fixture prompt", [](Question& q) { q.prompt = "a NATIVE progress Fixture"; }, false},
            {"no context", [](Question& q) { q.context.reset(); }, false},
            {"no knowledge ids", [](Question& q) { q.generated.edit().knowledgeIDs.clear(); }, false},
            {"knowledge id twice", [](Question& q) { q.generated.edit().knowledgeIDs.push_back("0580-1.1"); }, false},
            {"unknown knowledge id", [](Question& q) { q.generated.edit().knowledgeIDs = {"0580-9.9"}; }, false},
            {"knowledge point of another unit", [](Question& q) { q.generated.edit().knowledgeIDs = {"0580-2.1"}; }, false},
            {"extended-only point at core",
             [](Question& q) {
                 q.chapterID = "cambridge-2027-0580-2";
                 q.context = mathsContext("2", CourseTier::core);
                 q.generated.edit().knowledgeIDs = {"0580-2.13"};
                 q.generated.edit().rubric[1].knowledgeIDs.reset();
             },
             false},
            {"review with a concern", [](Question& q) { q.generated.edit().review.concerns = {"x"}; }, false},
            {"no reviewer model", [](Question& q) { q.generated.edit().reviewerModel.clear(); }, false},
            {"short digest", [](Question& q) { q.generated.edit().referenceDigest.pop_back(); }, false},
            {"empty rubric", [](Question& q) { q.generated.edit().rubric.clear(); }, false},
            {"duplicate criterion ids", [](Question& q) { q.generated.edit().rubric[1].id = "M1"; }, false},
            {"fractional marks",
             [](Question& q) {
                 q.generated.edit().rubric[0].marks = 1.5;
                 q.generated.edit().rubric[1].marks = 1.5;
             },
             false},
            {"marks not summing to points", [](Question& q) { q.points = 4; }, false},
            {"criterion with an empty expectation", [](Question& q) { q.generated.edit().rubric[0].expected.clear(); }, false},
            {"criterion knowledge of another course",
             [](Question& q) { q.generated.edit().rubric[1].knowledgeIDs = std::vector<std::string>{"0653-B1.1"}; }, false},
            {"31 criteria summing to points", rubricWith31, true},
            {"invalid stimulus", [](Question& q) { q.generated.edit().stimuli[0].text.clear(); }, false},
            {"duplicate stimulus ids", [](Question& q) { q.generated.edit().stimuli.push_back(q.generated.edit().stimuli[0]); }, false},
            {"drawing on a written question", [](Question& q) { q.generated.edit().drawingAllowed = true; }, true},
            {"drawing on a choice question",
             [](Question& q) {
                 q.response.reset();
                 q.options = {"a", "b"};
                 q.correctIndex = 0;
                 q.generated.edit().drawingAllowed = true;
             },
             false},
            {"requirement of the point", [](Question& q) { q.generated.edit().requirementID = "0580-1.1:Extended:Content:2"; }, true},
            {"requirement dropped at core",
             [](Question& q) {
                 q.context->tier = CourseTier::core;
                 q.generated.edit().requirementID = "0580-1.1:Extended:Content:2";
             },
             false},
            {"requirement with two knowledge ids",
             [](Question& q) {
                 q.generated.edit().knowledgeIDs.push_back("0580-1.2");
                 q.generated.edit().requirementID = "0580-1.1:Core:Content:1";
             },
             false},
        },
        &Question::validGenerated);
}

TEST(Question, JsonFormRoundTripsAndOmitsAbsentParts)
{
    const auto q = testsupport::generatedQuestion();
    EXPECT_EQ(json::decode<Question>(json::encode(q)), q);
    const auto choice = json::encode(choiceQuestion());
    EXPECT_EQ(
        choice,
        R"({"id":"q1","chapterID":"c1","prompt":"2 + 2 = ?","options":["3","4","5"],"correctIndex":1,"explanation":"","points":1})");

    const auto numeric = json::decode<ResponseSpecification>(R"({"kind":"numeric","answer":3,"tolerance":0.5,"criteria":[]})");
    EXPECT_FALSE(numeric.unit);
    EXPECT_EQ(json::encode(numeric), R"({"kind":"numeric","answer":3,"tolerance":0.5,"criteria":[]})");
    EXPECT_THROW(json::decode<ResponseSpecification>(R"({"kind":"numeric","answer":3})"), json::Error);
    EXPECT_THROW(json::decode<ResponseSpecification>(R"({"kind":"Numeric","criteria":[]})"), json::Error);
}

TEST(ContentReview, PassesOnlyWhenEverythingHolds)
{
    auto review = testsupport::passingReview();
    EXPECT_TRUE(review.passed());
    auto concern = review;
    concern.concerns = {"unit missing"};
    auto noRationale = review;
    noRationale.rationale.clear();
    auto flagFalse = review;
    flagFalse.rubricVerified = false;
    for (const auto& r : {concern, noRationale, flagFalse}) EXPECT_FALSE(r.passed());
}

} // namespace
} // namespace learnkit
