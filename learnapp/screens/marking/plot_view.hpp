#pragma once

#include "learnkit/records/rubric.hpp"

#include <QWidget>

namespace learnapp {

// A stimulus's plotted points as a line chart with axes and tick labels, and the axis names below.
class PlotView final : public QWidget {
public:
    static constexpr int chartHeight = 240;

    explicit PlotView(learnkit::Stimulus stimulus, QWidget* parent = nullptr);

private:
    class Chart;
};

} // namespace learnapp
