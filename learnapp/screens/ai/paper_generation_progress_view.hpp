#pragma once

#include "learnapp/controller/mock/paper_preparation_state.hpp"
#include "learnapp/screens/common/card.hpp"
#include "learnkit/support/date.hpp"

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;
class QVBoxLayout;

namespace learnapp {

// The card of one AI paper preparation: title, slots passed, the status sentence, one row per slot
// while the paper is being written, the time taken and a hint when the service has gone quiet.
// Read-only: the host passes each new state in; while shown, the time parts are redrawn every
// second from the state's dates and the given clock.
class PaperGenerationProgressView final : public Card {
public:
    using Clock = std::function<learnkit::Date()>;

    explicit PaperGenerationProgressView(Clock now, QWidget* parent = nullptr);

    void setState(const PaperPreparationState& state);
    const std::optional<PaperPreparationState>& state() const { return state_; }
    // Redraws the elapsed time and the stall hint for the clock's current time.
    void tick();

    static constexpr double stallSeconds = 45;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void redrawSlots();

    Clock now_;
    std::optional<PaperPreparationState> state_;
    QLabel* title_;
    QLabel* count_;
    QProgressBar* bar_;
    QLabel* message_;
    QWidget* slots_;
    QVBoxLayout* slotRows_;
    QLabel* elapsed_;
    QLabel* stall_;
    QTimer* timer_;
};

} // namespace learnapp
