#include "learnkit/curriculum/exam_paper_check.hpp"
// The paper type is a record; checking one needs the course layouts, which live in this layer.

#include "learnkit/curriculum/body_words.hpp"
#include "learnkit/curriculum/daily_papers.hpp"
#include "learnkit/curriculum/exam_blueprints.hpp"
#include "learnkit/support/distinct.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>
#include <set>

namespace learnkit {

namespace {

constexpr const char* incomplete = "模拟卷结构、分值或题目审核不完整。";

bool matchesDailyLayout(const PaperBlueprint& b, CourseTier tier)
{
    const std::set<std::string> chapters(b.dailyChapterIDs->begin(), b.dailyChapterIDs->end());
    const auto equalsBuild = [&](bool paced) {
        try {
            return DailyPaperBlueprints::build(b.courseCode, tier, b.minutes, chapters, paced) == b;
        } catch (const StudyError&) {
            return false;
        }
    };
    const bool offered = std::ranges::find(DailyPaperBlueprints::durations, b.minutes) != DailyPaperBlueprints::durations.end();
    // Mathematics papers laid out before pacing existed are still accepted in their unpaced form.
    return (offered && equalsBuild(b.courseCode == "0580")) || equalsBuild(false);
}

bool canonicalBlueprint(const PaperBlueprint& b)
{
    const auto tier = b.tier.value_or(CourseTier::core);
    if (b.isDailyPractice()) return matchesDailyLayout(b, tier);
    const auto components = ExamBlueprints::papers(b.courseCode, tier);
    return std::ranges::find(components, b) != components.end();
}

bool questionsMatchSlots(const ExamPaper& paper)
{
    std::set<std::string> slotIDs;
    for (const auto& slot : paper.blueprint.slots) slotIDs.insert(slot.id);
    std::set<std::string> keys;
    for (const auto& [key, question] : paper.questions) keys.insert(key);
    return keys == slotIDs;
}

bool fits(const PaperBlueprint& b, const ExamSlot& slot, const Question& q)
{
    if (q.points != slot.marks) return false;
    if (!q.context || q.context->courseCode != b.courseCode) return false;
    if (b.tier && q.context->tier != b.tier) return false;
    if (!q.generated || q.generated->componentID != b.id) return false;
    if (!q.validResponse() || !q.validGenerated()) return false;
    if (!slot.matchesRubric(q.generated->rubric)) return false;
    if (b.dailyChapterIDs && std::ranges::find(*b.dailyChapterIDs, q.chapterID) == b.dailyChapterIDs->end()) return false;
    if (slot.kind == "multipleChoice") return !q.response && q.options.size() == 4;
    return q.response && q.response->kind == ResponseKind::written;
}

bool materialWithinRange(const ExamPaper& paper)
{
    const auto& range = paper.blueprint.materialWordRange;
    if (!range) return true;
    if (range->size() != 2) return false;
    const auto total = bodyWords(paper.sharedStimuli);
    return (*range)[0] <= total && total <= (*range)[1];
}

bool englishReadingTexts(const ExamPaper& paper)
{
    std::set<std::string> ids;
    for (const auto& stimulus : paper.sharedStimuli) ids.insert(stimulus.id);
    return ids == std::set<std::string>{"A", "B", "C"};
}

bool businessCaseTables(const ExamPaper& paper)
{
    return std::ranges::count_if(paper.sharedStimuli, [](const Stimulus& s) { return !s.table.empty(); }) >= 2;
}

} // namespace

const ExamPaper& validatedPaper(const ExamPaper& paper)
{
    const auto& b = paper.blueprint;
    const auto fail = [](const char* message) { throw StudyError::service(message); };
    if (!canonicalBlueprint(b)) fail(incomplete);
    if (!questionsMatchSlots(paper)) fail(incomplete);
    if (!allDistinct(paper.questions, [](const auto& entry) { return entry.second.id; })) fail(incomplete);
    if (!std::ranges::all_of(paper.sharedStimuli, [](const Stimulus& s) { return s.valid(); })) fail(incomplete);
    if (!allDistinct(paper.sharedStimuli, [](const Stimulus& s) { return s.id; })) fail(incomplete);
    for (const auto& slot : b.slots)
        if (!fits(b, slot, paper.questions.at(slot.id))) fail(incomplete);
    if (!materialWithinRange(paper)) fail("模拟卷阅读材料长度不符合该组件要求。");
    if (b.courseCode == "0500" && b.id.ends_with("P1") && !englishReadingTexts(paper)) fail("英语阅读模拟卷须包含 Text A/B/C。");
    if (b.courseCode == "0264" && b.id.ends_with("P2") && !businessCaseTables(paper))
        fail("商务案例模拟卷须包含至少两张数据表。");
    return paper;
}

} // namespace learnkit
