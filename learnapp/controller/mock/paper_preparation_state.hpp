#pragma once

#include "learnkit/records/exam_blueprint.hpp"
#include "learnkit/records/paper_generation_event.hpp"
#include "learnkit/support/date.hpp"
#include "learnkit/support/uuid.hpp"

#include <cstdint>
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

    // A preparation of `blueprint` that begins at `now`.
    static PaperPreparationState begin(learnkit::PaperBlueprint blueprint, learnkit::Date now);

    // Applies one progress event while working; events of unknown or finished slots are dropped whole.
    void receive(const learnkit::PaperGenerationEvent& event, learnkit::Date now);
    // Ends the preparation; a completed one shows every slot as passed.
    void finish(Status outcome, std::string message, learnkit::Date now);

    // Working, saving or cancelling.
    bool isInFlight() const { return status == Status::working || status == Status::saving || status == Status::cancelling; }
    std::int64_t inFlight() const;
    std::int64_t completed() const;
    std::string message() const;
    std::string title() const;
    std::string label(const learnkit::ExamSlot& slot) const;

    bool operator==(const PaperPreparationState&) const = default;
};

} // namespace learnapp
