/*
 * Exercises the administrator's marking sheet: picking a written answer, reading its detail,
 * entering marks with a note, and saving. Tests put answers into the records with add(), choose
 * one by picker index, type into the fields, then look at the error line from save() or at the
 * stored attempt. Picker index 0 is the prompt entry, so the first answer sits at 1. Questions
 * with a generation record are marked by criterion, those without by one total. A successful save
 * leaves nothing chosen, so an answer must be chosen again before it is changed further.
 */
#include "learnapp/screens/common/fitted_image.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/sheet_host.hpp"
#include "learnapp/screens/review/answer_review_detail.hpp"
#include "learnapp/screens/review/answer_review_view.hpp"
#include "learnapp/screens/root_view.hpp"
#include "learnkit/support/calendar.hpp"
#include "learnkit/support/text.hpp"

#include "screen_fixture.hpp"
#include "support/held_grading.hpp"
#include "support/question_fixtures.hpp"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QLocale>

namespace {

using namespace testsupport;
using learnapp::AppModel;
using learnkit::AIGrade;
using learnkit::Attempt;
using learnkit::CriterionAward;
using learnkit::Date;
using learnkit::GradeRevision;

// The error lines that save() is compared with. The first two answer input that does not read as a
// number, the next two marks that read but are refused, and the last a change of marking without a
// note.
const QString noNumber = QStringLiteral("请输入数字分数。");
const QString criterionNotNumber = QStringLiteral("请填写每项的整数得分。");
const QString refused = QStringLiteral("评分无效，或答案已批改、已作废。");
const QString rubricRefused = QStringLiteral("AI 分项评分不符合题目细则，保留为待批改。");
const QString noteNeeded = QStringLiteral("修改评分请填写说明。");

// A written question without a generation record: marked by one total.
learnkit::Question plainWrittenQuestion(double points = 4)
{
    auto q = generatedQuestion();
    q.id = "plain-1";
    // Without this record the sheet offers the single marks field in place of one field per
    // criterion.
    q.generated.reset();
    q.context.reset();
    q.points = points;
    return q;
}

// A plain red picture of the given pixel size, encoded as PNG in memory. The size is what matters
// to the tests, since the drawing is scaled from it.
learnkit::json::Bytes png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {{bytes.begin(), bytes.end()}};
}

// Dates written in Chinese, whatever the machine's locale.
class ChineseLocale {
public:
    // previous_ is initialised before this body runs, so it holds the default locale from before
    // the change, which the destructor then puts back.
    ChineseLocale() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }
    ~ChineseLocale() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

// The review sheet open over one finished session of the current student.
class AnswerReviewTest : public ScreenTest {
protected:
    // The sheet member is already built when this body runs, so the session reaches it as a change
    // to the records. The session has ended and belongs to the current student.
    AnswerReviewTest()
    {
        session = learnkit::SessionRecord({"cambridge-2027-0580-1"}, "Cambridge", "focus", std::nullopt);
        session.endedAt = session.startedAt + 600;
        session.studentID = model->student().id;
        model->records().change([&](learnapp::RecordsEdit& s) { s.sessions.push_back(session); });
        present(AppModel::Sheet::review);
        sheet.show();
        settle();
    }

    // The answer is tied to the fixture's session by ID but not stored. Tests alter the returned
    // value first and then pass it to add().
    Attempt written(const std::string& text, const learnkit::Question& question = generatedQuestion()) const
    {
        return Attempt::typed(session.id, question, text, Date(1000));
    }

    learnkit::Uuid add(const Attempt& attempt)
    {
        model->records().change([&](learnapp::RecordsEdit& s) { s.attempts.push_back(attempt); });
        settle();
        return attempt.id;
    }

    // The result refers into the store, so it is looked up again after a change and not kept
    // across one. An unknown ID throws, which fails the test at the lookup instead of passing on a
    // wrong answer.
    const Attempt& stored(const learnkit::Uuid& id) const
    {
        for (const auto& a : model->store().attempts)
            if (a.id == id) return a;
        throw std::logic_error("no such attempt");
    }

    QComboBox* picker() { return find<QComboBox>(sheet, "review.picker"); }
    QStringList pickerItems()
    {
        QStringList items;
        for (int i = 0; i < picker()->count(); ++i) items << picker()->itemText(i);
        return items;
    }
    void choose(int index)
    {
        // Only the index is set and no activated signal is sent, so the sheet has to react to the
        // change of index itself.
        picker()->setCurrentIndex(index);
        settle();
    }

    void type(QLineEdit* line, const QString& text)
    {
        line->setFocus();
        // With everything selected, insert() replaces the old text instead of adding to it: typing
        // "x" over "2" leaves "x", and inserting an empty string clears the field.
        line->selectAll();
        line->insert(text);
        settle();
    }
    void type(const char* field, const QString& text) { type(find<QLineEdit>(sheet, field), text); }
    std::vector<QLineEdit*> criterionInputs() { return all<QLineEdit>(sheet, "review.criterionInput"); }
    QStringList criterionTexts()
    {
        QStringList texts;
        for (auto* input : criterionInputs()) texts << input->text();
        return texts;
    }
    QStringList labels(const char* name)
    {
        QStringList texts;
        for (auto* label : all<QLabel>(sheet, name)) texts << label->text();
        return texts;
    }

    // Saves and returns the error line ("" while it is empty or hidden).
    QString save()
    {
        click(sheet, "review.save");
        return shown(sheet, "review.error") ? text(sheet, "review.error") : QString();
    }

    learnkit::SessionRecord session;
    // Declared last and so destroyed first, before the model it refers to.
    learnapp::AnswerReviewView sheet{*model};
};

TEST_F(AnswerReviewTest, WithoutWrittenAnswersTheSheetSaysSoAndOffersNoPicker)
{
    EXPECT_EQ(text(sheet, "review.title"), "管理员批改 · 0 题");
    EXPECT_TRUE(shown(sheet, "review.empty"));
    EXPECT_EQ(text(sheet, "review.empty"), "没有待批改的有效答案。");
    EXPECT_FALSE(shown(sheet, "review.picker"));
    EXPECT_FALSE(shown(sheet, "review.detail"));
    EXPECT_FALSE(shown(sheet, "review.save"));
    EXPECT_EQ(text(sheet, "review.caption"),
              "AI 暂定评分可复核；低置信度或评分分歧保持待批改。管理员复核需填写说明，保留原 AI 分项和修改记录。");
    EXPECT_EQ(sheet.size(), QSize(800, 680));

    // Choice answers and voided written ones are not for review.
    add(Attempt::choice(session.id, choiceQuestion(), 1, Date(900)));
    auto voided = written("17");
    voided.voidedAt = Date(1200);
    add(voided);
    EXPECT_TRUE(shown(sheet, "review.empty"));

    add(written("17"));
    EXPECT_EQ(text(sheet, "review.title"), "管理员批改 · 1 题");
    EXPECT_FALSE(shown(sheet, "review.empty"));
    EXPECT_TRUE(shown(sheet, "review.picker"));

    click(sheet, "review.close");
    // This sheet is a member of the fixture and has no presenter around it, so closing shows up in
    // the model's presented state.
    EXPECT_FALSE(model->presented(AppModel::Sheet::review));
}

TEST_F(AnswerReviewTest, TheRetryButtonWaitsForAnEmptyQueueAndEnabledAI)
{
    struct Case {
        bool aiEnabled;
        std::int64_t grading;
        bool retryEnabled;
    };
    EXPECT_EQ(text(sheet, "review.retryAI"), "重试待批改 AI 评分");
    for (const auto& c : {Case{true, 0, true}, Case{false, 0, false}, Case{true, 1, false}, Case{true, 3, false}}) {
        // holdGrading() is given a difference, not a target. Over the four cases the held count
        // goes 0, 0, 1, 3, so the amounts passed are 0, 0, 1 and 2.
        testsupport::holdGrading(*model, static_cast<int>(c.grading - model->gradingCount()));
        settle();
        auto configuration = model->aiConfiguration();
        configuration.enabled = c.aiEnabled;
        model->ai().useConfiguration(configuration);
        settle();
        EXPECT_EQ(enabled(sheet, "review.retryAI"), c.retryEnabled) << c.aiEnabled << " " << c.grading;
    }
}

TEST_F(AnswerReviewTest, ThePickerListsTheAnswersInStoredOrderByQuestionTextAndLocalTime)
{
    const ChineseLocale chinese;
    const auto calendar = learnkit::Calendar::current();
    auto first = written("17");
    first.date = calendar.date(2026, 1, 8, 7, 5);
    auto question = plainWrittenQuestion();
    // Leading and trailing blanks and the line break test the tidying of the title: the picker
    // shows the prompt on one line with single spaces.
    question.prompt = "  解方程\n 2x + 3 = 7。 ";
    auto second = written("18", question);
    second.chapterID = "c2";
    // Dated before the first answer but stored after it, so sorting by date would swap the two
    // entries.
    second.date = calendar.date(2025, 12, 31, 21, 30);
    add(first);
    add(second);

    EXPECT_EQ(text(sheet, "review.pickerLabel"), "选择答案");
    EXPECT_EQ(pickerItems(), (QStringList{"请选择", "Find the sum of the primes below… · 2026年1月8日 07:05",
                                          "解方程 2x + 3 = 7。 · 2025年12月31日 21:30"}));
    // Answers arriving do not select anything: the picker stays on its prompt entry and the detail
    // stays hidden.
    EXPECT_EQ(picker()->currentIndex(), 0);
    EXPECT_FALSE(shown(sheet, "review.detail"));
    EXPECT_FALSE(shown(sheet, "review.save"));
}

TEST_F(AnswerReviewTest, TheDetailShowsTheSnapshotTheAnswerTheAIGradeAndTheRubric)
{
    auto answer = written("2+3+5+7=17");
    // Four times as tall as wide, so both limits can be reached. At a width of 700 the height
    // stops at 250, and at a width of 40 it is 40 × 400 / 100 = 160.
    answer.drawingPNG = png(100, 400);
    answer.aiGrade = AIGrade{
        {{"M1", 2, "2, 3, 5, 7", "找全质数"}, {"A1", 0, "", "结果缺失"}}, "基本正确", 0.84, false, "grader", Date(1100)};
    answer.gradingStatus = "aiProvisional";
    add(answer);
    choose(1);

    ASSERT_TRUE(shown(sheet, "review.detail"));
    EXPECT_EQ(text(sheet, "review.prompt"), "Find the sum of the primes below 10.");
    EXPECT_EQ(text(sheet, "review.answerHeading"), "学生作答");
    EXPECT_EQ(text(sheet, "review.response"), "2+3+5+7=17");
    EXPECT_TRUE(find<QLabel>(sheet, "review.response")->textInteractionFlags() & Qt::TextSelectableByMouse);
    auto* drawing = find<learnapp::FittedImage>(sheet, "review.drawing");
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->heightForWidth(700), 250) << "at most 250 high";
    EXPECT_EQ(drawing->heightForWidth(40), 160) << "scaled to fit the width";
    ASSERT_TRUE(shown(sheet, "review.aiGrade"));
    // The header is looked up inside the grade widget, so a label of the same name elsewhere in
    // the sheet could not satisfy the check.
    EXPECT_EQ(text(*find(sheet, "review.aiGrade"), "aiGrade.header"), "AI 暂定评分");
    EXPECT_EQ(text(sheet, "review.referenceHeading"), "参考解析与练习评分要点");
    EXPECT_EQ(text(sheet, "review.explanation"), "2+3+5+7");
    EXPECT_EQ(labels("review.criterionLine"), (QStringList{"• States the rule", "• Applies it"}));

    EXPECT_EQ(text(sheet, "review.rubricHeading"), "分项评分 · 按细则归属实际能力");
    EXPECT_EQ(labels("review.criterionTitle"), (QStringList{"M1 · AO1 · 满分 2", "A1 · AO2 · 满分 1"}));
    EXPECT_EQ(labels("review.criterionRequirement"), (QStringList{"Identifies the primes", "Correct total"}));
    ASSERT_EQ(criterionInputs().size(), 2u);
    EXPECT_EQ(criterionInputs()[0]->placeholderText(), "分项得分");
    EXPECT_EQ(criterionInputs()[0]->width(), 140);
    EXPECT_FALSE(shown(sheet, "review.historyHeading"));

    // Marked by criterion: the running sum takes the total field's place.
    EXPECT_FALSE(shown(sheet, "review.marks"));
    // The fields were filled from the AI's marks when the answer was chosen: 2 for M1 and 0 for
    // A1, out of 2 + 1 = 3.
    EXPECT_EQ(text(sheet, "review.sum"), "合计 2 / 3");
    EXPECT_EQ(find<QLineEdit>(sheet, "review.note")->placeholderText(), "批改说明");
    EXPECT_EQ(text(sheet, "review.save"), "保存评分");
}

TEST_F(AnswerReviewTest, DrawingDataThatIsNoImageShowsNothing)
{
    auto answer = written("17");
    answer.drawingPNG = learnkit::json::Bytes{{0x89, 'P', 'N', 'G', 0, 1, 2}};
    add(answer);
    choose(1);
    ASSERT_TRUE(shown(sheet, "review.response"));
    // findChild() is used because a missing widget is the expected result: the drawing must not be
    // created at all, not merely hidden.
    EXPECT_EQ(sheet.findChild<QWidget*>("review.drawing"), nullptr);
    EXPECT_FALSE(shown(sheet, "review.aiGrade"));
}

// Calls answerDetail() directly, without sheet or model, on an attempt that has answer text but no
// question snapshot.
TEST(AnswerReviewDetail, AnswerWithoutSnapshotShowsItsAbsenceAndNoReference)
{
    Attempt answer;
    answer.responseText = "自由作答";
    std::map<std::string, std::string> inputs;
    // The detail is declared after the answer and the inputs, so it is destroyed before them. It
    // is held by unique_ptr because it has no parent widget to delete it.
    std::unique_ptr<QWidget> detail(learnapp::answerDetail(answer, inputs, [] {}));
    EXPECT_EQ(text(*detail, "review.prompt"), "题目快照缺失");
    EXPECT_EQ(text(*detail, "review.explanation"), "");
    EXPECT_TRUE(all<QLabel>(*detail, "review.criterionLine").empty());
    EXPECT_EQ(detail->findChild<QWidget*>("review.rubricHeading"), nullptr);
}

TEST_F(AnswerReviewTest, ChoosingAnAnswerPrefillsItsLastMarkingElseTheAIMarks)
{
    auto aiOnly = written("17");
    // Fractional marks are used to see how the fields are filled: 1.6 becomes 2 and 0.5 becomes 0,
    // so the sum reads 2 of 3.
    aiOnly.aiGrade
        = AIGrade{{{"M1", 1.6, "2, 3", "部分"}, {"A1", 0.5, "17", "半对"}}, "部分正确", 0.4, true, "grader", Date(1100)};
    aiOnly.gradingStatus = "needsReview";
    auto marked = aiOnly;
    // The copy would otherwise share the first answer's ID, and the two could not be told apart.
    marked.id = learnkit::Uuid::random();
    // The administrator's marks win over the AI's; a later award of the same criterion replaces an earlier one.
    marked.criterionMarks = std::vector<CriterionAward>{{"M1", 2, "e", "f"}, {"A1", 0, "", "f"}, {"A1", 1, "e", "f"}};
    // Neither marked nor graded by the AI, so there is nothing to prefill. Its fields must be
    // empty and not hold what was shown for the answer before.
    auto bare = written("18");
    add(aiOnly);
    add(marked);
    add(bare);

    choose(1);
    EXPECT_EQ(criterionTexts(), (QStringList{"2", "0"})) << "%.0f rounds half to even";
    EXPECT_EQ(text(sheet, "review.sum"), "合计 2 / 3");
    choose(2);
    // The A1 award appears twice, with 0 and then 1. The later one is shown, which makes the sum 2
    // + 1 = 3.
    EXPECT_EQ(criterionTexts(), (QStringList{"2", "1"}));
    EXPECT_EQ(text(sheet, "review.sum"), "合计 3 / 3");
    choose(3);
    EXPECT_EQ(criterionTexts(), (QStringList{"", ""}));
    EXPECT_EQ(text(sheet, "review.sum"), "合计 0 / 3");
}

TEST_F(AnswerReviewTest, ChoosingNothingHidesTheDetailAndClearsEveryInputAndTheError)
{
    auto graded = written("17");
    graded.aiGrade = AIGrade{{{"M1", 2, "2, 3, 5, 7", "好"}, {"A1", 1, "17", "好"}}, "正确", 0.9, false, "grader", Date(1100)};
    add(graded);
    choose(1);
    type(criterionInputs()[0], "x");
    type("review.note", "复核");
    EXPECT_EQ(save(), criterionNotNumber);
    EXPECT_EQ(criterionTexts(), (QStringList{"x", "1"})) << "a failure keeps the inputs";
    EXPECT_EQ(find<QLineEdit>(sheet, "review.note")->text(), "复核");

    // Going back to the prompt entry drops the typed "x", the note and the error together, so none
    // of them can reach the next answer chosen.
    choose(0);
    EXPECT_FALSE(shown(sheet, "review.detail"));
    EXPECT_FALSE(shown(sheet, "review.save"));
    EXPECT_FALSE(shown(sheet, "review.error"));

    choose(1);
    // The fields come from the AI grade again and not from what was typed before.
    EXPECT_EQ(criterionTexts(), (QStringList{"2", "1"}));
    EXPECT_EQ(find<QLineEdit>(sheet, "review.note")->text(), "");
    EXPECT_EQ(text(sheet, "review.error"), "");
}

TEST_F(AnswerReviewTest, ATotalIsReadWholeAndCheckedByTheController)
{
    const auto id = add(written("两步都写了", plainWrittenQuestion(4)));
    choose(1);
    ASSERT_TRUE(shown(sheet, "review.marks"));
    EXPECT_FALSE(shown(sheet, "review.sum"));
    EXPECT_FALSE(shown(sheet, "review.rubricHeading"));
    EXPECT_EQ(find<QLineEdit>(sheet, "review.marks")->placeholderText(), "得分 0–4");
    EXPECT_EQ(find<QLineEdit>(sheet, "review.marks")->width(), 150);

    struct Case {
        const char* typed;
        QString error;
    };
    // The first five do not read as a number: blanks around a digit, a decimal comma and a Chinese
    // numeral are all rejected by the sheet. The last three do read, "inf" included, and it is the
    // controller that refuses them as outside 0 to 4. No case may change the stored answer or the
    // typed text.
    for (const auto& c : {Case{"", noNumber}, Case{" 5", noNumber}, Case{"5 ", noNumber}, Case{"3,5", noNumber},
                          Case{"三", noNumber}, Case{"5", refused}, Case{"-1", refused}, Case{"inf", refused}}) {
        type("review.marks", QString::fromUtf8(c.typed));
        EXPECT_EQ(save(), c.error) << c.typed;
        EXPECT_EQ(find<QLineEdit>(sheet, "review.marks")->text(), QString::fromUtf8(c.typed));
        EXPECT_FALSE(stored(id).earnedPoints) << c.typed;
    }

    type("review.marks", "2.5");
    EXPECT_EQ(save(), "");
    EXPECT_EQ(stored(id).earnedPoints, 2.5) << "the sheet checks no whole numbers";
    EXPECT_FALSE(stored(id).criterionMarks);
    EXPECT_EQ(stored(id).gradingStatus, "humanReviewed");
    // Saved: nothing is chosen any more and the form is empty; the answer stays in the list.
    EXPECT_EQ(picker()->currentIndex(), 0);
    EXPECT_FALSE(shown(sheet, "review.detail"));
    EXPECT_EQ(text(sheet, "review.title"), "管理员批改 · 1 题");
    choose(1);
    // The stored total of 2.5 is not put back into the field, unlike criterion marks, which are
    // prefilled from the last marking.
    EXPECT_EQ(find<QLineEdit>(sheet, "review.marks")->text(), "");

    // Marked once already: a change needs a note.
    type("review.marks", "3");
    // The first marking above went through without a note, but this one replaces a stored mark. A
    // note of blanks counts as none.
    EXPECT_EQ(save(), noteNeeded);
    type("review.note", "  ");
    EXPECT_EQ(save(), noteNeeded);
    type("review.note", "补给第二步");
    EXPECT_EQ(save(), "");
    EXPECT_EQ(stored(id).earnedPoints, 3);
    EXPECT_EQ(stored(id).gradingNote, "补给第二步");
}

TEST_F(AnswerReviewTest, TheChosenAnswerStaysChosenWithItsInputsWhileTheListChanges)
{
    const auto first = add(written("17"));
    add(written("18", plainWrittenQuestion(4)));
    // Index 2 is the second answer, after the prompt entry and the first one.
    choose(2);
    type("review.marks", "3");
    const auto chosen = picker()->currentText();

    add(written("19")); // joins at the end
    EXPECT_EQ(pickerItems().size(), 4);
    // Four entries now: the prompt and three answers. The new one comes after the chosen entry, so
    // the index does not move.
    EXPECT_EQ(picker()->currentIndex(), 2);

    // The entry before it leaves the list.
    model->records().change([&](learnapp::RecordsEdit& s) {
        for (std::size_t i = 0; i < s.attempts.size(); ++i)
            if (s.attempts.at(i).id == first) s.attempts[i].voidedAt = Date(1200);
    });
    settle();
    EXPECT_EQ(pickerItems().size(), 3);
    // Voiding the first answer moves the chosen one from 2 to 1. The sheet has to follow the
    // answer itself: keeping index 2 would switch to the third answer and lose the typed mark.
    EXPECT_EQ(picker()->currentIndex(), 1);
    EXPECT_EQ(picker()->currentText(), chosen);
    EXPECT_EQ(find<QLineEdit>(sheet, "review.marks")->text(), "3");
}

TEST_F(AnswerReviewTest, AFailedWriteShowsItsMessageAndKeepsTheForm)
{
    const auto id = add(written("两步都写了", plainWrittenQuestion(4)));
    choose(1);
    bed.breakWrites(bed.recordsFile());
    type("review.marks", "3");
    const auto error = save();
    // The wording depends on the failure, so the test just asks for some message.
    EXPECT_FALSE(error.isEmpty());
    // The failed write must leave no mark behind in the model either, otherwise memory and file
    // would disagree.
    EXPECT_FALSE(stored(id).earnedPoints);
    EXPECT_EQ(picker()->currentIndex(), 1);
    EXPECT_EQ(find<QLineEdit>(sheet, "review.marks")->text(), "3");

    bed.repairWrites(bed.recordsFile());
    // Saving again works with the mark still in the form, without typing or choosing anything
    // anew.
    EXPECT_EQ(save(), "");
    EXPECT_EQ(stored(id).earnedPoints, 3);
}

TEST_F(AnswerReviewTest, CriterionMarksAreSummedAsTypedAndCheckedAgainstTheRubric)
{
    const auto id = add(written("2, 3, 5, 7 → 17"));
    choose(1);
    // The fields are fetched once and used through several failed saves, which works because a
    // failure does not rebuild the form.
    const auto inputs = criterionInputs();
    ASSERT_EQ(inputs.size(), 2u);

    type(inputs[0], "2.5");
    EXPECT_EQ(text(sheet, "review.sum"), "合计 2 / 3") << "2.5 counts; %.0f rounds half to even";
    type(inputs[1], "x");
    EXPECT_EQ(text(sheet, "review.sum"), "合计 2 / 3") << "what does not read is skipped";
    EXPECT_EQ(save(), criterionNotNumber);
    // A leading blank makes a mark unreadable here too, just as it does for a total.
    type(inputs[1], " 1");
    EXPECT_EQ(save(), criterionNotNumber);
    type(inputs[1], "");
    EXPECT_EQ(save(), criterionNotNumber);
    // Both fields now read as numbers, so the check moves on to the rubric, which refuses the 2.5
    // entered for M1.
    type(inputs[1], "0");
    EXPECT_EQ(save(), rubricRefused);
    // 3 + 0 matches the question's total of 3, so the sum looks right, but M1 alone allows 2. The
    // check therefore has to go criterion by criterion.
    type(inputs[0], "3");
    EXPECT_EQ(text(sheet, "review.sum"), "合计 3 / 3");
    EXPECT_EQ(save(), rubricRefused) << "more than the criterion's marks";
    EXPECT_FALSE(stored(id).earnedPoints);

    type(inputs[0], "2");
    EXPECT_EQ(save(), "");
    const auto& saved = stored(id);
    EXPECT_EQ(saved.earnedPoints, 2);
    // Evidence is attached to the criterion with a positive mark and stays empty for the one with
    // 0. As no note was typed, both get the standard feedback text.
    EXPECT_EQ(saved.criterionMarks, (std::vector<CriterionAward>{{"M1", 2, "2, 3, 5, 7 → 17", "管理员按保存答案与细则评定"},
                                                                 {"A1", 0, "", "管理员按保存答案与细则评定"}}));
    EXPECT_EQ(saved.gradingNote, "");
}

TEST_F(AnswerReviewTest, EvidenceIsTheAnswerTextCutTo500CharactersOrTheDrawingMarker)
{
    // 600 user-perceived characters of two code points each.
    std::string longText;
    // Each round adds an e and a combining accent: one visible character, two code points, three
    // bytes in UTF-8. The cut at 500 thus keeps 1500 of 1800 bytes, and a cut by bytes or code
    // points would give another result.
    for (int i = 0; i < 600; ++i) longText += "e\u0301";
    const auto longID = add(written(longText));
    auto drawn = written("placeholder");
    // The text is absent here and not merely empty. That difference decides whether the drawing
    // marker serves as evidence, as the third answer shows.
    drawn.responseText.reset();
    drawn.drawingPNG = png(20, 10);
    const auto drawnID = add(drawn);
    auto emptyText = written("placeholder");
    emptyText.responseText = "";
    emptyText.drawingPNG = png(20, 10);
    const auto emptyID = add(emptyText);

    // Gives each criterion of the chosen answer 1 mark, which is within both limits, so the
    // outcome depends on the evidence alone.
    const auto markAll = [&](const char* note) {
        for (auto* input : criterionInputs()) type(input, "1");
        type("review.note", QString::fromUtf8(note));
        return save();
    };

    choose(1);
    EXPECT_EQ(markAll(""), "");
    const auto& longAwards = *stored(longID).criterionMarks;
    EXPECT_EQ(longAwards[0].evidence, learnkit::text::graphemePrefix(longText, 500));
    EXPECT_EQ(learnkit::text::graphemeCount(longAwards[0].evidence), 500u);

    choose(2);
    EXPECT_EQ(markAll("只有作图"), "");
    for (const auto& award : *stored(drawnID).criterionMarks) {
        EXPECT_EQ(award.evidence, "[作图答案]");
        // A typed note takes the place of the standard feedback on each award.
        EXPECT_EQ(award.feedback, "只有作图");
    }

    // Text present but empty: no evidence, so a positive mark fails the rubric check.
    choose(3);
    EXPECT_EQ(markAll("空文本"), rubricRefused);
    EXPECT_FALSE(stored(emptyID).criterionMarks);
}

TEST_F(AnswerReviewTest, ConfirmingAnAIGradeNeedsANote)
{
    auto graded = written("17");
    // The marks are left exactly as the AI gave them, so what is tested is confirming a grade, not
    // altering it.
    graded.aiGrade = AIGrade{{{"M1", 2, "2, 3, 5, 7", "好"}, {"A1", 1, "17", "好"}}, "正确", 0.9, false, "grader", Date(1100)};
    graded.earnedPoints = 3;
    graded.gradingStatus = "aiProvisional";
    const auto id = add(graded);
    choose(1);
    EXPECT_EQ(criterionTexts(), (QStringList{"2", "1"}));
    // The AI's grade already counts as a marking, so saving over it needs a reason even though the
    // numbers stay the same.
    EXPECT_EQ(save(), noteNeeded);
    type("review.note", "确认");
    EXPECT_EQ(save(), "");
    EXPECT_EQ(stored(id).gradingStatus, "humanReviewed");
    // The AI's own awards must survive the administrator's marking unchanged.
    EXPECT_EQ(stored(id).aiGrade, graded.aiGrade);
}

TEST_F(AnswerReviewTest, TheHistoryListsEveryRevisionOldestFirst)
{
    const ChineseLocale chinese;
    const auto calendar = learnkit::Calendar::current();
    auto answer = written("17");
    answer.gradeRevisions = std::vector<GradeRevision>{
        {std::nullopt, 2.5, "首次批改", calendar.date(2026, 1, 8, 7, 5), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {2.5, 3, "补分", calendar.date(2026, 1, 9, 18, 0), std::nullopt,
         std::vector<CriterionAward>{{"M1", 1.9, "e", "f"}, {"A1", 1, "e", "f"}}, std::nullopt, "humanReviewed"}};
    add(answer);
    choose(1);

    EXPECT_EQ(text(sheet, "review.historyHeading"), "评分修改历史");
    // The first revision has no earlier mark and so starts from the word for unmarked. The total
    // of 2.5 is shown as 2 in both lines.
    EXPECT_EQ(labels("review.revisionLine"), (QStringList{"2026年1月8日 07:05 · 待批改 → 2", "2026年1月9日 18:00 · 2 → 3"}));
    EXPECT_EQ(labels("review.revisionNote"), (QStringList{"首次批改", "补分"}));
    // Just the second revision carries criterion marks, so there is one line. The 1.9 appears as
    // 1: it is cut, not rounded.
    EXPECT_EQ(labels("review.revisionCriteria"), (QStringList{"M1: 1 · A1: 1"})) << "marks as whole numbers";
}

TEST_F(AnswerReviewTest, ASavedAnswerChosenAgainShowsItsNewRevisionAndItsStoredMarks)
{
    add(written("2, 3, 5, 7 → 17"));
    choose(1);
    type(criterionInputs()[0], "2");
    type(criterionInputs()[1], "1");
    EXPECT_EQ(save(), "");

    // The save dropped the choice, so choosing the answer again rebuilds the detail from what was
    // stored.
    choose(1);
    EXPECT_EQ(criterionTexts(), (QStringList{"2", "1"}));
    ASSERT_EQ(labels("review.revisionLine").size(), 1);
    // The line begins with the time of saving, which the test does not control, so just its end is
    // compared.
    EXPECT_TRUE(labels("review.revisionLine")[0].endsWith(" · 待批改 → 3"));
    EXPECT_EQ(labels("review.revisionCriteria"), (QStringList{"M1: 2 · A1: 1"}));
    EXPECT_EQ(text(sheet, "review.sum"), "合计 3 / 3");
}

TEST_F(AnswerReviewTest, AnAIGradeArrivingForTheChosenAnswerAppearsAndTheTypedMarksStay)
{
    const auto id = add(written("17"));
    choose(1);
    // Just the first field is filled, so the test can see both a typed mark and an empty field
    // when the grade arrives.
    type(criterionInputs()[0], "1");
    EXPECT_FALSE(shown(sheet, "review.aiGrade"));

    model->records().change([&](learnapp::RecordsEdit& s) {
        for (auto& a : s.attempts.whole())
            if (a.id == id) {
                a.aiGrade = AIGrade{{{"M1", 2, "2, 3", "好"}, {"A1", 1, "17", "好"}}, "正确", 0.3, true, "grader", Date(1100)};
                a.gradingStatus = "needsReview";
            }
    });
    settle();
    ASSERT_TRUE(shown(sheet, "review.aiGrade"));
    EXPECT_EQ(text(*find(sheet, "review.aiGrade"), "aiGrade.header"), "AI 评分 · 待复核");
    // Prefilling happens on choosing an answer, not on a later grade. The typed 1 is kept, and the
    // empty field stays empty although the AI gave A1 a mark.
    EXPECT_EQ(criterionTexts(), (QStringList{"1", ""}));
    EXPECT_EQ(text(sheet, "review.sum"), "合计 1 / 3");
}

TEST_F(AnswerReviewTest, TheRootViewPresentsAFreshSheetEachTime)
{
    add(written("17"));
    // The fixture presented the sheet already. It is dismissed first so that the root view starts
    // without one and the presenting below is a real change.
    dismiss(AppModel::Sheet::review);
    learnapp::RootView root(*model);
    root.resize(1180, 830);
    root.show();
    settle();

    present(AppModel::Sheet::review);
    auto* presented = root.sheets().currentSheet();
    ASSERT_NE(dynamic_cast<learnapp::AnswerReviewView*>(presented), nullptr);
    EXPECT_EQ(presented->objectName(), "review");
    EXPECT_EQ(presented->size(), QSize(800, 680));
    find<QComboBox>(*presented, "review.picker")->setCurrentIndex(1);
    // A choice is made in this sheet on purpose, so that a reused one would still show it the
    // second time.
    settle();
    ASSERT_TRUE(shown(*presented, "review.detail"));

    click(*presented, "review.close");
    EXPECT_FALSE(model->presented(AppModel::Sheet::review));
    EXPECT_EQ(root.sheets().currentSheet(), nullptr);

    present(AppModel::Sheet::review);
    // The sheet is asked for again, as the earlier pointer belongs to the one that was closed.
    // Index 0 and a hidden detail show that nothing was carried over.
    presented = root.sheets().currentSheet();
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(find<QComboBox>(*presented, "review.picker")->currentIndex(), 0);
    EXPECT_FALSE(shown(*presented, "review.detail"));
}

} // namespace
