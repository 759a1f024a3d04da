/*
 * Links a drawing to the practice controller through two closures that hold it by reference, so
 * the controller must outlive the binding and its copies.
 */
#include "learnapp/screens/marking/drawing_binding.hpp"

#include "learnapp/controller/practice/practice_session_controller.hpp"

namespace learnapp {

DrawingBinding answerDrawing(PracticeSessionController& practice)
{
    return {[&practice] { return practice.drawingPNG(); },
            [&practice](std::optional<learnkit::json::Bytes> png) { practice.setDrawing(std::move(png)); }};
}

} // namespace learnapp
