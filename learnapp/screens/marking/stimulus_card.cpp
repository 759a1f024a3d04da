/*
 * Builds the card for one stimulus from top to bottom: the title, then text, table and plot, each
 * of these three skipped when empty. The parts are built once and not updated, so another stimulus
 * needs another card. A table gets a fixed height and scrolls sideways inside the card.
 */
#include "learnapp/screens/marking/stimulus_card.hpp"

#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/marking/plot_view.hpp"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace learnapp {
namespace {

QFont tableFont(bool header)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(13);
    font.setWeight(header ? QFont::DemiBold : QFont::Normal);
    return font;
}

// Rows may differ in length: each row has the cells it has. Wide tables scroll sideways.
QWidget* table(const std::vector<std::vector<std::string>>& rows)
{
    auto* grid = new QWidget;
    grid->setObjectName("stimulus.table");
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(18);
    cells->setVerticalSpacing(8);
    // Holds the grid at the size its cells ask for, so a narrow card makes it scroll instead of
    // squeezing the columns.
    cells->setSizeConstraint(QLayout::SetFixedSize);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            auto* cell = style::label("stimulus.cell", tableFont(r == 0));
            cell->setText(QString::fromStdString(rows[r][c]));
            cell->setMinimumWidth(70);
            cells->addWidget(cell, static_cast<int>(r), static_cast<int>(c), Qt::AlignLeft | Qt::AlignVCenter);
        }

    auto* scroller = new QScrollArea;
    scroller->setObjectName("stimulus.tableScroller");
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid's layout has to be in place before this call, which also hands the grid to the
    // scroll area.
    scroller->setWidget(grid);
    scroller->viewport()->setAutoFillBackground(false);
    // setWidget turns this fill on, so it can only be turned off afterwards; left on, it would
    // paint over the card's colour.
    grid->setAutoFillBackground(false);
    // As tall as the table plus a horizontal scroll bar, so no row is ever cut off.
    grid->adjustSize();
    // Measured once, after the cells are filled. The bar's height is added whether or not it
    // shows, because a visible bar takes its space from the rows and vertical scrolling has no
    // bar.
    scroller->setFixedHeight(grid->sizeHint().height() + scroller->horizontalScrollBar()->sizeHint().height());
    return scroller;
}

} // namespace

StimulusCard::StimulusCard(const learnkit::Stimulus& stimulus, QWidget* parent)
    : Card(palette::canvas(), 10, parent), id_(stimulus.id)
{
    setObjectName("stimulus");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    style::addText(*column, "stimulus.title", style::headline(), Qt::white, QString::fromStdString(stimulus.title));
    if (!stimulus.text.empty()) {
        auto* text = style::addText(*column, "stimulus.text", style::font(16), Qt::white, QString::fromStdString(stimulus.text));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    if (!stimulus.table.empty()) column->addWidget(table(stimulus.table));
    // The view receives its own copy of the stimulus, so it can move the points out without
    // touching the caller's.
    if (!stimulus.plot.empty()) column->addWidget(new PlotView(stimulus));
}

} // namespace learnapp
