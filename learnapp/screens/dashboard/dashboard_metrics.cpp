/*
 * Shows three figures side by side and rewrites them from the views, the settings and the chapter
 * selection. The constructor only lays out an empty row. The first refresh() makes the cards and
 * later ones change them in place, so nothing is visible until refresh() has run once.
 */
#include "learnapp/screens/dashboard/dashboard_metrics.hpp"

#include "learnapp/controller/selection/course_selection_controller.hpp"
#include "learnapp/controller/settings/settings_controller.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/dashboard/metric_card.hpp"

#include <QHBoxLayout>

#include <algorithm>

namespace learnapp {
DashboardMetrics::DashboardMetrics(const DashboardParts& parts, QWidget* parent)
    : QWidget(parent), views_(parts.views), selection_(parts.selection), settings_(parts.settings), row_(new QHBoxLayout(this)),
      tiles_{Tile{"dashboard.gradedMetric", QStringLiteral("已评分作答"), QStringLiteral("checkmark.circle")},
             Tile{"dashboard.scoreMetric", QStringLiteral("最近一次成绩"), QStringLiteral("chart.bar.xaxis")},
             Tile{"dashboard.selectionMetric", QStringLiteral("本次选择"), QStringLiteral("books.vertical")}}
{
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(15);
}

void DashboardMetrics::refresh()
{
    // The grade style picks only the unit here; the score text is shown just as the views give it.
    const bool letters = settings_.gradeStyle() == learnkit::GradeStyle::letters;
    show(tiles_[0], QString::number(views_.answerTally().graded), QStringLiteral("题"));
    show(tiles_[1], QString::fromStdString(views_.lastScoreText()),
         letters ? QStringLiteral("练习等级") : QStringLiteral("/ 100"));
    show(tiles_[2], QString::number(selection_.selected().size()), QStringLiteral("个章节"));
}

void DashboardMetrics::show(Tile& tile, const QString& value, const QString& unit)
{
    // The card pointer tells whether the tile has been built. New cards are appended, so the order
    // of the first calls in refresh() fixes the order on screen.
    if (tile.card) return tile.card->setFigure(value, unit);
    tile.card = new MetricCard(tile.title, value, unit, tile.icon);
    tile.card->setObjectName(QString::fromUtf8(tile.objectName));
    row_->addWidget(tile.card, 1);
    tile.card->show(); // the row may already be on screen
}

} // namespace learnapp
