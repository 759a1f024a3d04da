/*
 * Puts together the account screen from a login form, a member panel and a busy row, and decides
 * which of them show. refresh() makes that choice from the controller's session and busy state and
 * passes the call on to both parts; it runs at construction, on each showing and, by way of
 * TurnChanges, when the cloud account or the records change. Restoring a backup takes a second
 * step: the panel only asks, this view lays a confirmation over itself, and the controller is
 * called once the user agrees.
 */
#include "learnapp/screens/cloud/cloud_account_view.hpp"

#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/screens/cloud/cloud_login_form.hpp"
#include "learnapp/screens/cloud/cloud_member_panel.hpp"
#include "learnapp/screens/cloud/cloud_restore_confirmation.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace learnapp {

namespace {

QWidget* busyRow()
{
    auto* spinner = new QProgressBar;
    spinner->setObjectName("cloud.spinner");
    // A range from 0 to 0 makes QProgressBar show a moving busy indicator instead of a share done.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(60, 6);
    auto* text = style::label("cloud.busyText", style::font(13), palette::muted());
    text->setText(QStringLiteral("正在处理，请稍候…"));
    auto* row = style::row({spinner, text, nullptr}, 8);
    row->setObjectName("cloud.busy");
    return row;
}

} // namespace

CloudAccountView::CloudAccountView(CloudAccountController& cloud, const RecordsController& records, bool entry, QWidget* parent)
    : Card(palette::canvas(), entry ? 0 : 12, parent), cloud_(cloud), entry_(entry),
      title_(style::label("cloud.title", style::title2())),
      close_(entry ? nullptr : style::button("cloud.close", style::ButtonStyle::bordered)),
      login_(new CloudLoginForm(cloud, records, entry)), member_(new CloudMemberPanel(cloud)), busy_(busyRow()),
      confirmation_(nullptr)
{
    setObjectName(entry ? "cloudEntry" : "cloud");
    QFont bold = style::title2();
    bold.setBold(true);
    title_->setFont(bold);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(icons::symbol("cloud.symbol", "person.crop.circle.badge.checkmark", Qt::white, 20));
    heading->addWidget(title_);
    heading->addStretch(1);
    // close_ is null on the start screen, so each use of it has to be guarded.
    if (close_) {
        close_->setText(QStringLiteral("关闭"));
        heading->addWidget(close_);
        connect(close_, &QPushButton::clicked, this, [this] { cloud_.closeCloudAccount(); });
    }

    auto* content = new QWidget;
    content->setMaximumWidth(760);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(20);
    column->addLayout(heading);
    style::addText(*column, "cloud.intro", style::font(13), palette::muted(),
                   QStringLiteral("使用自己的用户名和密码登录。学生资料、题目、答题、评分、报告及异常记录会备份到云端，换电脑后使"
                                  "用同一账号继续学习。"));
    column->addWidget(login_);
    column->addWidget(member_);
    column->addWidget(busy_);
    style::addText(
        *column, "cloud.footer", style::caption(), palette::muted(),
        QStringLiteral("断网时已登录账号可使用已缓存的题目，学习记录先保存在本机；联网后每分钟尝试同步，也可以手动同步。"
                       "AI 出题与自动批改需要联网。换电脑前请确认“已同步”。"));
    column->addStretch(1);

    // At most 760 wide, centred.
    auto* centred = new QWidget;
    auto* row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // The content gets nearly the whole width until its maximum stops it, and the stretches share
    // what is left. In a row 1000 wide its part would be about 980; held to 760, it leaves 120 on
    // either side.
    row->addWidget(content, 100);
    row->addStretch(1);
    auto* scroll = style::scrollArea("cloud.scroll", centred);
    auto* fill = new QVBoxLayout(this);
    if (entry_) {
        // The start screen scrolls like the dashboard, along the window's edge.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        fill->setContentsMargins(0, 0, 0, 0);
        setMinimumHeight(620);
    } else {
        // A sheet like the others: rounded and outlined, its scroll bar inside the rounded corners.
        fill->setContentsMargins(0, 14, 6, 14);
        setOutline(palette::faded(Qt::white, 0.1));
        setFixedSize(760, 620);
    }
    fill->addWidget(scroll);

    // The panel knows nothing of the confirmation; it reports the click through this callback.
    member_->restoreRequested = [this] { askToRestore(); };
    // Drawn at once: as a sheet it takes its size from what it shows.
    auto& changes
        = (new TurnChanges(this))->follow(cloud_, &CloudAccountController::changed).follow(records, &RecordsController::changed);
    (new VisibleRefresh(*this, "cloud.refresh", [this] { refresh(); }))->followTurns(changes, &TurnChanges::changed).drawNow();
}

void CloudAccountView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Resetting then would throw away what the user has typed.
    if (event->spontaneous()) return;
    // Each showing starts from the initial form values, with the address in use.
    login_->reset();
    member_->reset();
    closeConfirmation();
    // The login form's reset() leaves the address alone, so it is filled in separately. refresh()
    // comes last so that the buttons follow the values just reset.
    login_->fillEndpoint();
    refresh();
}

// The confirmation lies over the content and is in no layout, so it has to be centred again by
// hand whenever the size changes.
void CloudAccountView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeConfirmation();
}

void CloudAccountView::refresh()
{
    const auto& cloud = cloud_;
    const bool signedIn = cloud.cloudSession().has_value();
    title_->setText(signedIn ? QStringLiteral("会员账号与云端备份") : QStringLiteral("FocusDesk · 会员登录"));
    // The sheet cannot be closed with this button while a cloud operation is running.
    if (close_) close_->setEnabled(!cloud.cloudBusy());
    login_->setVisible(!signedIn);
    member_->setVisible(signedIn);
    // Both parts are refreshed, the hidden one too; the member panel returns early by itself when
    // nobody is signed in.
    login_->refresh();
    member_->refresh();
    busy_->setVisible(cloud.cloudBusy());
}

void CloudAccountView::askToRestore()
{
    // One confirmation at a time: a further request while it is open changes nothing.
    if (confirmation_) return;
    confirmation_ = new CloudRestoreConfirmation(
        [this] {
            // The revision is read when the user confirms, not when the question opens. If the
            // choice has gone from the list by then, nothing is restored.
            if (const auto revision = member_->selectedBackup()) cloud_.restoreCloudBackup(*revision);
        },
        [this] { closeConfirmation(); }, this);
    placeConfirmation();
    confirmation_->show();
    confirmation_->raise();
}

// May be called when no confirmation is open, as each showing does.
void CloudAccountView::closeConfirmation()
{
    if (!confirmation_) return;
    confirmation_->hide();
    // The call can come from the confirmation's own callback, so the object must outlive the
    // current event. Clearing the pointer right away lets askToRestore() open a new one.
    confirmation_->deleteLater();
    confirmation_ = nullptr;
}

void CloudAccountView::placeConfirmation()
{
    if (!confirmation_) return;
    // Takes the size its content needs first, since the position depends on it: 400 wide in a view
    // of 760, it starts at x = 180.
    confirmation_->adjustSize();
    confirmation_->move((width() - confirmation_->width()) / 2, (height() - confirmation_->height()) / 2);
}

} // namespace learnapp
