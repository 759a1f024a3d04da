/*
 * Keeps the controls under the detail in step with the shared form in both directions. Typing in a
 * field writes to the bound string of the form at once, and refresh() brings the form's values
 * back into the fields and picks the controls that suit the answer. The bar neither checks nor
 * submits anything itself; the button just runs the callback it was given.
 */
#include "learnapp/screens/review/review_bottom_bar.hpp"

#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/whole_number.hpp"
#include "learnapp/screens/review/review_form.hpp"
#include "learnkit/support/numbers.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace learnapp {
namespace {

QLineEdit* field(const char* objectName, std::string& bound)
{
    auto* line = new QLineEdit;
    line->setObjectName(QString::fromUtf8(objectName));
    // `bound` is captured by reference, so the form must outlive the field. textEdited ignores
    // setText, so showing a value does not write it back.
    QObject::connect(line, &QLineEdit::textEdited, line, [&bound](const QString& text) { bound = text.toStdString(); });
    return line;
}

// Programmatic changes only where the form and the field differ, so the caret stays put while typing.
void showValue(QLineEdit& line, const std::string& value)
{
    const auto text = QString::fromStdString(value);
    if (line.text() != text) line.setText(text);
}

} // namespace

ReviewBottomBar::ReviewBottomBar(ReviewForm& form, std::function<void()> save, QWidget* parent)
    : QWidget(parent), form_(form), marks_(field("review.marks", form_.marks)),
      sum_(style::label("review.sum", style::caption())), note_(field("review.note", form_.note)),
      save_(style::button("review.save", style::ButtonStyle::prominent))
{
    marks_->setFixedWidth(150);
    note_->setPlaceholderText(QStringLiteral("批改说明"));
    save_->setText(QStringLiteral("保存评分"));
    connect(save_, &QPushButton::clicked, this, std::move(save));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(marks_);
    row->addWidget(sum_);
    row->addWidget(note_, 1);
    row->addWidget(save_);
}

void ReviewBottomBar::refresh(const learnkit::Attempt& answer)
{
    const auto points = QString::number(wholeNumber(answer.points));
    // Exactly one of the two is visible: the field for a total, or the sum that the criterion
    // fields produce.
    const bool byCriterion = marksByCriterion(answer);
    marks_->setVisible(!byCriterion);
    sum_->setVisible(byCriterion);
    marks_->setPlaceholderText(QStringLiteral("得分 0–") + points);
    // Inputs that do not parse add nothing, so a half-filled rubric shows the sum so far: 2 and 3
    // entered with a third field empty, out of 8 points, gives "合计 5 / 8".
    sum_->setText(QStringLiteral("合计 ")
                  + QString::fromStdString(learnkit::numbers::fixed(criterionSum(form_.criterionInputs), 0))
                  + QStringLiteral(" / ") + points);
    // After the form is cleared this empties the fields as well. While the user types, both sides
    // already agree and nothing is set.
    showValue(*marks_, form_.marks);
    showValue(*note_, form_.note);
}

} // namespace learnapp
