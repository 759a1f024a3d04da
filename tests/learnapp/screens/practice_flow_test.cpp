// The practice screens driven end to end against the controller, a scripted question source and a
// scripted lock.
#include "learnapp/screens/common/sheet_host.hpp"
#include "learnapp/shell/root_view.hpp"

#include "screen_fixture.hpp"
#include "support/practice_fixture.hpp"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using namespace testsupport;
using learnapp::AppModel;

// Runs the whole main window on top of PracticeFixture. A test clicks widgets by object name,
// hands out questions through the scripted provider when it wants them to arrive, and checks both
// the controller's state and what the window shows.
class PracticeFlowTest : public testing::Test {
protected:
    PracticeFlowTest()
    {
        root.resize(1180, 830);
        root.show();
        settle();
    }

    QString screen() const { return root.currentWidget()->objectName(); }
    // Null while no sheet is open, so tests assert on it before looking inside.
    QWidget* sheet() { return root.sheets().currentSheet(); }
    bool waitFor(const std::function<bool()>& condition)
    {
        // A password check derives its key slowly, more so under the sanitizers.
        const bool met = waitUntil(condition, 20000);
        // The condition may turn true before the widgets have caught up, so pending events are
        // processed before the caller reads the screen.
        settle();
        return met;
    }
    void typePassword(std::string_view password)
    {
        // Needs an open password sheet, since the current sheet is dereferenced unchecked. setText
        // replaces whatever an earlier attempt left in the field.
        auto* field = find<QLineEdit>(*sheet(), "gate.password");
        field->setText(QString::fromUtf8(password.data(), static_cast<qsizetype>(password.size())));
        settle();
    }

    // The order of these members matters: the window is built last, from the fixture's model, and
    // destroyed first, while that model still exists.
    PracticeFixture practice;
    AppModel& model = *practice;
    learnapp::RootView root{model};
};

TEST_F(PracticeFlowTest, AStudentStartsAnswersMovesOnAndTheAdministratorIsAskedToEnd)
{
    ASSERT_EQ(screen(), "root.dashboard");
    click(root, "start.start");
    // The provider has not answered yet, so the start stays pending and its wording, disabled
    // button and cancel button can be inspected at leisure.
    EXPECT_TRUE(model.session().starting());
    EXPECT_EQ(text(root, "start.start"), "正在启动…");
    EXPECT_FALSE(enabled(root, "start.start"));
    EXPECT_TRUE(shown(root, "start.cancel"));

    practice.provider->answer(demoChoice("q1"));
    ASSERT_TRUE(waitFor([&] { return model.session().running(); }));
    EXPECT_EQ(screen(), "root.practice");
    EXPECT_EQ(text(root, "question.prompt"), "2 + 2 = ?");
    EXPECT_EQ(text(root, "question.position"), "第 1 题 · 单选题 · 1 分");

    // A choice question, answered right.
    all<QAbstractButton>(root, "question.option").at(1)->click();
    settle();
    click(root, "question.submit");
    ASSERT_TRUE(model.practice().submitted());
    EXPECT_EQ(text(root, "question.markingStatus"), "答案已评分 · 1 / 1 分");
    EXPECT_EQ(text(root, "practice.grade"), "100");
    // One button both submits and moves on. Its text tells which comes next, and the following
    // click on the same name therefore asks for another question.
    EXPECT_EQ(text(root, "question.submit"), "下一道题");

    // On to a written question.
    click(root, "question.submit");
    EXPECT_EQ(text(root, "question.submit"), "加载中…");
    EXPECT_FALSE(enabled(root, "question.submit"));
    practice.provider->answer(demoWritten("w1"));
    // The previous question is still set for a while, so a null check alone would pass too early
    // and the id is compared as well. Waiting for busy to clear makes sure the load has finished
    // before the button is checked.
    ASSERT_TRUE(waitFor(
        [&] { return model.practice().question() && model.practice().question()->id == "w1" && !model.session().busy(); }));
    EXPECT_EQ(text(root, "question.position"), "第 2 题 · 书面作答 · 1 分");
    EXPECT_FALSE(enabled(root, "question.submit"));
    find<QPlainTextEdit>(root, "question.writtenAnswer")->setPlainText("Four, because 2 and 2 make 4.");
    settle();
    click(root, "question.submit");
    ASSERT_TRUE(model.practice().submitted());
    EXPECT_EQ(text(root, "question.markingStatus"), "答案已保存 · 待批改/复核");
    EXPECT_EQ(text(root, "question.savedAnswer"), "Four, because 2 and 2 make 4.");
    // A written answer has no mark yet, so it counts as pending. The choice question before it was
    // marked at once and gave the grade of 100.
    EXPECT_EQ(text(root, "practice.pending"), "1 题");

    // Ending early needs the administrator; the student can go back to practising.
    click(root, "practice.end");
    ASSERT_EQ(model.gateController().gate(), AppModel::Gate::exit);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(text(*sheet(), "gate.title"), "管理员结束练习");
    EXPECT_EQ(text(*sheet(), "gate.cancel"), "继续练习");
    click(*sheet(), "gate.cancel");
    // Cancelling closes only the gate. The session goes on, so the practice page is still the
    // current one.
    EXPECT_FALSE(model.gateController().gate());
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(screen(), "root.practice");

    // A wrong password keeps the session locked and says so in the sheet.
    click(root, "practice.end");
    typePassword("not the password");
    // The refused attempt goes through the Return key and the accepted one further down through
    // the button, so both ways of confirming are covered.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(find(*sheet(), "gate.password"), &enter);
    settle();
    // Read before waiting, because this wording lasts only while the check runs.
    EXPECT_EQ(text(*sheet(), "gate.confirm"), "验证中…");
    EXPECT_FALSE(enabled(*sheet(), "gate.cancel"));
    ASSERT_TRUE(waitFor([&] { return !model.gateController().verifying(); }));
    EXPECT_EQ(text(*sheet(), "gate.error"), "管理员密码不正确。");
    EXPECT_TRUE(model.session().running());

    // The right one ends the session and unlocks: back to the dashboard.
    typePassword(administratorPassword);
    click(*sheet(), "gate.confirm");
    ASSERT_TRUE(waitFor([&] { return !model.session().running(); }));
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(screen(), "root.dashboard");
    // Ending must do more than switch pages: the record gets its end time and the lock is
    // released.
    EXPECT_TRUE(practice.record().endedAt);
    EXPECT_FALSE(practice.lock.isProtected());
}

TEST_F(PracticeFlowTest, TheSettingsOpenOnceTheirPasswordSheetHasGone)
{
    model.gateController().openEntry(AppModel::Gate::settings);
    settle();
    typePassword(administratorPassword);
    click(*sheet(), "gate.confirm");
    // The gate closing is the signal that the password was accepted. The sheet then found must be
    // the settings and no longer the password sheet, which is why its name is checked.
    ASSERT_TRUE(waitFor([&] { return !model.gateController().gate(); }));
    EXPECT_TRUE(model.navigation().presented(AppModel::Sheet::settings));
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->objectName(), "settings");
}

TEST_F(PracticeFlowTest, AStartCanBeCancelledFromTheStartPanel)
{
    click(root, "start.start");
    ASSERT_TRUE(model.session().starting());
    click(root, "start.cancel");
    EXPECT_FALSE(model.session().starting());
    EXPECT_FALSE(shown(root, "start.cancel"));
    EXPECT_EQ(text(root, "start.start"), "开始专注刷题");
    EXPECT_EQ(screen(), "root.dashboard");
    // An answer that arrives after the cancel must not start a session.
    practice.provider->answer(demoChoice("late"));
    // The wait is expected to time out: for 300 ms events keep being processed and the session
    // must not begin running.
    EXPECT_FALSE(waitUntil([&] { return model.session().running(); }, 300));
}

} // namespace
