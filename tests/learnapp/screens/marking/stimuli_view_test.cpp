// Shared material as cards: each card shows its title and only the parts its stimulus has.
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/marking/plot_view.hpp"
#include "learnapp/screens/marking/stimuli_view.hpp"
#include "learnapp/screens/marking/stimulus_card.hpp"

#include "learnapp/screens/screen_fixture.hpp"

#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

namespace {

using namespace testsupport;
using learnkit::Stimulus;

const Stimulus passage{"P1", "Reading", "The river rose 3 m in 2 hours.", {}, {}, "", ""};
// The rows have three, two and four cells, so one is shorter and one longer than the header.
const Stimulus table{"T1", "Rainfall", "", {{"Month", "mm", "Note"}, {"Jan", "12"}, {"Feb", "30", "wet", "extra"}}, {}, "", ""};
const Stimulus plot{"G1", "Speed", "", {}, {{0, 0}, {2, 5}, {1, 3}}, "t (s)", "v (m/s)"};
// Even the title is empty here, which separates a title that is always shown from one shown only
// when there is text.
const Stimulus bare{"E1", "", "", {}, {}, "", ""};
const Stimulus mixed{"M1", "All", "Text", {{"a", "b"}}, {{1, 1}}, "x", "y"};

// Finds the cards by object name, at any depth. Siblings come back in the order they were added to
// their parent, which is what the order check relies on.
std::vector<learnapp::StimulusCard*> cards(const QWidget& view)
{
    std::vector<learnapp::StimulusCard*> found;
    for (auto* widget : view.findChildren<QWidget*>("stimulus")) found.push_back(dynamic_cast<learnapp::StimulusCard*>(widget));
    return found;
}

TEST(StimuliView, ShowsOneCardPerStimulusInOrderWithOnlyThePartsItHas)
{
    // The view is never shown. The checks ask whether a part exists in the widget tree, so a part
    // that was built and then hidden would count as present and fail.
    const learnapp::StimuliView view({passage, table, plot, bare, mixed});
    const auto shownCards = cards(view);
    ASSERT_EQ(shownCards.size(), 5u);
    std::vector<std::string> ids;
    for (auto* card : shownCards) ids.push_back(card->stimulusID());
    EXPECT_EQ(ids, (std::vector<std::string>{"P1", "T1", "G1", "E1", "M1"}));

    struct Parts {
        bool text, table, plot;
    };
    // One entry per card, in the order the stimuli were passed in; a reordering there has to be
    // repeated here.
    const std::vector<Parts> expected{
        {true, false, false}, {false, true, false}, {false, false, true}, {false, false, false}, {true, true, true}};
    for (std::size_t i = 0; i < shownCards.size(); ++i) {
        const auto& card = *shownCards[i];
        EXPECT_EQ(card.fill(), learnapp::palette::canvas());
        ASSERT_NE(card.findChild<QLabel*>("stimulus.title"), nullptr) << "the title is always shown, even when empty";
        EXPECT_EQ(card.findChild<QLabel*>("stimulus.text") != nullptr, expected[i].text) << i;
        EXPECT_EQ(card.findChild<QScrollArea*>("stimulus.tableScroller") != nullptr, expected[i].table) << i;
        EXPECT_EQ(card.findChild<QWidget*>("plot") != nullptr, expected[i].plot) << i;
    }
    // The search goes through all levels below the card, so a leftover caption or an empty text
    // label anywhere inside would raise the count.
    EXPECT_EQ(shownCards[3]->findChildren<QLabel*>().size(), 1) << "an empty stimulus shows its title alone";

    const auto* passageText = find<QLabel>(*shownCards[0], "stimulus.text");
    EXPECT_EQ(passageText->text(), "The river rose 3 m in 2 hours.");
    // Plain text keeps Qt from reading markup into a passage, so characters such as < appear as
    // written.
    EXPECT_EQ(passageText->textFormat(), Qt::PlainText);
    EXPECT_TRUE(passageText->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(passageText->font().pixelSize(), 16);
    // The caption joins the two axis labels, x first, with a slash between them.
    EXPECT_EQ(text(*shownCards[2], "plot.caption"), "t (s) / v (m/s)");
}

TEST(StimuliView, TablesKeepRaggedRowsAndSetTheFirstRowInBold)
{
    const learnapp::StimulusCard card(table);
    auto* grid = find(card, "stimulus.table");
    auto* layout = qobject_cast<QGridLayout*>(grid->layout());
    ASSERT_NE(layout, nullptr);
    // Written out apart from the stimulus, so the check does not lean on the data the card was
    // built from.
    const std::vector<std::vector<QString>> expected{{"Month", "mm", "Note"}, {"Jan", "12"}, {"Feb", "30", "wet", "extra"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            auto* item = layout->itemAtPosition(row, column);
            const auto& cells = expected[static_cast<std::size_t>(row)];
            // itemAtPosition gives null where the grid has no item. Row 1 has two cells, so
            // columns 2 and 3 must be empty there and not filled with blank labels; the fourth
            // cell of row 2 must not be dropped.
            ASSERT_EQ(item != nullptr, column < static_cast<int>(cells.size())) << row << "," << column;
            if (!item) continue;
            auto* cell = qobject_cast<QLabel*>(item->widget());
            EXPECT_EQ(cell->text(), cells[static_cast<std::size_t>(column)]);
            EXPECT_EQ(cell->font().bold() || cell->font().weight() == QFont::DemiBold, row == 0) << row;
            EXPECT_EQ(cell->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
            EXPECT_EQ(cell->font().pixelSize(), 13);
            // Only a lower bound: longer cells may be wider, short ones such as "12" still take
            // 70.
            EXPECT_GE(cell->minimumWidth(), 70);
        }
    EXPECT_EQ(layout->horizontalSpacing(), 18);
    EXPECT_EQ(layout->verticalSpacing(), 8);

    // A header row that is not a header is still set in bold, and a wide table scrolls sideways.
    Stimulus wide{"W1", "Wide", "", {{"1", "2"}}, {}, "", ""};
    // Adds 30 cells to the two already there. At 70 points or more each, 32 cells need at least
    // 2240, far more than the 400 given to the card.
    for (int i = 0; i < 30; ++i) wide.table[0].push_back("column " + std::to_string(i));
    learnapp::StimulusCard wideCard(wide);
    wideCard.resize(400, 300);
    wideCard.show();
    // Widths and heights are settled only after layout has run, so the measurements below have to
    // come after this.
    settle();
    auto* scroller = find<QScrollArea>(wideCard, "stimulus.tableScroller");
    EXPECT_GT(scroller->widget()->width(), scroller->viewport()->width());
    // The viewport does not include a horizontal scroll bar, so the bar must get room of its own
    // instead of covering the row.
    EXPECT_GE(scroller->viewport()->height(), scroller->widget()->height()) << "no row is cut off";
}

} // namespace
