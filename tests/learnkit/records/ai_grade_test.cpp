/*
 * A grade proposed by an AI model is compared with the rubric of its question before it may be
 * used, and these tests set out what passes. Most cases take validGrade(), change one detail and
 * hand it to accepted(), which also checks the error on refusal. The rest covers the sum of marks
 * and the JSON form of grades and of later revisions to them.
 */
#include "learnkit/records/ai_grade.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace learnkit {
namespace {

// The fixture question's rubric: M1 worth 2 marks, A1 worth 1.
AIGrade validGrade()
{
    // Marks above zero need evidence, so M1 quotes the answer. A1 earns nothing and may leave the
    // evidence empty, but it still has to give feedback.
    return {{{"M1", 2, "2, 3, 5 and 7", "全部找出。"}, {"A1", 0, "", "总和有误。"}},
            "基本正确。",
            0.8,
            false,
            "model-a + model-b",
            Date(5)};
}

// Turns the result of validated() into a bool and checks both outcomes on the way: a valid grade
// comes back unchanged, and a refusal carries one fixed kind and message. Another type of
// exception isn't caught and fails the test.
bool accepted(const AIGrade& grade, const Question& question)
{
    try {
        EXPECT_EQ(grade.validated(question), grade);
        return true;
    } catch (const StudyError& e) {
        EXPECT_EQ(e.kind(), StudyError::Kind::service);
        EXPECT_STREQ(e.what(), "AI 分项评分不符合题目细则，保留为待批改。");
        return false;
    }
}

TEST(AIGrade, ValidationAgainstTheRubric)
{
    // Awards are matched to criteria by exact id and not by position, so swapping them is fine,
    // but using M1 twice fails although the number of awards is still right. Marks are doubles
    // that must be whole and lie between 0 and the maximum of the criterion: 1 of 2 passes, 1.5
    // and 3 don't. NaN compares false with both bounds, so a test that merely looks for values
    // outside the range would let it through.
    const struct {
        const char* what;
        std::function<void(AIGrade&)> change;
        bool valid;
    } cases[] = {
        {"as made", [](AIGrade&) {}, true},
        {"awards in another order", [](AIGrade& g) { std::swap(g.awards[0], g.awards[1]); }, true},
        {"one criterion twice, another missing", [](AIGrade& g) { g.awards[1].criterionID = "M1"; }, false},
        {"extra award for an unknown criterion",
         [](AIGrade& g) {
             // The award adds no marks and the total stays at 2, yet an id that the rubric doesn't
             // have is enough to refuse the grade.
             g.awards.push_back({"X1", 0, "", "x"});
         },
         false},
        {"missing award", [](AIGrade& g) { g.awards.pop_back(); }, false},
        {"criterion id in other letter case", [](AIGrade& g) { g.awards[0].criterionID = "m1"; }, false},
        {"confidence 0", [](AIGrade& g) { g.confidence = 0; }, true},
        {"confidence 1", [](AIGrade& g) { g.confidence = 1; }, true},
        {"confidence a little above 1", [](AIGrade& g) { g.confidence = std::nextafter(1.0, 2.0); }, false},
        {"negative confidence", [](AIGrade& g) { g.confidence = -0.01; }, false},
        {"confidence NaN", [](AIGrade& g) { g.confidence = NAN; }, false},
        {"overall feedback a space", [](AIGrade& g) { g.feedback = " "; }, true},
        {"overall feedback empty", [](AIGrade& g) { g.feedback = ""; }, false},
        {"zero-mark award without feedback", [](AIGrade& g) { g.awards[1].feedback = ""; }, false},
        {"marks with only blank evidence", [](AIGrade& g) { g.awards[0].evidence = " \n \t"; }, false},
        {"one mark with evidence", [](AIGrade& g) { g.awards[0].marks = 1; }, true},
        {"half marks", [](AIGrade& g) { g.awards[0].marks = 1.5; }, false},
        {"one mark over the criterion", [](AIGrade& g) { g.awards[0].marks = 3; }, false},
        {"negative marks", [](AIGrade& g) { g.awards[1].marks = -1; }, false},
        {"infinite marks", [](AIGrade& g) { g.awards[0].marks = INFINITY; }, false},
        {"NaN marks", [](AIGrade& g) { g.awards[0].marks = NAN; }, false},
        {"no awards", [](AIGrade& g) { g.awards.clear(); }, false},
        {"review flag and model are not checked",
         [](AIGrade& g) {
             // Validation leaves these two fields alone, so code that relies on a model name has
             // to check it separately.
             g.needsReview = true;
             g.model = "";
         },
         true},
    };
    const auto question = testsupport::generatedQuestion();
    for (const auto& c : cases) {
        // A new copy for every case keeps one change from leaking into the next.
        auto grade = validGrade();
        c.change(grade);
        EXPECT_EQ(accepted(grade, question), c.valid) << c.what;
    }
}

TEST(AIGrade, QuestionsWithoutRubricRefuseEveryGrade)
{
    auto plain = testsupport::generatedQuestion();
    // Without generated data the question has no rubric, so a grade that passes elsewhere has
    // nothing to be measured against.
    plain.generated.reset();
    EXPECT_FALSE(accepted(validGrade(), plain));

    auto emptyRubric = testsupport::generatedQuestion();
    emptyRubric.generated.edit().rubric.clear();
    AIGrade noAwards = validGrade();
    // No awards against no criteria would be a perfect match by id. An empty rubric therefore has
    // to be refused in its own right.
    noAwards.awards.clear();
    EXPECT_FALSE(accepted(noAwards, emptyRubric));
}

TEST(AIGrade, EarnedIsTheSumOfAwards)
{
    AIGrade grade;
    EXPECT_EQ(grade.earned(), 0);
    // The sum is 2 + 0 + 3 = 5. No question is involved, so earned() can be called before
    // validation, and then it adds up whatever the awards hold.
    grade.awards = {{"a", 2, "", ""}, {"b", 0, "", ""}, {"c", 3, "", ""}};
    EXPECT_EQ(grade.earned(), 5);
}

TEST(AIGrade, JsonForms)
{
    const auto grade = validGrade();
    // The exact text fixes the key order and the number format: whole marks are written as 2 and
    // not 2.0, and the date as a plain number.
    EXPECT_EQ(json::encode(grade),
              R"({"awards":[{"criterionID":"M1","marks":2,"evidence":"2, 3, 5 and 7","feedback":"全部找出。"},)"
              R"({"criterionID":"A1","marks":0,"evidence":"","feedback":"总和有误。"}],)"
              R"("feedback":"基本正确。","confidence":0.8,"needsReview":false,"model":"model-a + model-b","date":5})");
    EXPECT_EQ(json::decode<AIGrade>(json::encode(grade)), grade);
    // The date is missing here, and the award below lacks its feedback; neither is filled in with
    // a default.
    EXPECT_THROW(json::decode<AIGrade>(R"({"awards":[],"feedback":"f","confidence":1,"needsReview":false,"model":"m"})"),
                 json::Error);
    EXPECT_THROW(json::decode<CriterionAward>(R"({"criterionID":"M1","marks":1,"evidence":"e"})"), json::Error);

    // An explicit null is read like an absent key. Encoding then leaves the key out, so the text
    // shrinks while the value stays the same.
    const auto minimal = json::decode<GradeRevision>(R"({"newMarks":2,"note":"复核","date":7,"previousMarks":null})");
    EXPECT_FALSE(minimal.previousMarks);
    EXPECT_FALSE(minimal.previousCriteria);
    EXPECT_EQ(json::encode(minimal), R"({"newMarks":2,"note":"复核","date":7})");
    // A revision must say why it was made: the note is required, unlike the previous marks.
    EXPECT_THROW(json::decode<GradeRevision>(R"({"newMarks":2,"date":7})"), json::Error);

    // With the previous marks and criteria filled in, the round trip shows that optional values
    // are kept too. The marks inside the two award lists follow the same step, from 1 to 2.
    const GradeRevision full{1,
                             2,
                             "n",
                             Date(8),
                             std::vector<CriterionAward>{{"M1", 1, "e", "f"}},
                             std::vector<CriterionAward>{{"M1", 2, "e", "f"}},
                             Date(6),
                             "aiProvisional"};
    EXPECT_EQ(json::decode<GradeRevision>(json::encode(full)), full);
}

} // namespace
} // namespace learnkit
