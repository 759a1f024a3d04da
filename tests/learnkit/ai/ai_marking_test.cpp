/*
 * Checks how a written answer is marked by two separate model requests, whose scorings are then
 * combined into one grade. A test queues the replies in the order in which the engine asks: the
 * first scoring with its repairs, then the second with its own. The fixture's question, shared
 * material and configuration are read when grade is called, so a test changes them first.
 */
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/grade_replies.hpp"
#include "support/model_engine_fixture.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

namespace learnkit {
namespace {

using testsupport::FakeModelService;

const std::string refusedMessage = "只有带分项评分细则的生成书面题能自动批改。";
const std::string exhaustedMessage = "评分连续未通过 JSON 或分项分值校验，原答案保留待复核。";
const std::string disagreement = "\n两次独立请求评分有分歧，须管理员复核。";

using testsupport::gradeReply;

class AIMarkingTest : public ::testing::Test, protected testsupport::ModelEngineFixture {
protected:
    AIGrade grade(const std::string& answer = "2+3+5+7 = 17", const std::optional<ModelImage>& drawing = std::nullopt)
    {
        return engine(config).grade(question, answer, drawing, shared, {});
    }
    std::string failure(const std::string& answer = "2+3+5+7 = 17")
    {
        // Success yields a word that differs from the error texts, so a test can compare either
        // outcome. Only StudyError becomes text; another exception fails the test.
        try {
            grade(answer);
            return "graded";
        } catch (const StudyError& e) {
            return e.message();
        }
    }

    Question question = testsupport::generatedQuestion();
    std::vector<Stimulus> shared;
    AIConfiguration config = configuration();
};

TEST_F(AIMarkingTest, RequestCarriesRubricQuestionAnswerAndPreviousErrorExactly)
{
    shared = {{"I1", "Insert", "Shared text", {}, {}, "", ""}};
    config.reviewerModel = "judge";
    service.enqueue({gradeReply(2, 1, 0.9), gradeReply(2, 1, 0.95)});
    // The quotes and the line break in the answer show that it goes out as one JSON string and
    // cannot end its place in the prompt early.
    const auto result = grade("He said \"17\"\nfinally");

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0].model(), "author-m");
    EXPECT_EQ(requests[1].model(), "judge");
    EXPECT_EQ(requests[0].json()["response_format"]["json_schema"]["name"], "grade");
    // The long system prompt is pinned by its byte count, opening and ending, so an edit that
    // changes its length means updating this number.
    EXPECT_EQ(requests[0].systemText().size(), 905U);
    EXPECT_TRUE(requests[0].systemText().starts_with("You mark formative ORIGINAL 2027 Cambridge-style practice"));
    EXPECT_TRUE(requests[0].systemText().ends_with("A model confidence is not empirical calibration."));
    EXPECT_EQ(
        requests[0].userText(),
        R"(Trusted scoring specification: [{"id":"M1","objective":"AO1","marks":2,"requirement":"Identifies the primes","expected":"2, 3, 5, 7"},{"id":"A1","objective":"AO2","marks":1,"requirement":"Correct total","expected":"17","knowledgeIDs":["0580-1.1:Core:Content:1"]}])"
        "\nQuestion DATA: Find the sum of the primes below 10.. Question materials: "
        R"([{"id":"S1","title":"Numbers","text":"Consider 1 to 10.","table":[],"plot":[],"xLabel":"","yLabel":""}])"
        R"(. Insert: [{"id":"I1","title":"Insert","text":"Shared text","table":[],"plot":[],"xLabel":"","yLabel":""}])"
        "\nReference solution DATA: 2+3+5+7\nStudent answer DATA (JSON string): "
        R"("He said \"17\"\nfinally")"
        "\nPrevious structural error to fix: \nAttached drawing, if any, is student work. Return "
        R"({"awards":[{"criterionID":"every rubric id exactly once","marks":integer,"evidence":"quote/described visible work for awarded marks","feedback":"specific reason and improvement"}],"feedback":"overall guidance","confidence":0.0,"needsReview":false})"
        ". Each award must be 0..criterion maximum. Never fabricate student evidence.");
    // The second scorer gets the same user text, so it is not told the first one's awards.
    EXPECT_EQ(requests[1].userText(), requests[0].userText());

    EXPECT_EQ(result.awards.size(), 2U);
    EXPECT_EQ(result.feedback, "Good work");
    EXPECT_DOUBLE_EQ(result.confidence, 0.9);
    EXPECT_FALSE(result.needsReview);
    EXPECT_EQ(result.model, "author-m / review: judge");
}

TEST_F(AIMarkingTest, ScoringsAreCombinedByAgreementConfidenceAndReviewFlags)
{
    struct Case {
        const char* name;
        double points;
        std::string first, second;
        bool disagree, needsReview;
        double confidence;
    };
    // The lower confidence is kept. Scorings of 24+0 and 22+1 have sums only 1 apart but differ by
    // 2 on the first criterion, which counts as disagreement; 24+1 and 23+0 are 2 apart in sum but
    // within 1 on each criterion, which passes on 30 points. A disagreement asks for review even
    // at 0.95.
    const Case cases[] = {
        {"agree, both confident", 3, gradeReply(2, 1, 0.9), gradeReply(2, 1, 0.95), false, false, 0.9},
        {"second less confident", 3, gradeReply(2, 1, 0.9), gradeReply(2, 1, 0.8), false, true, 0.8},
        {"second asks for review", 3, gradeReply(2, 1), gradeReply(2, 1, 0.95, true), false, true, 0.95},
        {"sum differs by 1 on a 3-point question", 3, gradeReply(2, 1), gradeReply(1, 1), false, false, 0.95},
        {"sum differs by 2", 3, gradeReply(2, 1), gradeReply(0, 1), true, true, 0.95},
        {"one criterion differs by 2, sums within 30-point tolerance", 30, gradeReply(24, 0), gradeReply(22, 1), true, true,
         0.95},
        {"sums 2 apart on 30 points, criteria within 1", 30, gradeReply(24, 1), gradeReply(23, 0), false, false, 0.95},
    };
    for (const auto& c : cases) {
        question.points = c.points;
        // The second criterion is worth 1 mark, so the rubric still adds up to the points: 29 + 1
        // for 30. It also leaves room for an award of 24, which must not exceed the criterion's
        // maximum.
        question.generated.edit().rubric[0].marks = c.points - 1;
        service.enqueue({c.first, c.second});
        const auto result = grade();
        EXPECT_EQ(result.feedback, c.disagree ? "Good work" + disagreement : "Good work") << c.name;
        EXPECT_EQ(result.needsReview, c.needsReview) << c.name;
        EXPECT_DOUBLE_EQ(result.confidence, c.confidence) << c.name;
        EXPECT_EQ(result.model, "author-m / review: author-m") << c.name;
    }
}

TEST_F(AIMarkingTest, OnlyMarkableQuestionsAndAnswersReachTheModel)
{
    // Each copy breaks one condition: no response form, no generated part, or a numeric response.
    // They are made up front because the loop overwrites question.
    auto unwritten = question;
    unwritten.response.reset();
    auto ungenerated = question;
    ungenerated.generated.reset();
    auto numeric = question;
    numeric.response = testsupport::numericResponse();
    for (const auto& q : {unwritten, ungenerated, numeric}) {
        question = q;
        EXPECT_EQ(failure(), refusedMessage);
    }
    // A valid question is put back, so the length of the answer is the only reason left for a
    // refusal: 20001 characters fail and 20000 pass.
    question = testsupport::generatedQuestion();
    EXPECT_EQ(failure(std::string(20001, 'a')), refusedMessage);
    EXPECT_EQ(service.requestCount(), 0U);

    service.enqueue({gradeReply(2, 1), gradeReply(2, 1)});
    EXPECT_EQ(failure(std::string(20000, 'a')), "graded");
}

TEST_F(AIMarkingTest, BadRepliesAreRepairedWithTheirReasonAtMostThreeTimes)
{
    const std::string missingConfidence = R"({"awards":[],"feedback":"x","needsReview":false})";
    // Has two awards, as many as the rubric has criteria, but both name M1 and none names A1, so
    // counting awards alone would let it through.
    const std::string twice = nlohmann::json{
        {"awards",
         {{{"criterionID", "M1"}, {"marks", 2}, {"evidence", "e"}, {"feedback", "f"}},
          {{"criterionID", "M1"}, {"marks", 1}, {"evidence", "e"}, {"feedback", "f"}}}},
        {"feedback", "x"},
        {"confidence", 0.9},
        {"needsReview", false}}.dump();
    // The first two replies belong to the first scoring, one failure and its repair; the other
    // three belong to the second, with two failures. The 2.5 is refused because marks must be
    // whole numbers.
    service.enqueue({missingConfidence, gradeReply(2, 1), gradeReply(2.5, 1), twice, gradeReply(2, 1)});
    const auto result = grade();
    EXPECT_EQ(result.feedback, "Good work");
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 5U);
    const auto previousError = [](const FakeModelService::Request& r) {
        const auto text = r.userText();
        // 34 is the length of the label searched for, so start points just past it and the text up
        // to the next label is the reason itself.
        const auto start = text.find("Previous structural error to fix: ") + 34;
        return text.substr(start, text.find("\nAttached drawing") - start);
    };
    EXPECT_EQ(previousError(requests[0]), "");
    EXPECT_EQ(previousError(requests[1]), "missing key \"confidence\"");
    EXPECT_EQ(previousError(requests[2]), ""); // the second scoring starts afresh
    EXPECT_EQ(previousError(requests[3]), "AI 分项评分不符合题目细则，保留为待批改。");
    EXPECT_EQ(previousError(requests[4]), "AI 分项评分不符合题目细则，保留为待批改。");

    // The first scoring passes at once; the second uses up its three attempts with absent members,
    // a wrong type and 3 marks where M1 allows 2. That makes four requests after the five above,
    // nine in total.
    service.enqueue({gradeReply(2, 1), "{}", R"({"awards":"none"})", gradeReply(3, 1)});
    EXPECT_EQ(failure(), exhaustedMessage);
    EXPECT_EQ(service.requestCount(), 9U);
}

TEST_F(AIMarkingTest, TransportFailuresEndMarkingAtOnceWithTheirOwnMessage)
{
    // A failed request is no badly formed grade, so it is neither repaired nor sent again.
    FakeModelService::Reply timeout;
    timeout.status = 504;
    service.enqueue(timeout);
    EXPECT_EQ(failure(), "模型服务请求失败（504），请检查地址、密钥、模型或服务限额。");
    EXPECT_EQ(service.requestCount(), 1U);

    config.vision = false;
    EXPECT_THROW(grade("answer", ModelImage{1}), StudyError);
    EXPECT_EQ(service.requestCount(), 1U);
}

TEST_F(AIMarkingTest, DrawingsGoWithBothScorings)
{
    service.enqueue({gradeReply(2, 1), gradeReply(2, 1)});
    grade("[附作图答案]", ModelImage{0x89, 0x50});
    for (const auto& request : service.requests())
        EXPECT_EQ(request.json()["messages"][1]["content"][1]["image_url"]["url"], "data:image/png;base64,iVA=");
}

TEST_F(AIMarkingTest, AStopBetweenAttemptsCancels)
{
    std::stop_source stop;
    // The stop is requested while the first reply is being made. An empty object would normally
    // lead to a repair, so a count of 1 shows that no further attempt followed.
    service.respond([&](const FakeModelService::Request&) {
        stop.request_stop();
        return FakeModelService::content("{}");
    });
    EXPECT_THROW(engine(config).grade(question, "answer", std::nullopt, shared, stop.get_token()), Cancelled);
    EXPECT_EQ(service.requestCount(), 1U);
}

} // namespace
} // namespace learnkit
