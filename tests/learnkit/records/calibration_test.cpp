/*
 * Checks calibration samples, the outcome of grading one sample and the report over many outcomes.
 * Validation is tested by applying one change at a time to a complete sample and expecting either
 * the same object back or one fixed refusal. The grade() and outcome() helpers then build results
 * around an expected mark of 4 with a tolerance of 1, which the pass rule and the report's
 * averages are computed from. The last test fixes the JSON text and the required keys.
 */
#include "learnkit/records/calibration.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace learnkit {
namespace {

// A complete sample that validation accepts as it stands. Its expected mark of 2 and tolerance of
// 0.5 both lie within the 3 points of the question.
CalibrationCase sample()
{
    return {"case-1", testsupport::generatedQuestion(), "2 + 3 + 5 + 7 = 17", 2, 0.5, "Teacher marked, 2024 mock"};
}

// Repeats a whole UTF-8 sequence, so count is a number of characters; the std::string fill
// constructor could repeat only single bytes.
std::string repeated(const char* character, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i) result += character;
    return result;
}

TEST(CalibrationCase, ValidatedAcceptsOnlyCompleteSamples)
{
    // The limits of 3 and 3.5 in the table mean "equal to" and "above" the points only while the
    // fixture is worth 3, so the test stops here if that changes.
    const auto points = sample().question.points;
    ASSERT_EQ(points, 3);
    const struct {
        const char* what;
        std::function<void(CalibrationCase&)> change;
        bool valid;
    } cases[] = {
        {"complete", [](CalibrationCase&) {}, true},
        {"empty id", [](CalibrationCase& c) { c.id = ""; }, false},
        {"id of a space", [](CalibrationCase& c) { c.id = " "; }, true},
        {"empty answer", [](CalibrationCase& c) { c.answer = ""; }, false},
        {"answer of a line break", [](CalibrationCase& c) { c.answer = "\n"; }, true},
        {"20000 characters of three bytes", [](CalibrationCase& c) { c.answer = repeated("答", 20000); }, true},
        {"20001 characters", [](CalibrationCase& c) { c.answer = repeated("x", 20001); }, false},
        {"invalid question", [](CalibrationCase& c) { c.question.response->criteria.clear(); }, false},
        {"invalid generation record", [](CalibrationCase& c) { c.question.generated.edit().model = ""; }, false},
        {"no generation record", [](CalibrationCase& c) { c.question.generated.reset(); }, false},
        {"choice question",
         [](CalibrationCase& c) {
             c.question.response.reset();
             c.question.options = {"16", "17"};
             c.question.correctIndex = 1;
         },
         false},
        {"numeric question", [](CalibrationCase& c) { c.question.response = testsupport::numericResponse(17, 0); }, false},
        {"expected marks equal to the points", [](CalibrationCase& c) { c.expectedMarks = 3; }, true},
        {"expected marks 0", [](CalibrationCase& c) { c.expectedMarks = 0; }, true},
        {"expected marks -0.5", [](CalibrationCase& c) { c.expectedMarks = -0.5; }, false},
        {"expected marks above the points", [](CalibrationCase& c) { c.expectedMarks = 3.5; }, false},
        {"expected marks not a number", [](CalibrationCase& c) { c.expectedMarks = NAN; }, false},
        {"tolerance 0", [](CalibrationCase& c) { c.tolerance = 0; }, true},
        {"tolerance of all the points", [](CalibrationCase& c) { c.tolerance = 3; }, true},
        {"tolerance above the points", [](CalibrationCase& c) { c.tolerance = 3.5; }, false},
        {"infinite tolerance", [](CalibrationCase& c) { c.tolerance = INFINITY; }, false},
        {"reference note of spaces and a line break", [](CalibrationCase& c) { c.referenceNote = "  \n "; }, false},
        {"reference note with padding", [](CalibrationCase& c) { c.referenceNote = "  Teacher  "; }, true},
    };
    // The id and the answer are refused only when truly empty, while the reference note must hold
    // more than white space. Marks and tolerance may take both ends of the range: 0 and 3 pass,
    // 3.5 does not, and neither a NaN mark nor an infinite tolerance is accepted.
    for (const auto& c : cases) {
        // Each row changes its own copy, so one broken field cannot affect the next row.
        auto candidate = sample();
        c.change(candidate);
        try {
            // Comparing addresses shows that validated() returns the object it was called on and
            // not a copy. When it throws, both expectations are skipped and the handler judges the
            // row instead.
            EXPECT_EQ(&candidate.validated(), &candidate) << c.what;
            EXPECT_TRUE(c.valid) << c.what << ": accepted";
        } catch (const StudyError& e) {
            EXPECT_FALSE(c.valid) << c.what << ": refused";
            EXPECT_EQ(e.kind(), StudyError::Kind::service);
            // The same text is expected whichever part of the sample is at fault, so the caller
            // cannot tell from it which field to correct.
            EXPECT_STREQ(e.what(), "校准样本须包含有效题目、答案、人工参考分数、容差与来源说明。");
        }
    }
}

AIGrade grade(std::vector<double> awards, bool needsReview = false)
{
    AIGrade g{{}, "Clear working.", 0.9, needsReview, "grader", Date(800000000)};
    // The id comes from the size before the push, so marks {3, 2} become M1 with 3 and M2 with 2,
    // a total of 5.
    for (const auto marks : awards) g.awards.push_back({"M" + std::to_string(g.awards.size() + 1), marks, "quoted", "ok"});
    return g;
}

// With 4 expected and a tolerance of 1, totals from 3 to 5 are close enough to pass.
CalibrationOutcome outcome(std::optional<AIGrade> g, std::optional<std::string> error = std::nullopt)
{
    return {"case-1", 4, 1, std::move(g), std::move(error)};
}

TEST(CalibrationOutcome, PassesWithinToleranceWithoutErrorOrReview)
{
    const struct {
        const char* what;
        CalibrationOutcome outcome;
        bool passed;
    } cases[] = {
        {"one mark over, exactly the tolerance", outcome(grade({3, 2})), true},
        {"one mark under", outcome(grade({3})), true},
        {"one and a half over", outcome(grade({3, 2.5})), false},
        {"no awards: four under", outcome(grade({})), false},
        {"right total, flagged for review", outcome(grade({4}, true)), false},
        {"right total with an error text", outcome(grade({4}), "第二次评分失败"), false},
        {"no grade", outcome(std::nullopt, "服务不可用"), false},
    };
    // The award marks are summed before comparing: 3 + 2 = 5 is off by exactly 1 and passes, 3 +
    // 2.5 = 5.5 is off by 1.5 and fails. A review flag or an error text fails the outcome even
    // when the total is right.
    for (const auto& c : cases) EXPECT_EQ(c.outcome.passed(), c.passed) << c.what;
}

TEST(CalibrationReport, PassRateOverAllOutcomesErrorOverGradedOnes)
{
    CalibrationReport report{Uuid::random(), "grader", "reviewer", Date(800000000), {}};
    // An empty report has a pass rate of 0 and no mean error at all. An error of 0 would read as
    // perfect grading where nothing was graded.
    EXPECT_EQ(report.passRate(), 0);
    EXPECT_EQ(report.meanAbsoluteError(), std::nullopt);

    report.outcomes = {outcome(grade({4})), outcome(grade({2, 3})), outcome(std::nullopt, "超时"), outcome(grade({6}))};
    // The totals are 4, 5, none and 6. Two of the four outcomes pass, which gives 0.5, and the
    // three graded ones are off by 0, 1 and 2, which averages to 1.
    EXPECT_EQ(report.passRate(), 0.5);
    EXPECT_EQ(report.meanAbsoluteError(), 1);

    // A graded outcome with an error text does not pass but still counts towards the error.
    report.outcomes = {outcome(grade({4}), "复核失败"), outcome(grade({1}, true))};
    EXPECT_EQ(report.passRate(), 0);
    // The totals 4 and 1 are off by 0 and 3, hence a mean of 1.5.
    EXPECT_EQ(report.meanAbsoluteError(), 1.5);
}

TEST(CalibrationRecords, JsonForms)
{
    const auto bare = outcome(std::nullopt);
    // The absent grade and error are left out of the text instead of being written as null.
    EXPECT_EQ(json::encode(bare), R"({"id":"case-1","expected":4,"tolerance":1})");
    const auto graded = outcome(grade({2}), "x");
    // Encoding the decoded value again and comparing the texts shows that nothing written was lost
    // on the way.
    EXPECT_EQ(json::encode(json::decode<CalibrationOutcome>(json::encode(graded))), json::encode(graded));

    // The id is given in lower case but written in upper case, and the quarter second of the date
    // survives.
    const CalibrationReport report{*Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e"), "m", "r", Date(800000000.25), {bare}};
    const auto text = json::encode(report);
    EXPECT_EQ(text, R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","model":"m","reviewer":"r","date":800000000.25,)"
                    R"("outcomes":[{"id":"case-1","expected":4,"tolerance":1}]})");
    // One key is removed from a fresh copy each time, so every one of the five is shown to be
    // required by itself.
    for (const char* key : {"id", "model", "reviewer", "date", "outcomes"}) {
        auto document = nlohmann::json::parse(text);
        document.erase(key);
        EXPECT_THROW(json::decode<CalibrationReport>(document.dump()), json::Error) << key;
    }

    const auto caseText = json::encode(sample());
    EXPECT_EQ(json::encode(json::decode<CalibrationCase>(caseText)), caseText);
    auto noNote = nlohmann::json::parse(caseText);
    noNote.erase("referenceNote");
    EXPECT_THROW(json::decode<CalibrationCase>(noNote.dump()), json::Error);
}

} // namespace
} // namespace learnkit
