#include "learnkit/records/question.hpp"

#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/support/distinct.hpp"
#include "learnkit/support/text.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace learnkit {

namespace {

bool validPlacement(const Question& q)
{
    const auto& context = *q.context;
    if (context.examYear != CambridgeCurriculum::examYear) return false;
    const auto* course = CambridgeCurriculum::course(q.chapterID);
    if (!course || course->id != context.courseCode || course->syllabus != context.syllabus) return false;
    if (context.tier.has_value() != course->tiered) return false;
    const bool knownUnit = std::any_of(course->units.begin(), course->units.end(),
                                       [&](const CurriculumUnit& unit) { return unit.id == context.topic; });
    if (!knownUnit || q.chapterID != CambridgeCurriculum::chapterID(course->id, context.topic)) return false;
    return !context.quality.empty();
}

bool validAnswerForm(const Question& q)
{
    if (q.response) {
        if (!q.options.empty() || q.correctIndex != -1) return false;
        const auto& r = *q.response;
        if (r.kind == ResponseKind::written) {
            return !r.answer && !r.tolerance && !r.criteria.empty()
                   && std::none_of(r.criteria.begin(), r.criteria.end(), [](const std::string& c) { return text::isBlank(c); });
        }
        return r.answer && std::isfinite(*r.answer) && r.tolerance && std::isfinite(*r.tolerance) && *r.tolerance >= 0;
    }
    if (q.options.size() < 2 || q.options.size() > 8) return false;
    if (std::any_of(q.options.begin(), q.options.end(), [](const std::string& o) { return o.empty(); })) return false;
    if (!allDistinct(q.options, [](const std::string& o) { return o; })) return false;
    return q.correctIndex >= 0 && q.correctIndex < static_cast<std::int64_t>(q.options.size());
}

bool knowledgeInChapter(const std::string& id, const std::string& chapterID, CourseTier tier)
{
    const auto& points = KnowledgeCatalog::points();
    return std::any_of(points.begin(), points.end(),
                       [&](const KnowledgePoint& p) { return p.id == id && p.chapterID() == chapterID && p.admits(tier); });
}

bool requirementTargeted(const GeneratedSpecification& g, CourseTier tier)
{
    if (g.knowledgeIDs.size() != 1) return false;
    const auto* point = KnowledgeCatalog::point(g.knowledgeIDs.front());
    if (!point) return false;
    const auto targets = KnowledgeCatalog::targets({*point}, tier);
    return std::any_of(targets.begin(), targets.end(),
                       [&](const KnowledgePoint& t) { return t.coverageKey() == *g.requirementID; });
}

} // namespace

std::string Question::typeLabel() const
{
    if (!response) return "单选题";
    return response->kind == ResponseKind::numeric ? "计算填空" : "书面作答";
}

bool Question::validResponse() const { return (!context || validPlacement(*this)) && validAnswerForm(*this); }

bool Question::validGenerated() const
{
    if (!generated) return true;
    const auto& g = *generated;
    if (text::containsIgnoringCase(prompt, "Native progress fixture")) return false;
    if (!context) return false;
    const auto tier = context->tier.value_or(CourseTier::core);
    if (g.knowledgeIDs.empty() || !allDistinct(g.knowledgeIDs, [](const std::string& id) { return id; })) return false;
    for (const auto& id : g.knowledgeIDs)
        if (!knowledgeInChapter(id, chapterID, tier)) return false;
    if (!g.review.passed() || g.model.empty() || g.reviewerModel.empty()) return false;
    if (text::graphemeCount(g.referenceDigest) != 64) return false;
    if (!validRubric(g.rubric, points)) return false;
    for (const auto& criterion : g.rubric)
        if (!criterion.validKnowledge(context->courseCode, tier)) return false;
    if (!validStimuli(g.stimuli)) return false;
    if (g.drawingAllowed && !(response && response->kind == ResponseKind::written)) return false;
    return !g.requirementID || requirementTargeted(g, tier);
}

} // namespace learnkit
