/*
 * Renders one-colour SVG symbols from the compiled-in resource and offers them as pixmap, icon or
 * widget. The icon and the widget both go through `pixmap`, which registers the resource on first
 * use, draws the shape at device resolution and then recolours it.
 */
#include "learnapp/screens/common/icons.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

// The resource lives in a static library: it has to be registered by hand.
static void registerIconResource() { Q_INIT_RESOURCE(icons); }

namespace learnapp::icons {

void registerResources()
{
    // A function-local static, so the registration runs once however often this is called.
    static const bool registered = (registerIconResource(), true);
    (void)registered;
}

QPixmap pixmap(const QString& name, const QColor& colour, int pixelSize)
{
    registerResources();

    QSvgRenderer renderer(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!renderer.isValid()) return {};
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // The size is in logical pixels: 16 at a ratio of 2 renders 32 real pixels, and setting the
    // ratio on the result makes it lay out as 16 again.
    const int side = qRound(pixelSize * ratio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Keep the shape, take the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn keeps the alpha already drawn, so the fill colours the symbol and leaves the
    // background transparent.
    painter.fillRect(image.rect(), colour);
    painter.end();
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(ratio);
    return result;
}

QIcon icon(const QString& name, const QColor& colour, int pixelSize)
{
    const QPixmap image = pixmap(name, colour, pixelSize);
    QIcon result;
    result.addPixmap(image, QIcon::Normal);
    // Giving the disabled mode its own pixmap stops Qt from deriving a greyed one.
    result.addPixmap(image, QIcon::Disabled);
    return result;
}

namespace {

class SymbolView final : public QWidget {
public:
    SymbolView(const QString& name, QPixmap image) : image_(std::move(image)) { setProperty("symbol", name); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, image_); }

private:
    QPixmap image_;
};

} // namespace

QWidget* symbol(const char* objectName, const QString& name, const QColor& colour, int pixelSize)
{
    auto* view = new SymbolView(name, pixmap(name, colour, pixelSize));
    view->setObjectName(QString::fromUtf8(objectName));
    view->setFixedSize(pixelSize, pixelSize);
    return view;
}

} // namespace learnapp::icons
