/*
 * Lets the student type an answer and, where the question allows it, draw one. The practice
 * controller holds the text: each edit is stored there at once, and refresh() brings the editor in
 * line with the stored text and counts its words.
 */
#include "learnapp/screens/mock/mock_written_answer.hpp"

#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/marking/drawing_answer_view.hpp"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace learnapp {

MockWrittenAnswer::MockWrittenAnswer(PracticeSessionController& practice, const learnkit::Question& question, QWidget* parent)
    : AnswerInput(parent), practice_(practice), editor_(new QPlainTextEdit),
      words_(style::label("mock.wordCount", style::caption(), palette::muted()))
{
    editor_->setObjectName("mock.writtenAnswer");
    editor_->setFont(style::font(16));
    editor_->setMinimumHeight(230);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; color: white; border: none;"
                                          " border-radius: 10px; padding: 8px; }")
                               .arg(palette::canvas().name()));
    connect(editor_, &QPlainTextEdit::textChanged, this,
            [this] { practice_.setAnswerText(editor_->toPlainText().toStdString()); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(editor_);
    column->addWidget(words_);
    // drawing_ stays null when drawing is not allowed, and refresh() then skips it.
    if (question.generated && question.generated->drawingAllowed) {
        drawing_ = new DrawingAnswerView(answerDrawing(practice_), true);
        drawing_->setObjectName("mock.drawing");
        column->addWidget(drawing_);
    }
    refresh();
}

void MockWrittenAnswer::refresh()
{
    const auto text = QString::fromStdString(practice_.writtenAnswer());
    // setPlainText() would reset the cursor and drop the undo history, so a refresh set off by
    // typing must leave equal text alone. It also emits textChanged, which stores the text again.
    if (editor_->toPlainText() != text) editor_->setPlainText(text);
    words_->setText(QStringLiteral("%1 words · 可填写带编号的分项答案").arg(wordCount(text)));
    if (drawing_) drawing_->refresh(true);
}

} // namespace learnapp
