/*
 * Supplies the interface's defaults: the stage form of paper wraps the finished-slot form and
 * translates its counts into events, and explain refuses with a service error.
 */
#include "learnkit/ai/study_ai_engine.hpp"

#include "learnkit/support/study_error.hpp"

namespace learnkit {

ExamPaper StudyAIEngine::paper(const PaperBlueprint& blueprint, CourseTier tier, const Updates& updates, std::stop_token stop)
{
    using Stage = PaperGenerationEvent::Stage;
    updates({Stage::syllabus, std::nullopt, 1});
    // Every report names all slots finished so far again, in blueprint order.
    const Progress progress = [&](int finished, int) {
        // A count names no slot, so finished = 2 reports the blueprint's first two slots,
        // whichever ones ended.
        for (int i = 0; i < finished && i < static_cast<int>(blueprint.slots.size()); ++i)
            updates({Stage::ready, blueprint.slots[static_cast<std::size_t>(i)].id, 1});
    };
    auto result = paper(blueprint, tier, progress, std::move(stop));
    updates({Stage::validating, std::nullopt, 1});
    return result;
}

ReportNarrative StudyAIEngine::explain(const StudyReport&, std::stop_token)
{
    throw StudyError::service("当前模型实现不支持报告解释。");
}

} // namespace learnkit
