#include "learnapp/screens/dashboard/start_panel.hpp"

#include "learnapp/controller/app_model.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/reading_records.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {

StartPanel::StartPanel(AppModel& model, QWidget* parent)
    : Card(palette::faded(palette::accent(), 0.055), 16, parent), model_(model),
      modeTitle_(style::label("start.modeTitle", style::font(14, QFont::DemiBold))),
      modeDescription_(style::label("start.modeDescription", style::font(12), palette::muted(), true)),
      cancel_(style::button("start.cancel", style::ButtonStyle::bordered)), start_(style::actionButton("start.start", 22, 15))
{
    setObjectName("start");
    cancel_->setText(QStringLiteral("取消生成"));
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cancelStarting(); });
    connect(start_, &QPushButton::clicked, this, [this] { model_.start(); });

    auto* mode = new QVBoxLayout;
    mode->setSpacing(7);
    mode->addWidget(modeTitle_);
    mode->addWidget(modeDescription_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(22, 22, 22, 22);
    row->setSpacing(22);
    row->addWidget(icons::symbol("start.symbol", "lock.shield.fill", palette::accent(), 28));
    row->addLayout(mode, 1);
    row->addWidget(cancel_);
    row->addWidget(start_);

    (new VisibleRefresh(*this, "start.refresh", [this] { refresh(); }))->followTurns(model_, &AppModel::changed);
}

void StartPanel::refresh()
{
    const bool strict = model_.settings().strictMode();
    modeTitle_->setText(strict ? QStringLiteral("正式评估模式") : QStringLiteral("专注模式 · 密码结束"));
    modeDescription_->setText(strict
                                  ? QStringLiteral("需要系统自动评估模式（Linux 不提供）；中断后自行重试恢复。提前结束需密码。")
                                  : QStringLiteral("切换与中断如实记录，保留题目和答案，无需管理员恢复。提前结束需密码。"));
    const bool starting = model_.starting();
    cancel_->setVisible(starting);
    start_->setText(model_.recordsLoading() ? readingRecordsText()
                    : starting              ? QStringLiteral("正在启动…")
                                            : QStringLiteral("开始专注刷题"));
    start_->setEnabled(!model_.selection().selected().empty() && !starting && !model_.busy());
}

} // namespace learnapp
