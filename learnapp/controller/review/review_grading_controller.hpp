#pragma once

#include "learnkit/records/attempt.hpp"
#include "learnkit/records/manual_grade.hpp"
#include "learnkit/support/uuid.hpp"

#include <functional>
#include <vector>

namespace learnapp {

class Clock;
class RecordsController;

// The administrator's marking of written answers on the review sheet. It keeps no state of its own:
// a grade goes into the records, whose changed() announces it.
class ReviewGradingController {
public:
    // What the marking needs of the rest of the controller.
    struct Host {
        // The review sheet is shown and no session runs or starts.
        std::function<bool()> reviewOpen;
        // The current student's attempts; only these may be marked.
        std::function<std::vector<const learnkit::Attempt*>()> studentAttempts;
    };

    ReviewGradingController(Host host, RecordsController& records, const Clock& clock);

    // Grades the answer `attemptID`; every earlier grade stays as a revision. Throws
    // StudyError::service when refused, and what the write threw; the records stay as they were.
    void grade(const learnkit::Uuid& attemptID, const learnkit::ManualGrade& grade);

private:
    Host host_;
    RecordsController& records_;
    const Clock& clock_;
};

} // namespace learnapp
