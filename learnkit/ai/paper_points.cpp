/*
 * Chooses a knowledge point for each slot of a paper and fetches its reference text. The eligible
 * points are narrowed by chapter, tier and paper type, and their units are shuffled and dealt to
 * the slots in turn. Some courses replace the unit's candidates with their own rule. A set of
 * coverage keys carries over from slot to slot so that points are not repeated while fresh ones
 * remain, except where a rule fixes the skill.
 */
#include "learnkit/ai/paper_points.hpp"

#include "learnkit/records/course_catalog.hpp"
#include "learnkit/support/cancellation.hpp"
#include "learnkit/support/study_error.hpp"

#include <algorithm>
#include <map>

namespace learnkit {

namespace {

using Points = std::vector<KnowledgePoint>;

constexpr const char* experimentalUnit = "EXP";

// Chapters chosen for daily practice take precedence; otherwise the whole course counts as
// selected.
std::set<std::string> paperChapters(const PaperBlueprint& b)
{
    if (b.dailyChapterIDs) return {b.dailyChapterIDs->begin(), b.dailyChapterIDs->end()};
    const auto* course = CambridgeCurriculum::courseWithID(b.courseCode);
    if (!course) throw StudyError::service("模拟卷课程不在课程表中。");
    std::set<std::string> ids;
    for (const auto& chapter : course->chapters()) ids.insert(chapter.id);
    return ids;
}

// Returns copies in their original order, so the result does not depend on the lifetime of the
// input.
Points where(const Points& points, auto&& keep)
{
    Points kept;
    std::ranges::copy_if(points, std::back_inserter(kept), keep);
    return kept;
}

bool sciencePractical(const PaperBlueprint& b) { return b.courseCode == "0653" && b.id.ends_with("P6"); }

// The course rules that replace the unit's candidates; nullopt where none applies.
std::optional<Points> courseCandidates(const PaperBlueprint& b, const ExamSlot& slot, std::size_t position, const Points& points,
                                       const std::set<std::string>& used)
{
    // Compares coverage keys, so points that share a key count as the same choice.
    const auto unused = [&](const KnowledgePoint& p) { return !used.contains(p.coverageKey()); };
    const auto skill
        = [&](std::string_view id) { return where(points, [&](const KnowledgePoint& p) { return p.syllabusID == id; }); };
    if (b.courseCode == "0653" && !b.dailyChapterIDs && !sciencePractical(b)) {
        // Slots cycle through the three subjects by position: slots 0, 1, 2, 3 take B, C, P, B.
        const char subject = "BCP"[position % 3];
        const auto subjectPoints = where(points, [&](const KnowledgePoint& p) { return p.unitID.starts_with(subject); });
        auto fresh = where(subjectPoints, unused);
        // Once a subject has no unused points, its used ones become available again.
        return fresh.empty() ? subjectPoints : fresh;
    }
    if (b.courseCode != "0500") return std::nullopt;
    if (b.dailyChapterIDs)
        return where(points, [&](const KnowledgePoint& p) {
            // The first character of the syllabus id must be a key in the slot's objective marks,
            // so "R5" fits a slot that has marks for "R".
            return unused(p) && !p.syllabusID.empty() && slot.objectiveMarks.contains(p.syllabusID.substr(0, 1));
        });
    if (b.id.ends_with("P1")) {
        // Each question tests a fixed skill, so used points are not filtered out here. A slot id
        // outside the map yields an empty list, which sends paperWorks back to the unit's points.
        static const std::map<std::string, std::string> skills{{"Q1", "R1"}, {"Q2", "R5"}, {"Q3", "R4"}, {"Q4", "R3"}};
        const auto found = skills.find(slot.id);
        return found == skills.end() ? Points{} : skill(found->second);
    }
    return skill(slot.id == "Q1" ? "W4" : "W1");
}

} // namespace

// Experimental points are the sole content of 0653 P6. Elsewhere they are dropped as soon as one
// selected chapter is not experimental, and stay when the selection holds nothing else. The result
// is never empty, which paperWorks relies on when it takes a remainder by the number of units.
std::vector<KnowledgePoint> paperPoints(const PaperBlueprint& b, CourseTier tier)
{
    const auto chapters = paperChapters(b);
    auto points = KnowledgeCatalog::targets(KnowledgeCatalog::eligible(b.courseCode, tier, chapters), tier);
    const auto experimental = [](const KnowledgePoint& p) { return p.unitID == experimentalUnit; };
    if (b.courseCode == "0653" && b.id.ends_with("P6"))
        points = where(points, experimental);
    else if (std::ranges::any_of(chapters, [](const std::string& id) { return !id.ends_with("-EXP"); }))
        std::erase_if(points, experimental);
    if (points.empty()) throw StudyError::service("所选范围没有适用考点，请重新选择章节。");
    return points;
}

std::vector<PaperWork> paperWorks(const PaperBlueprint& b, CourseTier tier, SyllabusSource& source, RandomSource& random,
                                  const std::stop_token& stop)
{
    const auto points = paperPoints(b, tier);
    // Units are collected in order of first appearance, so the shuffle starts from a defined order
    // and the random source alone decides the outcome.
    std::vector<std::string> units;
    for (const auto& p : points)
        if (std::ranges::find(units, p.unitID) == units.end()) units.push_back(p.unitID);
    shuffle(units.begin(), units.end(), random);

    std::set<std::string> used;
    std::vector<PaperWork> works;
    for (std::size_t i = 0; i < b.slots.size(); ++i) {
        throwIfCancelled(stop);
        const auto& slot = b.slots[i];
        // With 3 units and 5 slots, the shuffled units are used in the order 0, 1, 2, 0, 1.
        const auto& unit = units[i % units.size()];
        const auto inUnit = [&](const KnowledgePoint& p) { return p.unitID == unit; };
        // value_or steps in only for nullopt, where no course rule applies. An empty list from a
        // rule is kept here and handled by the next step, which allows used points of the unit.
        auto candidates = courseCandidates(b, slot, i, points, used).value_or(where(points, [&](const KnowledgePoint& p) {
            return inUnit(p) && !used.contains(p.coverageKey());
        }));
        if (candidates.empty()) candidates = where(points, inUnit);
        if (candidates.empty()) throw StudyError::service("模拟卷没有可用考点。");
        const auto& point = candidates[uniformIndex(random, candidates.size())];
        // If the reference cannot be fetched, the exception ends the whole paper, so no work is
        // returned without its source text.
        auto reference = source.reference(point, stop);
        used.insert(point.coverageKey());
        works.push_back({slot, point, std::move(reference)});
    }
    return works;
}

} // namespace learnkit
