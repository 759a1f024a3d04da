#pragma once

#include "learnkit/records/rubric.hpp"

#include <string>
#include <vector>

namespace learnapp {

// Where everything of a line chart goes on a canvas of the given size (origin top-left, y down):
// the two axes, six labelled ticks per axis and the points in the order they are joined. Each
// range starts at 0 or below and spans at least 1, so the mapping never divides by zero.
class PlotGeometry {
public:
    struct Position {
        double x = 0;
        double y = 0;
        bool operator==(const Position&) const = default;
    };
    struct Range {
        double low = 0;
        double high = 1;
        double span() const { return high - low; }
    };
    struct Tick {
        std::string label;
        Position centre;
    };

    static constexpr int tickCount = 6;

    PlotGeometry(const std::vector<learnkit::PlotPoint>& points, double width, double height);

    // The axis line: from the top of the y axis down to the origin and on to the end of the x axis.
    std::vector<Position> axes() const;
    const Range& xRange() const { return x_; }
    const Range& yRange() const { return y_; }
    std::vector<Tick> xTicks() const;
    std::vector<Tick> yTicks() const;
    // The points sorted by x (equal x keep their order), mapped onto the canvas.
    const std::vector<Position>& path() const { return path_; }

    Position map(const learnkit::PlotPoint& point) const;

    // A tick value as "%.2g" writes it, whatever the process locale.
    static std::string tickLabel(double value);

private:
    double width_;
    double height_;
    Range x_;
    Range y_;
    std::vector<Position> path_;
};

} // namespace learnapp
