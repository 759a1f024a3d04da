#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace learnapp {

// Fills the widget's rectangle with rounded corners and draws the outline when it is not transparent.
void paintRounded(QPainter& painter, const QRect& area, const QColor& fill, const QColor& outline, int radius);

// A rounded rectangle behind its children, optionally outlined: panels, tiles, option rows.
class Card : public QWidget {
public:
    explicit Card(QColor fill, int radius, QWidget* parent = nullptr);

    void setFill(const QColor& fill);
    void setOutline(const QColor& outline); // transparent: none
    QColor fill() const { return fill_; }
    QColor outline() const { return outline_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor outline_{Qt::transparent};
    int radius_;
};

} // namespace learnapp
