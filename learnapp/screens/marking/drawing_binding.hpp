#pragma once

#include "learnkit/support/json.hpp"

#include <functional>
#include <optional>

namespace learnapp {

class PracticeSessionController;

// Where a drawn answer lives: read for every redraw, written once per finished stroke or clear.
struct DrawingBinding {
    std::function<std::optional<learnkit::json::Bytes>()> get;
    std::function<void(std::optional<learnkit::json::Bytes>)> set;
};

// The drawing of the answer on screen, held by the controller.
DrawingBinding answerDrawing(PracticeSessionController& practice);

} // namespace learnapp
