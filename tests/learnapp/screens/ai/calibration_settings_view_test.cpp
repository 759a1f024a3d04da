#include "learnapp/screens/ai/calibration_settings_view.hpp"

#include "learnapp/screens/ai/ai_settings_view.hpp"
#include "learnapp/screens/screen_fixture.hpp"
#include "support/fake_model_service.hpp"
#include "support/grade_replies.hpp"
#include "support/question_fixtures.hpp"

#include <fstream>

namespace {

using namespace testsupport;
using learnapp::AppModel;
using learnapp::CalibrationSettingsView;
using learnkit::CalibrationCase;
using learnkit::CalibrationOutcome;
using learnkit::CalibrationReport;

CalibrationCase sample(std::string id, double expected)
{
    return {std::move(id), generatedQuestion(), "2+3+5+7 = 17", expected, 0, "teacher marked"};
}

// An outcome that passed, failed by `error` marks, or was not graded at all.
CalibrationOutcome outcome(std::optional<double> error)
{
    CalibrationOutcome o{"case", 3, 0.5, std::nullopt, std::nullopt};
    if (!error) {
        o.error = "模型服务请求失败（500）";
        return o;
    }
    learnkit::AIGrade grade;
    grade.awards = {{"M1", 2 - *error, "", ""}, {"A1", 1, "", ""}};
    grade.confidence = 0.95;
    o.grade = grade;
    return o;
}

CalibrationReport report(std::string model, std::vector<CalibrationOutcome> outcomes)
{
    return {learnkit::Uuid::random(), std::move(model), "", learnkit::Date(900), std::move(outcomes)};
}

class CalibrationViewTest : public ScreenTest {
protected:
    CalibrationViewTest()
    {
        present(AppModel::Sheet::settings);
        panel.show();
        settle();
    }

    void enableAI(bool on)
    {
        auto configuration = model->ai().configuration();
        configuration.enabled = on;
        model->ai().useConfiguration(configuration);
        settle();
    }
    void store(std::vector<CalibrationCase> cases, std::vector<CalibrationReport> reports = {})
    {
        model->records().change([&](learnapp::RecordsEdit& s) {
            s.calibrationCases = std::move(cases);
            s.calibrationReports = std::move(reports);
        });
        settle();
    }

    CalibrationSettingsView panel{model->ai(), model->papers(), model->records(), model->session()};
};

TEST_F(CalibrationViewTest, WithoutSamplesOrServiceThereIsNothingToRun)
{
    EXPECT_EQ(text(panel, "calibration.heading"), "评分校准");
    EXPECT_EQ(text(panel, "calibration.run"), "运行 0 项评分校准");
    EXPECT_FALSE(enabled(panel, "calibration.run"));
    EXPECT_FALSE(shown(panel, "calibration.stop"));
    EXPECT_FALSE(shown(panel, "calibration.report"));
    for (const char* action : {"calibration.importPaper", "calibration.exportTemplate", "calibration.importCases"})
        EXPECT_TRUE(enabled(panel, action)) << action;

    store({sample("a", 3), sample("b", 2)});
    EXPECT_EQ(text(panel, "calibration.run"), "运行 2 项评分校准");
    EXPECT_FALSE(enabled(panel, "calibration.run")) << "the AI service is off";
    enableAI(true);
    EXPECT_TRUE(enabled(panel, "calibration.run"));
}

TEST_F(CalibrationViewTest, TheSummaryDescribesTheLatestReport)
{
    struct Case {
        std::vector<CalibrationOutcome> outcomes;
        const char* line;
    };
    std::vector<CalibrationOutcome> twentyNinePassed(29, outcome(0));
    twentyNinePassed.resize(100, outcome(1));
    for (const auto& c :
         {Case{{outcome(0), outcome(0), outcome(1)}, "m · 3 样本 · 容差内且无需复核 66% · 平均绝对误差 0.33 分"},
          Case{twentyNinePassed, "m · 100 样本 · 容差内且无需复核 28% · 平均绝对误差 0.71 分"},
          Case{{outcome(std::nullopt), outcome(std::nullopt)}, "m · 2 样本 · 容差内且无需复核 0% · 平均绝对误差 未取得评分 分"},
          Case{{outcome(0.5)}, "m · 1 样本 · 容差内且无需复核 100% · 平均绝对误差 0.50 分"}}) {
        store({}, {report("best", {outcome(0)}), report("m", c.outcomes)});
        EXPECT_TRUE(shown(panel, "calibration.report"));
        EXPECT_EQ(text(panel, "calibration.report"), c.line);
    }
}

TEST_F(CalibrationViewTest, ARunningCalibrationCanBeStoppedAndKeepsNoReport)
{
    const auto earlier = report("earlier-m", {outcome(0)});
    store({}, {earlier});
    const auto before = text(panel, "calibration.report");
    auto calibrating = aiOperation("calibrating", AIWork::calibrating);
    calibrating.begin();
    ASSERT_TRUE(model->ai().calibrating());

    EXPECT_EQ(text(panel, "calibration.run"), "校准中…");
    EXPECT_FALSE(enabled(panel, "calibration.run"));
    EXPECT_TRUE(shown(panel, "calibration.stop"));
    EXPECT_FALSE(enabled(panel, "calibration.importPaper"));
    EXPECT_FALSE(enabled(panel, "calibration.importCases"));
    EXPECT_TRUE(enabled(panel, "calibration.exportTemplate"));

    click(panel, "calibration.stop");
    ASSERT_TRUE(waitUntil([&] { return !model->ai().calibrating(); }, 60000));
    settle();
    EXPECT_EQ(model->ai().status(), "校准已停止，未保存不完整报告。");
    EXPECT_FALSE(shown(panel, "calibration.stop"));
    EXPECT_EQ(model->records().store().calibrationReports.size(), 1u);
    EXPECT_EQ(text(panel, "calibration.report"), before);
}

TEST_F(CalibrationViewTest, APaperImportWaitsForOtherWorkButARunDoesNot)
{
    store({sample("a", 3)});
    enableAI(true);
    auto operations = longOperations();
    auto& fetch = operations.front(); // a bank fetch keeps the controller busy
    fetch.begin();
    ASSERT_TRUE(model->session().busy());
    EXPECT_FALSE(enabled(panel, "calibration.importPaper"));
    EXPECT_TRUE(enabled(panel, "calibration.importCases"));
    EXPECT_TRUE(enabled(panel, "calibration.run"));
    fetch.end();
    EXPECT_TRUE(enabled(panel, "calibration.importPaper"));
}

TEST_F(CalibrationViewTest, ImportsReportThroughTheAIStatusLine)
{
    learnapp::AISettingsView form(model->ai(), model->session());
    form.show();
    const auto file = bed.root.parent_path() / "import.json";
    std::ofstream(file) << "[]";
    bed.files->answer = file;

    click(panel, "calibration.importCases");
    EXPECT_TRUE(text(form, "aiSettings.status").startsWith("导入校准样本失败："))
        << text(form, "aiSettings.status").toStdString();
    click(panel, "calibration.importPaper");
    EXPECT_TRUE(text(form, "aiSettings.status").startsWith("导入模拟卷失败：")) << text(form, "aiSettings.status").toStdString();

    bed.files->answer.reset();
    click(panel, "calibration.exportTemplate");
    EXPECT_EQ(text(form, "aiSettings.status"), "请先生成一道书面题，再导出校准样本模板。");
}

// A whole run with the real engine against a model service on this machine.
class CalibrationRunTest : public ScreenTest {
protected:
    CalibrationRunTest()
    {
        relaunch(nullptr);
        present(AppModel::Sheet::settings);
    }
};

TEST_F(CalibrationRunTest, ARunAddsAReportThatTheSummaryShows)
{
    FakeModelService service;
    service.respond([](const FakeModelService::Request&) { return FakeModelService::content(gradeReply(2, 1)); });
    model->ai().useConfiguration({true, learnkit::AIServiceKind::compatible, service.url("/v1/chat/completions"), "author-m", "",
                                  true, false, std::nullopt, true});
    model->records().change([](learnapp::RecordsEdit& s) {
        s.calibrationCases = std::vector{sample("a", 3), sample("b", 3), sample("c", 0)};
    });
    CalibrationSettingsView view(model->ai(), model->papers(), model->records(), model->session());
    view.show();
    settle();
    EXPECT_FALSE(shown(view, "calibration.report"));

    click(view, "calibration.run");
    ASSERT_TRUE(waitUntil([&] { return !model->ai().calibrating(); }, 60000));
    settle();
    ASSERT_EQ(model->records().store().calibrationReports.size(), 1u);
    EXPECT_EQ(text(view, "calibration.report"), "author-m · 3 样本 · 容差内且无需复核 66% · 平均绝对误差 1.00 分");
    EXPECT_EQ(text(view, "calibration.run"), "运行 3 项评分校准");
}

} // namespace
