/*
 * Tests the daily paper screen from choosing a length to generating, cancelling, reusing and
 * scoring a paper. The test engine receives the generation request and the test decides when it
 * answers or fails, so the state in between can be checked. Expected question and mark counts are
 * computed from blueprints instead of being written out. Papers and hand-ins go into the records
 * directly, and the view, built once by the fixture, must follow them.
 */
#include "learnapp/screens/study/daily_paper_setup_view.hpp"

#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnkit/curriculum/daily_papers.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "study_screen_test.hpp"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {

using namespace testsupport;
using namespace learnkit;
using learnapp::AppModel;

class DailyPaperSetupViewTest : public StudyScreenTest {
protected:
    DailyPaperSetupViewTest()
    {
        view.resize(700, 600);
        view.show();
        settle();
    }

    // The defaults give the course, tier and length that the screen starts with.
    PaperBlueprint daily(std::int64_t minutes = 30, std::string course = "0580", CourseTier tier = CourseTier::extended) const
    {
        return DailyPaperBlueprints::make(course, tier, minutes, courseChapterIDs(course));
    }
    // A paper of its own id, as every stored paper has.
    static ExamPaper storedPaper(PaperBlueprint blueprint, double createdAt = 780'000'000)
    {
        auto paper = filledPaper(blueprint);
        paper.id = Uuid::random();
        paper.createdAt = Date(createdAt);
        return paper;
    }
    // Appends in the given order, so a test may later address a stored paper by its index.
    void store(const std::vector<ExamPaper>& papers)
    {
        model->records().change([&](learnapp::RecordsEdit& s) {
            for (const auto& p : papers) s.examPapers.push_back(p);
        });
        settle();
    }
    QStringList savedEntries()
    {
        QStringList entries;
        // The button must have a menu here. For the case of no saved papers the tests check
        // instead that the button is not shown.
        for (auto* action : find<QPushButton>(view, "dailyPaper.saved")->menu()->actions()) entries << action->text();
        return entries;
    }
    void startGeneration()
    {
        click(view, "dailyPaper.generate");
        // Requests are counted from the start of the test, so this helper fits one generation per
        // test.
        ASSERT_TRUE(waitUntil([&] { return engine->requests == 1; }, 20000));
        settle();
    }

    // Built before the constructor body runs and after the base class that holds the model.
    learnapp::DailyPaperSetupView view{learnapp::paperScreenPartsOf(*model)};
};

TEST_F(DailyPaperSetupViewTest, TheScopeLineShowsTheBudgetOfTheStudentsLength)
{
    EXPECT_EQ(text(view, "dailyPaper.title"), "每日限时小卷");
    const auto lengths = all<QAbstractButton>(view, "dailyPaper.length");
    ASSERT_EQ(lengths.size(), 4u);
    EXPECT_EQ(lengths[0]->text(), "30 分钟");
    EXPECT_EQ(lengths[3]->text(), "60 分钟");
    EXPECT_TRUE(lengths[0]->isChecked());
    const auto chapters = model->selection().selected().size();
    // The expected numbers come from the blueprint for the present selection, so the test need not
    // know how many questions a given length yields.
    const auto thirty = DailyPaperBlueprints::make("0580", CourseTier::extended, 30, model->selection().selected());
    EXPECT_EQ(
        text(view, "dailyPaper.scope"),
        QString("本次范围：%1 章 · 抽取 %2 道结构题（每题可含多个小问） · %3 分。小卷抽样测评，不承诺一张卷覆盖所有选中章节。")
            .arg(chapters)
            .arg(thirty.slots.size())
            .arg(static_cast<int>(thirty.marks)));

    // Index 0 is 30 minutes and index 2 is 50. The choice is stored with the student for the
    // course, which is why it is read back from there.
    lengths[2]->click();
    settle();
    EXPECT_EQ(student().dailyMinutes("0580"), 50);
    EXPECT_TRUE(lengths[2]->isChecked());
    const auto fifty = DailyPaperBlueprints::make("0580", CourseTier::extended, 50, model->selection().selected());
    EXPECT_TRUE(text(view, "dailyPaper.scope").contains(QString("抽取 %1 道结构题").arg(fifty.slots.size())));
    EXPECT_GT(fifty.slots.size(), thirty.slots.size());
}

TEST_F(DailyPaperSetupViewTest, GeneratingNeedsAChapterAndTheService)
{
    EXPECT_TRUE(enabled(view, "dailyPaper.generate"));
    useAI(false);
    EXPECT_FALSE(enabled(view, "dailyPaper.generate"));
    // The scope does not depend on the service, so its line stays when only the service is off.
    EXPECT_TRUE(text(view, "dailyPaper.scope").startsWith("本次范围："));

    // The service comes back on first, so that the missing chapter alone accounts for the disabled
    // button.
    useAI(true);
    model->selection().chooseChapters({});
    settle();
    EXPECT_EQ(text(view, "dailyPaper.scope"), "请在下方至少选择一个章节。");
    EXPECT_EQ(find(view, "dailyPaper.scope")->palette().color(QPalette::WindowText), learnapp::palette::orange());
    EXPECT_FALSE(enabled(view, "dailyPaper.generate"));
    EXPECT_FALSE(shown(view, "dailyPaper.cancel"));
    EXPECT_FALSE(shown(view, "dailyPaper.prepared"));
    EXPECT_FALSE(shown(view, "dailyPaper.saved")) << "absent, not empty";
    EXPECT_FALSE(shown(view, "dailyPaper.score"));
    EXPECT_FALSE(shown(view, "paperProgress"));
}

TEST_F(DailyPaperSetupViewTest, AGeneratedPaperBecomesThePreparedPaper)
{
    startGeneration();
    EXPECT_EQ(text(view, "dailyPaper.generate"), "正在生成每日小卷…");
    EXPECT_FALSE(enabled(view, "dailyPaper.generate"));
    EXPECT_TRUE(shown(view, "dailyPaper.cancel"));
    EXPECT_FALSE(find(view, "dailyPaper.lengths")->isEnabled());
    EXPECT_TRUE(shown(view, "paperProgress"));
    EXPECT_TRUE(text(view, "paperProgress.title").startsWith("每日小卷 · "));

    // The answer uses the blueprint the controller asked for, not one rebuilt here, so the paper
    // fits the request.
    const auto paper = filledPaper(model->papers().dailyPaperPreparation()->blueprint);
    engine->answer(paper);
    ASSERT_TRUE(preparationEnded());
    EXPECT_EQ(text(view, "dailyPaper.generate"), "生成每日小卷");
    EXPECT_FALSE(shown(view, "dailyPaper.cancel"));
    EXPECT_TRUE(find(view, "dailyPaper.lengths")->isEnabled());
    ASSERT_TRUE(shown(view, "dailyPaper.prepared"));
    EXPECT_EQ(text(view, "dailyPaper.prepared"), QString("准备好的小卷：30 分钟 · %1 题 · %2 分。使用生成时保存的范围和时长。")
                                                     .arg(paper.blueprint.slots.size())
                                                     .arg(static_cast<int>(paper.blueprint.marks)));
    EXPECT_TRUE(enabled(view, "dailyPaper.start"));
    // The finished paper is also stored, so it is offered again in the saved menu.
    EXPECT_EQ(savedEntries().size(), 1);

    click(view, "dailyPaper.export");
    EXPECT_EQ(bed.files->suggestedNames, std::vector<std::string>{"Cambridge-2027-" + paper.blueprint.id + "-with-rubric.json"});

    // Another length drops the prepared mini paper.
    all<QAbstractButton>(view, "dailyPaper.length")[1]->click();
    settle();
    EXPECT_FALSE(shown(view, "dailyPaper.prepared"));
}

TEST_F(DailyPaperSetupViewTest, ACancelledOrFailedGenerationLeavesNoPaper)
{
    startGeneration();
    click(view, "dailyPaper.cancel");
    ASSERT_TRUE(preparationEnded());
    // Cancelled and failed are separate end states, though neither leaves a prepared paper.
    EXPECT_EQ(model->papers().dailyPaperPreparation()->status, learnapp::PaperPreparationState::Status::cancelled);
    EXPECT_EQ(text(view, "dailyPaper.generate"), "生成每日小卷");
    EXPECT_FALSE(shown(view, "dailyPaper.cancel"));
    EXPECT_FALSE(shown(view, "dailyPaper.prepared"));
    EXPECT_FALSE(shown(view, "dailyPaper.saved"));
    EXPECT_TRUE(shown(view, "paperProgress")) << "the final state stays";
    EXPECT_EQ(text(view, "paperProgress.message"), "已取消生成，未保存残缺试卷。");
}

TEST_F(DailyPaperSetupViewTest, AFailedGenerationIsShownByTheControllerAndTheButtonReturns)
{
    startGeneration();
    engine->fail(StudyError::service("模型服务请求失败（503）。"));
    ASSERT_TRUE(preparationEnded());
    EXPECT_EQ(model->papers().dailyPaperPreparation()->status, learnapp::PaperPreparationState::Status::failed);
    EXPECT_TRUE(enabled(view, "dailyPaper.generate"));
    EXPECT_FALSE(shown(view, "dailyPaper.prepared"));
}

TEST_F(DailyPaperSetupViewTest, SavedPapersOfThisCourseAndTierAreOfferedNewestFirst)
{
    auto untiered = daily(40);
    // A daily paper without a tier is offered under either tier.
    untiered.tier.reset();
    // Of these five, only two fit 0580 extended. The untiered one, at 800,000,300, comes before
    // the 30 minute one at 800,000,000. The core paper, the 0455 paper and the full paper are left
    // out.
    store({storedPaper(daily(30), 800'000'000), storedPaper(daily(30, "0580", CourseTier::core), 800'000'100),
           storedPaper(daily(30, "0455", CourseTier::core), 800'000'200),
           storedPaper(ExamBlueprints::papers("0580", CourseTier::extended).at(0)), storedPaper(untiered, 800'000'300)});
    const auto entries = savedEntries();
    ASSERT_EQ(entries.size(), 2);
    const auto chapters = courseChapterIDs("0580").size();
    EXPECT_TRUE(entries[0].startsWith(QString("40 分钟 · %1 章 · ").arg(chapters)));
    EXPECT_TRUE(entries[1].startsWith(QString("30 分钟 · %1 章 · ").arg(chapters)));

    // Entry 1 is the older, 30 minute paper, so the prepared blueprint must equal daily(30).
    find<QPushButton>(view, "dailyPaper.saved")->menu()->actions().at(1)->trigger();
    settle();
    ASSERT_TRUE(model->papers().preparedPaper());
    EXPECT_EQ(model->papers().preparedPaper()->blueprint, daily(30));
    EXPECT_TRUE(shown(view, "dailyPaper.prepared"));

    // A full paper prepared shows no mini-paper section.
    model->papers().useSavedPaper(model->records().store().examPapers.at(3).id);
    settle();
    ASSERT_TRUE(model->papers().preparedPaper());
    EXPECT_FALSE(model->papers().preparedPaper()->blueprint.isDailyPractice());
    EXPECT_FALSE(shown(view, "dailyPaper.prepared"));

    model->selection().selectTier(CourseTier::core);
    settle();
    EXPECT_EQ(savedEntries().size(), 2) << "the core paper and the untiered one";
}

TEST_F(DailyPaperSetupViewTest, TheLatestScoreIsTheLastFinishedMiniPaperOfThisCourseAndTier)
{
    const auto now = bed.clock->date;
    // The last argument is the share of marks reached: 0.8 is shown as 80.0 / 100. With
    // std::nullopt the paper stays unmarked.
    handIn(filledPaper(daily(30)), now - 500, 0.8);
    EXPECT_EQ(text(view, "dailyPaper.score"), "最近本科小卷：80.0 / 100 · 与完整模拟成绩分开");
    // Later papers of another tier, another course or a full paper do not count.
    handIn(filledPaper(daily(30, "0580", CourseTier::core)), now - 400, 0.5);
    handIn(filledPaper(daily(30, "0455", CourseTier::core)), now - 300, 0.5);
    handIn(filledPaper(ExamBlueprints::papers("0580", CourseTier::extended).at(0)), now - 200, 0.5);
    EXPECT_EQ(text(view, "dailyPaper.score"), "最近本科小卷：80.0 / 100 · 与完整模拟成绩分开");

    // The newest hand-in decides even when it has no mark: the line must say that it is waiting
    // and not fall back to the older 80.0.
    handIn(filledPaper(daily(40)), now - 100, std::nullopt);
    EXPECT_EQ(text(view, "dailyPaper.score"), "最近本科小卷：等待批改/复核 · 与完整模拟成绩分开");

    handIn(filledPaper(daily(50)), now - 50, 1.0);
    EXPECT_EQ(text(view, "dailyPaper.score"), "最近本科小卷：100.0 / 100 · 与完整模拟成绩分开");
}

TEST_F(DailyPaperSetupViewTest, TheGuideButtonOpensTheStudyGuide)
{
    click(view, "dailyPaper.guide");
    EXPECT_TRUE(model->navigation().presented(AppModel::Sheet::studyGuide));
}

} // namespace
