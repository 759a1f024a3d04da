#pragma once

#include "learnkit/records/exam_blueprint.hpp"
#include "learnkit/records/paper_generation_event.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/uuid.hpp"

#include <map>
#include <optional>
#include <string>

namespace learnapp {

// The visible state of one AI paper preparation; kept in memory only.
struct PaperPreparationState {
    enum class Status { working, saving, cancelling, cancelled, failed, completed };

    learnkit::Uuid id;
    learnkit::PaperBlueprint blueprint;
    learnkit::Date startedAt;
    learnkit::Date lastActivityAt;
    std::optional<learnkit::Date> finishedAt;
    Status status = Status::working;
    learnkit::PaperGenerationEvent::Stage stage = learnkit::PaperGenerationEvent::Stage::syllabus;
    std::map<std::string, learnkit::PaperGenerationEvent> slots; // by slot id: the slot's last event
    std::string resultMessage;
};

} // namespace learnapp
