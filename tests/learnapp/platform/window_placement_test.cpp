#include "learnapp/platform/window_placement.hpp"

#include <gtest/gtest.h>

namespace {

using learnapp::placeWindow;

TEST(WindowPlacement, ShrinksToTheFreeAreaKeepsTheMinimumWherePossibleAndCentresTheFrame)
{
    const QSize wanted(1180, 830);
    const QSize minimum(1000, 720);
    const QMargins frame(1, 25, 1, 1);
    struct Case {
        const char* name;
        QRect available;
        QSize client;
        QSize minimum;
        QPoint frameAt;
    };
    for (const auto& c : {
             Case{"large screen: as wanted, centred", {0, 0, 1920, 1080}, {1180, 830}, {1000, 720}, {369, 112}},
             Case{"1366x768: height shrinks, frame inside", {0, 0, 1366, 768}, {1180, 742}, {1000, 720}, {92, 0}},
             Case{"a top panel of 32", {0, 32, 1366, 736}, {1180, 710}, {1000, 710}, {92, 32}},
             Case{"smaller than the minimum", {0, 0, 900, 600}, {898, 574}, {898, 574}, {0, 0}},
             Case{"second screen to the right", {1920, 0, 1366, 768}, {1180, 742}, {1000, 720}, {2012, 0}},
         }) {
        const auto placement = placeWindow(wanted, minimum, frame, c.available);
        EXPECT_EQ(placement.client, c.client) << c.name;
        EXPECT_EQ(placement.minimum, c.minimum) << c.name;
        EXPECT_EQ(placement.frame.topLeft(), c.frameAt) << c.name;
        EXPECT_EQ(placement.frame.size(), c.client + QSize(2, 26)) << c.name;
        EXPECT_TRUE(c.available.contains(placement.frame)) << c.name;
    }
}

} // namespace
