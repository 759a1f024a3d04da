#pragma once

#include <QAbstractItemModel>

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace learnapp {

// An item model of rows that each carry a stable key. update() follows a new list with the least
// change: rows that went are removed, new rows inserted and changed rows announced, so a view keeps
// its selection, current row and scroll position on the rows that remain. Only a new order of the
// remaining rows resets the model.
template <class Row, class Base>
class KeyedRowsModel : public Base {
public:
    using Base::Base;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    const std::vector<Row>& rows() const { return rows_; }

    void update(std::vector<Row> next)
    {
        removeRowsMissingFrom(next);
        if (!keptInOrder(next)) {
            this->beginResetModel();
            rows_ = std::move(next);
            this->endResetModel();
            return;
        }
        std::size_t at = 0;
        for (std::size_t i = 0; i < next.size();) {
            if (at < rows_.size() && keyOf(rows_[at]) == keyOf(next[i])) {
                if (!(rows_[at] == next[i])) {
                    rows_[at] = std::move(next[i]);
                    announceChange(at);
                }
                ++at;
                ++i;
                continue;
            }
            // A run of new rows goes in before the next kept one.
            std::size_t end = i;
            while (end < next.size() && !(at < rows_.size() && keyOf(rows_[at]) == keyOf(next[end]))) ++end;
            this->beginInsertRows(QModelIndex(), static_cast<int>(at), static_cast<int>(at + end - i - 1));
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at),
                         std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(i)),
                         std::make_move_iterator(next.begin() + static_cast<std::ptrdiff_t>(end)));
            this->endInsertRows();
            at += end - i;
            i = end;
        }
    }

protected:
    virtual std::string keyOf(const Row& row) const = 0;

    // The row of a valid index of this model.
    const Row& rowAt(const QModelIndex& index) const { return rows_[static_cast<std::size_t>(index.row())]; }

private:
    void removeRowsMissingFrom(const std::vector<Row>& next)
    {
        std::unordered_set<std::string> keys;
        for (const auto& row : next) keys.insert(keyOf(row));
        for (std::size_t end = rows_.size(); end > 0;) {
            if (keys.contains(keyOf(rows_[end - 1]))) {
                --end;
                continue;
            }
            std::size_t first = end - 1;
            while (first > 0 && !keys.contains(keyOf(rows_[first - 1]))) --first;
            this->beginRemoveRows(QModelIndex(), static_cast<int>(first), static_cast<int>(end - 1));
            rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(first), rows_.begin() + static_cast<std::ptrdiff_t>(end));
            this->endRemoveRows();
            end = first;
        }
    }

    // The rows left are in the order `next` has them.
    bool keptInOrder(const std::vector<Row>& next) const
    {
        std::size_t at = 0;
        for (const auto& row : next)
            if (at < rows_.size() && keyOf(rows_[at]) == keyOf(row)) ++at;
        return at == rows_.size();
    }

    void announceChange(std::size_t row)
    {
        const auto& model = static_cast<const QAbstractItemModel&>(*this);
        const int last = std::max(0, model.columnCount() - 1);
        Q_EMIT this->dataChanged(this->index(static_cast<int>(row), 0), this->index(static_cast<int>(row), last));
    }

    std::vector<Row> rows_;
};

} // namespace learnapp
