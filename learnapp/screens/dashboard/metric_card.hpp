#pragma once

#include "learnapp/screens/common/card.hpp"

#include <QString>

class QLabel;

namespace learnapp {

// A tile with a caption and its symbol over a large value and its unit. Built once; the value and
// unit change in place.
class MetricCard final : public Card {
public:
    MetricCard(const QString& title, const QString& value, const QString& unit, const QString& icon, QWidget* parent = nullptr);

    void setFigure(const QString& value, const QString& unit);

private:
    QLabel* value_;
    QLabel* unit_;
};

} // namespace learnapp
