/*
 * Builds the column of rubric cards that the answer detail shows for marking criterion by
 * criterion. Each card fills its field from the text stored under its criterion's id, and typing
 * writes the new text straight back to that map before the callback runs. The text is stored as
 * typed; the review form turns it into numbers when it sums or submits.
 */
#include "learnapp/screens/review/answer_review_criteria.hpp"

#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/whole_number.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace learnapp {
namespace {

QWidget* criterionCard(const learnkit::MarkCriterion& criterion, std::map<std::string, std::string>& inputs,
                       const std::function<void()>& edited)
{
    auto* card = new Card(palette::canvas(), 8);
    card->setObjectName("review.criterionCard");

    auto* title = style::label("review.criterionTitle", style::headline(), Qt::white, true);
    title->setText(QStringLiteral("%1 · %2 · 满分 %3")
                       .arg(QString::fromStdString(criterion.id), QString::fromStdString(criterion.objective),
                            QString::number(wholeNumber(criterion.marks))));
    auto* requirement = style::label("review.criterionRequirement", style::callout(), Qt::white, true);
    requirement->setText(QString::fromStdString(criterion.requirement));

    auto* field = new QLineEdit;
    field->setObjectName("review.criterionInput");
    field->setProperty("criterionID", QString::fromStdString(criterion.id));
    field->setPlaceholderText(QStringLiteral("分项得分"));
    field->setFixedWidth(140);
    // Looked up with find because operator[] would add an empty entry to the shared map just by
    // drawing the card. A criterion without a stored mark shows the placeholder.
    const auto entry = inputs.find(criterion.id);
    if (entry != inputs.end()) field->setText(QString::fromStdString(entry->second));
    // textEdited fires for the user's typing and not for the setText above, so filling a card
    // calls nothing back. The id and the callback are captured by value, as both are parameters
    // that may be gone by then; `inputs` is captured by reference and must outlive the card. The
    // map is written first so that the callback already sees the new mark.
    QObject::connect(field, &QLineEdit::textEdited, card, [&inputs, id = criterion.id, edited](const QString& text) {
        inputs[id] = text.toStdString();
        edited();
    });

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    column->addWidget(title);
    column->addWidget(requirement);
    column->addWidget(field, 0, Qt::AlignLeft);
    return card;
}

} // namespace

QWidget* criterionCards(const std::vector<learnkit::MarkCriterion>& rubric, std::map<std::string, std::string>& inputs,
                        const std::function<void()>& edited)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    style::addText(*column, "review.rubricHeading", style::headline(), Qt::white,
                   QStringLiteral("分项评分 · 按细则归属实际能力"));
    for (const auto& criterion : rubric) column->addWidget(criterionCard(criterion, inputs, edited));
    return section;
}

} // namespace learnapp
