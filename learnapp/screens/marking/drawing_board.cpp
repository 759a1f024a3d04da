/*
 * Passes pictures between a canvas and a binding. Finished strokes go out through the callback
 * installed here; values from outside come in when the binding is compared with the canvas's last
 * data. Both binding functions must be set, as an empty one throws when called.
 */
#include "learnapp/screens/marking/drawing_board.hpp"

#include "learnapp/screens/marking/drawing_canvas.hpp"

#include <QVBoxLayout>

namespace learnapp {

DrawingBoard::DrawingBoard(DrawingBinding binding, bool editable, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)), editable_(editable), canvas_(new DrawingCanvas)
{
    setObjectName("drawing.board");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(canvas_);
    synchronise();
}

void DrawingBoard::setEditable(bool editable)
{
    editable_ = editable;
    synchronise();
}

void DrawingBoard::synchronise()
{
    canvas_->setEditable(editable_);
    canvas_->setChanged([set = binding_.set](const learnkit::json::Bytes& png) { set(png); });
    auto value = binding_.get();
    // A snapshot the canvas wrote itself comes back unchanged and is not reloaded.
    if (value == canvas_->lastData()) return;
    // Loading also drops a stroke in progress, so it is done only when the bytes differ.
    canvas_->load(std::move(value));
}

} // namespace learnapp
