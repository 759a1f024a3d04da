#include "learnapp/screens/common/rows_by_turns.hpp"

#include "learnapp/screens/common/style.hpp"

#include <QMetaObject>
#include <QVBoxLayout>

#include <algorithm>

namespace learnapp {

RowsByTurns::RowsByTurns(int spacing, std::size_t count, std::function<QWidget*(std::size_t)> makeRow)
    : column_(style::column(this, spacing)), count_(count), makeRow_(std::move(makeRow))
{
    addRows();
}

void RowsByTurns::addRows()
{
    const auto end = std::min(made_ + rowsPerTurn, count_);
    for (; made_ < end; ++made_) column_->addWidget(makeRow_(made_));
    // Posted: whatever came meanwhile goes first. Dropped with the widget when it goes first.
    if (made_ < count_) QMetaObject::invokeMethod(this, &RowsByTurns::addRows, Qt::QueuedConnection);
}

} // namespace learnapp
