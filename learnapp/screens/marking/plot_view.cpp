/*
 * Paints a line chart and puts a caption with the two axis names under it. The chart owns its
 * points and builds a new geometry at every paint from the current width and height, so a resize
 * needs no handling of its own. Axes and labels are painted first, then the dots, then the joining
 * line.
 */
#include "learnapp/screens/marking/plot_view.hpp"

#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/marking/plot_geometry.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace learnapp {
namespace {

QPointF point(const PlotGeometry::Position& position) { return {position.x, position.y}; }

QColor systemGrey() { return QColor::fromRgbF(0.557f, 0.557f, 0.576f); }

} // namespace

// The painted chart; everything it places comes from PlotGeometry.
class PlotView::Chart final : public QWidget {
public:
    explicit Chart(std::vector<learnkit::PlotPoint> points) : points_(std::move(points))
    {
        setObjectName("plot.chart");
        setFixedHeight(chartHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PlotGeometry geometry(points_, width(), height());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);

        QPainterPath axes;
        const auto corners = geometry.axes();
        axes.moveTo(point(corners.front()));
        for (std::size_t i = 1; i < corners.size(); ++i) axes.lineTo(point(corners[i]));
        painter.strokePath(axes, QPen(systemGrey(), 1));

        painter.setFont(style::font(10));
        painter.setPen(Qt::white); // the text colour of every screen
        for (const auto& ticks : {geometry.xTicks(), geometry.yTicks()})
            for (const auto& tick : ticks) {
                const QPointF centre = point(tick.centre);
                // An 80 by 20 box around the tick's centre, so labels of different lengths are
                // centred alike. For a y tick, centred at x 20, it spans -20 to 60.
                painter.drawText(QRectF(centre.x() - 40, centre.y() - 10, 80, 20), Qt::AlignCenter,
                                 QString::fromStdString(tick.label));
            }

        QPainterPath line;
        // Without this the dots would be outlined in the white left over from the labels. The line
        // is unaffected, as strokePath is given its own pen.
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::accent());
        for (const auto& position : geometry.path()) {
            const QPointF at = point(position);
            painter.drawEllipse(QRectF(at.x() - 3, at.y() - 3, 6, 6));
            // The first point only starts the path; a line to it would begin at the top-left
            // corner. A single point therefore shows as a dot alone.
            if (line.elementCount() == 0)
                line.moveTo(at);
            else
                line.lineTo(at);
        }
        // Over the dots, so the line stays visible across them.
        painter.strokePath(line, QPen(palette::accent(), 1.5));
    }

private:
    std::vector<learnkit::PlotPoint> points_;
};

PlotView::PlotView(learnkit::Stimulus stimulus, QWidget* parent) : QWidget(parent)
{
    setObjectName("plot");
    auto* caption = style::label("plot.caption", style::caption(), palette::muted());
    caption->setText(QString::fromStdString(stimulus.xLabel) + QStringLiteral(" / ") + QString::fromStdString(stimulus.yLabel));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The points are moved out of this constructor's own copy of the stimulus, and the layout
    // makes this view the chart's parent.
    column->addWidget(new Chart(std::move(stimulus.plot)));
    column->addWidget(caption, 0, Qt::AlignHCenter);
}

} // namespace learnapp
