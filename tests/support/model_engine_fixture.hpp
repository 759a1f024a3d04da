#pragma once

#include "learnkit/ai/ai_http_client.hpp"
#include "learnkit/ai/ai_study_engine.hpp"
#include "support/fake_model_service.hpp"

#include <atomic>
#include <memory>
#include <string>

namespace testsupport {

// Syllabus text that a test fixes in advance; counts how often it was asked.
class FixedSyllabusSource : public learnkit::SyllabusSource {
public:
    std::string referenceText = "Reference page 11:\nTypes of number.";
    std::string assessmentText = "Reference page 7:\nAssessment overview.";
    std::atomic<int> calls{0};

    std::string reference(const learnkit::KnowledgePoint&, std::stop_token) override
    {
        ++calls;
        return referenceText;
    }
    std::string assessment(const std::string&, std::stop_token) override
    {
        ++calls;
        return assessmentText;
    }
};

// An engine speaking to a fake model service over real HTTP, chat-completions dialect by default.
struct ModelEngineFixture {
    FakeModelService service;
    std::shared_ptr<FixedSyllabusSource> syllabus = std::make_shared<FixedSyllabusSource>();

    learnkit::AIConfiguration configuration(learnkit::AIServiceKind kind = learnkit::AIServiceKind::compatible) const
    {
        const bool ollama = kind == learnkit::AIServiceKind::ollama;
        return {true,         kind, service.url(ollama ? "/api/chat" : "/v1/chat/completions"), "author-m", "", true, true,
                std::nullopt, true};
    }
    learnkit::AIStudyEngine engine(const learnkit::AIConfiguration& c) const
    {
        return learnkit::AIStudyEngine(c, std::make_shared<learnkit::AIHTTPClient>(c, "key"), syllabus);
    }
    learnkit::AIStudyEngine engine() const { return engine(configuration()); }
};

} // namespace testsupport
