/*
 * Shows the options as pressable rows and marks the one the controller holds. A press only writes
 * the index to the controller; the highlight follows when refresh reads it back, so the rows keep
 * no choice of their own. Row position and option index are the same number, which also keeps
 * options with equal text apart.
 */
#include "learnapp/screens/mock/mock_choice_answer.hpp"

#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/mock/mock_row_button.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace learnapp {

MockChoiceAnswer::MockChoiceAnswer(PracticeSessionController& practice, const learnkit::Question& question, QWidget* parent)
    : AnswerInput(parent), practice_(practice)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    for (std::size_t i = 0; i < question.options.size(); ++i) {
        const auto index = static_cast<std::int64_t>(i);
        auto* row = new MockRowButton("mock.option", 14);
        // Both symbols go into the row and refresh shows one of them, so a changed choice creates
        // no widgets.
        auto* unchosen = icons::symbol("mock.optionMark", "circle", palette::muted(), 18);
        auto* chosen = icons::symbol("mock.optionMark", "largecircle.fill.circle", palette::accent(), 18);
        auto* text = style::label("mock.optionText", style::font(15), Qt::white, true);
        text->setText(QString::fromStdString(question.options[i]));
        row->content().addWidget(unchosen, 0, Qt::AlignVCenter);
        row->content().addWidget(chosen, 0, Qt::AlignVCenter);
        row->content().addWidget(text, 1, Qt::AlignVCenter);
        connect(row, &QAbstractButton::clicked, this, [this, index] { practice_.setChoice(index); });
        column->addWidget(row);
        rows_.push_back(row);
    }
    // Needed before the first showing, as it hides one of the two marks in each row.
    refresh();
}

void MockChoiceAnswer::refresh()
{
    const auto& choice = practice_.choice();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // A choice that equals no index leaves all rows unmarked.
        const bool chosen = choice == static_cast<std::int64_t>(i);
        rows_[i]->setFill(chosen ? palette::faded(palette::accent(), 0.12) : palette::canvas());
        const auto marks = rows_[i]->findChildren<QWidget*>("mock.optionMark", Qt::FindDirectChildrenOnly);
        // In a chosen row the plain circle gives true != true and is hidden, while the filled one
        // gives false != true and is shown; in other rows it is the reverse.
        for (auto* mark : marks) mark->setVisible((mark->property("symbol").toString() == "circle") != chosen);
    }
}

} // namespace learnapp
