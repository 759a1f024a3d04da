#pragma once

#include "learnapp/controller/app_model.hpp"
#include "support/qt_wait.hpp"
#include "support/question_fixtures.hpp"
#include "support/stalled_engine.hpp"

namespace testsupport {

// Queues `count` written answers of nobody's session for AI marking with automatic marking on; the
// test bed's stalled engine keeps them in the queue, so the screens see marking under way.
inline void holdGrading(learnapp::AppModel& model, int count)
{
    auto configuration = model.ai().configuration();
    configuration.enabled = true;
    configuration.autoGrade = true;
    model.ai().useConfiguration(configuration);
    for (int i = 0; i < count; ++i) {
        const auto attempt = learnkit::Attempt::typed(learnkit::Uuid::random(), generatedQuestion(), "17", learnkit::Date(1000));
        model.records().change([&](learnapp::RecordsEdit& s) { s.attempts.push_back(attempt); });
        model.ai().enqueueAI(attempt.id);
    }
}

// Starts or ends one of the AI component's long operations through its own operations, with the
// settings open: "calibrating" runs a calibration over one stored sample, "testing" a connection
// test; both wait on the test bed's stalled engine until ended here.
enum class AIWork { calibrating, testing };

inline void startAIWork(learnapp::AppModel& model, AIWork work)
{
    auto configuration = model.ai().configuration();
    configuration.enabled = true;
    model.ai().useConfiguration(configuration);
    if (work == AIWork::testing) {
        model.ai().testAIConnection(configuration, "");
        return;
    }
    const learnkit::CalibrationCase sample{"sample", generatedQuestion(), "17", 3, 0, "teacher marked"};
    model.records().change([&](learnapp::RecordsEdit& s) { s.calibrationCases = std::vector{sample}; });
    model.ai().runCalibration();
}

inline void endAIWork(learnapp::AppModel& model, AIWork work, StalledEngine& engine)
{
    if (work == AIWork::calibrating) {
        model.ai().stopCalibration();
        return;
    }
    engine.release();
    waitUntil([&] { return !model.ai().testing(); }, 60000);
    engine.hold();
}

} // namespace testsupport
