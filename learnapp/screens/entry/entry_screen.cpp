#include "learnapp/screens/entry/entry_screen.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {

EntryScreen::EntryScreen(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), title_(style::label("entry.title", style::font(17, QFont::Bold))),
      member_(style::label("entry.member", style::headline())),
      status_(style::label("entry.status", style::callout(), palette::accent(), true)),
      useLocal_(style::button("entry.useLocal", style::ButtonStyle::bordered))
{
    auto* intro = style::label("entry.intro", style::font(13), palette::muted(), true);
    intro->setText(QStringLiteral("使用自己的用户名和密码登录。学生资料、题目、答题、评分、报告及异常记录会备份到云端，换电脑后使用同一账号继续学习。"));
    auto* accountNote = style::label("entry.accountNote", style::font(13), palette::accent(), true);
    accountNote->setText(QStringLiteral("账号由管理员统一开通，请向管理员获取用户名和密码。"));
    useLocal_->setText(QStringLiteral("先使用这台电脑的本地资料"));
    connect(useLocal_, &QPushButton::clicked, this, &EntryScreen::useLocalRecords);
    auto* footer = style::label("entry.footer", style::caption(), palette::muted(), true);
    footer->setText(QStringLiteral("断网时已登录账号可使用已缓存的题目，学习记录先保存在本机；联网后每分钟尝试同步，也可以手动同步。"
                                   "AI 出题与自动批改需要联网。换电脑前请确认“已同步”。"));

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(icons::symbol("entry.symbol", "person.crop.circle.badge.checkmark", Qt::white, 20));
    heading->addWidget(title_);
    heading->addStretch(1);

    auto* content = new QWidget;
    content->setMaximumWidth(760);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(20);
    column->addLayout(heading);
    column->addWidget(intro);
    column->addWidget(member_);
    column->addWidget(accountNote);
    column->addWidget(status_);
    column->addWidget(useLocal_, 0, Qt::AlignLeft);
    column->addWidget(footer);

    // At most 760 wide, centred.
    auto* centred = new QWidget;
    auto* row = new QHBoxLayout(centred);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(content, 100);
    row->addStretch(1);
    auto* scroll = style::scrollArea("entry.scroll", centred);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);

    connect(&model_, &AppModel::changed, this, &EntryScreen::refresh);
    refresh();
}

void EntryScreen::refresh()
{
    const auto& session = model_.cloudSession();
    title_->setText(session ? QStringLiteral("会员账号与云端备份") : QStringLiteral("FocusDesk · 会员登录"));
    member_->setVisible(session.has_value());
    if (session) member_->setText(QStringLiteral("当前会员：") + QString::fromStdString(session->account.username));
    status_->setText(QString::fromStdString(model_.cloudStatus()));
    useLocal_->setVisible(!session);
    useLocal_->setEnabled(!model_.cloudBusy());
}

void EntryScreen::useLocalRecords()
{
    model_.useLocalRecords();
}

} // namespace learnapp
