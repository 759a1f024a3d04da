/*
 * A button without text or frame of its own: it paints only the rounded background, and the
 * widgets placed in content() draw themselves over it.
 */
#include "learnapp/screens/mock/mock_row_button.hpp"

#include "learnapp/screens/common/card.hpp"

#include <QHBoxLayout>
#include <QPainter>

namespace learnapp {

MockRowButton::MockRowButton(const char* objectName, int padding, QWidget* parent)
    : QAbstractButton(parent), row_(new QHBoxLayout(this))
{
    setObjectName(QString::fromUtf8(objectName));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row_->setContentsMargins(padding, padding, padding, padding);
    row_->setSpacing(10);
}

void MockRowButton::setFill(const QColor& fill)
{
    // The navigator sets the fill of each row at every refresh, so an unchanged colour skips the
    // repaint.
    if (fill == fill_) return;
    fill_ = fill;
    update();
}

void MockRowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRounded(painter, rect(), fill_, Qt::transparent, 8);
}

} // namespace learnapp
