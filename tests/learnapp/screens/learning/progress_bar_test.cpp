#include "learnapp/screens/learning/progress_bar.hpp"

#include "../screen_fixture.hpp"

#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The bar holds its own painting while it moves: it must leave painting as it found it.
TEST(ProgressBarTest, MovesAndLeavesPaintingAsItWas)
{
    QWidget window;
    auto* bar = new QProgressBar(&window);
    window.show();
    testsupport::settle();

    learnapp::setProgress(*bar, 3, 10);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_TRUE(bar->updatesEnabled());

    window.setUpdatesEnabled(false);
    learnapp::setProgress(*bar, 12, 0); // no total: an empty bar
    EXPECT_EQ(bar->maximum(), 1);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_FALSE(bar->updatesEnabled());
    window.setUpdatesEnabled(true);
    EXPECT_TRUE(bar->updatesEnabled());
}

} // namespace
