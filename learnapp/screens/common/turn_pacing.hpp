#pragma once

#include <chrono>

namespace learnapp {

// For work that takes turns of the event loop of its own: when what ran between asking for a turn
// and getting it was long (the rest of a long turn, other posted work), the work waits one turn
// more, a few times at most, so that input and painting get through between the long turns.
class TurnPacing {
public:
    // Call when asking for the turn.
    void asked() { askedAt_ = Clock::now(); }

    // Call when the turn comes: true when the work should ask again instead.
    bool waitAnotherTurn()
    {
        if (Clock::now() - askedAt_ > longTurn && turnsWaited_ < mostTurnsWaited) {
            ++turnsWaited_;
            return true;
        }
        turnsWaited_ = 0;
        return false;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto longTurn = std::chrono::milliseconds(8);
    static constexpr int mostTurnsWaited = 4;

    Clock::time_point askedAt_;
    int turnsWaited_ = 0;
};

} // namespace learnapp
