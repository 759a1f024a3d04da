/*
 * Lays out the sign-in fields and passes their contents to the cloud controller. Each edit of the
 * user name or password runs refresh(), which works out anew whether the login button is enabled;
 * the owner calls it too when the account or the records change. The form keeps no state besides
 * its widgets: busy state, status text and address are read from the controller. reset() and
 * fillEndpoint() together bring it back to its starting point.
 */
#include "learnapp/screens/cloud/cloud_login_form.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/controller/cloud/cloud_account_controller.hpp"
#include "learnapp/screens/cloud/member_password.hpp"
#include "learnapp/screens/common/disclosure_group.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {

CloudLoginForm::CloudLoginForm(AppModel& model, bool entry, QWidget* parent)
    : QWidget(parent), model_(model), username_(textField("cloud.username", QStringLiteral("用户名"))),
      password_(passwordField("cloud.password", QStringLiteral("密码（至少 10 个字符）"))),
      importLocal_(style::toggle("cloud.importLocal", QStringLiteral("将这台电脑原有的本地学习资料导入此账号"),
                                 style::ToggleStyle::checkBox)),
      endpointGroup_(new DisclosureGroup("cloud.endpointGroup", QStringLiteral("云端服务地址"))),
      endpoint_(textField("cloud.endpoint", QStringLiteral("HTTPS 服务地址"))),
      login_(style::button("cloud.login", style::ButtonStyle::prominent)),
      status_(style::label("cloud.status", style::callout(), palette::accent(), true)),
      useLocal_(entry ? style::button("cloud.useLocal", style::ButtonStyle::bordered) : nullptr)
{
    auto* column = style::column(this, 14);
    style::addText(*column, "cloud.accountNote", style::font(13), palette::accent(),
                   QStringLiteral("账号由管理员统一开通，请向管理员获取用户名和密码。"));
    column->addWidget(username_);
    column->addWidget(password_);
    style::addText(*column, "cloud.usernameHint", style::caption(), palette::muted(),
                   QStringLiteral("用户名为 3–32 位字母、数字、点、下划线或短横线；姓名或昵称可以登录后在个人资料中使用中文。"));
    column->addWidget(importLocal_);
    style::addText(
        *column, "cloud.importNote", style::caption(), palette::muted(),
        QStringLiteral("只有确认这些本地资料属于当前会员时才勾选。原始本地文件会保留；未勾选时只读取该会员的云端资料。"));
    endpointGroup_->content().addWidget(endpoint_);
    column->addWidget(endpointGroup_);
    column->addWidget(login_, 0, Qt::AlignLeft);
    column->addWidget(status_);
    // The button exists only on the start screen; elsewhere the pointer is null, and refresh()
    // checks it again.
    if (useLocal_) {
        useLocal_->setText(QStringLiteral("先使用这台电脑的本地资料"));
        column->addWidget(useLocal_, 0, Qt::AlignLeft);
        connect(useLocal_, &QPushButton::clicked, this, [this] { model_.cloud().useLocalRecords(); });
    }

    connect(username_, &QLineEdit::textChanged, this, &CloudLoginForm::refresh);
    connect(password_, &QLineEdit::textChanged, this, &CloudLoginForm::refresh);
    connect(login_, &QPushButton::clicked, this, &CloudLoginForm::login);
    // Sets the button's text and state for the empty form, before any signal has arrived.
    refresh();
}

void CloudLoginForm::fillEndpoint() { endpoint_->setText(QString::fromStdString(model_.cloud().cloudEndpoint())); }

// The address is not touched here; fillEndpoint() sets it. Clearing a field that held text also
// runs refresh() through textChanged, so the login button is disabled again.
void CloudLoginForm::reset()
{
    username_->clear();
    password_->clear();
    importLocal_->setChecked(false);
    endpointGroup_->setExpanded(false);
}

// Decides only whether the button can be pressed: one character is enough for the name, while the
// password's length is judged by the same helper the member panel uses.
bool CloudLoginForm::loginValid() const { return !username_->text().isEmpty() && memberPasswordLongEnough(password_->text()); }

void CloudLoginForm::refresh()
{
    const auto& cloud = model_.cloud();
    const bool busy = cloud.cloudBusy();
    // The casts give the braced list one element type. The pointers are of different classes, so
    // none could be deduced without them.
    for (QWidget* field : {static_cast<QWidget*>(username_), static_cast<QWidget*>(password_),
                           static_cast<QWidget*>(importLocal_), static_cast<QWidget*>(endpoint_)})
        field->setEnabled(!busy);
    // Until this machine's records are read the login waits rather than being refused.
    const bool loading = model_.recordsLoading();
    // All three must hold. Loading also changes the button's text, so the user sees why a
    // completely filled form has to wait.
    login_->setEnabled(loginValid() && !busy && !loading);
    login_->setText(loading ? QStringLiteral("正在读取学习记录…") : QStringLiteral("登录并同步资料"));
    status_->setText(QString::fromStdString(cloud.cloudStatus()));
    if (useLocal_) useLocal_->setEnabled(!busy);
}

// The password leaves its field through takePassword(), which is told whether the account can be
// changed as things stand before loginCloud() is called. The other values are read directly from
// the widgets.
void CloudLoginForm::login()
{
    const auto password = takePassword(*password_, model_.cloud().canChangeCloudAccount());
    model_.cloud().loginCloud(endpoint_->text().toStdString(), username_->text().toStdString(), password,
                              importLocal_->isChecked());
}

} // namespace learnapp
