/*
 * Tests the practice view and its score panel against a real model whose clock, records and lock
 * the tests control. The fixture loads a small question bank and selects chapters before any
 * session opens. Tests then open a session, change the records or the session guard, settle, and
 * read the widgets by object name. Strict mode and grade style can change only between sessions,
 * so tests that loop over them end each session before the next round.
 */
#include "learnapp/screens/practice/practice_view.hpp"
#include "learnapp/screens/practice/score_panel.hpp"

#include "screen_fixture.hpp"
#include "support/held_grading.hpp"
#include "support/qt_wait.hpp"
#include "support/question_fixtures.hpp"

#include <QLabel>
#include <QProgressBar>

namespace {

using namespace testsupport;
using learnkit::Attempt;

class PracticeScreenTest : public ScreenTest {
protected:
    PracticeScreenTest()
    {
        model->selection().useBank({1, {{"c1", "数学", "数与运算"}, {"c2", "数学", "代数"}, {"c3", "物理", "运动"}}, {}},
                                   "本地题库");
        // The last id matches no chapter of the bank, so the chapter list has to leave it out and
        // shows two entries for these three ids.
        model->selection().chooseChapters({"c1", "c3", "gone"});
        screen.resize(1180, 830);
        screen.show();
        settle();
    }

    void addFocusLoss(std::optional<learnkit::Uuid> session)
    {
        // This is a copy, so the added event reaches the model only through the load below.
        auto store = model->records().store();
        store.auditEvents.emplace_back(session, learnkit::AuditKind::focusLost, "窗口失去焦点", bed.clock->date);
        model->records().load(store);
        settle();
    }

    // The lock-down released, as at the end of a session: the settings may change again.
    void endSession()
    {
        model->sessionGuard().didUnlock();
        settle();
    }

    learnapp::PracticeView screen{learnapp::practicePartsOf(*model)};
};

TEST_F(PracticeScreenTest, StatusTextFollowsModeAndInterruption)
{
    struct Case {
        bool strict;
        const char* running;
    };
    // Strict mode changes only between sessions, so each case runs a session of its own.
    for (const auto& c : {Case{false, "专注刷题进行中"}, Case{true, "正式评估已启用"}}) {
        saveStrictMode(c.strict);
        // Stops here if the setting was not taken over, since the row would otherwise test the
        // wrong mode.
        ASSERT_EQ(model->settings().strictMode(), c.strict);
        openSession(choiceQuestion());
        EXPECT_EQ(text(screen, "practice.status"), QString::fromUtf8(c.running)) << c.strict;

        // An interruption replaces the running text in both modes, so strictness makes no
        // difference to the wording from here on.
        model->sessionGuard().assessmentInterrupted("评估会话被中断。");
        settle();
        EXPECT_EQ(text(screen, "practice.status"), "会话恢复 · 无需管理员") << c.strict;
        EXPECT_TRUE(enabled(screen, "practice.end"));
        EXPECT_EQ(text(screen, "practice.end"), "管理员结束");
        endSession();
    }
}

TEST_F(PracticeScreenTest, FocusWarningCountsThisSessionsFocusLosses)
{
    const auto session = openSession(choiceQuestion());
    // This loss belongs to another session, so the warning stays hidden. Only the two added with
    // this session's id bring the count to 1 and then 2.
    addFocusLoss(learnkit::Uuid::random());
    EXPECT_FALSE(shown(screen, "practice.focusWarning"));
    addFocusLoss(session);
    EXPECT_TRUE(shown(screen, "practice.focusWarning"));
    EXPECT_EQ(text(screen, "practice.focusWarning"), "切换警告 1 次");
    addFocusLoss(session);
    EXPECT_EQ(text(screen, "practice.focusWarning"), "切换警告 2 次");
}

TEST_F(PracticeScreenTest, ElapsedMinutesCountFromTheSessionsStartAndTickEverySecond)
{
    EXPECT_EQ(text(screen, "practice.elapsed"), "") << "no session id";
    // With 59 seconds gone the display rounds down to 0 minutes. One more second makes 60, or 1
    // minute, and another 3600 make 3660, or 61 minutes.
    openSession(choiceQuestion(), 59);
    EXPECT_EQ(text(screen, "practice.elapsed"), "专注 0 分钟");
    bed.clock->date = bed.clock->date + 1;
    // The test clock moves only by hand, but the refresh runs on real time, so the wait leaves
    // room for at least two one-second ticks.
    EXPECT_TRUE(waitUntil([&] { return text(screen, "practice.elapsed") == "专注 1 分钟"; }, 2500));
    bed.clock->date = bed.clock->date + 3600;
    EXPECT_TRUE(waitUntil([&] { return text(screen, "practice.elapsed") == "专注 61 分钟"; }, 2500));

    // Puts an id without a record in place of the session's. The elapsed time then has no start to
    // count from and goes blank, while the status text does not depend on the record.
    model->practice().open(learnkit::Uuid::random(), model->practice().question());
    settle();
    EXPECT_EQ(text(screen, "practice.elapsed"), "") << "no record with that id";
    EXPECT_EQ(text(screen, "practice.status"), "专注刷题进行中");
}

TEST_F(PracticeScreenTest, AnInterruptedSessionShowsTheResumeCardInsteadOfTheQuestion)
{
    saveStrictMode(true);
    openSession(choiceQuestion());
    EXPECT_TRUE(shown(screen, "question.prompt"));
    EXPECT_FALSE(shown(screen, "practice.resume"));

    model->sessionGuard().assessmentInterrupted("评估会话被中断。");
    settle();
    EXPECT_FALSE(shown(screen, "question.prompt"));
    EXPECT_TRUE(shown(screen, "practice.resume"));
    // The score panel stays in view, as only the question area gives way to the card.
    EXPECT_TRUE(shown(screen, "practice.grade"));
    EXPECT_EQ(text(screen, "practice.interruptionTitle"), "会话中断已记录");
    EXPECT_EQ(text(screen, "practice.resume"), "重试恢复学习");
    EXPECT_TRUE(enabled(screen, "practice.resume"));

    // A strict session resumes once the assessment has begun again.
    useLock();
    click(screen, "practice.resume");
    // The scripted lock has not reported yet, so the session stays in the resuming state and the
    // button is disabled against a second click.
    EXPECT_TRUE(model->session().resuming());
    EXPECT_EQ(text(screen, "practice.interruptionTitle"), "正在恢复学习…");
    EXPECT_FALSE(enabled(screen, "practice.resume"));

    // This report completes the resume and brings the question back.
    lock.reportBegan();
    settle();
    EXPECT_TRUE(shown(screen, "question.prompt"));
    EXPECT_FALSE(shown(screen, "practice.resume"));
}

TEST_F(PracticeScreenTest, BeforeAnyGradedAnswerTheScoreWaits)
{
    struct Case {
        learnkit::GradeStyle style;
        bool outOf;
    };
    // The grade style changes only between sessions, so each case runs a session of its own.
    for (const auto& c : {Case{learnkit::GradeStyle::percentage, true}, Case{learnkit::GradeStyle::letters, false}}) {
        saveGradeStyle(c.style);
        ASSERT_EQ(model->settings().gradeStyle(), c.style);
        openSession(choiceQuestion());
        EXPECT_EQ(text(screen, "practice.grade"), "—");
        // The "out of" label belongs to a percentage and is hidden for letter grades, even while
        // the grade itself is only a dash.
        EXPECT_EQ(shown(screen, "practice.outOf"), c.outOf);
        EXPECT_EQ(text(screen, "practice.basis"), "首道题评分后显示练习分数");
        EXPECT_EQ(text(screen, "practice.totalAttempts"), "0 题");
        EXPECT_EQ(text(screen, "practice.pending"), "0 题");
        EXPECT_EQ(text(screen, "practice.coverage"), "0 / 3");
        EXPECT_FALSE(shown(screen, "practice.aiGrading"));
        endSession();
    }
}

TEST_F(PracticeScreenTest, TheScorePanelEvaluatesTheSessionsAnswersOverTheSelectedChapters)
{
    const auto session = openSession(choiceQuestion("q1", "c1"));
    auto store = model->records().store();
    // One right and one wrong answer in the same chapter give 1 of 2, hence the grade of 50 and
    // the same 50% for that chapter.
    store.attempts.push_back(Attempt::choice(session, choiceQuestion("q1", "c1"), 1, bed.clock->date));
    store.attempts.push_back(Attempt::choice(session, choiceQuestion("q2", "c1"), 0, bed.clock->date));
    auto written = generatedQuestion();
    // Puts the unmarked answer into the other selected chapter, which shows that a pending answer
    // does not make a chapter assessed.
    written.chapterID = "c3";
    store.attempts.push_back(Attempt::typed(session, written, "2, 3, 5, 7", bed.clock->date));
    // Correct, but from another session. If it were counted, the grade would rise above 50 and the
    // second chapter would no longer be unassessed.
    store.attempts.push_back(Attempt::choice(learnkit::Uuid::random(), choiceQuestion("q3", "c3"), 1, bed.clock->date));
    model->records().load(store);
    // The number being graded is separate from the number pending: the panel shows 2 for the one
    // and 1 for the other.
    testsupport::holdGrading(*model, 2);
    settle();

    EXPECT_EQ(text(screen, "practice.grade"), "50");
    EXPECT_EQ(text(screen, "practice.basis"), "依据 2 道不同题目的首次有效评分");
    EXPECT_EQ(text(screen, "practice.totalAttempts"), "2 题");
    EXPECT_EQ(text(screen, "practice.pending"), "1 题");
    EXPECT_EQ(text(screen, "practice.coverage"), "1 / 3");
    EXPECT_TRUE(shown(screen, "practice.aiGrading"));
    EXPECT_EQ(text(screen, "practice.aiGrading"), "AI 批改中 · 2 题");

    // One entry per selected chapter that exists, in the chapters' order.
    const auto titles = all<QLabel>(screen, "practice.chapterTitle");
    const auto percents = all<QLabel>(screen, "practice.chapterPercent");
    const auto bars = all<QProgressBar>(screen, "practice.chapterProgress");
    // An assertion and not an expectation, because the lines below index into these lists.
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0]->text(), "数与运算");
    EXPECT_EQ(percents[0]->text(), "50%");
    // Compared with the bar's own maximum, so the test does not depend on the scale the bar uses.
    EXPECT_EQ(bars[0]->value(), bars[0]->maximum() / 2);
    EXPECT_EQ(titles[1]->text(), "运动");
    EXPECT_EQ(percents[1]->text(), "未评估");
    EXPECT_EQ(bars[1]->value(), 0);

    // Another selection: the figures follow the chapters, not the rows that showed them before.
    model->selection().chooseChapters({"c2"});
    settle();
    // The list shrinks from two entries to one, and that entry must drop the 50% shown in its
    // place before, as the new chapter has no answers.
    ASSERT_EQ(all<QLabel>(screen, "practice.chapterTitle").size(), 1u);
    EXPECT_EQ(all<QLabel>(screen, "practice.chapterTitle")[0]->text(), "代数");
    EXPECT_EQ(all<QLabel>(screen, "practice.chapterPercent")[0]->text(), "未评估");
    EXPECT_EQ(all<QProgressBar>(screen, "practice.chapterProgress")[0]->value(), 0);

    model->selection().chooseChapters({"c1", "c3"});
    settle();
    ASSERT_EQ(all<QLabel>(screen, "practice.chapterTitle").size(), 2u);
    EXPECT_EQ(all<QLabel>(screen, "practice.chapterTitle")[1]->text(), "运动");
    EXPECT_EQ(all<QLabel>(screen, "practice.chapterPercent")[0]->text(), "50%");
    // Growing the list again must also make the second entry visible, not just fill in its text.
    EXPECT_TRUE(all<QProgressBar>(screen, "practice.chapterProgress")[1]->isVisibleTo(&screen));
}

TEST(ChapterPercentText, RoundsToAWholePercentOrSaysNotAssessed)
{
    EXPECT_EQ(learnapp::chapterPercentText(83.4), "83%");
    EXPECT_EQ(learnapp::chapterPercentText(99.6), "100%");
    // Zero is a real result and differs from no result, which has its own wording.
    EXPECT_EQ(learnapp::chapterPercentText(0.0), "0%");
    EXPECT_EQ(learnapp::chapterPercentText(std::nullopt), "未评估");
}

TEST_F(PracticeScreenTest, ANewQuestionReplacesTheCard)
{
    openSession(choiceQuestion("q1"));
    auto next = choiceQuestion("q2");
    next.prompt = "3 + 3 = ?";
    model->practice().showQuestion(next);
    settle();
    // Exactly one prompt means the old card has gone and does not remain beside the new one.
    ASSERT_EQ(all<QLabel>(screen, "question.prompt").size(), 1u);
    EXPECT_EQ(text(screen, "question.prompt"), "3 + 3 = ?");
    model->practice().hideQuestion();
    settle();
    EXPECT_TRUE(all<QLabel>(screen, "question.prompt").empty());
}

} // namespace
