/*
 * Puts a manual grade on one written answer, but only after checking it against the open sheet,
 * the store and the current student's attempts, then writes it as one records change.
 */
#include "learnapp/controller/review/review_grading_controller.hpp"

#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/platform/clock.hpp"

#include <algorithm>

namespace learnapp {

using namespace learnkit;

ReviewGradingController::ReviewGradingController(Host host, RecordsController& records, const Clock& clock)
    : host_(std::move(host)), records_(records), clock_(clock)
{
}

void ReviewGradingController::grade(const Uuid& attemptID, const ManualGrade& grade)
{
    if (!host_.reviewOpen()) throw manualGradeRefused();
    const auto& attempts = records_.store().attempts;
    const auto found = std::find_if(attempts.begin(), attempts.end(), [&](const Attempt& a) { return a.id == attemptID; });
    if (found == attempts.end()) throw manualGradeRefused();
    const auto own = host_.studentAttempts();
    // Compares addresses, not ids, so studentAttempts() has to point into this same attempts
    // vector.
    if (std::find(own.begin(), own.end(), &*found) == own.end()) throw manualGradeRefused();

    auto graded = withManualGrade(*found, grade, clock_.now());
    // The edit reaches attempts by position: the third one gives index 2.
    const auto index = static_cast<std::size_t>(found - attempts.begin());
    records_.change([&](RecordsEdit& records) { records.attempts[index] = std::move(graded); });
}

} // namespace learnapp
