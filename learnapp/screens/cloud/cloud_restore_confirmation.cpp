/*
 * Builds a small modal-style card that asks before a restore and hands the answer to two callbacks
 * given by its creator. The card keeps no state and does no restoring itself: cancelling calls
 * `close`, confirming calls `close` and then `restore`.
 */
#include "learnapp/screens/cloud/cloud_restore_confirmation.hpp"

#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {

// The callbacks come in by reference but the click handlers capture copies, so the caller's
// function objects may go once the constructor returns.
CloudRestoreConfirmation::CloudRestoreConfirmation(const std::function<void()>& restore, const std::function<void()>& close,
                                                   QWidget* parent)
    : Card(palette::panel(), 12, parent)
{
    setObjectName("cloud.restoreConfirmation");
    setFixedWidth(380);
    setOutline(palette::faded(Qt::white, 0.14));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    style::addText(*column, "cloud.restoreTitle", style::font(15, QFont::Bold), Qt::white, QStringLiteral("恢复云端备份？"));
    style::addText(*column, "cloud.restoreMessage", style::font(13), palette::muted(),
                   QStringLiteral("采用所选版本的资料、题目与学习记录。恢复前的资料会保留备份。"));
    auto* cancel = style::button("cloud.restoreCancel", style::ButtonStyle::bordered);
    cancel->setText(QStringLiteral("取消"));
    auto* confirm = style::button("cloud.restoreConfirm", style::ButtonStyle::prominent);
    confirm->setText(QStringLiteral("恢复"));
    column->addWidget(style::row({nullptr, cancel, confirm}, 10));
    connect(cancel, &QPushButton::clicked, this, [close] { close(); });
    connect(confirm, &QPushButton::clicked, this, [restore, close] {
        // Closing comes first, so whatever `restore` shows or changes happens after this question
        // has been told to go.
        close();
        restore();
    });
}

} // namespace learnapp
