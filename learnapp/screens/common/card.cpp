/*
 * Paints rounded rectangles, and wraps that in a widget whose setters store a colour and ask for a
 * repaint only when it differs.
 */
#include "learnapp/screens/common/card.hpp"

#include <QPainter>
#include <QPainterPath>

namespace learnapp {

void paintRounded(QPainter& painter, const QRect& area, const QColor& fill, const QColor& outline, int radius)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset keeps the one-pixel outline inside the area: at width 100 the path runs
    // from 0.5 to 99.5, so the stroke covers 0 to 100.
    shape.addRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, fill);
    if (outline.alpha() > 0) painter.strokePath(shape, QPen(outline, 1));
}

Card::Card(QColor fill, int radius, QWidget* parent) : QWidget(parent), fill_(fill), radius_(radius) {}

void Card::setFill(const QColor& fill)
{
    if (fill == fill_) return;
    fill_ = fill;
    update();
}

void Card::setOutline(const QColor& outline)
{
    if (outline == outline_) return;
    outline_ = outline;
    update();
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRounded(painter, rect(), fill_, outline_, radius_);
}

} // namespace learnapp
