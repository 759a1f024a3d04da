/*
 * Tests the progress card of a paper generation by itself, with no model behind it. A test builds
 * a preparation state, feeds it events or a final status and hands it to the card with show().
 * Time comes from a clock the test sets, so elapsed time and the hint about a silent service can
 * be checked to the second. Between states, tick() makes the card read that clock again.
 */
#include "learnapp/screens/ai/paper_generation_progress_view.hpp"

#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/screen_fixture.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/records/course_catalog.hpp"

#include <QLabel>
#include <QProgressBar>

namespace {

using namespace testsupport;
using learnapp::PaperGenerationProgressView;
using learnapp::PaperPreparationState;
using learnkit::Date;
using Stage = learnkit::PaperGenerationEvent::Stage;
using Status = PaperPreparationState::Status;

class PaperProgressTest : public testing::Test {
protected:
    PaperProgressTest() { card.show(); }

    static PaperPreparationState started(std::size_t slots)
    {
        // A real blueprint is cut or extended to the wanted number of slots and renumbered Q1, Q2
        // and so on, so events can name a slot without knowing the course's own IDs.
        auto blueprint = learnkit::ExamBlueprints::papers("0580", learnkit::CourseTier::core).at(0);
        blueprint.slots.resize(slots);
        for (std::size_t i = 0; i < slots; ++i) blueprint.slots[i].id = "Q" + std::to_string(i + 1);
        return PaperPreparationState::begin(blueprint, Date(1000));
    }

    // What the card shows after `state` arrived, `seconds` after the preparation began.
    void show(const PaperPreparationState& state, double seconds)
    {
        // The clock is set before the state is handed over, so the card's time texts are worked
        // out for the moment being tested.
        now = Date(1000 + seconds);
        card.setState(state);
        settle();
    }

    QStringList slotLabels() const
    {
        QStringList labels;
        for (auto* label : all<QLabel>(card, "paperProgress.slotLabel")) labels << label->text();
        return labels;
    }
    QStringList slotSymbols() const
    {
        QStringList symbols;
        for (auto* symbol : all<QWidget>(card, "paperProgress.slotSymbol")) symbols << symbol->property("symbol").toString();
        return symbols;
    }
    QColor messageColour() const { return find<QLabel>(card, "paperProgress.message")->palette().color(QPalette::WindowText); }

    // Declared before the card, whose clock reads it, so it is there first and is destroyed last.
    Date now{1000};
    PaperGenerationProgressView card{[this] { return now; }};
};

TEST_F(PaperProgressTest, CountsPassedSlotsAsEventsArrive)
{
    auto state = started(12);
    show(state, 0);
    EXPECT_EQ(text(card, "paperProgress.title"),
              QString::fromStdString("完整模拟卷 · " + learnkit::CambridgeCurriculum::courseWithID("0580")->title));
    EXPECT_EQ(text(card, "paperProgress.count"), "已通过审核 0 / 12 题");
    EXPECT_EQ(text(card, "paperProgress.message"), "正在读取官方大纲与所选考点…");
    EXPECT_EQ(slotLabels(), QStringList(12, "等待生成"));

    // Q1 to Q5 pass, Q6 to Q9 are in three different stages and Q10 to Q12 hear nothing. That
    // makes 5 passed and 4 in progress out of 12.
    for (int i = 1; i <= 5; ++i) state.receive({Stage::ready, "Q" + std::to_string(i), 1}, Date(1010));
    state.receive({Stage::writing, std::string("Q6"), 1}, Date(1011));
    state.receive({Stage::reviewing, std::string("Q7"), 2}, Date(1012));
    state.receive({Stage::retrying, std::string("Q8"), 3}, Date(1013));
    state.receive({Stage::writing, std::string("Q9"), 2}, Date(1014));
    show(state, 20);

    EXPECT_EQ(text(card, "paperProgress.count"), "已通过审核 5 / 12 题");
    const auto* bar = find<QProgressBar>(card, "paperProgress.bar");
    EXPECT_EQ(bar->value(), 5);
    EXPECT_EQ(bar->maximum(), 12);
    EXPECT_EQ(text(card, "paperProgress.message"), "正在出题与独立审核 · 同时处理 4 题；通过审核后计入完成。");
    EXPECT_EQ(messageColour(), learnapp::palette::accent());
    const auto labels = slotLabels();
    ASSERT_EQ(labels.size(), 12);
    // Six labels from index 4 on, so Q5 to Q10. Q6 and Q9 are both being written, but Q9 is on its
    // second attempt and is therefore worded as a correction.
    EXPECT_EQ(labels.mid(4, 6), (QStringList{"已通过审核", "出题中", "独立审核中 · 第 2/3 次", "修正中 · 准备第 3/3 次",
                                             "修正出题 · 第 2/3 次", "等待生成"}));
    EXPECT_EQ(slotSymbols().mid(4, 2), (QStringList{"checkmark.circle.fill", "circle"}));
    EXPECT_EQ(text(card, "paperProgress.slotNumber"), "第 1 题");
    EXPECT_EQ(all<QLabel>(card, "paperProgress.slotNumber").back()->text(), "第 12 题");
}

TEST_F(PaperProgressTest, RowsShowOnlyWhileThePaperIsBeingWritten)
{
    struct Case {
        Status status;
        bool rows;
        const char* message;
    };
    for (const auto& c :
         {Case{Status::working, true, "正在读取官方大纲与所选考点…"}, Case{Status::saving, true, "审核完成，正在保存试卷…"},
          Case{Status::cancelling, false, "正在取消远程请求…"}}) {
        auto state = started(3);
        state.status = c.status;
        show(state, 100);
        EXPECT_EQ(shown(card, "paperProgress.slots"), c.rows) << c.message;
        // Hidden rows are not just invisible: while cancelling, no slot widgets are left in the
        // card at all.
        EXPECT_EQ(all<QWidget>(card, "paperProgress.slot").size(), c.rows ? 3u : 0u) << c.message;
        EXPECT_EQ(text(card, "paperProgress.message"), c.message);
        // Silent for 100 seconds: the hint only while working.
        EXPECT_EQ(shown(card, "paperProgress.stall"), c.status == Status::working) << c.message;
    }
}

TEST_F(PaperProgressTest, StallHintAfterFortyFiveSilentSeconds)
{
    auto state = started(2);
    state.receive({Stage::writing, std::string("Q1"), 1}, Date(1100));
    // The last event came at 1100 and the clock stands at 1144. That is 44 silent seconds, one
    // short of the hint, although 144 have passed since the start.
    show(state, 144);
    EXPECT_FALSE(shown(card, "paperProgress.stall"));

    now = Date(1145);
    // No new state arrives here. The tick alone has to notice that 45 seconds have gone by.
    card.tick();
    EXPECT_TRUE(shown(card, "paperProgress.stall"));
    EXPECT_EQ(text(card, "paperProgress.stall"), "远程服务仍在处理当前请求，尚未返回新结果；可以取消后重试。");

    // A new event is activity again.
    state.receive({Stage::reviewing, std::string("Q1"), 1}, Date(1145));
    show(state, 145);
    EXPECT_FALSE(shown(card, "paperProgress.stall"));
}

TEST_F(PaperProgressTest, ElapsedTimeRunsWithTheClockUntilTheEnd)
{
    auto state = started(2);
    show(state, 75);
    EXPECT_EQ(text(card, "paperProgress.elapsed"), "已用时 1 分 15 秒 · 生成等待不计入答题时间");
    // 3659.9 seconds read as 60 minutes 59 seconds: minutes do not roll over into hours, and the
    // fraction is dropped rather than rounded up.
    now = Date(1000 + 3600 + 59.9);
    card.tick();
    EXPECT_EQ(text(card, "paperProgress.elapsed"), "已用时 60 分 59 秒 · 生成等待不计入答题时间");

    // A clock behind the start shows no negative time.
    now = Date(990);
    card.tick();
    EXPECT_EQ(text(card, "paperProgress.elapsed"), "已用时 0 分 0 秒 · 生成等待不计入答题时间");
}

TEST_F(PaperProgressTest, FinishedPreparationsFreezeAndShowTheirResult)
{
    auto failed = started(4);
    failed.receive({Stage::ready, std::string("Q1"), 1}, Date(1010));
    // Ended 130 seconds after the start, so the card keeps saying 2 minutes 10 seconds when it is
    // shown at 400 and ticked at 5000. The long silence brings no hint either.
    failed.finish(Status::failed, "整卷生成失败：模型服务请求失败。", Date(1000 + 130));
    show(failed, 400);
    EXPECT_EQ(text(card, "paperProgress.message"), "整卷生成失败：模型服务请求失败。");
    EXPECT_EQ(messageColour(), learnapp::palette::orange());
    EXPECT_EQ(text(card, "paperProgress.elapsed"), "已用时 2 分 10 秒 · 生成等待不计入答题时间");
    EXPECT_FALSE(shown(card, "paperProgress.slots"));
    EXPECT_FALSE(shown(card, "paperProgress.stall"));
    now = Date(5000);
    card.tick();
    EXPECT_EQ(text(card, "paperProgress.elapsed"), "已用时 2 分 10 秒 · 生成等待不计入答题时间");

    auto completed = started(4);
    // No slot reported ready, yet the card must show 4 of 4, because completion counts the whole
    // paper as passed.
    completed.finish(Status::completed, "已生成并通过审核。", Date(1000 + 61));
    show(completed, 400);
    EXPECT_EQ(text(card, "paperProgress.count"), "已通过审核 4 / 4 题");
    EXPECT_EQ(find<QProgressBar>(card, "paperProgress.bar")->value(), 4);
    EXPECT_EQ(text(card, "paperProgress.message"), "已生成并通过审核。");
    EXPECT_EQ(messageColour(), learnapp::palette::accent());
}

TEST_F(PaperProgressTest, ADailyPaperOfAnUnknownCourseIsTitledByItsCode)
{
    auto state = started(0);
    state.blueprint.courseCode = "9999";
    // An empty chapter list is enough for the daily title: what counts is that the list is
    // present, not what it holds.
    state.blueprint.dailyChapterIDs = std::vector<std::string>{};
    show(state, 0);
    EXPECT_EQ(text(card, "paperProgress.title"), "每日小卷 · 9999");
    EXPECT_EQ(text(card, "paperProgress.count"), "已通过审核 0 / 0 题");
    // A QProgressBar with both ends at 0 turns into a busy indicator, so a paper without slots
    // gets a maximum of 1.
    EXPECT_EQ(find<QProgressBar>(card, "paperProgress.bar")->maximum(), 1);
}

} // namespace
