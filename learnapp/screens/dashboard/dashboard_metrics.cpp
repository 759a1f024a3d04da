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
    if (tile.card && tile.value == value && tile.unit == unit) return;
    auto* card = new MetricCard(tile.title, value, unit, tile.icon);
    card->setObjectName(QString::fromUtf8(tile.objectName));
    if (tile.card) {
        delete row_->replaceWidget(tile.card, card);
        delete tile.card;
    } else {
        row_->addWidget(card, 1);
    }
    card->show(); // the row may already be on screen
    tile.card = card;
    tile.value = value;
    tile.unit = unit;
}

} // namespace learnapp
