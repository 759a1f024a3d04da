/*
 * Tests the record that follows a paper in preparation by itself, without a controller or an
 * engine. A test begins it from a blueprint of three slots at Date(100), feeds it events through
 * receive or sets its status directly, and reads the texts and counts drawn from it. Events count
 * only while it is working, and a slot that is ready no longer moves; finish sets the final
 * status, text and time. Each time is passed in, so no clock is needed.
 */
#include "learnapp/controller/mock/paper_preparation_state.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"

#include <gtest/gtest.h>

namespace {

using namespace learnkit;
using learnapp::PaperPreparationState;
using Stage = PaperGenerationEvent::Stage;
using Status = PaperPreparationState::Status;

PaperBlueprint threeSlots()
{
    auto b = ExamBlueprints::papers("0580", CourseTier::core).at(0);
    // Leaves Q1 to Q3 as the known slots, so that three events can cover the whole paper. Marks
    // and other fields stay those of the full paper.
    b.slots.resize(3);
    return b;
}

PaperPreparationState started() { return PaperPreparationState::begin(threeSlots(), Date(100)); }

TEST(PaperPreparationState, EventsOfUnknownOrFinishedSlotsChangeNothing)
{
    auto state = started();
    state.receive({Stage::ready, "Q1", 1}, Date(110));
    const auto before = state;
    state.receive({Stage::writing, "Q99", 1}, Date(120));
    EXPECT_EQ(state, before);
    // Ready is final: a later event with a higher attempt number does not reopen the slot.
    state.receive({Stage::writing, "Q1", 2}, Date(130));
    EXPECT_EQ(state, before);
    EXPECT_EQ(state.label(state.blueprint.slots[0]), "已通过审核");

    // A paper-wide event moves only the stage and the time.
    state.receive({Stage::validating, std::nullopt, 1}, Date(140));
    EXPECT_EQ(state.stage, Stage::validating);
    EXPECT_EQ(state.lastActivityAt, Date(140));
    EXPECT_EQ(state.slots, before.slots);
}

TEST(PaperPreparationState, NothingIsReceivedOutsideWorking)
{
    for (const auto status : {Status::saving, Status::cancelling, Status::cancelled, Status::failed, Status::completed}) {
        auto state = started();
        state.status = status;
        // Copied after the status is set, so that only the two events could make a difference.
        const auto before = state;
        state.receive({Stage::writing, "Q1", 1}, Date(120));
        // Tried next to a slot event, because an event without a slot changes the stage and not a
        // slot entry.
        state.receive({Stage::materials, std::nullopt, 1}, Date(120));
        EXPECT_EQ(state, before);
    }
}

TEST(PaperPreparationState, MessagesFollowStatusThenStage)
{
    auto state = started();
    EXPECT_EQ(state.message(), "正在读取官方大纲与所选考点…");
    state.receive({Stage::materials, std::nullopt, 1}, Date(101));
    EXPECT_EQ(state.message(), "正在准备并校验共用阅读材料…");
    state.receive({Stage::writing, "Q1", 1}, Date(102));
    state.receive({Stage::reviewing, "Q2", 1}, Date(103));
    state.receive({Stage::ready, "Q3", 1}, Date(104));
    // Q1 is being written and Q2 reviewed, while Q3 is ready and no longer counts, which leaves 2.
    EXPECT_EQ(state.inFlight(), 2);
    EXPECT_EQ(state.message(), "正在出题与独立审核 · 同时处理 2 题；通过审核后计入完成。");
    state.receive({Stage::validating, std::nullopt, 1}, Date(105));
    EXPECT_EQ(state.message(), "正在校验整卷分值、结构与题目完整性…");
    // The stage is still validating, so the new text shows that a status other than working is
    // looked at first.
    state.status = Status::saving;
    EXPECT_EQ(state.message(), "审核完成，正在保存试卷…");
    state.status = Status::cancelling;
    EXPECT_EQ(state.message(), "正在取消远程请求…");

    auto idle = started();
    idle.receive({Stage::retrying, std::nullopt, 1}, Date(101));
    // Retrying shares the text of the writing stage. No slot was named, so the count is 0 and not
    // left out.
    EXPECT_EQ(idle.message(), "正在出题与独立审核 · 同时处理 0 题；通过审核后计入完成。");
}

TEST(PaperPreparationState, FinishingCompletesEverySlotOnlyOnSuccess)
{
    auto done = started();
    done.receive({Stage::writing, "Q1", 1}, Date(101));
    done.receive({Stage::ready, "Q2", 1}, Date(102));
    done.finish(Status::completed, "已生成", Date(200));
    // Q1 was still being written and Q3 had no event at all, yet success counts all three as done.
    EXPECT_EQ(done.completed(), 3);
    EXPECT_EQ(done.inFlight(), 0);
    EXPECT_EQ(done.finishedAt, Date(200));
    EXPECT_EQ(done.message(), "已生成");
    for (const auto& slot : done.blueprint.slots) EXPECT_EQ(done.label(slot), "已通过审核");

    auto failed = started();
    failed.receive({Stage::writing, "Q1", 2}, Date(101));
    // A failure must leave the slots as they stood, so the list still shows how far each one came.
    const auto slots = failed.slots;
    failed.finish(Status::failed, "生成失败：x", Date(200));
    EXPECT_EQ(failed.slots, slots);
    EXPECT_EQ(failed.message(), "生成失败：x");
    EXPECT_EQ(failed.finishedAt, Date(200));
}

TEST(PaperPreparationState, SlotLabels)
{
    // The first attempt shows no number; from the second on the label gives it out of three, as in
    // 2/3. A slot without an entry, or with a stage that says nothing about a single slot, is
    // shown as waiting.
    const struct {
        std::optional<PaperGenerationEvent> event;
        std::string label;
    } cases[] = {
        {std::nullopt, "等待生成"},
        {PaperGenerationEvent{Stage::writing, "Q1", 1}, "出题中"},
        {PaperGenerationEvent{Stage::writing, "Q1", 2}, "修正出题 · 第 2/3 次"},
        {PaperGenerationEvent{Stage::reviewing, "Q1", 1}, "独立审核中"},
        {PaperGenerationEvent{Stage::reviewing, "Q1", 3}, "独立审核中 · 第 3/3 次"},
        {PaperGenerationEvent{Stage::retrying, "Q1", 2}, "修正中 · 准备第 2/3 次"},
        {PaperGenerationEvent{Stage::ready, "Q1", 1}, "已通过审核"},
        {PaperGenerationEvent{Stage::syllabus, "Q1", 1}, "等待生成"},
    };
    for (const auto& c : cases) {
        auto state = started();
        // Written straight into the map, so the label is tested apart from what receive would
        // accept.
        if (c.event) state.slots["Q1"] = *c.event;
        EXPECT_EQ(state.label(state.blueprint.slots[0]), c.label);
    }
}

TEST(PaperPreparationState, TitleNamesKindAndCourse)
{
    auto state = started();
    EXPECT_EQ(state.title(), "完整模拟卷 · " + CambridgeCurriculum::courseWithID("0580")->title);
    // An empty list is enough to make the paper a daily one: what counts is that the field is
    // present, not what it holds.
    state.blueprint.dailyChapterIDs = std::vector<std::string>{};
    EXPECT_EQ(state.title(), "每日小卷 · " + CambridgeCurriculum::courseWithID("0580")->title);
    state.blueprint.dailyChapterIDs = std::nullopt;
    // A code with no course behind it is shown as it stands, in place of a title.
    state.blueprint.courseCode = "9999";
    EXPECT_EQ(state.title(), "完整模拟卷 · 9999");
}

} // namespace
