#pragma once

#include <QImage>
#include <QWidget>

namespace learnapp {

// An image scaled to fit the width it is given, keeping its proportions, never taller than
// `maxHeight`; drawn at the leading edge.
class FittedImage final : public QWidget {
public:
    FittedImage(QImage image, int maxHeight, QWidget* parent = nullptr);

    const QImage& image() const { return image_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    int maxHeight_;
};

} // namespace learnapp
