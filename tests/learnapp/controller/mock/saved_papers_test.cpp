/*
 * Tests what happens to papers outside generation: loading a saved one, exporting the prepared one
 * and importing one from a file. Loading looks up a paper by id and makes it the prepared paper if
 * it fits the current course and tier. Export writes that paper as JSON to the place given by a
 * scripted file chooser, while import reads such a file, checks it and stores it without preparing
 * it. Test files are placed beside the bed's records file.
 */
#include "learnapp/controller/mock/paper_preparation_controller.hpp"
#include "learnapp/platform/atomic_file.hpp"
#include "learnkit/curriculum/daily_papers.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "support/exam_paper_fixtures.hpp"
#include "support/mock_exam_test_bed.hpp"
#include "support/qt_wait.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace learnkit;
using namespace testsupport;
using Status = learnapp::PaperPreparationState::Status;

ExamPaper fullPaper(CourseTier tier = CourseTier::extended) { return filledPaper(ExamBlueprints::papers("0580", tier).at(0)); }

ExamPaper dailyPaper()
{
    auto paper = filledPaper(DailyPaperBlueprints::make("0580", CourseTier::extended, 30, {fixtureChapter("0580")}));
    // Papers are looked up by id, so a new one keeps this paper apart from others saved in the
    // same test.
    paper.id = Uuid::random();
    return paper;
}

// Binary mode keeps the byte count exact, which the size limit test depends on. The temporary
// stream closes at the end of the statement, so the file is complete before it is read.
void writeText(const std::filesystem::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

class SavedPapersTest : public testing::Test {
protected:
    std::filesystem::path file(const std::string& name) const { return bed.learning.file.parent_path() / name; }

    MockExamTestBed bed;
};

TEST_F(SavedPapersTest, LoadingFollowsTheCurrentCourseAndTier)
{
    const auto core = fullPaper(CourseTier::core);
    const auto daily = dailyPaper();
    auto untiered = choicePaper(); // a course without tiers
    untiered.id = Uuid::random();
    bed.save(core);
    bed.save(daily);
    bed.save(untiered);

    bed.papers.useSavedPaper(core.id); // Core paper, Extended current
    EXPECT_FALSE(bed.papers.preparedPaper());

    // A marker that is no real paper: a daily paper must leave the selection alone, while a full
    // one replaces it further down.
    bed.papers.selectPaper("earlier");
    bed.papers.useSavedPaper(daily.id);
    EXPECT_EQ(bed.papers.preparedPaper(), daily);
    EXPECT_EQ(bed.papers.selectedPaperID(), "earlier");
    EXPECT_EQ(bed.papers.generationProgress(), "已加载保存的每日小卷，可离线作答。");

    bed.tier = CourseTier::core;
    bed.papers.useSavedPaper(core.id);
    EXPECT_EQ(bed.papers.preparedPaper(), core);
    EXPECT_EQ(bed.papers.selectedPaperID(), core.blueprint.id);
    EXPECT_EQ(bed.papers.generationProgress(), "已加载保存的完整模拟卷，可离线作答。");

    bed.course = "0455";
    // A paper without a tier fits both tiers, so it has to load under either.
    for (const auto tier : {CourseTier::core, CourseTier::extended}) {
        bed.tier = tier;
        bed.papers.useSavedPaper(untiered.id);
        EXPECT_EQ(bed.papers.preparedPaper(), untiered);
    }

    // The tier is Extended after the loop and the course is set to match the daily paper, so busy
    // is the only thing left to refuse it.
    bed.flags.busy = true;
    bed.course = "0580";
    bed.papers.useSavedPaper(daily.id);
    EXPECT_EQ(bed.papers.preparedPaper(), untiered);
}

TEST_F(SavedPapersTest, ABrokenSavedPaperIsNotLoaded)
{
    auto broken = fullPaper();
    // The blueprint still names the slot whose question is gone, so the paper is stored but does
    // not pass the check on loading.
    broken.questions.erase(broken.questions.begin());
    bed.save(broken);
    bed.papers.useSavedPaper(broken.id);
    EXPECT_FALSE(bed.papers.preparedPaper());
    ASSERT_EQ(bed.messages().size(), 1u);
    EXPECT_FALSE(bed.messages().front().empty());
}

TEST_F(SavedPapersTest, TheExportIsTheSortedPrettyPaper)
{
    const auto paper = fullPaper();
    bed.papers.exportPreparedPaper(); // nothing prepared: no question asked
    EXPECT_TRUE(bed.learning.chooser.suggestedNames.empty());

    bed.save(paper);
    bed.papers.useSavedPaper(paper.id);
    bed.learning.chooser.answer = file("out.json");
    bed.papers.exportPreparedPaper();
    EXPECT_EQ(bed.learning.chooser.suggestedNames, std::vector<std::string>{"Cambridge-2027-0580-P2-with-rubric.json"});
    const auto written = learnapp::readFileUpTo(file("out.json"), 10'000'000);
    ASSERT_TRUE(written);
    // Checks the exact bytes of the exported form; decoding them next shows that nothing of the
    // paper was lost.
    EXPECT_EQ(*written, json::encode(paper, json::Form::exported));
    EXPECT_EQ(json::decode<ExamPaper>(*written), paper);

    // The folder does not exist, so the write fails after the chooser has answered, and one
    // message reports it.
    bed.learning.chooser.answer = file("missing") / "out.json";
    bed.papers.exportPreparedPaper();
    EXPECT_EQ(bed.messages().size(), 1u);

    bed.flags.active = true;
    bed.papers.exportPreparedPaper();
    // Two names come from the successful and the failed export. During an active exam the chooser
    // is not asked at all.
    EXPECT_EQ(bed.learning.chooser.suggestedNames.size(), 2u);
}

TEST_F(SavedPapersTest, AnImportIsStoredOnceAndNotPrepared)
{
    // Imports are accepted only while the settings are open, so this comes first.
    bed.learning.settings = true;
    const auto paper = fullPaper();
    writeText(file("paper.json"), json::encode(paper, json::Form::exported));
    bed.learning.chooser.answer = file("paper.json");

    bed.papers.importMockPaper();
    EXPECT_EQ(bed.aiStatus, "已导入完整模拟卷：" + paper.blueprint.title + "。回到对应科目加载后可离线作答。");
    EXPECT_EQ(bed.learning.onDisk().examPapers, std::vector<ExamPaper>{paper});
    EXPECT_FALSE(bed.papers.preparedPaper());

    // The same file holds the same paper, so the second import is refused and the list stays at
    // one.
    bed.papers.importMockPaper();
    EXPECT_EQ(bed.aiStatus, "导入模拟卷失败：这份模拟卷已经保存。");
    EXPECT_EQ(bed.learning.records.examPapers.size(), 1u);
}

TEST_F(SavedPapersTest, RefusedImportsStoreNothing)
{
    bed.learning.settings = true;
    auto paper = fullPaper();
    // Pads the JSON with spaces at its end, which JSON allows, so only the size of the file can
    // decide. The size must not be below that of the text, as the unsigned subtraction would wrap
    // around.
    const auto exact = [&](std::size_t size) {
        auto text = json::encode(paper);
        return text + std::string(size - text.size(), ' ');
    };
    auto invalid = paper;
    invalid.questions.erase(invalid.questions.begin());
    auto wrongType = nlohmann::json::parse(json::encode(paper));
    wrongType["createdAt"] = "yesterday";

    const struct {
        const char* name;
        std::string text;
    } refused[] = {
        {"not JSON", "{"},
        {"wrong type", wrongType.dump()},
        {"failed check", json::encode(invalid)},
        {"one byte too many", exact(10'000'001)},
    };
    for (const auto& c : refused) {
        writeText(file("paper.json"), c.text);
        bed.learning.chooser.answer = file("paper.json");
        bed.papers.importMockPaper();
        ASSERT_TRUE(bed.aiStatus) << c.name;
        EXPECT_TRUE(bed.aiStatus->starts_with("导入模拟卷失败：")) << c.name;
        EXPECT_TRUE(bed.learning.records.examPapers.empty()) << c.name;
    }
    // Relies on the size case being the last in the table, because the status holds the text of
    // the latest import.
    EXPECT_EQ(bed.aiStatus, "导入模拟卷失败：模拟卷不能超过 10 MB。");
    EXPECT_EQ(bed.learning.writes, 0);

    // Exactly the cap is read.
    writeText(file("paper.json"), exact(10'000'000));
    // With writing broken, a file of exactly 10,000,000 bytes must still fail, but with another
    // text than the size refusal, which shows that it got past the limit.
    bed.learning.breakWrites();
    bed.papers.importMockPaper();
    EXPECT_TRUE(bed.aiStatus->starts_with("导入模拟卷失败：")); // the write failed, not the size
    EXPECT_NE(bed.aiStatus, "导入模拟卷失败：模拟卷不能超过 10 MB。");
    EXPECT_TRUE(bed.learning.records.examPapers.empty());
}

TEST_F(SavedPapersTest, ImportsNeedTheOpenSettingsAndAQuietController)
{
    writeText(file("paper.json"), json::encode(fullPaper()));
    bed.learning.chooser.answer = file("paper.json");
    bed.papers.importMockPaper(); // settings closed
    bed.learning.settings = true;
    // Each call meets one obstacle: the first has the settings closed, the second has them open
    // but a calibration running.
    bed.learning.running.calibrating = true;
    bed.papers.importMockPaper();
    // Neither call got as far as asking for a file, and neither left a status text.
    EXPECT_EQ(bed.learning.chooser.openQuestions, 0);
    EXPECT_FALSE(bed.aiStatus);
}

TEST_F(SavedPapersTest, LoadingClearsAFinishedPreparation)
{
    auto engine = std::make_shared<ScriptedPaperEngine>();
    bed.engine = engine;
    // The failure is scripted before the start, so the preparation ends without further help from
    // the test.
    engine->fail(StudyError::service("x"));
    bed.papers.selectPaper("0580-P2");
    bed.papers.prepareMock();
    ASSERT_TRUE(waitUntil([&] { return !bed.papers.preparing(); }, 20000));
    ASSERT_EQ(bed.papers.paperPreparation()->status, Status::failed);

    const auto paper = fullPaper();
    bed.save(paper);
    bed.papers.useSavedPaper(paper.id);
    // The failed preparation gives way to the loaded paper, so its error is no longer kept as the
    // current state.
    EXPECT_FALSE(bed.papers.paperPreparation());
}

} // namespace
