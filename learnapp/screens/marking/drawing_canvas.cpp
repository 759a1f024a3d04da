/*
 * Turns pointer input into strokes and finished strokes into PNG data. Mouse and tablet events
 * feed the same begin, extend and end steps, which do nothing while the canvas is not editable.
 * One painting routine serves both the screen and the snapshot, so the stored picture has the same
 * content as the sheet. A snapshot becomes the new background and goes to the callback, while a
 * load replaces the background without calling it.
 */
#include "learnapp/screens/marking/drawing_canvas.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>

namespace learnapp {
namespace {

constexpr double gridStep = 20;
constexpr double strokeWidth = 2;

QPen gridPen()
{
    QColor grey(170, 170, 170);
    grey.setAlphaF(0.45f);
    return QPen(grey, 0.5);
}

} // namespace

DrawingCanvas::DrawingCanvas(QWidget* parent, std::size_t cap) : QWidget(parent), cap_(cap)
{
    setObjectName("drawing.canvas");
    setCursor(Qt::CrossCursor);
}

void DrawingCanvas::load(std::optional<learnkit::json::Bytes> data)
{
    base_ = data ? decodeDrawing(*data) : QImage();
    // Kept even when decoding fails, so an owner comparing against it does not load the same
    // unreadable bytes again.
    lastData_ = std::move(data);
    path_.reset();
    update();
}

void DrawingCanvas::paintSheet(QPainter& painter) const
{
    const QRectF bounds = rect();
    painter.fillRect(bounds, Qt::white);
    if (!base_.isNull()) {
        // Stretched to the widget, whatever the picture's pixel size. No grid is added: a snapshot
        // begun on an empty sheet already contains it.
        painter.drawImage(bounds, base_);
    } else {
        QPainterPath grid;
        for (double x = 0; x <= bounds.width(); x += gridStep) {
            grid.moveTo(x, 0);
            grid.lineTo(x, bounds.height());
        }
        for (double y = 0; y <= bounds.height(); y += gridStep) {
            grid.moveTo(0, y);
            grid.lineTo(bounds.width(), y);
        }
        painter.strokePath(grid, gridPen());
    }
    if (path_) painter.strokePath(*path_, QPen(Qt::black, strokeWidth));
}

void DrawingCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (cornerRadius_ > 0) {
        QPainterPath corners;
        corners.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
        painter.setClipPath(corners);
    }
    paintSheet(painter);
}

void DrawingCanvas::beginStroke(const QPointF& at)
{
    if (!editable_) return;
    path_.emplace(at);
}

void DrawingCanvas::extendStroke(const QPointF& at)
{
    if (!editable_) return;
    if (path_) path_->lineTo(at);
    update();
}

void DrawingCanvas::endStroke()
{
    if (!editable_) return;
    const double ratio = devicePixelRatioF();
    // Device pixels, not layout units: a 300 by 280 canvas at ratio 2 gives 600 by 560. A canvas
    // without area gives a null image and stops here.
    QImage snapshot(size() * ratio, QImage::Format_RGB32);
    if (snapshot.isNull()) return;
    snapshot.setDevicePixelRatio(ratio);
    {
        // Lives in its own block because painting must have ended before the image is encoded and
        // moved.
        QPainter painter(&snapshot);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSheet(painter);
    }
    auto data = encodeDrawing(snapshot, cap_);
    // Too large or not encodable: the answer keeps its previous picture.
    if (!data) return;
    snapshot.setDevicePixelRatio(1);
    base_ = std::move(snapshot);
    // Set before the callback, so an owner that synchronises from inside it finds equal data and
    // does not reload.
    lastData_ = data;
    path_.reset();
    if (changed_) changed_(*data);
    update();
}

void DrawingCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    beginStroke(event->position());
}

void DrawingCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no button of its own, so the held buttons are tested.
    if (event->buttons() & Qt::LeftButton) extendStroke(event->position());
}

void DrawingCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) endStroke();
}

void DrawingCanvas::tabletEvent(QTabletEvent* event)
{
    // Accepted, so no mouse events are made up from the pen as well.
    event->accept();
    switch (event->type()) {
    case QEvent::TabletPress: beginStroke(event->position()); break;
    case QEvent::TabletMove:
        if (event->buttons() & Qt::LeftButton) extendStroke(event->position());
        break;
    case QEvent::TabletRelease: endStroke(); break;
    default: break;
    }
}

} // namespace learnapp
