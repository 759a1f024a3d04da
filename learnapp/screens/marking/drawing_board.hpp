#pragma once

#include "learnapp/screens/marking/drawing_binding.hpp"

#include <QWidget>

namespace learnapp {

class DrawingCanvas;

// One canvas kept in step with a binding both ways: each snapshot is written to the binding, and a
// value changed from outside (cleared, another question, a restored answer) replaces the picture.
class DrawingBoard final : public QWidget {
public:
    DrawingBoard(DrawingBinding binding, bool editable, QWidget* parent = nullptr);

    // Brings the canvas up to date with the binding and `editable`.
    void synchronise();
    void setEditable(bool editable);
    DrawingCanvas& canvas() { return *canvas_; }

private:
    DrawingBinding binding_;
    bool editable_;
    DrawingCanvas* canvas_;
};

} // namespace learnapp
