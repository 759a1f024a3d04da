// Time on task, in study phases. Durations are uptime differences, so changing the wall clock does
// not change them and time asleep is not counted.
#include "learnapp/controller/app_model.hpp"
#include "learnapp/platform/clock.hpp"

namespace learnapp {

using namespace learnkit;

namespace {
constexpr int heartbeatMilliseconds = 15'000;
}

void AppModel::enterPhase(std::optional<StudyPhase> next) { practice_->setStudyPhase(next, clock->now(), clock->uptime()); }

void AppModel::startHeartbeatTimer()
{
    heartbeatTimer = repeatingTimer("heartbeat", heartbeatMilliseconds, [this] { updateHeartbeat(clock->now()); });
}

// Every repeating timer of the controller ticks on the main thread and dies with the controller.
std::unique_ptr<QTimer> AppModel::repeatingTimer(const char* name, int milliseconds, std::function<void()> tick)
{
    auto timer = std::make_unique<QTimer>(this);
    timer->setObjectName(name);
    timer->setInterval(milliseconds);
    connect(timer.get(), &QTimer::timeout, this, std::move(tick));
    timer->start();
    return timer;
}

// Cuts the running stretch, checkpoints and proves the session alive, so an unexpected exit loses
// at most one interval.
void AppModel::updateHeartbeat(Date at)
{
    const auto index = openSessionIndex();
    if (!active() || !index) return;
    practice_->setStudyPhase(practice_->phase(), at, clock->uptime());
    saveCheckpoint();
    records_->note([&](RecordsEdit& records) { records.sessions[*index].lastSeenAt = at; });
    persistAudit();
}

void AppModel::saveCheckpoint()
{
    const auto index = currentSessionIndex();
    if (!index) return;
    const auto& stored = store().sessions[*index];
    if (stored.mock ? stored.mock->completedAt.has_value() : !practice_->question()) return;
    records_->note([&](RecordsEdit& records) {
        auto& record = records.sessions[*index];
        if (record.mock)
            record.mock->answers[record.mock->currentSlot]
                = ExamAnswer(practice_->writtenAnswer(), practice_->choice(), practice_->drawingPNG());
        else
            record.practiceCheckpoint
                = PracticeCheckpoint{*practice_->question(),  practice_->choice(),    practice_->writtenAnswer(),
                                     practice_->drawingPNG(), practice_->submitted(), practice_->currentAttemptID()};
    });
    publish();
}

} // namespace learnapp
