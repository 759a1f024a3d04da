#include "learnapp/platform/cover_window.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace learnapp {
namespace {

const QColor canvasColour = QColor::fromRgbF(0.035f, 0.06f, 0.1f);
const QColor mintColour(0, 199, 190);
const QColor greyColour(142, 142, 147);

// A shield with a padlock, drawn rather than loaded so the cover needs no image plugin.
class LockShieldSymbol final : public QWidget {
public:
    explicit LockShieldSymbol(int size)
    {
        setFixedSize(size, size);
        setObjectName("cover.symbol");
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal s = width();
        QPainterPath shield;
        shield.moveTo(s * 0.5, s * 0.04);
        shield.lineTo(s * 0.88, s * 0.18);
        shield.cubicTo(s * 0.88, s * 0.62, s * 0.7, s * 0.84, s * 0.5, s * 0.96);
        shield.cubicTo(s * 0.3, s * 0.84, s * 0.12, s * 0.62, s * 0.12, s * 0.18);
        shield.closeSubpath();
        painter.setPen(QPen(mintColour, s * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(shield);
        painter.setPen(QPen(mintColour, s * 0.05, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(QRectF(s * 0.39, s * 0.3, s * 0.22, s * 0.22), 0, 180 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(mintColour);
        painter.drawRoundedRect(QRectF(s * 0.35, s * 0.41, s * 0.3, s * 0.24), s * 0.03, s * 0.03);
    }
};

QLabel* coverLabel(const QString& text, const QColor& colour, int pixelSize, const char* name)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

CoverWindow::CoverWindow(QScreen& screen)
    // Left unmanaged by the window manager: exactly the screen's area, above its panels, never focused.
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::BypassWindowManagerHint)
{
    setObjectName("cover");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, canvasColour);
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->addStretch();
    layout->addWidget(new LockShieldSymbol(52), 0, Qt::AlignHCenter);
    layout->addWidget(coverLabel(QStringLiteral("专注刷题进行中"), Qt::white, 22, "cover.title"));
    layout->addWidget(coverLabel(QStringLiteral("请在主屏幕完成练习"), greyColour, 13, "cover.subtitle"));
    layout->addStretch();

    setScreen(&screen);
    setGeometry(screen.geometry());
}

} // namespace learnapp
