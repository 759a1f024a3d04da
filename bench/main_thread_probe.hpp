#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace benchfixture {

using WalkClock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Stalls of the main thread's event loop: another thread posts a high-priority event to the main
// thread every few milliseconds (the next once the last has arrived), and the waits of those that
// arrive late are kept. Input from the window system reaches the main thread the same way, so it
// waits as long. (A timer would not do: between its activations Qt's GLib dispatcher lets every
// other event source go first, so a busy stream of posted events starves it although input gets
// through.)
class MainThreadProbe final : public QObject {
public:
    explicit MainThreadProbe(std::chrono::milliseconds interval = std::chrono::milliseconds(5));
    ~MainThreadProbe() override;

    // The longest wait of a probe whose wait overlaps [from, to], one still waiting included; zero
    // when none was late.
    Milliseconds longestStall(WalkClock::time_point from, WalkClock::time_point to) const;

protected:
    void customEvent(QEvent* event) override;

private:
    struct Wait {
        WalkClock::time_point from;
        WalkClock::time_point to;
    };

    std::chrono::milliseconds interval_;
    std::vector<Wait> late_;
    // When the probe on its way was posted; the epoch when none is.
    std::atomic<WalkClock::rep> posted_{0};
    std::atomic<bool> ending_{false};
    std::thread sender_;
};

} // namespace benchfixture
