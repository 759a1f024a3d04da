#include "learnapp/controller/mock/paper_preparation_state.hpp"

#include "learnkit/records/course_catalog.hpp"

#include <algorithm>

namespace learnapp {

using namespace learnkit;
using Stage = PaperGenerationEvent::Stage;

PaperPreparationState PaperPreparationState::begin(PaperBlueprint blueprint, Date now)
{
    return {Uuid::random(), std::move(blueprint), now, now, std::nullopt, Status::working, Stage::syllabus, {}, ""};
}

void PaperPreparationState::receive(const PaperGenerationEvent& event, Date now)
{
    if (status != Status::working) return;
    if (event.slotID) {
        const auto& all = blueprint.slots;
        if (std::none_of(all.begin(), all.end(), [&](const ExamSlot& s) { return s.id == *event.slotID; })) return;
        if (const auto known = slots.find(*event.slotID); known != slots.end() && known->second.stage == Stage::ready) return;
        slots[*event.slotID] = event;
    }
    stage = event.stage;
    lastActivityAt = now;
}

void PaperPreparationState::finish(Status outcome, std::string message, Date now)
{
    status = outcome;
    resultMessage = std::move(message);
    finishedAt = now;
    if (outcome != Status::completed) return;
    for (const auto& slot : blueprint.slots) slots[slot.id] = PaperGenerationEvent{Stage::ready, slot.id, 1};
}

std::int64_t PaperPreparationState::inFlight() const
{
    return std::count_if(slots.begin(), slots.end(), [](const auto& entry) {
        const auto s = entry.second.stage;
        return s == Stage::writing || s == Stage::reviewing || s == Stage::retrying;
    });
}

std::int64_t PaperPreparationState::completed() const
{
    return std::count_if(slots.begin(), slots.end(), [](const auto& entry) { return entry.second.stage == Stage::ready; });
}

std::string PaperPreparationState::message() const
{
    switch (status) {
    case Status::cancelled:
    case Status::failed:
    case Status::completed: return resultMessage;
    case Status::saving: return "审核完成，正在保存试卷…";
    case Status::cancelling: return "正在取消远程请求…";
    case Status::working: break;
    }
    switch (stage) {
    case Stage::syllabus: return "正在读取官方大纲与所选考点…";
    case Stage::materials: return "正在准备并校验共用阅读材料…";
    case Stage::validating: return "正在校验整卷分值、结构与题目完整性…";
    default: return "正在出题与独立审核 · 同时处理 " + std::to_string(inFlight()) + " 题；通过审核后计入完成。";
    }
}

std::string PaperPreparationState::title() const
{
    const std::string kind = blueprint.isDailyPractice() ? "每日小卷" : "完整模拟卷";
    const auto* course = CambridgeCurriculum::courseWithID(blueprint.courseCode);
    return kind + " · " + (course ? course->title : blueprint.courseCode);
}

std::string PaperPreparationState::label(const ExamSlot& slot) const
{
    const auto entry = slots.find(slot.id);
    if (entry == slots.end()) return "等待生成";
    const auto& event = entry->second;
    const auto n = std::to_string(event.attempt);
    switch (event.stage) {
    case Stage::writing: return event.attempt < 2 ? "出题中" : "修正出题 · 第 " + n + "/3 次";
    case Stage::reviewing: return event.attempt < 2 ? "独立审核中" : "独立审核中 · 第 " + n + "/3 次";
    case Stage::retrying: return "修正中 · 准备第 " + n + "/3 次";
    case Stage::ready: return "已通过审核";
    default: return "等待生成";
    }
}

} // namespace learnapp
