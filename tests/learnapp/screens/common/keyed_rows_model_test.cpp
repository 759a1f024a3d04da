/*
 * Feeds successive lists of entries to an AuditLogModel and checks which row signals come out and
 * where the selection ends up. Both tests fill the model, select a row and only then attach a
 * Heard, so what it holds comes from the later updates alone.
 */
#include "learnapp/screens/audit/audit_log_model.hpp"

#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using learnapp::AuditLogEntry;
using learnapp::AuditLogModel;
using learnkit::AuditKind;

// The tests build an entry once and pass copies of it to later updates, so the model meets the
// same entry again and not a look-alike made anew.
AuditLogEntry entry(const std::string& detail)
{
    return {learnkit::AuditEvent(std::nullopt, AuditKind::focusLost, detail, learnkit::Date(0)), std::nullopt};
}

// What a view hears of an update.
struct Heard {
    std::vector<std::pair<int, int>> inserted, removed;
    std::vector<int> changed;
    int resets = 0;

    // The connections capture this and have no receiver that would end them, so a Heard must stay
    // in place and outlive the later updates of the model.
    explicit Heard(AuditLogModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) { inserted.emplace_back(first, last); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last) { removed.emplace_back(first, last); });
        // Keeps the first row of a range: a change announced for rows 2 to 4 would be noted as 2.
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& from, const QModelIndex&) { changed.push_back(from.row()); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
    }
};

std::vector<QString> details(const AuditLogModel& model)
{
    std::vector<QString> texts;
    for (int row = 0; row < model.rowCount(); ++row) texts.push_back(model.index(row).data().toString());
    return texts;
}

TEST(KeyedRowsModel, NewAndChangedRowsKeepTheSelectionOnTheRowsThatRemain)
{
    const auto a = entry("a"), b = entry("b"), c = entry("c");
    AuditLogModel model;
    model.update({a, b, c});
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(1), QItemSelectionModel::ClearAndSelect);
    Heard heard(model);

    // Two new rows at the top, one between, and b's detail changed.
    auto changedB = b;
    changedB.event.detail = "b2";
    const auto n1 = entry("n1"), n2 = entry("n2"), n3 = entry("n3");
    model.update({n1, n2, a, n3, changedB, c});

    EXPECT_EQ(details(model), (std::vector<QString>{"n1", "n2", "a", "n3", "b2", "c"}));
    // Once n1 and n2 take rows 0 and 1, a is at 2, so n3 goes in at 3 and pushes b on to 4.
    EXPECT_EQ(heard.inserted, (std::vector<std::pair<int, int>>{{0, 1}, {3, 3}}));
    EXPECT_EQ(heard.changed, std::vector<int>{4});
    EXPECT_TRUE(heard.removed.empty());
    EXPECT_EQ(heard.resets, 0);
    EXPECT_EQ(selection.currentIndex().row(), 4);
    EXPECT_TRUE(selection.isRowSelected(4));
    EXPECT_EQ(selection.selectedRows().size(), 1);
}

TEST(KeyedRowsModel, RemovedRowsGoAloneAndANewOrderStartsOver)
{
    const auto a = entry("a"), b = entry("b"), c = entry("c"), d = entry("d");
    AuditLogModel model;
    model.update({a, b, c, d});
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(3), QItemSelectionModel::ClearAndSelect);
    Heard heard(model);

    model.update({b, d});
    EXPECT_EQ(details(model), (std::vector<QString>{"b", "d"}));
    // The lower row goes first: c leaves 2, then a leaves 0. From the top it would read 0, then 1.
    EXPECT_EQ(heard.removed, (std::vector<std::pair<int, int>>{{2, 2}, {0, 0}}));
    EXPECT_EQ(selection.currentIndex().row(), 1);
    EXPECT_EQ(heard.resets, 0);

    // The same rows again announce nothing.
    model.update({b, d});
    EXPECT_TRUE(heard.changed.empty());

    model.update({d, b});
    EXPECT_EQ(details(model), (std::vector<QString>{"d", "b"}));
    EXPECT_EQ(heard.resets, 1);
}

} // namespace
