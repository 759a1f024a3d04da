/*
 * Exercises Attempt through its two factories, its derived state and its JSON form. A choice
 * answer is graded as it is built, while typed() refuses the text with a StudyError, grades a
 * number at once or leaves written work to be marked. The question helpers turn one shared choice
 * fixture into a numeric and then a written question, and refusal() folds the outcome of typed()
 * into a string that a table can compare. The last tests go through json::decode and json::encode
 * to fix which keys are required and which are left out when absent.
 */
#include "learnkit/records/attempt.hpp"
#include "learnkit/support/json.hpp"
#include "learnkit/support/study_error.hpp"
#include "support/question_fixtures.hpp"

#include <gtest/gtest.h>

#include <clocale>

namespace learnkit {
namespace {

using testsupport::choiceQuestion;

// Dereferencing the parse result relies on this literal being well formed. The decode test below
// spells the same value in lower case and expects it to compare equal, so letter case in the text
// carries no meaning.
const Uuid session = *Uuid::parse("0F7C5D2E-1B3A-4C5D-8E9F-A0B1C2D3E4F5");
const Date submitted(790000000);

// Strips the options and sets the index to -1, so the expected answer lives in the response alone.
// With 9.8 and a tolerance of 0.05, values from 9.75 to 9.85 are right and earn 2 points.
Question numericQuestion()
{
    auto q = choiceQuestion("g", "physics-motion");
    q.options.clear();
    q.correctIndex = -1;
    q.points = 2;
    q.response = testsupport::numericResponse(9.8, 0.05);
    return q;
}

// Replaces just the response, so the empty options, the index -1 and the 2 points carry over from
// the numeric question.
Question writtenQuestion()
{
    auto q = numericQuestion();
    q.response = testsupport::writtenResponse();
    return q;
}

// Gives the refusal's message, or "accepted" when typed() returns. The error kind is checked here
// so that a table row needs only a message; an exception of another type escapes and fails the
// calling test.
std::string refusal(const Question& q, std::string_view text)
{
    try {
        Attempt::typed(session, q, text, submitted);
    } catch (const StudyError& e) {
        EXPECT_EQ(e.kind(), StudyError::Kind::service);
        return e.message();
    }
    return "accepted";
}

TEST(Attempt, ChoiceAnswerIsGradedAtOnce)
{
    const auto q = choiceQuestion();
    const auto right = Attempt::choice(session, q, 1, submitted);
    EXPECT_EQ(right.sessionID, session);
    EXPECT_EQ(right.questionID, "q1");
    EXPECT_EQ(right.chapterID, "c1");
    EXPECT_TRUE(right.correct);
    EXPECT_EQ(right.points, 1);
    EXPECT_EQ(right.questionSnapshot, q);
    // A choice attempt leaves earnedPoints empty, so earned() is worked out from correct and
    // points: 1 for the right option and 0 for the wrong one.
    EXPECT_FALSE(right.earnedPoints);
    EXPECT_FALSE(right.responseText);
    EXPECT_TRUE(right.isGraded());
    EXPECT_EQ(right.earned(), 1);

    const auto wrong = Attempt::choice(session, q, 2, submitted);
    EXPECT_FALSE(wrong.correct);
    EXPECT_EQ(wrong.earned(), 0);
    // Session, question and date are the same for both attempts, so the id has to be made afresh
    // on each call.
    EXPECT_NE(wrong.id, right.id);
}

TEST(Attempt, TypedAnswerRefusals)
{
    // This character takes three bytes in UTF-8, so the string is 60000 bytes long. Its acceptance
    // below shows that the limit of 20000 counts characters and not bytes.
    std::string han;
    for (int i = 0; i < 20000; ++i) han += "数";
    const struct {
        const char* what;
        Question question;
        std::string text;
        const char* message;
    } cases[] = {
        {"choice question, even with empty text", choiceQuestion(), "", "这道题需要选择选项。"},
        {"spaces and line breaks only", writtenQuestion(), " \n\t\r\n ", "请输入答案（最多 20000 字符）。"},
        {"blank numeric answer: the length rule comes first", numericQuestion(), "  ", "请输入答案（最多 20000 字符）。"},
        {"20001 characters", writtenQuestion(), std::string(20001, 'a'), "请输入答案（最多 20000 字符）。"},
        {"20001 Chinese characters", writtenQuestion(), han + "数", "请输入答案（最多 20000 字符）。"},
        {"20000 characters", writtenQuestion(), std::string(20000, 'a'), "accepted"},
        {"20000 Chinese characters", writtenQuestion(), han, "accepted"},
        {"20000 characters inside white space", writtenQuestion(), "  " + std::string(20000, 'a') + "\n", "accepted"},
        {"number with a unit", numericQuestion(), "9.8 m/s", "请输入有限的数字，单位已在题目中指定。"},
        {"number with a unit, no space", numericQuestion(), "9.8m", "请输入有限的数字，单位已在题目中指定。"},
        {"decimal comma", numericQuestion(), "9,8", "请输入有限的数字，单位已在题目中指定。"},
        {"infinity", numericQuestion(), "inf", "请输入有限的数字，单位已在题目中指定。"},
        {"not a number", numericQuestion(), "nan", "请输入有限的数字，单位已在题目中指定。"},
        {"overflow", numericQuestion(), "1e400", "请输入有限的数字，单位已在题目中指定。"},
        {"two signs", numericQuestion(), "+-9.8", "请输入有限的数字，单位已在题目中指定。"},
        {"words", numericQuestion(), "nine", "请输入有限的数字，单位已在题目中指定。"},
        {"hexadecimal literal", numericQuestion(), "0x1.3999999999999ap+3", "accepted"},
    };
    // The rows also fix the order of the checks: question kind first, then length, then the number
    // format. White space at the ends is dropped before counting, so 2 + 20000 + 1 characters
    // still pass.
    for (const auto& c : cases) EXPECT_EQ(refusal(c.question, c.text), c.message) << c.what;

    // Without a stored answer there is nothing to grade against, and even a readable 9.8 gets the
    // message used for unreadable numbers.
    auto noAnswer = numericQuestion();
    noAnswer.response->answer.reset();
    EXPECT_EQ(refusal(noAnswer, "9.8"), "请输入有限的数字，单位已在题目中指定。");
}

TEST(Attempt, NumericAnswerIsGradedAgainstTolerance)
{
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // where installed, strtod would read a decimal comma here
    const struct {
        const char* text;
        bool right;
        const char* stored;
    } cases[] = {
        {"9.84", true, "9.84"},  {"9.85", true, "9.85"}, {"9.9", false, "9.9"},    {" 9.8\n", true, "9.8"},
        {"-9.8", false, "-9.8"}, {"+9.8", true, "+9.8"}, {"98e-1", true, "98e-1"},
    };
    // The edge of the tolerance counts as right: 9.85 is 0.05 away from 9.8 and passes, while 9.9
    // is 0.1 away and fails.
    for (const auto& c : cases) {
        const auto a = Attempt::typed(session, numericQuestion(), c.text, submitted);
        EXPECT_EQ(a.correct, c.right) << c.text;
        // A wrong number stores an explicit 0 instead of leaving the field empty, because an empty
        // value would look like work still waiting for marks.
        EXPECT_EQ(a.earnedPoints, c.right ? 2.0 : 0.0) << c.text;
        EXPECT_EQ(a.gradedAt, submitted) << c.text;
        // The stored text loses its outer white space but is otherwise kept as typed: "+9.8" and
        // "98e-1" are not rewritten as 9.8.
        EXPECT_EQ(a.responseText, c.stored) << c.text;
        EXPECT_EQ(a.selectedIndex, -1);
        EXPECT_FALSE(a.gradingStatus);
        EXPECT_TRUE(a.isGraded());
    }
    // The locale belongs to the whole process, so it is put back before other tests run.
    std::setlocale(LC_ALL, "C");

    // An absent tolerance means an exact match, so a difference of 0.00001 is already wrong.
    auto exact = numericQuestion();
    exact.response->tolerance.reset();
    EXPECT_TRUE(Attempt::typed(session, exact, "9.8", submitted).correct);
    EXPECT_FALSE(Attempt::typed(session, exact, "9.80001", submitted).correct);
}

TEST(Attempt, WrittenAnswerWaitsForMarking)
{
    auto a = Attempt::typed(session, writtenQuestion(), "\n  Energy is conserved.  \n", submitted);
    EXPECT_EQ(a.responseText, "Energy is conserved.");
    // The false here does not mean a wrong answer. Pending work also reports 0 earned points, so
    // isGraded() is what tells it apart from work marked 0.
    EXPECT_FALSE(a.correct);
    EXPECT_FALSE(a.earnedPoints);
    EXPECT_FALSE(a.gradedAt);
    EXPECT_FALSE(a.isGraded());
    EXPECT_EQ(a.earned(), 0);
    // Setting the marks is enough to make the attempt graded; gradedAt is still empty at this
    // point.
    a.earnedPoints = 1.5;
    EXPECT_TRUE(a.isGraded());
    EXPECT_EQ(a.earned(), 1.5);
}

TEST(Attempt, UnansweredAndEarned)
{
    Attempt a;
    // With index -1 and neither text nor drawing the attempt is unanswered. The steps below add
    // one kind of answer at a time and remove the drawing before trying the text.
    a.selectedIndex = -1;
    EXPECT_TRUE(a.isUnanswered());
    a.drawingPNG = json::Bytes{{0x89, 'P', 'N', 'G'}};
    EXPECT_FALSE(a.isUnanswered()) << "a drawing is an answer";
    a.drawingPNG.reset();
    a.responseText = "";
    EXPECT_FALSE(a.isUnanswered()) << "an empty text is an answer";
    // The status overrules the content: text is present, yet the attempt counts as unanswered.
    a.gradingStatus = "unanswered";
    a.responseText = "something";
    EXPECT_TRUE(a.isUnanswered()) << "a blank mock slot stays unanswered";

    Attempt choice;
    choice.selectedIndex = 0;
    choice.points = 3;
    choice.correct = true;
    EXPECT_EQ(choice.earned(), 3);
    // A stored 0 differs from an absent value. It replaces the 3 points that correctness alone
    // gave one line earlier.
    choice.earnedPoints = 0;
    EXPECT_EQ(choice.earned(), 0) << "earned points win over correctness";
    EXPECT_FALSE(choice.isVoided());
    choice.voidedAt = submitted;
    EXPECT_TRUE(choice.isVoided());
}

TEST(Attempt, ReadsARecordWithOnlyTheRequiredKeys)
{
    const auto a = json::decode<Attempt>(
        R"({"id":"0f7c5d2e-1b3a-4c5d-8e9f-a0b1c2d3e4f5","sessionID":"0F7C5D2E-1B3A-4C5D-8E9F-A0B1C2D3E4F5",
        "questionID":"q","chapterID":"c","selectedIndex":2,"correct":true,"points":4,"date":12.5,"voidReason":null})");
    // The explicit null for voidReason reads the same as a missing key, and the optional fields
    // not named in the text stay empty.
    EXPECT_EQ(a.id, session);
    EXPECT_EQ(a.date, Date(12.5));
    EXPECT_FALSE(a.voidReason);
    EXPECT_FALSE(a.questionSnapshot);
    EXPECT_FALSE(a.criterionMarks);
    EXPECT_TRUE(a.isGraded());
    EXPECT_EQ(a.earned(), 4);

    auto blank = json::decode<Attempt>(
        R"({"id":"0f7c5d2e-1b3a-4c5d-8e9f-a0b1c2d3e4f5","sessionID":"0F7C5D2E-1B3A-4C5D-8E9F-A0B1C2D3E4F5",
        "questionID":"q","chapterID":"c","selectedIndex":-1,"correct":false,"points":4,"date":12.5})");
    EXPECT_TRUE(blank.isUnanswered());

    // This text matches the one decoded just before except for the missing points, so the error
    // can come from that key alone.
    EXPECT_THROW(
        json::decode<Attempt>(R"({"id":"0f7c5d2e-1b3a-4c5d-8e9f-a0b1c2d3e4f5","sessionID":"0F7C5D2E-1B3A-4C5D-8E9F-A0B1C2D3E4F5",
        "questionID":"q","chapterID":"c","selectedIndex":-1,"correct":false,"date":12.5})"),
        json::Error)
        << "points is required";
}

TEST(Attempt, RoundTripsEveryField)
{
    // Starts from a real typed attempt and fills in further optional fields. The dates 1, 2, 3, 4
    // and 0.25 all differ, so two fields swapped in the JSON mapping would break the equality
    // below.
    auto a = Attempt::typed(session, writtenQuestion(), "answer", submitted);
    a.voidedAt = Date(1);
    a.voidReason = "离开前台";
    a.earnedPoints = 1;
    a.gradedAt = Date(2);
    a.gradingNote = "note";
    a.aiGrade = AIGrade{{{"M1", 1, "quote", "ok"}}, "fine", 0.75, true, "m", Date(3)};
    a.gradingStatus = "humanReviewed";
    a.drawingPNG = json::Bytes{{1, 2, 3}};
    a.gradeRevisions
        = std::vector<GradeRevision>{{std::nullopt, 1, "first", Date(4), std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    a.purpose = "retest";
    a.shownAt = Date(0.25);
    a.answerSeconds = 31.5;
    a.criterionMarks = std::vector<CriterionAward>{{"M1", 1, "quote", "ok"}};
    const auto text = json::encode(a);
    EXPECT_EQ(json::decode<Attempt>(text), a);
    // Searching backwards from position 0 can match only at the start, so this checks that id is
    // the first key written.
    EXPECT_EQ(text.rfind(R"({"id":")", 0), 0u);
    // Bytes are written as base64: 1, 2, 3 becomes AQID.
    EXPECT_NE(text.find(R"("drawingPNG":"AQID")"), std::string::npos);

    const auto bare = json::encode(Attempt::choice(session, choiceQuestion(), 0, submitted));
    EXPECT_EQ(bare.find("earnedPoints"), std::string::npos) << "absent fields are not written";
}

} // namespace
} // namespace learnkit
