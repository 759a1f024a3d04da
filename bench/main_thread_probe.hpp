#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <vector>

namespace benchfixture {

using WalkClock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Stalls of the main thread's event loop: a precise timer due every few milliseconds, whose late
// arrivals are kept. While it arrives late, every input and paint queued meanwhile waits as long.
class MainThreadProbe final : public QObject {
public:
    explicit MainThreadProbe(std::chrono::milliseconds interval = std::chrono::milliseconds(5));

    // The longest lateness of an arrival whose wait overlaps [from, to]; zero when none was late.
    Milliseconds longestStall(WalkClock::time_point from, WalkClock::time_point to) const;

private:
    struct Wait {
        WalkClock::time_point from;
        WalkClock::time_point to;
    };

    void arrived();

    QTimer timer_;
    Milliseconds interval_;
    WalkClock::time_point last_;
    std::vector<Wait> late_;
};

} // namespace benchfixture
