#include "learnapp/screens/dashboard/dashboard_metrics.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/screens/dashboard/metric_card.hpp"

#include <QHBoxLayout>

#include <algorithm>

namespace learnapp {
DashboardMetrics::DashboardMetrics(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), row_(new QHBoxLayout(this)),
      tiles_{Tile{"dashboard.gradedMetric", QStringLiteral("已评分作答"), QStringLiteral("checkmark.circle")},
             Tile{"dashboard.scoreMetric", QStringLiteral("最近一次成绩"), QStringLiteral("chart.bar.xaxis")},
             Tile{"dashboard.selectionMetric", QStringLiteral("本次选择"), QStringLiteral("books.vertical")}}
{
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(15);
}

void DashboardMetrics::refresh()
{
    const bool letters = model_.settings().gradeStyle() == learnkit::GradeStyle::letters;
    show(tiles_[0], QString::number(model_.answerTally().graded), QStringLiteral("题"));
    show(tiles_[1], QString::fromStdString(model_.lastScoreText()),
         letters ? QStringLiteral("练习等级") : QStringLiteral("/ 100"));
    show(tiles_[2], QString::number(model_.selection().selected().size()), QStringLiteral("个章节"));
}

void DashboardMetrics::show(Tile& tile, const QString& value, const QString& unit)
{
    if (tile.card) return tile.card->setFigure(value, unit);
    tile.card = new MetricCard(tile.title, value, unit, tile.icon);
    tile.card->setObjectName(QString::fromUtf8(tile.objectName));
    row_->addWidget(tile.card, 1);
    tile.card->show(); // the row may already be on screen
}

} // namespace learnapp
