// The knowledge coverage of the current course: which syllabus points the student has answered
// and how many AI-written questions exist for each, as a view and as an export.
#include "learnapp/controller/app_model.hpp"
#include "learnkit/curriculum/curriculum_source.hpp"
#include "learnkit/curriculum/knowledge_coverage.hpp"
#include "learnkit/insights/course_mastery.hpp"

#include <algorithm>

namespace learnapp {

using namespace learnkit;

namespace {

// One line of the coverage export.
struct CoverageRow {
    KnowledgePoint point;
    std::int64_t gradedQuestions = 0;
    std::int64_t availableQuestions = 0;
};

template <class V>
void fields(V& v, CoverageRow& r)
{
    v("point", r.point);
    v("gradedQuestions", r.gradedQuestions);
    v("availableQuestions", r.availableQuestions);
}

std::int64_t writtenFor(const std::vector<Question>& archive, const std::string& pointID)
{
    return std::count_if(archive.begin(), archive.end(), [&](const Question& q) {
        if (!q.generated) return false;
        const auto& ids = q.generated->knowledgeIDs;
        return std::find(ids.begin(), ids.end(), pointID) != ids.end();
    });
}

} // namespace

std::vector<Attempt> AppModel::practiceAttempts() const
{
    const auto* current = selection_->course();
    const bool tiered = current && current->tiered;
    std::vector<Attempt> kept;
    for (const auto& attempt : studentAttempts()) {
        if (!attempt.questionSnapshot || !attempt.questionSnapshot->context) continue;
        const auto& context = *attempt.questionSnapshot->context;
        if (context.courseCode != selection_->courseCode() || context.examYear != CambridgeCurriculum::examYear) continue;
        if (tiered ? context.tier != selection_->courseTier() : context.tier.has_value()) continue;
        kept.push_back(attempt);
    }
    return kept;
}

std::vector<PointEvidence> AppModel::practiceEvidence() const
{
    const auto* current = selection_->course();
    std::optional<CourseTier> tier;
    if (current && current->tiered) tier = selection_->courseTier();
    const auto profile = student();
    const StudyGoal goal{Uuid::random(),         profile.id, selection_->courseCode(), CambridgeCurriculum::examYear, tier,
                         selection_->selected(), now()};
    return LearningInsights::course(store(), goal, profile.calendar(), now()).points;
}

void AppModel::exportKnowledgeCoverage()
{
    if (active() || starting() || recordsLoading()) return;
    chooseSaveFile("Cambridge-2027-" + selection_->courseCode() + "-coverage.json", [this](const std::filesystem::path& file) {
        const auto points = knowledgePoints();
        const auto graded = KnowledgeCatalog::coverage(practiceAttempts(), points);
        std::vector<CoverageRow> rows;
        for (const auto& point : points) {
            const auto count = graded.find(point.id);
            rows.push_back({point, count == graded.end() ? 0 : count->second, writtenFor(store().questionArchive, point.id)});
        }
        try {
            writeExport(file, json::encode(rows, json::Form::exported));
        } catch (const std::exception& e) {
            showMessage(e.what());
            publish();
        }
    });
}

} // namespace learnapp
