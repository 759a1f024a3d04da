/*
 * Computes chart positions from data points and a canvas size, without painting. The constructor
 * fixes both ranges before it maps the sorted points, since mapping reads them. Ticks use the same
 * insets as the points, so a label lines up with the value it names. On a 400 by 240 canvas the
 * data area runs from x 45 to 375 and from y 210 up to 30.
 */
#include "learnapp/screens/marking/plot_geometry.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace learnapp {
namespace {

constexpr double left = 45;       // the y axis
constexpr double top = 10;        // the top of the y axis
constexpr double bottom = 30;     // the x axis, from the bottom edge
constexpr double right = 10;      // the end of the x axis, from the right edge
constexpr double dataInsetX = 70; // the data ends 25 points before the right edge
constexpr double dataInsetY = 60; // and 30 points below the top edge

// The low end is the minimum or 0, whichever is smaller, and the high end is at least 1 above it.
// Values 3 and 7 give 0 to 7; -5 and -2 give -5 to -2, so 0 may lie outside; a lone -5 gives -5 to
// -4.
template <class Coordinate>
PlotGeometry::Range rangeOf(const std::vector<learnkit::PlotPoint>& points, Coordinate coordinate)
{
    if (points.empty()) return {0, 1};
    const auto [lowest, highest] = std::minmax_element(
        points.begin(), points.end(), [&](const auto& a, const auto& b) { return coordinate(a) < coordinate(b); });
    const double low = std::min(coordinate(*lowest), 0.0);
    return {low, std::max(coordinate(*highest), low + 1)};
}

} // namespace

PlotGeometry::PlotGeometry(const std::vector<learnkit::PlotPoint>& points, double width, double height)
    : width_(width), height_(height), x_(rangeOf(points, [](const auto& p) { return p.x; })),
      y_(rangeOf(points, [](const auto& p) { return p.y; }))
{
    auto sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    path_.reserve(sorted.size());
    for (const auto& point : sorted) path_.push_back(map(point));
}

std::vector<PlotGeometry::Position> PlotGeometry::axes() const
{
    return {{left, top}, {left, height_ - bottom}, {width_ - right, height_ - bottom}};
}

PlotGeometry::Position PlotGeometry::map(const learnkit::PlotPoint& point) const
{
    return {left + (width_ - dataInsetX) * (point.x - x_.low) / x_.span(),
            (height_ - bottom) - (height_ - dataInsetY) * (point.y - y_.low) / y_.span()};
}

std::vector<PlotGeometry::Tick> PlotGeometry::xTicks() const
{
    std::vector<Tick> ticks;
    for (int k = 0; k < tickCount; ++k) {
        // Six ticks leave five gaps, so 5.0 is tickCount - 1 and has to change with it. A range of
        // 0 to 7 is labelled 0, 1.4, 2.8, 4.2, 5.6 and 7.
        const double f = k / 5.0;
        ticks.push_back({tickLabel(x_.low + x_.span() * f), {left + (width_ - dataInsetX) * f, height_ - 14}});
    }
    return ticks;
}

std::vector<PlotGeometry::Tick> PlotGeometry::yTicks() const
{
    std::vector<Tick> ticks;
    for (int k = 0; k < tickCount; ++k) {
        const double f = k / 5.0;
        ticks.push_back({tickLabel(y_.low + y_.span() * f), {20, (height_ - bottom) - (height_ - dataInsetY) * f}});
    }
    return ticks;
}

std::string PlotGeometry::tickLabel(double value)
{
    std::array<char, 64> buffer{};
    // Two significant digits: 0.25 stays 0.25, while 150 becomes 1.5e+02. No terminating null is
    // written, so the string ends at the returned pointer.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 2);
    return {buffer.data(), result.ptr};
}

} // namespace learnapp
