#pragma once

#include "learnkit/ai/ai_transport.hpp"
#include "learnkit/records/ai_grade.hpp"
#include "learnkit/records/exam_blueprint.hpp"
#include "learnkit/records/exam_paper.hpp"
#include "learnkit/records/knowledge_catalog.hpp"
#include "learnkit/records/paper_generation_event.hpp"
#include "learnkit/records/question.hpp"
#include "learnkit/records/report_narrative.hpp"
#include "learnkit/records/study_report.hpp"

#include <functional>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace learnkit {

// Everything the rest of the system asks of a model. Operations are long and synchronous: the
// caller picks the thread, and a stop request ends them with Cancelled.
class StudyAIEngine {
public:
    // Callbacks cannot fail. They run on the engine's threads, Updates from several slot workers at
    // once, and each call holds up the worker that made it: keep them cheap and thread-safe, and
    // hand the event on (a UI posts it to its own thread) instead of waiting for anything there.
    using Progress = std::function<void(int finished, int total)>;
    using Updates = std::function<void(const PaperGenerationEvent& event)>;

    virtual ~StudyAIEngine() = default;

    // An original question for the point, reviewed by a second model call.
    virtual Question generate(const KnowledgePoint& point, CourseTier tier, const std::optional<ExamSlot>& slot,
                              const std::optional<PaperBlueprint>& paper, const std::vector<Stimulus>& shared,
                              const std::set<std::string>& avoiding, std::stop_token stop)
        = 0;
    // A whole paper for the blueprint, reporting finished slots.
    virtual ExamPaper paper(const PaperBlueprint& blueprint, CourseTier tier, const Progress& progress, std::stop_token stop) = 0;
    // The same, reporting each stage; by default made from the finished-slot reports.
    virtual ExamPaper paper(const PaperBlueprint& blueprint, CourseTier tier, const Updates& updates, std::stop_token stop);
    // Two independent markings of a written or drawn answer, combined.
    virtual AIGrade grade(const Question& question, const std::string& answer, const std::optional<ModelImage>& drawing,
                          const std::vector<Stimulus>& shared, std::stop_token stop)
        = 0;
    virtual void testConnection(std::stop_token stop) = 0;
    // Suggestions that cite the report's own facts; by default not supported.
    virtual ReportNarrative explain(const StudyReport& report, std::stop_token stop);
};

} // namespace learnkit
