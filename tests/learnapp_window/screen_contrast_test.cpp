// Every screen state, rendered on a real X server, shows its texts with at least 3:1 contrast
// against what is behind them.
#include "learnapp/screens/root_view.hpp"

#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/screens/screen_fixture.hpp"
#include "support/readable_screen.hpp"
#include "support/question_fixtures.hpp"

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

    void expectReadable(const char* state) { testsupport::expectReadable(root, state); }

    void practise(const learnkit::Question& question)
    {
        openSession(question);
        set(&AppModel::phase, learnkit::StudyPhase::answering);
    }

    learnapp::RootView root{*model};
};

TEST_F(ScreenContrastTest, EntryAndDashboard)
{
    expectReadable("dashboard");
    model->cloud().openCloudAccount();
    expectReadable("member login sheet");
    model->cloud().closeCloudAccount();
}

TEST_F(ScreenContrastTest, ChoiceQuestionBeforeAndAfterSubmitting)
{
    practise(choiceQuestion());
    expectReadable("choice, nothing chosen");
    set(&AppModel::choice, std::int64_t(0));
    expectReadable("choice, one chosen");
    set(&AppModel::submitted, true);
    set(&AppModel::phase, learnkit::StudyPhase::reviewing);
    expectReadable("choice, submitted");
}

TEST_F(ScreenContrastTest, NumericAndWrittenQuestions)
{
    auto numeric = choiceQuestion("q-numeric");
    numeric.options.clear();
    numeric.response = numericResponse();
    practise(numeric);
    expectReadable("numeric");

    auto written = choiceQuestion("q-written");
    written.options.clear();
    written.response = writtenResponse();
    practise(written);
    set(&AppModel::writtenAnswer, std::string("因为两数之和为四。"));
    expectReadable("written");
}

TEST_F(ScreenContrastTest, PausedAndInterruptedPractice)
{
    practise(choiceQuestion());
    set(&AppModel::focusWarning, std::string("收到系统通知：刷题窗口失去活动窗口状态。"));
    set(&AppModel::phase, learnkit::StudyPhase::paused);
    expectReadable("focus lost");
    set(&AppModel::focusWarning, std::nullopt);
    model->assessmentInterrupted("评估会话被中断。");
    settle();
    expectReadable("interrupted");
}

TEST_F(ScreenContrastTest, SheetsAndTheAlert)
{
    openGate(AppModel::Gate::settings);
    beginCheck("not-the-password");
    endCheck();
    ASSERT_EQ(model->gateError(), "管理员密码不正确。");
    expectReadable("password sheet");
    model->closeGate();
    present(AppModel::Sheet::settings);
    expectReadable("settings sheet");
    dismiss(AppModel::Sheet::settings);
    present(AppModel::Sheet::audit);
    expectReadable("audit log sheet");
    dismiss(AppModel::Sheet::audit);
    set(&AppModel::message, std::string("已导入 3 道题。"));
    expectReadable("alert");
}

} // namespace
