#pragma once

#include <QStyledItemDelegate>

namespace learnapp {

// Draws an AuditLogModel row as a card: the mark, the kind's title and the time of recording, the
// detail, then the question, session and discovery lines the row has. Texts are drawn as plain text.
class AuditLogDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace learnapp
