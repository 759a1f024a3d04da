// Time on task, in study phases. Durations are uptime differences, so changing the wall clock does
// not change them and time asleep is not counted.
#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/session/session_flow_controller.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/platform/clock.hpp"

namespace learnapp {

using namespace learnkit;

namespace {
constexpr int heartbeatMilliseconds = 15'000;
}

void SessionFlowController::enterPhase(std::optional<StudyPhase> next)
{
    practice_.setStudyPhase(next, clock_.now(), clock_.uptime());
}

void SessionFlowController::startHeartbeat()
{
    heartbeat_ = clock_.repeat("heartbeat", heartbeatMilliseconds, [this] { updateHeartbeat(clock_.now()); });
}

void SessionFlowController::stopHeartbeat() { heartbeat_.reset(); }

// Cuts the running stretch, checkpoints and proves the session alive, so an unexpected exit loses
// at most one interval.
void SessionFlowController::updateHeartbeat(Date at)
{
    const auto index = host_.openSessionIndex();
    if (!session_.running() || !index) return;
    practice_.setStudyPhase(practice_.phase(), at, clock_.uptime());
    saveCheckpoint();
    records_.note([&](RecordsEdit& records) { records.sessions[*index].lastSeenAt = at; });
    records_.saveKeeping();
}

void SessionFlowController::saveCheckpoint()
{
    const auto index = host_.currentSessionIndex();
    if (!index) return;
    const auto& stored = records_.store().sessions[*index];
    if (stored.mock ? stored.mock->completedAt.has_value() : !practice_.question()) return;
    records_.note([&](RecordsEdit& records) {
        auto& record = records.sessions[*index];
        if (record.mock)
            record.mock->answers[record.mock->currentSlot]
                = ExamAnswer(practice_.writtenAnswer(), practice_.choice(), practice_.drawingPNG());
        else
            record.practiceCheckpoint
                = PracticeCheckpoint{*practice_.question(),  practice_.choice(),    practice_.writtenAnswer(),
                                     practice_.drawingPNG(), practice_.submitted(), practice_.currentAttemptID()};
    });
    Q_EMIT changed();
}

} // namespace learnapp
