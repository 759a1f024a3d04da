#include "support/contrast_check.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_map>

namespace testsupport {
namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour)
{
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

// The text a widget shows, or nothing when it shows none; inset is the frame to leave out.
QString shownText(const QWidget& widget, int& inset)
{
    inset = 0;
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (!label->pixmap().isNull()) return {};
        return label->text();
    }
    inset = 3;
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
    if (const auto* line = qobject_cast<const QLineEdit*>(&widget))
        return line->text().isEmpty() ? line->placeholderText() : line->text();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(&widget)) {
        return edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText();
    }
    if (const auto* edit = qobject_cast<const QTextEdit*>(&widget)) {
        return edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText();
    }
    if (const auto* box = qobject_cast<const QComboBox*>(&widget)) return box->currentText();
    return {};
}

// The part of the widget the window shows, less its frame and its visible children, in window coordinates.
QRegion shownArea(const QWidget& shown, const QWidget& window, int inset)
{
    // A text edit draws its text on its viewport.
    const auto* scrolled = qobject_cast<const QAbstractScrollArea*>(&shown);
    const QWidget& widget = scrolled ? *scrolled->viewport() : shown;
    if (scrolled) inset = 0;
    QRegion area = widget.visibleRegion() & widget.rect().adjusted(inset, inset, -inset, -inset);
    for (const QObject* child : widget.children()) {
        const auto* childWidget = qobject_cast<const QWidget*>(child);
        if (childWidget && childWidget->isVisible() && !childWidget->isWindow()) area -= childWidget->geometry();
    }
    return area.translated(widget.mapTo(&window, QPoint(0, 0)));
}

std::optional<ContrastFinding> measure(const QImage& image, const QRegion& area)
{
    std::unordered_map<QRgb, int> counts;
    std::vector<QRgb> pixels;
    for (const QRect& rect : area) {
        const QRect inside = rect & image.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
                ++counts[pixel];
                pixels.push_back(pixel);
            }
    }
    if (pixels.size() < 16) return std::nullopt;
    const QRgb background
        = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
    const QColor backgroundColour = QColor::fromRgb(background);

    std::vector<std::pair<double, QRgb>> ink;
    for (const QRgb pixel : pixels) {
        const int distance = std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background))
                             + std::abs(qBlue(pixel) - qBlue(background));
        if (distance > 12) ink.emplace_back(contrastRatio(QColor::fromRgb(pixel), backgroundColour), pixel);
    }
    ContrastFinding finding;
    finding.background = backgroundColour;
    finding.ink = backgroundColour;
    if (ink.size() < 8) return finding; // the text left no mark
    std::sort(ink.begin(), ink.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto& core = ink[std::min(ink.size() - 1, ink.size() * 95 / 100)];
    finding.ratio = core.first;
    finding.ink = QColor::fromRgb(core.second);
    return finding;
}

QRegion scaled(const QRegion& area, double scale) { return scale == 1.0 ? area : QTransform::fromScale(scale, scale).map(area); }

ContrastFinding named(ContrastFinding finding, const QWidget& widget)
{
    finding.widget = widget.objectName() + QStringLiteral(" (") + QString::fromLatin1(widget.metaObject()->className())
                     + QStringLiteral(")");
    return finding;
}

// The indicator of a checked check box, in the box's coordinates.
std::optional<QRect> checkedIndicator(const QWidget& widget)
{
    const auto* box = qobject_cast<const QCheckBox*>(&widget);
    if (!box || !box->isChecked()) return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(box);
    option.state |= QStyle::State_On;
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    if (indicator.isEmpty()) return std::nullopt;
    return indicator;
}

// Controls with a surface of their own: fields, steppers, pop-up buttons, lists and progress tracks.
bool isSurface(const QWidget& widget)
{
    if (widget.parentWidget() && qobject_cast<const QAbstractSpinBox*>(widget.parentWidget())) return false;
    return qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget)
           || qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QProgressBar*>(&widget)
           || qobject_cast<const QAbstractItemView*>(&widget);
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<ContrastFinding> lowContrastTexts(QWidget& window, const QWidget* within, double minimum)
{
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double scale = image.width() / double(std::max(1, window.width()));
    std::vector<ContrastFinding> findings;
    for (QWidget* widget : (within ? *within : window).findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow()) continue;
        // Text scrolled partly out of view or under another widget cannot be judged by its ink.
        if (widget->visibleRegion().boundingRect() != widget->rect()) continue;
        std::optional<ContrastFinding> finding;
        if (const auto box = checkedIndicator(*widget)) {
            finding = measure(image, scaled(QRegion(box->translated(widget->mapTo(&window, QPoint(0, 0)))), scale));
            if (finding) finding->text = QStringLiteral("[checked indicator]");
            if (finding && finding->ratio < minimum) findings.push_back(named(*finding, *widget));
        }
        int inset = 0;
        const QString text = shownText(*widget, inset).trimmed();
        if (text.isEmpty()) continue;
        finding = measure(image, scaled(shownArea(*widget, window, inset), scale));
        if (!finding || finding->ratio >= minimum) continue;
        finding->text = text.left(40);
        findings.push_back(named(*finding, *widget));
    }
    return findings;
}

std::vector<ContrastFinding> lightSurfaces(QWidget& window, const QWidget* within, double maximum)
{
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double scale = image.width() / double(std::max(1, window.width()));
    std::vector<ContrastFinding> findings;
    for (QWidget* widget : (within ? *within : window).findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow() || !isSurface(*widget)) continue;
        if (widget->visibleRegion().boundingRect() != widget->rect()) continue;
        QRect inside = widget->rect().adjusted(2, 2, -2, -2);
        // A progress bar's track is what its fill leaves free; a full bar has none to judge.
        if (const auto* bar = qobject_cast<const QProgressBar*>(widget)) {
            const int span = std::max(1, bar->maximum() - bar->minimum());
            const int filled = widget->width() * (bar->value() - bar->minimum()) / span;
            if (filled >= widget->width() - 6) continue;
            inside.setLeft(std::max(inside.left(), filled + 3));
        }
        const QRegion area = QRegion(inside).translated(widget->mapTo(&window, QPoint(0, 0)));
        const auto finding = measure(image, scaled(area, scale));
        if (!finding || luminance(finding->background) <= maximum) continue;
        ContrastFinding light = *finding;
        light.text = QStringLiteral("[light surface]");
        light.ratio = luminance(finding->background);
        findings.push_back(named(light, *widget));
    }
    return findings;
}

} // namespace testsupport
