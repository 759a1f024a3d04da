/*
 * Lays out the drawn-answer block and ties its clear button to the same binding the board reads.
 * Clearing stores an empty value first and then has the board compare the binding with what it
 * shows, so the picture changes by way of the binding. A refresh switches the button and the board
 * together.
 */
#include "learnapp/screens/marking/drawing_answer_view.hpp"

#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/marking/drawing_board.hpp"
#include "learnapp/screens/marking/drawing_canvas.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {

// The board gets binding_ and not the parameter, which has been moved from by then; binding_ is
// declared first in the class, so it is ready.
DrawingAnswerView::DrawingAnswerView(DrawingBinding binding, bool editable, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)), clear_(style::button("drawing.clear", style::ButtonStyle::bordered)),
      board_(new DrawingBoard(binding_, editable))
{
    setObjectName("drawing.answer");
    auto* caption = style::label("drawing.caption", style::caption(), Qt::white);
    caption->setText(QStringLiteral("作图/草稿答案 · 按题目注明坐标、比例和单位"));
    clear_->setText(QStringLiteral("清空作图"));
    connect(clear_, &QPushButton::clicked, this, [this] {
        binding_.set(std::nullopt);
        board_->synchronise();
    });
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(caption);
    header->addStretch(1);
    header->addWidget(clear_);

    board_->setFixedHeight(boardHeight);
    board_->canvas().setCornerRadius(8);
    auto* note = style::label("drawing.note", style::caption(), palette::muted(), true);
    note->setText(QStringLiteral("作图随作答保存；自动批改需要支持图像的模型。文字答案可补充计算与说明。"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(header);
    column->addWidget(board_);
    column->addWidget(note);
    // Comes last: the layout has given the button a parent by now, and showing a widget without
    // one would open it as a window.
    refresh(editable);
}

void DrawingAnswerView::refresh(bool editable)
{
    clear_->setVisible(editable);
    board_->setEditable(editable);
}

} // namespace learnapp
