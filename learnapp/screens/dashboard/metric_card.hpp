#pragma once

#include "learnapp/screens/common/card.hpp"

#include <QString>

namespace learnapp {

// A tile with a caption and its symbol over a large value and its unit. Built once, never changed.
class MetricCard final : public Card {
public:
    MetricCard(const QString& title, const QString& value, const QString& unit, const QString& icon, QWidget* parent = nullptr);
};

} // namespace learnapp
