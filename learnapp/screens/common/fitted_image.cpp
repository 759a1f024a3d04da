/*
 * Scales an image to the widget while keeping its proportions, and reports matching heights to the
 * layout; a null image takes no height and paints nothing.
 */
#include "learnapp/screens/common/fitted_image.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace learnapp {

FittedImage::FittedImage(QImage image, int maxHeight, QWidget* parent)
    : QWidget(parent), image_(std::move(image)), maxHeight_(maxHeight)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int FittedImage::heightForWidth(int width) const
{
    // Also keeps the division below from meeting a zero width.
    if (image_.isNull()) return 0;
    // An 800x400 image at width 300 gives 150, which a `maxHeight_` of 100 cuts to 100.
    const double scaled = std::round(double(width) * image_.height() / image_.width());
    return static_cast<int>(std::min<double>(maxHeight_, scaled));
}

QSize FittedImage::sizeHint() const
{
    if (image_.isNull()) return {};
    // The box is the image's own width, so a small image is not enlarged.
    return image_.size().scaled(image_.width(), maxHeight_, Qt::KeepAspectRatio);
}

void FittedImage::paintEvent(QPaintEvent*)
{
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), image_.size().scaled(size(), Qt::KeepAspectRatio)), image_);
}

} // namespace learnapp
