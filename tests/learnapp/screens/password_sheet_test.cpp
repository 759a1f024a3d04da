/*
 * Checks what the password sheet shows for each purpose and in each state of the gate controller:
 * idle, checking, refused, paused and cancelled. The open helper first opens the gate for a
 * purpose and then builds a sheet for that same purpose, so the controller and the widget agree.
 * The tests then change the controller or the session guard, or click in the sheet, and read the
 * widgets back by object name. The caller owns the returned sheet.
 */
#include "learnapp/screens/gate/password_gate.hpp"

#include "screen_fixture.hpp"

#include <QLineEdit>

namespace {

using namespace testsupport;
using learnapp::AppModel;
using Gate = learnapp::AppModel::Gate;

class PasswordSheetTest : public ScreenTest {
protected:
    std::unique_ptr<learnapp::PasswordGate> open(Gate purpose)
    {
        model->gateController().open(purpose);
        auto sheet = std::make_unique<learnapp::PasswordGate>(model->gateController(), model->session(), purpose);
        sheet->show();
        settle();
        return sheet;
    }
};

TEST_F(PasswordSheetTest, WordsFollowThePurposeAndTheSessionState)
{
    struct Case {
        Gate purpose;
        bool interrupted;
        const char* title;
        const char* explanation;
        const char* cancel;
    };
    for (const auto& c : {
             Case{Gate::exit, false, "管理员结束练习", "验证密码后保存记录，并恢复正常桌面。", "继续练习"},
             Case{Gate::exit, true, "管理员结束练习", "验证密码后保存记录，并恢复正常桌面。", "保持暂停"},
             Case{Gate::settings, false, "管理员验证", "输入统一管理员密码，管理评分与题库。", "取消"},
             Case{Gate::review, false, "管理员验证", "输入统一管理员密码，复核已保存的书面答案。", "取消"},
             Case{Gate::review, true, "管理员验证", "输入统一管理员密码，复核已保存的书面答案。", "保持暂停"},
         }) {
        // Every row starts unlocked. Otherwise the interruption of the second row would carry over
        // to the third, which expects the plain cancel wording and not the paused one.
        model->sessionGuard().didUnlock();
        if (c.interrupted) {
            model->sessionGuard().didLock();
            model->sessionGuard().assessmentInterrupted("评估会话被中断。");
        }
        // Built after the guard's state is set, so the sheet takes its words from that state from
        // the start.
        const auto sheet = open(c.purpose);
        const auto where = testing::Message() << learnapp::GateController::rawValue(c.purpose) << c.interrupted;
        EXPECT_EQ(text(*sheet, "gate.title"), QString::fromUtf8(c.title)) << where;
        EXPECT_EQ(text(*sheet, "gate.explanation"), QString::fromUtf8(c.explanation)) << where;
        EXPECT_EQ(text(*sheet, "gate.cancel"), QString::fromUtf8(c.cancel)) << where;
        EXPECT_EQ(sheet->width(), 420);
    }
}

TEST_F(PasswordSheetTest, ConfirmNeedsAPasswordAndBothButtonsWaitDuringACheck)
{
    const auto sheet = open(Gate::exit);
    auto* field = find<QLineEdit>(*sheet, "gate.password");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->placeholderText(), "管理员密码");
    EXPECT_EQ(text(*sheet, "gate.confirm"), "验证密码");
    EXPECT_FALSE(enabled(*sheet, "gate.confirm"));
    EXPECT_TRUE(enabled(*sheet, "gate.cancel"));

    field->setText("secret");
    // The button follows the field's text directly, without a settle in between.
    EXPECT_TRUE(enabled(*sheet, "gate.confirm"));

    // Holds the check open, so the busy wording and both disabled buttons can be read before
    // endCheck lets it finish.
    beginCheck("secret");
    EXPECT_EQ(text(*sheet, "gate.confirm"), "验证中…");
    EXPECT_FALSE(enabled(*sheet, "gate.confirm"));
    EXPECT_FALSE(enabled(*sheet, "gate.cancel"));

    // A failed check leaves the typed password for the retry.
    endCheck();
    EXPECT_EQ(model->gateController().error(), "管理员密码不正确。");
    EXPECT_EQ(field->text(), "secret");
    EXPECT_TRUE(enabled(*sheet, "gate.confirm"));
}

TEST_F(PasswordSheetTest, TheErrorLineShowsTheControllersTextOnlyWhenThereIsOne)
{
    const auto sheet = open(Gate::settings);
    EXPECT_FALSE(shown(*sheet, "gate.error"));
    // The 13 given here is the 13 in the message below. A paused controller refuses without
    // running a check, so a settle is enough and nothing has to be waited for.
    pauseChecks(13);
    model->gateController().authenticate("secret");
    settle();
    EXPECT_TRUE(shown(*sheet, "gate.error"));
    EXPECT_EQ(text(*sheet, "gate.error"), "密码尝试过多，请 13 秒后重试。");
    model->gateController().open(Gate::settings); // opened again: no error
    settle();
    EXPECT_FALSE(shown(*sheet, "gate.error"));
}

TEST_F(PasswordSheetTest, CancelClosesTheGate)
{
    const auto sheet = open(Gate::review);
    click(*sheet, "gate.cancel");
    // Cancelling clears the controller's gate, while the widget lives on until the test releases
    // it.
    EXPECT_FALSE(model->gateController().gate());
}

} // namespace
