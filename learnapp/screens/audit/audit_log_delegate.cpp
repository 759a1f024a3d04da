/*
 * Paints audit log rows as cards and tells the view how tall each row is. Both tasks go through
 * layOut(), which turns a row's model data into rectangles: sizeHint() uses only the card's
 * height, paint() draws every part. A change to fonts, margins or lines therefore belongs in
 * layOut(), or the reserved height and the drawing drift apart.
 */
#include "learnapp/screens/audit/audit_log_delegate.hpp"

#include "learnapp/screens/audit/audit_log_model.hpp"
#include "learnapp/screens/common/card.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QAbstractItemView>
#include <QPainter>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace learnapp {
namespace {

constexpr int margin = 18;
constexpr int spacing = 9;
constexpr int gap = 12;        // between cards
constexpr int scrollRoom = 12; // clear of the scroll bar
constexpr int symbolSize = 14;

// One text to draw. flags are handed to drawText() as they are, so they must fit the way area was
// measured.
struct Block {
    QRect area;
    QFont font;
    QColor colour;
    QString text;
    int flags;
};

// Where everything of a row goes inside a card of `width` whose top left corner is `origin`.
struct CardLayout {
    QRect card;
    QRect symbol;
    std::vector<Block> blocks;
};

int wrappedHeight(const QFont& font, int width, const QString& text)
{
    // The rectangle is practically unlimited in height, so only the width decides where lines
    // break.
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, text).height();
}

// Works from top to bottom, with y as the upper edge of the next part. A width of 400 gives a card
// 388 wide and texts 352 wide, after 12 for the scroll bar and 18 of margin on each side.
CardLayout layOut(const QModelIndex& index, QPoint origin, int width)
{
    const QFont titleFont = style::font(14, QFont::DemiBold);
    const QFont timeFont = style::caption();
    const QFont detailFont = style::font(12);
    // At least 1, so a very narrow view never produces an empty or negative text width.
    const int inner = std::max(1, width - scrollRoom - 2 * margin);
    const int left = origin.x() + margin;
    const auto colour = index.data(Qt::ForegroundRole).value<QColor>();

    CardLayout layout;
    int y = origin.y() + margin;
    // The tallest of symbol, title and time sets the line's height, and the symbol is centred in
    // it: with a height of 20 it starts 3 lower.
    const int heading = std::max({symbolSize, QFontMetrics(titleFont).height(), QFontMetrics(timeFont).height()});
    layout.symbol = QRect(left, y + (heading - symbolSize) / 2, symbolSize, symbolSize);
    const QString time = index.data(AuditLogModel::timeRole).toString();
    const int timeWidth = QFontMetrics(timeFont).horizontalAdvance(time);
    const int titleLeft = left + symbolSize + 6;
    // The title ends 6 before the time. At width 400 and origin 0, with a time 100 wide, it starts
    // at 38 and is 226 wide.
    layout.blocks.push_back({QRect(titleLeft, y, std::max(1, left + inner - timeWidth - 6 - titleLeft), heading), titleFont,
                             colour, index.data(AuditLogModel::titleRole).toString(), Qt::AlignLeft | Qt::AlignVCenter});
    layout.blocks.push_back({QRect(left + inner - timeWidth, y, timeWidth, heading), timeFont, palette::muted(), time,
                             Qt::AlignRight | Qt::AlignVCenter});
    y += heading;

    // The spacing is added before each text, so an omitted line leaves no gap behind.
    const auto addWrapped = [&](const QFont& font, const QColor& textColour, const QString& text) {
        y += spacing;
        const int height = wrappedHeight(font, inner, text);
        layout.blocks.push_back({QRect(left, y, inner, height), font, textColour, text, Qt::AlignLeft | Qt::TextWordWrap});
        y += height;
    };
    addWrapped(detailFont, Qt::white, index.data(Qt::DisplayRole).toString());
    // The array fixes the order of the optional lines. A role for which the model returns an
    // invalid value is skipped.
    for (const int role : std::array{AuditLogModel::questionRole, AuditLogModel::sessionRole, AuditLogModel::discoveryRole,
                                     AuditLogModel::lastAliveRole})
        if (const auto text = index.data(role); text.isValid()) addWrapped(timeFont, palette::muted(), text.toString());
    y += margin;
    layout.card = QRect(origin.x(), origin.y(), width - scrollRoom, y - origin.y());
    return layout;
}

// The width to measure with in sizeHint(), where the option's rectangle need not be that of the
// row yet. It has to match the width paint() gets, since text measured too wide would wrap into
// more lines than the height allows.
int widthFor(const QStyleOptionViewItem& option)
{
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) return view->viewport()->width();
    return option.rect.width();
}

} // namespace

// The base class is not called, so no selection or focus look is drawn. save() and restore() keep
// this row's font and pen from reaching whatever the view paints next.
void AuditLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto layout = layOut(index, option.rect.topLeft(), option.rect.width());
    painter->save();
    paintRounded(*painter, layout.card, palette::canvas(), Qt::transparent, 12);
    painter->drawPixmap(layout.symbol, icons::pixmap(index.data(AuditLogModel::symbolRole).toString(),
                                                     index.data(Qt::ForegroundRole).value<QColor>(), symbolSize));
    for (const auto& block : layout.blocks) {
        painter->setFont(block.font);
        painter->setPen(block.colour);
        painter->drawText(block.area, block.flags, block.text);
    }
    painter->restore();
}

QSize AuditLogDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = widthFor(option);
    // The gap is added below the card and left unpainted, which separates the rows.
    return {width, layOut(index, QPoint(0, 0), width).card.height() + gap};
}

} // namespace learnapp
