// Every screen state, rendered on a real X server, shows its texts with at least 3:1 contrast
// against what is behind them.
#include "learnapp/shell/root_view.hpp"

#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/screens/screen_fixture.hpp"
#include "support/question_fixtures.hpp"
#include "support/readable_screen.hpp"

#include <QCheckBox>

namespace {

using namespace testsupport;
using learnapp::AppModel;

class ScreenContrastTest : public ScreenTest {
protected:
    ScreenContrastTest()
    {
        root.resize(1180, 830);
        root.show();
        settle();
    }

    // Inside this class the plain name finds this member and hides the function in testsupport, so
    // the call has to be qualified or it would not reach that function.
    void expectReadable(const char* state) { testsupport::expectReadable(root, state); }

    // The session has to be open before the phase is set, since the phase belongs to the practice
    // it starts.
    void practise(const learnkit::Question& question)
    {
        openSession(question);
        enter(learnkit::StudyPhase::answering);
    }

    // The phase changes at this moment, with no time counted.
    void enter(learnkit::StudyPhase phase)
    {
        model->practice().setStudyPhase(phase, model->views().now(), model->practice().phaseUptime());
        settle();
    }

    learnapp::RootView root{*model};
};

TEST_F(ScreenContrastTest, EntryAndDashboard)
{
    expectReadable("dashboard");
    model->cloud().openCloudAccount();
    settle();
    expectReadable("member login sheet"); // its login button disabled until the form is filled
    // currentSheet() is dereferenced at once, so the sheet has to be open and settled by now. The
    // search stays within that sheet.
    find<QCheckBox>(*root.sheets().currentSheet(), "cloud.importLocal")->setChecked(true);
    expectReadable("member login sheet, import checked");
    model->cloud().closeCloudAccount();
    settle();
    model->navigation().openStudentProfile();
    settle();
    expectReadable("profile sheet"); // its steppers
}

TEST_F(ScreenContrastTest, ChoiceQuestionBeforeAndAfterSubmitting)
{
    practise(choiceQuestion());
    expectReadable("choice, nothing chosen");
    model->practice().setChoice(0);
    settle();
    expectReadable("choice, one chosen");
    // The flag is set directly, without going through the submission flow. enter() then settles
    // the event loop, so the screen is checked with both the flag and the new phase in place.
    testsupport::AppModelTestBed::setSubmitted(*model, true);
    enter(learnkit::StudyPhase::reviewing);
    expectReadable("choice, submitted");
}

TEST_F(ScreenContrastTest, NumericAndWrittenQuestions)
{
    auto numeric = choiceQuestion("q-numeric");
    // A choice question serves as the base: its options are emptied and its response replaced, and
    // the written question below is made the same way. Each has its own id.
    numeric.options.clear();
    numeric.response = numericResponse();
    practise(numeric);
    expectReadable("numeric");
    model->practice().setAnswerText("75");
    testsupport::AppModelTestBed::setSubmitted(*model, true);
    enter(learnkit::StudyPhase::reviewing);
    expectReadable("numeric, submitted");

    auto written = choiceQuestion("q-written");
    written.options.clear();
    written.response = writtenResponse();
    practise(written);
    model->practice().setAnswerText("因为两数之和为四。");
    settle();
    expectReadable("written");
}

TEST_F(ScreenContrastTest, PausedAndInterruptedPractice)
{
    practise(choiceQuestion());
    // The warning is set first, so the one settle() inside enter() shows it together with the
    // paused phase.
    model->practice().warnFocus("收到系统通知：刷题窗口失去活动窗口状态。");
    enter(learnkit::StudyPhase::paused);
    expectReadable("focus lost");
    // Cleared so that the interruption is not checked with the earlier focus warning still set.
    model->practice().warnFocus(std::nullopt);
    settle();
    model->sessionGuard().assessmentInterrupted("评估会话被中断。");
    settle();
    expectReadable("interrupted");
}

TEST_F(ScreenContrastTest, SheetsAndTheAlert)
{
    openGate(AppModel::Gate::settings);
    beginCheck("not-the-password");
    endCheck();
    // Makes sure that the sheet is measured with its error line showing; without the error the
    // contrast check could pass on a sheet that lacks the text in question.
    ASSERT_EQ(model->gateController().error(), "管理员密码不正确。");
    expectReadable("password sheet");
    model->gateController().close();
    present(AppModel::Sheet::settings);
    expectReadable("settings sheet");
    find<QCheckBox>(root, "settings.strict")->setChecked(true);
    expectReadable("settings sheet, switch on");
    // Each sheet is dismissed before the next is presented, so a check covers one sheet at a time.
    dismiss(AppModel::Sheet::settings);
    present(AppModel::Sheet::audit);
    expectReadable("audit log sheet");
    dismiss(AppModel::Sheet::audit);
    showMessage("已导入 3 道题。");
    expectReadable("alert");
}

} // namespace
