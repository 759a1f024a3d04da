/*
 * Compares TextRows, which draws its rows in one widget, with a column of real labels in height,
 * in pixels and in the text it offers to accessibility tools. labelColumn() builds the reference
 * from the same rows and spacings, and drawn() renders both under equal conditions.
 */
#include "learnapp/screens/common/text_rows.hpp"

#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using learnapp::TextRows;
namespace style = learnapp::style;

constexpr int spacing = 12;
constexpr int rowSpacing = 20;

// The same rows as a column of label rows, each label's text at its left and a stretch after the first.
std::unique_ptr<QWidget> labelColumn(const std::vector<TextRows::Row>& rows)
{
    auto column = std::make_unique<QWidget>();
    auto* layout = style::column(column.get(), rowSpacing);
    for (const auto& row : rows) {
        auto* line = new QWidget;
        auto* items = new QHBoxLayout(line);
        // A layout's default margins would make the row taller than its labels and inset their
        // text.
        items->setContentsMargins(0, 0, 0, 0);
        items->setSpacing(spacing);
        auto* leading = style::label("leading", style::callout());
        leading->setText(row.leading);
        items->addWidget(leading);
        items->addStretch(1);
        for (const auto& text : row.trailing) {
            auto* trailing = style::label("trailing", style::callout());
            trailing->setText(text);
            items->addWidget(trailing);
        }
        layout->addWidget(line);
    }
    return column;
}

// Both widgets get the same palette, a filled background and their own hinted height, so a
// difference between the images lies in the drawing or the height. grab() renders a widget without
// it being shown.
QImage drawn(QWidget& widget, int width)
{
    widget.setPalette(learnapp::palette::darkScheme());
    widget.setAutoFillBackground(true);
    widget.resize(width, widget.sizeHint().height());
    return widget.grab().toImage();
}

TEST(TextRows, DrawsItsRowsAsARowOfLabelsEachWouldDrawThem)
{
    const std::vector<TextRows::Row> rows{
        {QStringLiteral("Paper 2"), {QStringLiteral("2026年12月14日"), QStringLiteral("72.5 分")}},
        {QStringLiteral("Paper 4"), {QStringLiteral("2026年12月7日"), QStringLiteral("中断 / 已放弃")}},
        {QStringLiteral("Paper 6 · Alternative to Practical"), {}},
        {QString(), {QStringLiteral("only trailing")}},
    };
    TextRows painted(style::callout(), spacing, rowSpacing);
    style::setTextColour(&painted, Qt::white);
    painted.display(rows);
    const auto labels = labelColumn(rows);

    EXPECT_EQ(painted.sizeHint().height(), labels->sizeHint().height());
    EXPECT_LE(painted.minimumSizeHint().width(), labels->minimumSizeHint().width() + 1);
    for (const int width : {480, 760}) {
        const auto expected = drawn(*labels, width);
        const auto actual = drawn(painted, width);
        // Sizes come first: with unequal ones a pixel comparison would say nothing about the text.
        ASSERT_EQ(actual.size(), expected.size()) << width;
        EXPECT_TRUE(actual == expected) << "the rows differ from labels at width " << width;
    }
    // Cells are joined by two spaces and rows by a line break. An empty leading text still counts
    // as a cell, so the last row begins with the two spaces.
    EXPECT_EQ(painted.accessibleDescription(),
              QStringLiteral("Paper 2  2026年12月14日  72.5 分\nPaper 4  2026年12月7日  中断 / 已放弃\n"
                             "Paper 6 · Alternative to Practical\n  only trailing"));
}

TEST(TextRows, NoRowsTakeNoRoom)
{
    TextRows painted(style::callout(), spacing, rowSpacing);
    // A row is displayed first so that the empty list has something to clear.
    painted.display({{QStringLiteral("a"), {}}});
    painted.display({});
    EXPECT_EQ(painted.sizeHint(), QSize(0, 0));
    EXPECT_TRUE(painted.accessibleDescription().isEmpty());
}

} // namespace
