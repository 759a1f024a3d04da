/*
 * Measures rows of text once and paints the ones the exposed rectangle reaches. display() stores
 * the rows, builds the accessible description and calls measure(), which fills measured_ and the
 * size hint; a font change measures again. paintEvent() reads rows_ and measured_ by the same
 * index, so whatever replaces the rows must measure them before the next paint.
 */
#include "learnapp/screens/common/text_rows.hpp"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace learnapp {

namespace {

constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter;

} // namespace

TextRows::TextRows(const QFont& font, int spacing, int rowSpacing, QWidget* parent)
    : QWidget(parent), spacing_(spacing), rowSpacing_(rowSpacing)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextRows::display(std::vector<Row> rows)
{
    rows_ = std::move(rows);
    QStringList lines;
    for (const auto& row : rows_) {
        QStringList texts{row.leading};
        for (const auto& text : row.trailing) texts << text;
        lines << texts.join(QStringLiteral("  "));
    }
    setAccessibleDescription(lines.join(QLatin1Char('\n')));
    measure();
}

// A text's room is what a label of it asks for.
void TextRows::measure()
{
    const auto metrics = fontMetrics();
    const QRect room(0, 0, 2000, 2000);
    measured_.clear();
    measured_.reserve(rows_.size());
    int top = 0;
    int width = 0;
    for (const auto& row : rows_) {
        Measured sizes;
        sizes.top = top;
        const auto add = [&](const QString& text) {
            const QRect bounds = metrics.boundingRect(room, textFlags, text);
            sizes.widths.push_back(bounds.width());
            sizes.height = std::max(sizes.height, bounds.height());
        };
        add(row.leading);
        for (const auto& text : row.trailing) add(text);
        // One gap per trailing text: widths 100, 30 and 20 with a spacing of 8 need 2 * 8 + 150 =
        // 166.
        int rowWidth = spacing_ * static_cast<int>(row.trailing.size());
        for (const int textWidth : sizes.widths) rowWidth += textWidth;
        width = std::max(width, rowWidth);
        top += sizes.height + rowSpacing_;
        measured_.push_back(std::move(sizes));
    }
    // Each row has added a gap below itself, so the last gap comes off: two rows 20 high with 6
    // between them reach top 52 and give 46. Without the empty case the height would be negative.
    size_ = QSize(width, rows_.empty() ? 0 : top - rowSpacing_);
    updateGeometry();
    update();
}

QSize TextRows::sizeHint() const { return size_; }

void TextRows::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) measure();
}

void TextRows::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const auto& sizes = measured_[index];
        // Tops grow down the list, so the first row below the exposed area ends the loop.
        if (sizes.top > exposed.bottom()) break;
        if (sizes.top + sizes.height < exposed.top()) continue;
        const auto& row = rows_[index];
        const auto draw = [&](int left, int width, const QString& text) {
            style()->drawItemText(&painter, QRect(left, sizes.top, width, sizes.height), textFlags, palette(), isEnabled(), text,
                                  QPalette::WindowText);
        };
        draw(0, sizes.widths[0], row.leading);
        // The trailing texts end at the right edge, each after the last.
        int right = width();
        for (std::size_t text = row.trailing.size(); text-- > 0;) {
            // Index 0 holds the leading width, hence the + 1. In a widget 300 wide with spacing 8
            // and trailing widths 30 and 20, the last text starts at 280 and the one before it at
            // 242.
            const int textWidth = sizes.widths[text + 1];
            draw(right - textWidth, textWidth, row.trailing[text]);
            right -= textWidth + spacing_;
        }
    }
}

} // namespace learnapp
