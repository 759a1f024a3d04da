/*
 * Builds the practice screen on a real AppModel and checks what its question card displays for
 * choice, numeric and written questions. A test puts a question in the controller, types or clicks
 * in the widgets, and then reads both the controller's state and the labels. Redraws arrive
 * through the event loop, so settle() stands between a change and the checks on it. Submitted
 * answers are made as Attempt values and handed to answer(), which lets a test choose the marking
 * result the card has to show. The word count behind the written field is tested on its own,
 * without a screen.
 */
#include "learnapp/screens/practice/answer_input.hpp"
#include "learnapp/screens/practice/practice_view.hpp"

#include "screen_fixture.hpp"
#include "support/question_fixtures.hpp"
#include "support/scripted_provider.hpp"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using namespace testsupport;
using learnapp::AppModel;
using learnkit::Attempt;
using learnkit::Question;

// The provider goes to the base constructor because the base has to hold the model before the
// screen member is built from it. The constructor body runs last, so the view already exists when
// the chapter is chosen.
class QuestionCardTest : public ScreenTest {
protected:
    // Next questions are asked of a source that does not answer: the fetch stays under way.
    QuestionCardTest() : ScreenTest(std::make_shared<ScriptedProvider>())
    {
        // The demo chapters: the scripted source keeps the controller off the curriculum.
        model->selection().chooseChapters({"math-algebra"});
        screen.resize(1180, 830);
        screen.show();
        settle();
    }

    // Turns the choice fixture into a numeric question: no options, and a correct index of -1 so
    // that no option can match. Each call builds an equal question with the id "n1", so a test may
    // open one copy and submit an attempt for another.
    static Question numericQuestion()
    {
        auto q = choiceQuestion("n1");
        q.options = {};
        q.correctIndex = -1;
        q.response = numericResponse(75);
        q.response->unit = "km/h";
        return q;
    }
    // Files the generated question under the chapter that the constructor selected.
    static Question writtenQuestion()
    {
        auto q = generatedQuestion();
        q.chapterID = "math-algebra";
        return q;
    }

    // Looks the buttons up afresh on each call, so no pointer has to survive a redraw of the card.
    std::vector<QAbstractButton*> options() { return all<QAbstractButton>(screen, "question.option"); }
    // The symbol's name is read from a property of the mark, and an empty string means the option
    // carries no mark. The index counts from 0, and at() throws if the card has fewer options.
    QString mark(std::size_t option) { return find(*options().at(option), "question.optionMark")->property("symbol").toString(); }
    // Serves both kinds of answer field. In a line edit the old text is selected first, so
    // insert() replaces it instead of adding to it; if no line edit has that name, the field is
    // taken to be a plain text edit, whose whole content is replaced.
    void type(const char* field, const QString& text)
    {
        if (auto* line = screen.findChild<QLineEdit*>(field)) {
            line->setFocus();
            line->selectAll();
            line->insert(text);
        } else {
            find<QPlainTextEdit>(screen, field)->setPlainText(text);
        }
        settle();
    }

    // Declared in the derived class, so it is built after the base's model and destroyed before
    // it.
    learnapp::PracticeView screen{learnapp::practicePartsOf(*model)};
};

TEST_F(QuestionCardTest, HeaderNamesChapterNumberFormAndPoints)
{
    auto q = choiceQuestion("q1", "math-algebra");
    // The fraction is cut off, not rounded: 2.9 points are shown as 2.
    q.points = 2.9;
    openSession(q);
    EXPECT_EQ(text(screen, "question.chapter"), "数学 / 代数与方程");
    EXPECT_EQ(text(screen, "question.position"), "第 1 题 · 单选题 · 2 分");
    EXPECT_FALSE(shown(screen, "question.curriculum"));
    EXPECT_FALSE(shown(screen, "question.stimuli"));

    auto unknown = numericQuestion();
    // No display name is known for this chapter, so the header falls back to the id itself.
    unknown.chapterID = "cambridge-2027-0580-9";
    unknown.context = mathsContext();
    // Without a tier the curriculum line says 统一课程 where the written question below says Extended.
    unknown.context->tier.reset();
    model->practice().showQuestion(unknown);
    settle();
    EXPECT_EQ(text(screen, "question.chapter"), "cambridge-2027-0580-9");
    EXPECT_EQ(text(screen, "question.position"), "第 1 题 · 计算填空 · 1 分");
    EXPECT_EQ(text(screen, "question.curriculum"), "0580 · 2027 · 统一课程 · 原创练习 · 考试难度待审核校准");

    model->practice().showQuestion(writtenQuestion());
    settle();
    EXPECT_EQ(text(screen, "question.curriculum"), "0580 · 2027 · Extended · 原创练习 · 考试难度待审核校准");
    EXPECT_EQ(text(screen, "question.position"), "第 1 题 · 书面作答 · 3 分");
    EXPECT_TRUE(shown(screen, "question.stimuli"));
}

TEST_F(QuestionCardTest, RecordTextsAreShownLiterally)
{
    auto q = choiceQuestion("q1", "math-algebra");
    // Holds a tag, an entity and an argument placeholder, so rich text, entity decoding or a later
    // arg() call would each alter it visibly.
    q.prompt = "<b>x</b> &amp; %1";
    q.options = {"<i>a</i>", "b"};
    openSession(q);
    EXPECT_EQ(text(screen, "question.prompt"), "<b>x</b> &amp; %1");
    // text() returns the string as it was set, even if the label renders it as rich text. The
    // format has to be checked too, or the tags could still be interpreted on screen.
    EXPECT_EQ(find<QLabel>(screen, "question.prompt")->textFormat(), Qt::PlainText);
    EXPECT_EQ(find<QLabel>(*options()[0], "question.optionText")->text(), "<i>a</i>");
    EXPECT_EQ(find<QLabel>(*options()[0], "question.optionText")->textFormat(), Qt::PlainText);
}

TEST_F(QuestionCardTest, AChoiceEnablesSubmittingAndTheMarksFollowTheAnswer)
{
    auto q = choiceQuestion("q1", "math-algebra");
    q.points = 2;
    const auto session = openSession(q);
    // The indices used below are 0 to 2, so the test stops here if an option is missing.
    ASSERT_EQ(options().size(), 3u);
    EXPECT_EQ(text(*options()[1], "question.optionLetter"), "B");
    EXPECT_EQ(text(screen, "question.hint"), "选择一个答案，再提交。");
    EXPECT_EQ(text(screen, "question.submit"), "提交答案");
    EXPECT_FALSE(enabled(screen, "question.submit"));
    EXPECT_FALSE(shown(screen, "question.markingStatus"));

    options()[2]->click();
    settle();
    // The controller stores the position counted from 0, so the third button gives 2.
    EXPECT_EQ(model->practice().choice(), 2);
    EXPECT_TRUE(enabled(screen, "question.submit"));
    EXPECT_EQ(mark(2), "circle.inset.filled");
    EXPECT_EQ(mark(0), "");

    // Wrong answer submitted: the right option is marked, the chosen one crossed.
    answer(Attempt::choice(session, q, 2, bed.clock->date));
    // The fixture's right answer is option 1 and the submitted one is option 2, so the two marks
    // land on different buttons and option 0 stays bare.
    EXPECT_EQ(mark(1), "checkmark.circle.fill");
    EXPECT_EQ(mark(2), "xmark.circle.fill");
    EXPECT_EQ(mark(0), "");
    for (auto* option : options()) EXPECT_FALSE(option->isEnabled());
    EXPECT_EQ(text(screen, "question.markingStatus"), "答案已评分 · 0 / 2 分");
    EXPECT_EQ(text(screen, "question.hint"), "答案已保存。准备好了就继续。");
    EXPECT_EQ(text(screen, "question.submit"), "下一道题");
    // The options are locked but this button is not, because it now leads to the next question.
    EXPECT_TRUE(enabled(screen, "question.submit"));
    EXPECT_FALSE(shown(screen, "question.criterion"));

    // A second attempt at the same question, this time with the right option: the status moves
    // from 0 to 2 points, so it follows the later attempt.
    answer(Attempt::choice(session, q, 1, bed.clock->date));
    EXPECT_EQ(text(screen, "question.markingStatus"), "答案已评分 · 2 / 2 分");

    model->sessionFlow().next();
    // Guards the checks below: the loading label means something only while the fetch is still
    // running.
    ASSERT_TRUE(model->session().busy());
    settle();
    EXPECT_EQ(text(screen, "question.submit"), "加载中…");
    EXPECT_FALSE(enabled(screen, "question.submit"));
}

TEST_F(QuestionCardTest, TheNumericFieldWritesTheAnswerAndLocksWithItsUnitAfterSubmission)
{
    const auto session = openSession(numericQuestion());
    EXPECT_EQ(text(screen, "question.hint"), "完成作答后提交。");
    EXPECT_EQ(text(screen, "question.unit"), "km/h");
    EXPECT_EQ(find<QLineEdit>(screen, "question.numericAnswer")->placeholderText(), "输入数字答案");
    EXPECT_FALSE(enabled(screen, "question.submit"));

    type("question.numericAnswer", "   ");
    // Blank input reaches the controller untrimmed. It is the submit button that treats it as no
    // answer.
    EXPECT_EQ(model->practice().writtenAnswer(), "   ");
    EXPECT_FALSE(enabled(screen, "question.submit"));
    type("question.numericAnswer", "75");
    EXPECT_EQ(model->practice().writtenAnswer(), "75");
    EXPECT_TRUE(enabled(screen, "question.submit"));

    // The typed 75 equals the expected value set in numericQuestion(), which earns the full single
    // point.
    answer(Attempt::typed(session, numericQuestion(), "75", bed.clock->date));
    EXPECT_FALSE(enabled(screen, "question.numericAnswer"));
    EXPECT_FALSE(enabled(screen, "question.unit"));
    EXPECT_EQ(text(screen, "question.markingStatus"), "答案已评分 · 1 / 1 分");

    // The controller clears the answer for the next question.
    model->practice().showQuestion(model->practice().question());
    settle();
    // The question is the same one as before, so the empty, unlocked field comes from the reset of
    // the answer and not from a change of question.
    EXPECT_EQ(find<QLineEdit>(screen, "question.numericAnswer")->text(), "");
    EXPECT_TRUE(enabled(screen, "question.numericAnswer"));
}

TEST_F(QuestionCardTest, AWrittenAnswerCountsWordsAndNeedsTextOrADrawing)
{
    openSession(writtenQuestion());
    // pixelSize() is -1 for a font sized in points, so this also requires the size to be set in
    // pixels.
    EXPECT_EQ(find<QLabel>(screen, "question.prompt")->font().pixelSize(), 17);
    EXPECT_EQ(text(screen, "question.wordCount"), "0 words · 提交后保存，按分项评分细则批改");

    // Spaces, a line feed, a tab and a line separator together still count as no words and no
    // answer.
    type("question.writtenAnswer", " \n\t \u2028 ");
    EXPECT_EQ(text(screen, "question.wordCount"), "0 words · 提交后保存，按分项评分细则批改");
    EXPECT_FALSE(enabled(screen, "question.submit"));
    // The text is still blank here, so the drawing alone has to enable the button.
    model->practice().setDrawing(learnkit::json::Bytes{{0x89, 0x50}});
    settle();
    EXPECT_TRUE(enabled(screen, "question.submit"));
    // Taken away again so that the next enabled check rests on the text alone.
    model->practice().setDrawing(std::nullopt);
    settle();

    type("question.writtenAnswer", "The primes are 2, 3, 5 and 7.\nSum: 17");
    EXPECT_EQ(model->practice().writtenAnswer(), "The primes are 2, 3, 5 and 7.\nSum: 17");
    // The line break separates words as a space does, and punctuation stays with its word: eight
    // words up to "7.", then "Sum:" and "17".
    EXPECT_EQ(text(screen, "question.wordCount"), "10 words · 提交后保存，按分项评分细则批改");
    EXPECT_TRUE(enabled(screen, "question.submit"));

    // A keystroke redraws the answer and its button only, nothing that reads the records.
    EXPECT_EQ(deliveredChanges(*model, [&] { type("question.writtenAnswer", "Seventeen"); }), 0);
    EXPECT_EQ(text(screen, "question.wordCount"), "1 words · 提交后保存，按分项评分细则批改");

    click(screen, "question.submit");
    model->sessionFlow().next();
    ASSERT_TRUE(model->session().busy());
    settle();
    // The answer field stays locked while the next question is being fetched.
    EXPECT_FALSE(enabled(screen, "question.writtenAnswer"));
}

// Runs of separators count once and those at the ends add nothing, so "  two  words " gives 2. The
// Unicode line, paragraph and next-line characters separate words, as do the ideographic and the
// no-break space. Chinese text without spaces is one word, and a combining accent does not split
// its letter off.
TEST(WordCount, SplitsAtWhiteSpaceAndLineBreaks)
{
    struct Case {
        const char16_t* text;
        int words;
    };
    for (const auto& c : {Case{u"", 0}, Case{u"   ", 0}, Case{u"one", 1}, Case{u"  two  words ", 2}, Case{u"a\nb\r\nc", 3},
                          Case{u"a\u2028b\u2029c\u0085d", 4}, Case{u"full\u3000width", 2}, Case{u"no\u00a0break", 2},
                          Case{u"数学题目", 1}, Case{u"e\u0301 x", 2}}) {
        // The cases share this line, so the text is added to the message to tell which one failed.
        EXPECT_EQ(learnapp::wordCount(QString::fromUtf16(c.text)), c.words) << QString::fromUtf16(c.text).toStdString();
    }
}

// Goes through three states on one screen: drawing forbidden, drawing allowed, and a question with
// no generated part. The card has to hide the area again after it was shown, not just start
// without it.
TEST_F(QuestionCardTest, TheDrawingAreaAppearsOnlyWhereDrawingIsAllowed)
{
    auto q = writtenQuestion();
    q.generated.edit().drawingAllowed = false;
    openSession(q);
    EXPECT_FALSE(shown(screen, "question.drawing"));
    q.generated.edit().drawingAllowed = true;
    model->practice().showQuestion(q);
    settle();
    EXPECT_TRUE(shown(screen, "question.drawing"));
    // With the generated part gone there is no drawing permission to read and there are no
    // stimuli, so both areas have to disappear.
    q.generated.reset();
    model->practice().showQuestion(q);
    settle();
    EXPECT_FALSE(shown(screen, "question.drawing"));
    EXPECT_FALSE(shown(screen, "question.stimuli"));
}

TEST_F(QuestionCardTest, ASubmittedWrittenAnswerWaitsForMarkingWithItsCriteria)
{
    const auto q = writtenQuestion();
    const auto session = openSession(q);
    type("question.writtenAnswer", "17");
    answer(Attempt::typed(session, q, "17", bed.clock->date));

    // After submission the editor gives way to a read-only copy of the answer in another widget.
    EXPECT_FALSE(shown(screen, "question.writtenAnswer"));
    EXPECT_TRUE(shown(screen, "question.savedAnswer"));
    EXPECT_EQ(text(screen, "question.savedAnswer"), "17");
    EXPECT_EQ(text(screen, "question.markingStatus"), "答案已保存 · 待批改/复核");
    EXPECT_EQ(text(screen, "question.explanation"), "2+3+5+7");
    const auto criteria = all<QLabel>(screen, "question.criterion");
    ASSERT_EQ(criteria.size(), 2u);
    EXPECT_EQ(criteria[0]->text(), "• States the rule");
    // The attempt has neither an AI grade nor a failed marking, so there is nothing to show and
    // nothing to retry.
    EXPECT_FALSE(shown(screen, "question.aiGrade"));
    EXPECT_FALSE(shown(screen, "question.retryAI"));

    // Without the attempt's id the status still says it waits, and nothing AI is shown.
    auto store = model->records().store();
    // store is a copy, so these edits reach the card only through load().
    store.attempts.back().earnedPoints = 3;
    store.attempts.back().aiGrade = learnkit::AIGrade{};
    model->records().load(store);
    const auto& practice = model->practice();
    // Puts the controller back into its own current state, except that the closing nullopt leaves
    // out the attempt's id. The card then cannot tell which stored attempt is meant, though that
    // attempt already has 3 points.
    model->practice().restore(
        {*practice.question(), practice.choice(), practice.writtenAnswer(), practice.drawingPNG(), true, std::nullopt});
    settle();
    EXPECT_EQ(text(screen, "question.markingStatus"), "答案已保存 · 待批改/复核");
    EXPECT_FALSE(shown(screen, "question.aiGrade"));

    // Supplying the id links the card to the stored attempt, and the points and the AI grade
    // loaded earlier appear.
    model->practice().markSubmitted(store.attempts.back().id);
    settle();
    EXPECT_EQ(text(screen, "question.markingStatus"), "答案已评分 · 3 / 3 分");
    EXPECT_TRUE(shown(screen, "question.aiGrade"));
    EXPECT_EQ(text(*find(screen, "question.aiGrade"), "aiGrade.header"), "AI 暂定评分");

    // The card follows the stored grade: reviewed by the administrator it says so, with the AI's awards kept.
    store.attempts.back().gradingStatus = "humanReviewed";
    // The label shows the code, the points and the last text. The quoted "2, 3, 5, 7" is not part
    // of it.
    store.attempts.back().aiGrade.edit().awards = {{"M1", 2, "2, 3, 5, 7", "找全质数"}};
    model->records().load(store);
    settle();
    EXPECT_EQ(text(*find(screen, "question.aiGrade"), "aiGrade.header"), "管理员已复核（下列保留原 AI 评分）");
    EXPECT_EQ(text(*find(screen, "question.aiGrade"), "aiGrade.award"), "M1 · 2 分 · 找全质数");
}

TEST_F(QuestionCardTest, AFailedAIMarkingOffersARetryWhileNothingIsBeingMarkedAndAIIsOn)
{
    const auto q = writtenQuestion();
    const auto session = openSession(q);
    // Not const: the status is changed before the attempt is handed in, so the card sees a failed
    // marking from the start.
    auto attempt = Attempt::typed(session, q, "17", bed.clock->date);
    attempt.gradingStatus = "serviceFailed";
    answer(attempt);
    ASSERT_TRUE(shown(screen, "question.retryAI"));
    EXPECT_EQ(text(screen, "question.retryAI"), "重试自动批改");

    struct Case {
        bool aiEnabled;
        std::int64_t grading;
        bool retryEnabled;
    };
    for (const auto& c : {Case{true, 0, true}, Case{false, 0, false}}) {
        // configuration() is copied, and the change takes effect when the copy is handed back
        // through useConfiguration().
        auto configuration = model->ai().configuration();
        configuration.enabled = c.aiEnabled;
        model->ai().useConfiguration(configuration);
        settle();
        EXPECT_EQ(enabled(screen, "question.retryAI"), c.retryEnabled) << c.aiEnabled << c.grading;
    }

    // The retry hands the failed answer back to the marking queue, which then holds it.
    auto configuration = model->ai().configuration();
    // The last case above left the AI off, so it has to be switched on again before the retry can
    // be clicked.
    configuration.enabled = true;
    configuration.autoGrade = true;
    model->ai().useConfiguration(configuration);
    settle();
    click(screen, "question.retryAI");
    EXPECT_EQ(model->ai().gradingCount(), 1);
    // The same button is disabled now because the answer is being marked, not because the AI is
    // off.
    EXPECT_FALSE(enabled(screen, "question.retryAI"));
}

} // namespace
