#include "learnapp/screens/marking/drawing_binding.hpp"

#include "learnapp/controller/app_model.hpp"

namespace learnapp {

DrawingBinding answerDrawing(AppModel& model)
{
    return {[&model] { return model.practice().drawingPNG(); },
            [&model](std::optional<learnkit::json::Bytes> png) { model.practice().setDrawing(std::move(png)); }};
}

} // namespace learnapp
