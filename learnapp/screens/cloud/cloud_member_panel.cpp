/*
 * Shows the signed-in member's sync state and offers syncing, resolving a conflict, restoring a
 * backup, signing in again and signing out. Most buttons call the cloud controller directly;
 * restoring goes through the restoreRequested callback, so the owner can ask first and then read
 * selectedBackup(). refresh() derives texts, visibility and enabled states from the controller,
 * and also runs when the picker or the password changes. Within it fillBackups() has to come
 * before the restore button is set, because it may change what is chosen.
 */
#include "learnapp/screens/cloud/cloud_member_panel.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/screens/cloud/member_password.hpp"
#include "learnapp/screens/common/date_text.hpp"
#include "learnapp/screens/common/disclosure_group.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {

namespace {

// Creates a button with its text in one expression, so the constructor's initialiser list can use
// it.
QPushButton* labelled(const char* objectName, style::ButtonStyle look, const QString& text)
{
    auto* button = style::button(objectName, look);
    button->setText(text);
    return button;
}

} // namespace

CloudMemberPanel::CloudMemberPanel(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), member_(style::label("cloud.member", style::headline())), statusSymbol_(nullptr),
      status_(style::label("cloud.memberStatus", style::callout(), palette::accent(), true)),
      lastSync_(style::label("cloud.lastSync", style::caption(), palette::muted())),
      sync_(labelled("cloud.sync", style::ButtonStyle::prominent, QStringLiteral("立即同步"))),
      backups_(labelled("cloud.backups", style::ButtonStyle::bordered, QStringLiteral("查看云端备份"))), conflict_(new QWidget),
      keepLocal_(labelled("cloud.keepLocal", style::ButtonStyle::bordered, QStringLiteral("保留本机版本并同步"))),
      useCloud_(labelled("cloud.useCloud", style::ButtonStyle::bordered, QStringLiteral("使用云端版本"))),
      backupGroup_(new QWidget), picker_(new QComboBox),
      restore_(labelled("cloud.restore", style::ButtonStyle::bordered, QStringLiteral("恢复所选备份"))),
      reloginGroup_(new DisclosureGroup("cloud.reloginGroup", QStringLiteral("登录过期时重新验证"))),
      password_(passwordField("cloud.reloginPassword", QStringLiteral("会员密码"))),
      relogin_(labelled("cloud.relogin", style::ButtonStyle::bordered, QStringLiteral("重新登录"))),
      logout_(labelled("cloud.logout", style::ButtonStyle::bordered, QStringLiteral("退出会员账号"))), statusRow_(new QHBoxLayout)
{
    auto* column = style::column(this, 14);
    column->addWidget(member_);
    statusRow_->setSpacing(8);
    // The status text stands alone here; refresh() inserts the symbol in front of it as soon as
    // there is a session.
    statusRow_->addWidget(status_, 1);
    column->addLayout(statusRow_);
    column->addWidget(lastSync_);
    column->addWidget(style::row({sync_, backups_, nullptr}, 10));

    auto* conflictColumn = style::column(conflict_, 10);
    style::addText(
        *conflictColumn, "cloud.conflictNote", style::font(13), palette::orange(),
        QStringLiteral("双方原始副本已保存在这台电脑。选择后不会自动拼接同一份答案；选择前请确认哪个版本是你需要的。"));
    conflictColumn->addWidget(style::row({keepLocal_, useCloud_, nullptr}, 10));
    column->addWidget(conflict_);

    picker_->setObjectName("cloud.backupPicker");
    picker_->setFont(style::font(13));
    auto* pickerLabel = style::label("cloud.backupPickerLabel", style::font(13));
    pickerLabel->setText(QStringLiteral("选择备份"));
    auto* backupColumn = style::column(backupGroup_, 10);
    backupColumn->addWidget(style::row({pickerLabel, picker_, nullptr}, 10));
    backupColumn->addWidget(restore_, 0, Qt::AlignLeft);
    style::addText(*backupColumn, "cloud.restoreNote", style::caption(), palette::muted(),
                   QStringLiteral("恢复会采用所选版本的学习资料。恢复前的本机资料和云端当前版本都会保留备份。"));
    column->addWidget(backupGroup_);

    column->addWidget(style::divider());
    reloginGroup_->content().addWidget(password_);
    reloginGroup_->content().addWidget(relogin_, 0, Qt::AlignLeft);
    column->addWidget(reloginGroup_);
    column->addWidget(logout_, 0, Qt::AlignLeft);
    style::addText(*column, "cloud.logoutNote", style::caption(), palette::muted(),
                   QStringLiteral("退出账号与提前结束做题是不同操作。做题期间不能退出或换账号；未同步记录需要先完成同步。会员密码"
                                  "不会替代管理员结束密码。"));

    // The lambdas below capture the controller that this reference names, not the local name
    // itself, so they remain usable after the constructor for as long as the controller lives.
    auto& cloud = model_.cloud();
    connect(sync_, &QPushButton::clicked, this, [&cloud] { cloud.syncCloud(); });
    connect(backups_, &QPushButton::clicked, this, [&cloud] { cloud.refreshCloudBackups(); });
    // The flag picks the side: true keeps this machine's version, false takes the cloud's.
    connect(keepLocal_, &QPushButton::clicked, this, [&cloud] { cloud.resolveCloudConflict(true); });
    connect(useCloud_, &QPushButton::clicked, this, [&cloud] { cloud.resolveCloudConflict(false); });
    // The callback is set by the owner after construction, so it may still be empty when it is
    // looked at.
    connect(restore_, &QPushButton::clicked, this, [this] {
        if (restoreRequested) restoreRequested();
    });
    connect(relogin_, &QPushButton::clicked, this, &CloudMemberPanel::relogin);
    connect(logout_, &QPushButton::clicked, this, [&cloud] { cloud.logoutCloud(); });
    // Choosing a backup has to enable or disable the restore button, just as typing the password
    // does for the sign-in button.
    connect(picker_, &QComboBox::currentIndexChanged, this, &CloudMemberPanel::refresh);
    connect(password_, &QLineEdit::textChanged, this, &CloudMemberPanel::refresh);
    refresh();
}

void CloudMemberPanel::reset()
{
    password_->clear();
    // Entry 0 is the prompt "请选择备份", which stands for no choice.
    picker_->setCurrentIndex(0);
    reloginGroup_->setExpanded(false);
}

// The prompt entry is added without data, so its value is invalid and gives nullopt, as does an
// empty picker. The other entries carry their revision number.
std::optional<std::int64_t> CloudMemberPanel::selectedBackup() const
{
    const auto value = picker_->currentData();
    if (!value.isValid()) return std::nullopt;
    return value.toLongLong();
}

// Rebuilds the picker only when its texts would differ. The expected list always starts with the
// prompt, so two backups make three texts, and a picker that has never been filled differs even
// when there are no backups.
void CloudMemberPanel::fillBackups()
{
    const auto& backups = model_.cloud().cloudBackups();
    QStringList texts{QStringLiteral("请选择备份")};
    for (const auto& backup : backups)
        texts << QStringLiteral("版本 %1 · %2").arg(backup.revision).arg(QString::fromStdString(backup.updatedAt));
    QStringList shown;
    for (int i = 0; i < picker_->count(); ++i) shown << picker_->itemText(i);
    // refresh() runs on each keystroke in the password field, among other times. Without this
    // return the list would be cleared and filled again every time.
    if (shown == texts) return;
    // The same revision stays chosen when the list is loaded again.
    const auto chosen = selectedBackup();
    // clear(), addItem() and setCurrentIndex() can emit currentIndexChanged, which is connected to
    // refresh() and would lead back into this method while the list is half built.
    const QSignalBlocker quiet(picker_);
    picker_->clear();
    picker_->addItem(texts.front());
    for (std::size_t i = 0; i < backups.size(); ++i) {
        // Texts are one ahead of the backups because of the prompt: backups[0] goes with
        // texts.at(1).
        picker_->addItem(texts.at(static_cast<int>(i) + 1), QVariant::fromValue<qlonglong>(backups[i].revision));
        // If the chosen revision is no longer in the list, this never applies and the prompt
        // remains the current entry.
        if (chosen && *chosen == backups[i].revision) picker_->setCurrentIndex(picker_->count() - 1);
    }
}

void CloudMemberPanel::refresh()
{
    const auto& cloud = model_.cloud();
    const auto& session = cloud.cloudSession();
    // Signed out there is nothing to show, and the code below reads the session. The widgets keep
    // their last texts, but the account view hides the panel in that case.
    if (!session) return;
    const bool busy = cloud.cloudBusy();
    const bool conflicted = cloud.cloudConflict();
    const bool canChange = cloud.canChangeCloudAccount();

    member_->setText(QStringLiteral("当前会员：") + QString::fromStdString(session->account.username));
    const QString symbol = conflicted ? QStringLiteral("exclamationmark.icloud") : QStringLiteral("icloud");
    const QColor colour = conflicted ? palette::orange() : palette::accent();
    // The symbol widget is replaced only when the conflict state has changed it, not on each
    // refresh.
    if (symbol != shownSymbol_) {
        auto* fresh = icons::symbol("cloud.statusSymbol", symbol, colour, 16);
        fresh->setProperty("symbol", symbol);
        // Deleting the old widget also takes it out of the row, so the new one can go in at index
        // 0, before the text. The first time the pointer is null and delete does nothing.
        delete statusSymbol_;
        statusSymbol_ = fresh;
        statusRow_->insertWidget(0, fresh);
        shownSymbol_ = symbol;
    }
    status_->setText(QString::fromStdString(cloud.cloudStatus()));
    style::setTextColour(status_, colour);
    lastSync_->setVisible(cloud.cloudLastSync().has_value());
    if (const auto& last = cloud.cloudLastSync())
        lastSync_->setText(QStringLiteral("上次同步：") + dateTimeText(*last, TimeStyle::standard));

    // Plain syncing waits until the conflict is resolved with one of the two buttons below;
    // looking at backups only has to wait for a running operation.
    sync_->setEnabled(!busy && !conflicted);
    backups_->setEnabled(!busy);
    conflict_->setVisible(conflicted);
    keepLocal_->setEnabled(canChange);
    useCloud_->setEnabled(canChange);

    fillBackups();
    backupGroup_->setVisible(!cloud.cloudBackups().empty());
    // Reads the picker after fillBackups(), so a choice that has just disappeared disables the
    // button at once.
    restore_->setEnabled(selectedBackup().has_value() && canChange);

    relogin_->setEnabled(memberPasswordLongEnough(password_->text()) && canChange);
    logout_->setEnabled(canChange);
}

void CloudMemberPanel::relogin()
{
    auto& cloud = model_.cloud();
    // The user name comes from the session, so without one there is no account to verify again.
    if (!cloud.cloudSession()) return;
    const auto password = takePassword(*password_, cloud.canChangeCloudAccount());
    // Signs in with the address and name already in use; only the password is asked for. The final
    // false means that no local records are imported, the choice the login form offers as a check
    // box.
    cloud.loginCloud(cloud.cloudEndpoint(), cloud.cloudSession()->account.username, password, false);
}

} // namespace learnapp
