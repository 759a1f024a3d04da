/*
 * Lays out a tile whose caption and symbol are fixed at construction, while the value and unit
 * labels are kept as members for setFigure() to rewrite.
 */
#include "learnapp/screens/dashboard/metric_card.hpp"

#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace learnapp {

MetricCard::MetricCard(const QString& title, const QString& value, const QString& unit, const QString& icon, QWidget* parent)
    : Card(palette::panel(), 16, parent), value_(style::label("metric.value", style::font(32, QFont::DemiBold))),
      unit_(style::label("metric.unit", style::font(12), palette::muted()))
{
    // Expanding lets tiles in a row share its width, while the height follows the content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* caption = style::label("metric.title", style::font(12), palette::muted());
    caption->setText(title);
    auto* top = new QHBoxLayout;
    top->addWidget(caption);
    top->addStretch(1);
    top->addWidget(icons::symbol("metric.symbol", icon, palette::accent(), 12));

    // The first figure takes the same path as later ones, so any formatting added to setFigure()
    // also applies to a new tile.
    setFigure(value, unit);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(16);
    column->addLayout(top);
    column->addWidget(style::baselineRow(value_, unit_, 6));
}

void MetricCard::setFigure(const QString& value, const QString& unit)
{
    value_->setText(value);
    unit_->setText(unit);
}

} // namespace learnapp
