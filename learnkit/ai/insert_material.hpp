#pragma once

#include "learnkit/ai/ai_configuration.hpp"
#include "learnkit/ai/ai_transport.hpp"
#include "learnkit/ai/study_ai_engine.hpp"

#include <stop_token>
#include <string>
#include <vector>

namespace learnkit {

// The model's reply to an insert or passage-repair request.
struct Material {
    std::vector<Stimulus> stimuli;

    bool operator==(const Material&) const = default;
};

template <class V>
void fields(V& v, Material& m)
{
    v("stimuli", m.stimuli);
}

// The shared insert of a paper with material instructions: at most three requests, each reply's
// length, ids and tables counted and checked here rather than trusted. Throws when no insert passes.
std::vector<Stimulus> insertMaterial(const PaperBlueprint& blueprint, const std::string& assessment,
                                     const AIConfiguration& config, const AITransport& transport,
                                     const StudyAIEngine::Updates& updates, const std::stop_token& stop);

} // namespace learnkit
