// The AI blocks of the settings sheet and the AI panels of the dashboard, rendered on a real X
// server: every text readable (3:1), and with FOCUSDESK_SCREENSHOT_DIR set, a screenshot of each.
#include "learnapp/shell/root_view.hpp"

#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/screens/ai/paper_generation_progress_view.hpp"
#include "learnapp/screens/screen_fixture.hpp"
#include "support/insight_fixtures.hpp"
#include "support/mock_exam_test_bed.hpp"
#include "support/readable_screen.hpp"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace testsupport;
using learnapp::AppModel;
using learnkit::CourseTier;
using Stage = learnkit::PaperGenerationEvent::Stage;

class AIPanelsWindowTest : public ScreenTest {
protected:
    void showRoot()
    {
        root = std::make_unique<learnapp::RootView>(*model);
        root->resize(1180, 830);
        root->show();
        settle();
    }
    void enableAI()
    {
        auto configuration = model->ai().configuration();
        configuration.enabled = true;
        configuration.model = "author-m";
        model->ai().useConfiguration(configuration);
        settle();
    }
    // Scrolls the named scroll area so that the named widget is in view, top first.
    void scrollTo(const char* area, const char* name)
    {
        auto* scroll = find<QScrollArea>(*root, area);
        auto* target = find<QWidget>(*root, name);
        const auto top = target->mapTo(scroll->widget(), QPoint(0, 0)).y();
        scroll->verticalScrollBar()->setValue(top - 12);
        settle();
    }
    void expectReadable(const char* state) { testsupport::expectReadable(*root, state); }

    std::unique_ptr<learnapp::RootView> root;
};

TEST_F(AIPanelsWindowTest, SettingsSheetAIBlocks)
{
    model->records().change([](learnapp::RecordsEdit& s) {
        s.calibrationReports.push_back({learnkit::Uuid::random(), "author-m", "", learnkit::Date(900), {}});
    });
    enableAI();
    showRoot();
    model->navigation().present(AppModel::Sheet::settings);
    settle();
    click(*root, "aiSettings.save"); // the status line
    auto* endpoint = find<QLineEdit>(*root, "aiSettings.endpoint");
    endpoint->setText("http://models.example.org/v1/chat/completions");
    Q_EMIT endpoint->textEdited(endpoint->text());
    click(*root, "aiSettings.save"); // refused: the error line
    find<QLineEdit>(*root, "aiSettings.key")->setText("sk-typed");
    scrollTo("settings.scroll", "settings.aiSettings");
    expectReadable("ai-settings");

    auto calibrating = aiOperation("calibrating", AIWork::calibrating);
    calibrating.begin();
    scrollTo("settings.scroll", "settings.calibration");
    expectReadable("ai-calibration-running");
    calibrating.end();
    ASSERT_TRUE(waitUntil([&] { return !model->ai().calibrating(); }, 60000));
    settle();
    expectReadable("ai-calibration-stopped");
}

TEST_F(AIPanelsWindowTest, DashboardCoverageAndMockPanels)
{
    using namespace insightfixtures;
    auto engine = std::make_shared<ScriptedPaperEngine>();
    const auto blueprint = learnkit::ExamBlueprints::papers("0580", CourseTier::extended).at(0);
    engine->events = {{Stage::ready, blueprint.slots.at(0).id, 1},
                      {Stage::ready, blueprint.slots.at(1).id, 1},
                      {Stage::writing, blueprint.slots.at(2).id, 1},
                      {Stage::reviewing, blueprint.slots.at(3).id, 2},
                      {Stage::retrying, blueprint.slots.at(4).id, 2}};
    relaunch(engine);
    Records records;
    records.written(mathsWritten("types", {criterion("M1", 2, std::nullopt)}, {"0580-1.1"}, typesExtended2), learnkit::Date(1000),
                    {award("M1", 2)});
    model->records().load(records.store);
    enableAI();
    showRoot();

    scrollTo("dashboard.scroll", "dashboard.knowledgeCoverage");
    click(*root, "coverage.toggle");
    expectReadable("ai-dashboard-coverage");

    model->papers().selectPaper(blueprint.id);
    model->papers().prepareMock();
    ASSERT_TRUE(waitUntil(
        [&] { return model->papers().paperPreparation() && model->papers().paperPreparation()->slots.size() == 5; }, 60000));
    settle();
    scrollTo("dashboard.scroll", "dashboard.mockSetup");
    expectReadable("ai-dashboard-mock-generating");

    bed.pass(50); // the service has been silent
    dynamic_cast<learnapp::PaperGenerationProgressView&>(*find<QWidget>(*root, "paperProgress")).tick();
    expectReadable("ai-dashboard-mock-stalled");

    engine->answer(filledPaper(blueprint));
    ASSERT_TRUE(waitUntil([&] { return !model->session().busy(); }, 60000));
    settle();
    scrollTo("dashboard.scroll", "dashboard.mockSetup");
    expectReadable("ai-dashboard-mock-prepared");
}

} // namespace
