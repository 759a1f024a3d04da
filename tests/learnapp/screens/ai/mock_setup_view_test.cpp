/*
 * Checks the panel where a full mock paper is chosen, generated, cancelled, loaded again, exported
 * and scored. The tests act through the panel's widgets and read the outcome from its labels and
 * from the model's session, papers and records. Generation needs two things first, the AI service
 * switched on and a component picked, so most flows begin with enableAI() and choose(). Work then
 * runs on after the click, and a test waits until the session is no longer busy before it settles
 * and reads the result.
 */
#include "learnapp/screens/ai/mock_setup_view.hpp"

#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/screens/common/date_text.hpp"
#include "learnapp/screens/screen_fixture.hpp"
#include "learnkit/curriculum/daily_papers.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "support/mock_exam_test_bed.hpp"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include <cstdio>

namespace {

using namespace testsupport;
using learnapp::AppModel;
using learnapp::MockSetupView;
using learnkit::CourseTier;
namespace ExamBlueprints = learnkit::ExamBlueprints;
using learnkit::PaperBlueprint;
using Stage = learnkit::PaperGenerationEvent::Stage;

// The limit handed to every waitUntil in these tests. It bounds a hang; a wait ends as soon as its
// condition holds.
constexpr int patience = 60000;

class MockSetupViewTest : public ScreenTest {
protected:
    MockSetupViewTest()
    {
        panel->show();
        settle();
    }

    void enableAI()
    {
        // The configuration is edited as a copy and takes effect once it is handed back through
        // useConfiguration().
        auto configuration = model->ai().configuration();
        configuration.enabled = true;
        model->ai().useConfiguration(configuration);
        settle();
    }
    // Chooses the component at `index` of the picker (0: "请选择试卷").
    void choose(int index)
    {
        auto* picker = find<QComboBox>(*panel, "mockSetup.component");
        picker->setCurrentIndex(index);
        // QComboBox sends activated for a user's choice but not for setCurrentIndex(), so the
        // signal is sent by hand to make the panel see a real pick.
        Q_EMIT picker->activated(index);
        settle();
    }
    void store(const learnkit::ExamPaper& paper)
    {
        model->records().change([&](learnapp::RecordsEdit& s) { s.examPapers.push_back(paper); });
        settle();
    }
    QStringList savedEntries() const
    {
        QStringList entries;
        // Reads the entries from the button's menu without opening it, in menu order, which the
        // ordering test relies on.
        for (auto* action : find<QPushButton>(*panel, "mockSetup.saved")->menu()->actions()) entries << action->text();
        return entries;
    }
    // A controller whose AI engine is `engine`, with a fresh panel over it.
    void useEngine(std::shared_ptr<learnkit::StudyAIEngine> engine)
    {
        // The old panel goes before the relaunch and the new one is built from *model after it, so
        // no panel is alive across the change.
        panel.reset();
        relaunch(std::move(engine));
        panel = std::make_unique<MockSetupView>(learnapp::paperScreenPartsOf(*model));
        panel->show();
        settle();
    }

    std::vector<PaperBlueprint> components = ExamBlueprints::papers("0580", CourseTier::extended);
    // Being declared last, the panel is destroyed first, while the model in the base class that it
    // was built from still exists.
    std::unique_ptr<MockSetupView> panel = std::make_unique<MockSetupView>(learnapp::paperScreenPartsOf(*model));
};

TEST_F(MockSetupViewTest, OffersTheRoutesComponentsAndGeneratesOnlyWithAServiceAndAChoice)
{
    EXPECT_EQ(text(*panel, "mockSetup.title"), "每周完整模拟考试");
    const auto* picker = find<QComboBox>(*panel, "mockSetup.component");
    // Entry 0 is the prompt to choose, so there is one entry more than there are components, and
    // component i sits at index i + 1.
    ASSERT_EQ(picker->count(), static_cast<int>(components.size()) + 1);
    EXPECT_EQ(picker->itemText(0), "请选择试卷");
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_EQ(
        picker->itemText(1),
        QString::fromStdString(components[0].title)
            + QStringLiteral(" · %1 分钟 · %2 分").arg(components[0].minutes).arg(static_cast<long long>(components[0].marks)));
    EXPECT_EQ(text(*panel, "mockSetup.generate"), "生成新的完整模拟卷");
    for (const char* absent : {"mockSetup.cancel", "paperProgress", "mockSetup.saved", "mockSetup.prepared", "mockSetup.score"})
        EXPECT_FALSE(shown(*panel, absent)) << absent;

    choose(1);
    EXPECT_EQ(model->papers().selectedPaperID(), components[0].id);
    EXPECT_FALSE(enabled(*panel, "mockSetup.generate")) << "the AI service is off";
    enableAI();
    EXPECT_TRUE(enabled(*panel, "mockSetup.generate"));
    // Going back to entry 0 clears the selected ID, and generation is off again although the
    // service stays enabled.
    choose(0);
    EXPECT_EQ(model->papers().selectedPaperID(), "");
    EXPECT_FALSE(enabled(*panel, "mockSetup.generate"));

    // Another tier offers its own components.
    model->selection().selectTier(CourseTier::core);
    settle();
    // The picker pointer from the start is still in use, so a change of tier must refill the same
    // combo box and not replace it.
    EXPECT_EQ(picker->count(), static_cast<int>(ExamBlueprints::papers("0580", CourseTier::core).size()) + 1);
}

TEST_F(MockSetupViewTest, AGenerationCanBeCancelledAndSavesNothing)
{
    enableAI();
    choose(1);
    click(*panel, "mockSetup.generate");
    ASSERT_TRUE(model->session().busy());
    EXPECT_EQ(text(*panel, "mockSetup.generate"), "正在生成并审核…");
    EXPECT_FALSE(enabled(*panel, "mockSetup.generate"));
    EXPECT_FALSE(enabled(*panel, "mockSetup.component"));
    EXPECT_TRUE(shown(*panel, "mockSetup.cancel"));
    EXPECT_TRUE(shown(*panel, "paperProgress"));
    EXPECT_EQ(text(*panel, "paperProgress.message"), "正在读取官方大纲与所选考点…");

    // Being cancelled: still in flight until the request has stopped.
    find<QPushButton>(*panel, "mockSetup.cancel")->click();
    // The button was pressed directly and the panel is refreshed by hand, with no settle() in
    // between, to read the state after the press but before the request has ended.
    panel->refresh();
    EXPECT_EQ(text(*panel, "mockSetup.generate"), "正在生成并审核…");
    EXPECT_TRUE(shown(*panel, "mockSetup.cancel"));
    EXPECT_EQ(text(*panel, "paperProgress.message"), "正在取消远程请求…");

    ASSERT_TRUE(waitUntil([&] { return !model->session().busy(); }, patience));
    settle();
    EXPECT_EQ(text(*panel, "mockSetup.generate"), "生成新的完整模拟卷");
    // The component is still chosen and the service still on, so a new attempt can start straight
    // after the cancellation.
    EXPECT_TRUE(enabled(*panel, "mockSetup.generate"));
    EXPECT_FALSE(shown(*panel, "mockSetup.cancel"));
    EXPECT_TRUE(shown(*panel, "paperProgress")) << "the finished preparation stays until replaced";
    EXPECT_EQ(text(*panel, "paperProgress.message"), "已取消生成，未保存残缺试卷。");
    EXPECT_TRUE(model->records().store().examPapers.empty());
    EXPECT_FALSE(shown(*panel, "mockSetup.prepared"));
}

TEST_F(MockSetupViewTest, AFailedGenerationShowsItsReasonInTheCard)
{
    enableAI();
    choose(1);
    click(*panel, "mockSetup.generate");
    bed.engine->release(); // the service fails
    ASSERT_TRUE(waitUntil([&] { return !model->session().busy(); }, patience));
    settle();
    // Just the start of the message is compared, so any detail after the status code may vary.
    EXPECT_TRUE(text(*panel, "paperProgress.message").startsWith("生成失败：模型服务请求失败（503）"));
    EXPECT_FALSE(shown(*panel, "mockSetup.cancel"));
    EXPECT_FALSE(shown(*panel, "mockSetup.prepared"));
    EXPECT_EQ(text(*panel, "mockSetup.generate"), "生成新的完整模拟卷");
}

TEST_F(MockSetupViewTest, ProgressFollowsTheSlotsThenThePaperIsOffered)
{
    auto engine = std::make_shared<ScriptedPaperEngine>();
    const auto& blueprint = components.at(0);
    // The first slot has passed and the second is under review on its second attempt. That gives
    // the expected 1 passed and 1 in progress. The script is set before the engine is put to use.
    engine->events = {{Stage::ready, blueprint.slots.at(0).id, 1}, {Stage::reviewing, blueprint.slots.at(1).id, 2}};
    useEngine(engine);
    enableAI();
    choose(1);
    click(*panel, "mockSetup.generate");
    ASSERT_TRUE(waitUntil(
        [&] { return model->papers().paperPreparation() && model->papers().paperPreparation()->slots.size() == 2; }, patience));
    settle();
    EXPECT_EQ(text(*panel, "paperProgress.count"), QStringLiteral("已通过审核 1 / %1 题").arg(blueprint.slots.size()));
    EXPECT_EQ(text(*panel, "paperProgress.message"), "正在出题与独立审核 · 同时处理 1 题；通过审核后计入完成。");

    engine->answer(filledPaper(blueprint));
    ASSERT_TRUE(waitUntil([&] { return !model->session().busy(); }, patience));
    settle();
    ASSERT_TRUE(model->papers().preparedPaper());
    // One arg() call fills both %1 markers. All slots now count as passed although just one ready
    // event was scripted: the finished paper settles the count.
    EXPECT_EQ(text(*panel, "paperProgress.count"), QStringLiteral("已通过审核 %1 / %1 题").arg(blueprint.slots.size()));
    EXPECT_FALSE(shown(*panel, "paperProgress.slots"));
    EXPECT_TRUE(shown(*panel, "mockSetup.prepared"));
    EXPECT_EQ(text(*panel, "mockSetup.preparedTitle"), QString::fromStdString(blueprint.title) + " · 原创模拟卷");
    EXPECT_TRUE(enabled(*panel, "mockSetup.start"));
    EXPECT_EQ(text(*panel, "mockSetup.generate"), "生成新的完整模拟卷");
    EXPECT_EQ(savedEntries().size(), 1);

    click(*panel, "mockSetup.export");
    EXPECT_EQ(bed.files->suggestedNames, std::vector<std::string>{"Cambridge-2027-" + blueprint.id + "-with-rubric.json"});
}

TEST_F(MockSetupViewTest, OnlyFullPapersOfTheRouteAreOfferedAgainMostRecentFirst)
{
    auto older = filledPaper(components.at(0));
    older.createdAt = learnkit::Date(800'000'000);
    auto untiered = filledPaper(components.at(1));
    // A paper whose blueprint names no tier is still expected in the list, unlike one that names
    // another tier.
    untiered.blueprint.tier.reset();
    untiered.createdAt = learnkit::Date(800'100'000);
    auto daily = filledPaper(learnkit::DailyPaperBlueprints::make("0580", CourseTier::extended, 30, {fixtureChapter("0580")}));
    auto otherTier = paperOf("0580", CourseTier::core, 0);
    auto otherCourse = paperOf("0455", CourseTier::core, 0);
    // The loop works on copies and gives each a random ID, so the five stored papers differ in ID
    // while the local variables keep their old ones.
    for (auto paper : {older, daily, untiered, otherTier, otherCourse}) {
        paper.id = learnkit::Uuid::random();
        store(paper);
    }
    // Read back to get the IDs given in the loop. Storage follows the loop's order: older at 0,
    // the daily paper at 1, untiered at 2.
    older = model->records().store().examPapers.at(0);
    untiered = model->records().store().examPapers.at(2);

    EXPECT_TRUE(shown(*panel, "mockSetup.saved"));
    EXPECT_EQ(text(*panel, "mockSetup.saved"), "加载已保存模拟卷（可离线作答）");
    const auto entry = [](const learnkit::ExamPaper& p) {
        return QString::fromStdString(p.blueprint.title) + " · "
               + learnapp::dateTimeText(p.createdAt, learnapp::TimeStyle::shortened);
    };
    // The untiered paper is dated 100,000 seconds after the older one, so it comes first although
    // it was stored later. The daily paper and those of another tier or course are left out.
    EXPECT_EQ(savedEntries(), (QStringList{entry(untiered), entry(older)}));

    // A prepared daily paper is not this panel's.
    model->papers().useSavedPaper(model->records().store().examPapers.at(1).id);
    settle();
    ASSERT_TRUE(model->papers().preparedPaper());
    EXPECT_FALSE(shown(*panel, "mockSetup.prepared"));

    // With the newest first, the last menu entry is the older paper. Loading it replaces the
    // prepared daily paper, and the panel shows its prepared section again.
    find<QPushButton>(*panel, "mockSetup.saved")->menu()->actions().back()->trigger();
    settle();
    ASSERT_TRUE(model->papers().preparedPaper());
    EXPECT_EQ(model->papers().preparedPaper()->id, older.id);
    EXPECT_TRUE(shown(*panel, "mockSetup.prepared"));
    EXPECT_FALSE(shown(*panel, "paperProgress"));
}

TEST_F(MockSetupViewTest, TheRouteScoreShowsOnceEveryComponentIsMarked)
{
    // Stores a finished mock session of the current student with one answer for each question, all
    // at full marks. The answers are linked to the session by its ID.
    const auto handIn = [&](const PaperBlueprint& blueprint) {
        learnkit::SessionRecord record({"c"}, "模拟考试", "focus", std::nullopt);
        record.studentID = model->views().student().id;
        record.endedAt = learnkit::Date(30);
        record.mock = learnkit::MockSession(filledPaper(blueprint), learnkit::Date(10));
        record.mock->completedAt = learnkit::Date(20);
        model->records().change([&](learnapp::RecordsEdit& s) {
            s.sessions.push_back(record);
            for (const auto& [slot, question] : record.mock->paper.questions) {
                auto attempt = learnkit::Attempt::typed(record.id, question, "answer", learnkit::Date(20));
                attempt.earnedPoints = question.points;
                s.attempts.push_back(attempt);
            }
        });
        settle();
    };
    double weights = 0;
    for (std::size_t i = 0; i < components.size(); ++i) {
        // Checked before each paper is handed in, including the last, so a score shown with one
        // component missing fails here.
        EXPECT_FALSE(shown(*panel, "mockSetup.score")) << i;
        handIn(components[i]);
        // Full marks earn each component its whole weight, so the expected score is the sum of the
        // weights times 100.
        weights += components[i].weight;
    }
    ASSERT_TRUE(shown(*panel, "mockSetup.score"));
    // The text fits: eleven Chinese characters take 33 bytes in UTF-8, "100.0 / 100" takes 11 and
    // the terminator 1, which is 45 of 64.
    char expected[64];
    std::snprintf(expected, sizeof expected, "本路线组件加权模拟分：%.1f / 100", weights * 100);
    EXPECT_EQ(text(*panel, "mockSetup.score"), QString::fromUtf8(expected));

    // Changing the grade style alters the shown line without any new record: the same score now
    // appears as a letter from the grade scale.
    saveGradeStyle(learnkit::GradeStyle::letters);
    EXPECT_EQ(text(*panel, "mockSetup.score"),
              "本路线组件加权练习等级：" + QString::fromStdString(model->settings().gradeScale().letter(weights * 100)));
}

} // namespace
