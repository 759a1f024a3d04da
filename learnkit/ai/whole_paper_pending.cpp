#include "learnkit/ai/ai_study_engine.hpp"
#include "learnkit/support/study_error.hpp"

namespace learnkit {

// Whole papers are not written by this engine yet; the stage form falls back to the interface's default.
ExamPaper AIStudyEngine::paper(const PaperBlueprint&, CourseTier, const Progress&, std::stop_token)
{
    throw StudyError::service("当前模型实现不支持整卷生成。");
}

} // namespace learnkit
