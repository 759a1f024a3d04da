/*
 * Shows that the session was interrupted and offers to resume it. A click only passes a request to
 * the guard; the card reads the outcome from the session when its owner calls refresh(), and keeps
 * no state of its own.
 */
#include "learnapp/screens/practice/interruption_card.hpp"

#include "learnapp/controller/session/session_guard.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {

InterruptionCard::InterruptionCard(SessionGuard& guard, const SessionLifecycle& session, QWidget* parent)
    : QWidget(parent), guard_(guard), session_(session), title_(style::label("practice.interruptionTitle", style::title())),
      resume_(style::button("practice.resume", style::ButtonStyle::prominent))
{
    auto* text = style::label("practice.interruptionText", style::font(13), palette::muted(), true);
    text->setText(
        QStringLiteral("题目和已保存答案保留。继续学习无需管理员密码；\n正式评估模式会先重新启用系统限制，试卷截止时间不延长。"));
    text->setAlignment(Qt::AlignCenter);
    resume_->setText(QStringLiteral("重试恢复学习"));
    // Nothing changes on the card here: the button stays enabled until a refresh() finds the
    // session resuming.
    connect(resume_, &QPushButton::clicked, this, [this] { guard_.requestResume(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 100, 0, 100);
    column->setSpacing(20);
    column->addWidget(icons::symbol("practice.interruptionSymbol", "exclamationmark.shield", palette::orange(), 50), 0,
                      Qt::AlignHCenter);
    column->addWidget(title_, 0, Qt::AlignHCenter);
    column->addWidget(text);
    column->addWidget(resume_, 0, Qt::AlignHCenter);
    refresh();
}

// While a resume is running the button is disabled, so the card cannot send a second request. If
// the session stops resuming but is still interrupted, the next refresh() enables it again for
// another try.
void InterruptionCard::refresh()
{
    const bool resuming = session_.resuming();
    title_->setText(resuming ? QStringLiteral("正在恢复学习…") : QStringLiteral("会话中断已记录"));
    resume_->setEnabled(!resuming);
}

} // namespace learnapp
