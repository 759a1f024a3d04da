#pragma once

#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/ai/ai_transport.hpp"
#include "learnkit/ai/study_ai_engine.hpp"
#include "learnkit/ai/syllabus_source.hpp"

#include <memory>

namespace learnkit {

// The engine of one AI task: the settings of that moment, where model requests go and where
// syllabus text comes from. It keeps nothing between operations, so one engine may run several
// operations at once; the transport and the source must allow that.
class AIStudyEngine : public StudyAIEngine {
public:
    // The most slot generations a whole paper keeps in flight on an OpenAI-compatible service.
    static constexpr int remotePaperConcurrency = 6;

    AIStudyEngine(AIConfiguration configuration, std::shared_ptr<const AITransport> transport,
                  std::shared_ptr<SyllabusSource> source);

    Question generate(const KnowledgePoint& point, CourseTier tier, const std::optional<ExamSlot>& slot,
                      const std::optional<PaperBlueprint>& paper, const std::vector<Stimulus>& shared,
                      const std::set<std::string>& avoiding, std::stop_token stop) override;
    // Slots run at once on a chat-completions service (at most remotePaperConcurrency requests in
    // flight), one after another on a local one. A failing slot stops the others; no partial paper.
    ExamPaper paper(const PaperBlueprint& blueprint, CourseTier tier, const Progress& progress, std::stop_token stop) override;
    ExamPaper paper(const PaperBlueprint& blueprint, CourseTier tier, const Updates& updates, std::stop_token stop) override;
    AIGrade grade(const Question& question, const std::string& answer, const std::optional<ModelImage>& drawing,
                  const std::vector<Stimulus>& shared, std::stop_token stop) override;
    void testConnection(std::stop_token stop) override;
    ReportNarrative explain(const StudyReport& report, std::stop_token stop) override;

    // Reviewed generation with a known syllabus excerpt (fetched when absent) and stage reports.
    Question generateReviewed(const KnowledgePoint& point, CourseTier tier, const std::optional<ExamSlot>& slot,
                              const std::optional<PaperBlueprint>& paper, const std::vector<Stimulus>& shared,
                              const std::set<std::string>& avoiding, const std::optional<std::string>& reference,
                              const Updates& updates, std::stop_token stop) const;

    const AIConfiguration& config() const { return config_; }
    const AITransport& transport() const { return *transport_; }
    SyllabusSource& source() const { return *source_; }

private:
    AIConfiguration config_;
    std::shared_ptr<const AITransport> transport_;
    std::shared_ptr<SyllabusSource> source_;
};

} // namespace learnkit
