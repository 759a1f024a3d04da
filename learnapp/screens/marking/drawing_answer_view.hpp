#pragma once

#include "learnapp/screens/marking/drawing_binding.hpp"

#include <QWidget>

class QPushButton;

namespace learnapp {

class DrawingBoard;

// The drawn-answer block under a question's answer field: a caption with a clear button, the
// board, and a note on how drawings are saved and marked.
class DrawingAnswerView final : public QWidget {
public:
    static constexpr int boardHeight = 280;

    DrawingAnswerView(DrawingBinding binding, bool editable, QWidget* parent = nullptr);

    // Follows the binding after a change from outside, and whether drawing is allowed now.
    void refresh(bool editable);
    DrawingBoard& board() { return *board_; }

private:
    DrawingBinding binding_;
    QPushButton* clear_;
    DrawingBoard* board_;
};

} // namespace learnapp
