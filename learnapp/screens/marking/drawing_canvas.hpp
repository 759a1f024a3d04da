#pragma once

#include "learnapp/screens/marking/drawing_png.hpp"

#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <optional>

namespace learnapp {

// A sheet to draw on with the mouse or a pen tablet. Each finished stroke is flattened with what was
// shown before into one PNG picture, which becomes the background of the next stroke and is handed
// to `changed`; only the stroke in progress is kept as a path.
class DrawingCanvas final : public QWidget {
public:
    using Changed = std::function<void(const learnkit::json::Bytes&)>;

    explicit DrawingCanvas(QWidget* parent = nullptr, std::size_t cap = maxDrawingBytes);

    // Not editable: input changes nothing and the picture is only shown.
    bool editable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    void setChanged(Changed changed) { changed_ = std::move(changed); }

    // The data this canvas produced or was loaded with last.
    const std::optional<learnkit::json::Bytes>& lastData() const { return lastData_; }
    // Replaces the picture: none (or unreadable data) brings back the empty grid.
    void load(std::optional<learnkit::json::Bytes> data);
    bool hasPicture() const { return !base_.isNull(); }
    bool drawing() const { return path_.has_value(); }

    // Rounds the shown corners; snapshots stay rectangular.
    void setCornerRadius(double radius) { cornerRadius_ = radius; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;

private:
    void beginStroke(const QPointF& at);
    void extendStroke(const QPointF& at);
    void endStroke();
    void paintSheet(QPainter& painter) const;

    std::size_t cap_;
    bool editable_ = true;
    Changed changed_;
    std::optional<learnkit::json::Bytes> lastData_;
    QImage base_;
    std::optional<QPainterPath> path_;
    double cornerRadius_ = 0;
};

} // namespace learnapp
