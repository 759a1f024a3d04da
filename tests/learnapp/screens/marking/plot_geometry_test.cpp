/*
 * Checks how plotted points become positions on a canvas: value ranges first, then axes, ticks and
 * the joining path that are placed from those ranges. Each geometry is built from points, a width
 * and a height, and then only asked for results, so the checks need no widget. Vertical positions
 * grow downwards, so larger y values have smaller positions. The label checks also switch the
 * process locale and have to put it back.
 */
#include "learnapp/screens/marking/plot_geometry.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

using learnapp::PlotGeometry;
using learnkit::PlotPoint;
using Position = PlotGeometry::Position;

std::vector<std::string> labels(const std::vector<PlotGeometry::Tick>& ticks)
{
    std::vector<std::string> texts;
    for (const auto& tick : ticks) texts.push_back(tick.label);
    return texts;
}

// All points share y 1, so the cases differ only in their x range.
std::vector<PlotPoint> alongX(std::initializer_list<double> xs)
{
    std::vector<PlotPoint> points;
    for (double x : xs) points.push_back({x, 1});
    return points;
}

TEST(PlotGeometry, RangesReachDownToZeroAndSpanAtLeastOne)
{
    struct Case {
        const char* name;
        std::vector<PlotPoint> points;
        double low, high;
    };
    // The low end is the smallest value or zero, whichever is lower; the high end is the largest
    // value, but at least one above the low end. For -0.5 and -0.2 that gives -0.5 to 0.5, and for
    // 0.25 twice 0 to 1. Zero is not forced in from below: -5 to -2 stays as it is.
    const std::vector<Case> cases{
        {"no points", {}, 0, 1},
        {"all between 3 and 8", alongX({3, 8, 5}), 0, 8},
        {"all negative", alongX({-2, -5, -3}), -5, -2},
        {"small negative", alongX({-0.5, -0.2}), -0.5, 0.5},
        {"one value", alongX({0}), 0, 1},
        {"equal values", alongX({0.25, 0.25}), 0, 1},
        {"across zero", alongX({-1.5, 2.5}), -1.5, 2.5},
    };
    for (const auto& c : cases) {
        const PlotGeometry geometry(c.points, 400, 240);
        EXPECT_DOUBLE_EQ(geometry.xRange().low, c.low) << c.name;
        EXPECT_DOUBLE_EQ(geometry.xRange().high, c.high) << c.name;
        EXPECT_GE(geometry.xRange().span(), 1) << c.name;
    }
}

TEST(PlotGeometry, PlacesAxesTicksAndTheDataAreaOnTheCanvas)
{
    // The axes keep 45 points free on the left, 10 at the top and right and 30 at the bottom: 470
    // - 10 = 460 and 240 - 30 = 210.
    const PlotGeometry geometry({{3, 2}, {8, 6}}, 470, 240);
    EXPECT_EQ(geometry.axes(), (std::vector<Position>{{45, 10}, {45, 210}, {460, 210}}));

    // Five equal steps give six ticks: 8 / 5 = 1.6 across and 6 / 5 = 1.2 upwards.
    const auto xTicks = geometry.xTicks();
    ASSERT_EQ(xTicks.size(), 6u);
    EXPECT_EQ(labels(xTicks), (std::vector<std::string>{"0", "1.6", "3.2", "4.8", "6.4", "8"}));
    EXPECT_EQ(xTicks.front().centre, (Position{45, 226}));
    EXPECT_EQ(xTicks.back().centre, (Position{445, 226}));
    const auto yTicks = geometry.yTicks();
    EXPECT_EQ(labels(yTicks), (std::vector<std::string>{"0", "1.2", "2.4", "3.6", "4.8", "6"}));
    EXPECT_EQ(yTicks.front().centre, (Position{20, 210}));
    EXPECT_EQ(yTicks.back().centre, (Position{20, 30}));

    // The corners of the data area: the lowest value sits on the x axis, the highest 25 points
    // before the right edge and 30 below the top.
    EXPECT_EQ(geometry.map({0, 0}), (Position{45, 210}));
    // One x unit is 400 / 8 = 50 points and one y unit 180 / 6 = 30, so the corner is at 45 + 8 *
    // 50 = 445 and 210 - 6 * 30 = 30.
    EXPECT_EQ(geometry.map({8, 6}), (Position{445, 30}));
}

TEST(PlotGeometry, JoinsPointsInXOrderKeepingTheStoredOrderOfEqualX)
{
    // Two points have x 2, stored with y 9 before y 3. Sorting by y as well would swap them, so
    // only a sort that keeps equal elements in order passes.
    const std::vector<PlotPoint> points{{4, 1}, {1, 2}, {2, 9}, {2, 3}, {0, 0}};
    const PlotGeometry geometry(points, 300, 200);
    std::vector<Position> expected;
    for (const auto& p : std::vector<PlotPoint>{{0, 0}, {1, 2}, {2, 9}, {2, 3}, {4, 1}}) expected.push_back(geometry.map(p));
    EXPECT_EQ(geometry.path(), expected);

    EXPECT_EQ(PlotGeometry({{5, 5}}, 300, 200).path().size(), 1u) << "one point: one dot";
    EXPECT_TRUE(PlotGeometry({}, 300, 200).path().empty());
}

TEST(PlotGeometry, TickLabelsAreTwoSignificantDigitsWhateverTheLocale)
{
    struct Case {
        double value;
        const char* label;
    };
    // A decimal-comma locale, when the machine has one, must not change the labels.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // When the locale is missing, setlocale returns null and changes nothing, so the cases still
    // run under the previous one.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // From 100 on, two digits need an exponent, so 120 becomes 1.2e+02. 99.5 rounds up to 100 and
    // gets one too, while the tie 12.5 goes to the even 12.
    for (const auto& c : {Case{120, "1.2e+02"}, Case{250, "2.5e+02"}, Case{12.5, "12"}, Case{1.6, "1.6"}, Case{0, "0"},
                          Case{-5, "-5"}, Case{-0.2, "-0.2"}, Case{0.001234, "0.0012"}, Case{99.5, "1e+02"}})
        EXPECT_EQ(PlotGeometry::tickLabel(c.value), c.label) << c.value;
    // The locale belongs to the whole process. The loop uses EXPECT, not ASSERT, so a failed label
    // cannot skip this line and leave the other tests with decimal commas.
    std::setlocale(LC_ALL, previous.c_str());

    const PlotGeometry large({{100, 0}, {250, 0}}, 300, 200);
    EXPECT_EQ(labels(large.xTicks()), (std::vector<std::string>{"0", "50", "1e+02", "1.5e+02", "2e+02", "2.5e+02"}));
}

} // namespace
