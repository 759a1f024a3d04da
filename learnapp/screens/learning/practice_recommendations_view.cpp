/*
 * Shows a heading, one row per recommendation and a note about the remote model service. display
 * replaces the rows with those for the list it is given, and a row's button passes its
 * recommendation to students_ to start practice. The view follows no signals itself, so the rows,
 * their buttons and the note stay as they are until display is called again.
 */
#include "learnapp/screens/learning/practice_recommendations_view.hpp"

#include "learnapp/controller/students_controller.hpp"
#include "learnapp/screens/cleared_layout.hpp"
#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {

// The rows have a layout of their own between the heading and the note, so display can clear it
// without touching either.
PracticeRecommendationsView::PracticeRecommendationsView(StudentsController& students, QWidget* parent)
    : QWidget(parent), students_(students), rows_(new QVBoxLayout),
      aiNote_(style::note("recommendations.aiNote", QStringLiteral("启用远程模型服务后，可直接生成对应考点的新题。")))
{
    setObjectName("recommendations");
    auto* column = style::column(this, 12);
    column->addWidget(style::heading("recommendations.heading", QStringLiteral("下一步，只选一个小目标")));
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(12);
    column->addLayout(rows_);
    column->addWidget(aiNote_);
}

void PracticeRecommendationsView::display(const std::vector<learnkit::PracticeRecommendation>& recommendations)
{
    clearLayout(*rows_);
    // Read once, so that all rows agree: while the controller is busy or starting, none of the
    // buttons can start another practice.
    const auto activity = students_.activity();
    for (const auto& recommendation : recommendations) {
        auto* row = new Card(palette::canvas(), 10);
        row->setObjectName("recommendations.row");
        auto* title = style::label("recommendations.title", style::font(11));
        title->setText(QString::fromStdString(recommendation.title));
        auto* reason = style::label("recommendations.reason", style::caption(), palette::muted(), true);
        reason->setText(QString::fromStdString(recommendation.reason));
        auto* texts = new QWidget;
        auto* textColumn = style::column(texts, 5);
        textColumn->addWidget(title);
        textColumn->addWidget(reason);
        auto* practise = style::button("recommendations.practise", style::ButtonStyle::bordered);
        practise->setText(QStringLiteral("练这个考点"));
        practise->setEnabled(!activity.busy && !activity.starting);
        // The recommendation is captured by value, because the caller's vector may be gone by the
        // time of the click.
        connect(practise, &QPushButton::clicked, this, [this, recommendation] { students_.startTargeted(recommendation); });
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 14, 14, 14);
        line->addWidget(texts, 1);
        line->addWidget(practise);
        rows_->addWidget(row);
    }
    // Decided on each display; it is independent of the list, so an empty list can still show the
    // note.
    aiNote_->setVisible(!students_.aiEnabled());
}

} // namespace learnapp
