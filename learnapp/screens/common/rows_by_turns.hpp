#pragma once

#include <QWidget>

#include <cstddef>
#include <functional>

class QVBoxLayout;

namespace learnapp {

// A column of rows of which only the first few are made at once, the rest a few per turn of the
// event loop: a list as long as a student's history does not hold up the turn that shows it, and
// input and painting get through between its parts. A short list is whole at once.
class RowsByTurns final : public QWidget {
public:
    static constexpr std::size_t rowsPerTurn = 25;

    // `makeRow(i)` makes row i of `count`, in order.
    RowsByTurns(int spacing, std::size_t count, std::function<QWidget*(std::size_t)> makeRow);

    std::size_t made() const { return made_; }

private:
    void addRows();

    QVBoxLayout* column_;
    std::size_t count_;
    std::function<QWidget*(std::size_t)> makeRow_;
    std::size_t made_ = 0;
};

} // namespace learnapp
