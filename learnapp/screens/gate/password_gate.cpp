#include "learnapp/screens/gate/password_gate.hpp"

#include "learnapp/controller/session/session_lifecycle.hpp"

#include "learnapp/controller/turn_changes.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/visible_refresh.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace learnapp {
namespace {

QString titleFor(GateController::Gate purpose)
{
    return purpose == GateController::Gate::exit ? QStringLiteral("管理员结束练习") : QStringLiteral("管理员验证");
}

QString explanationFor(GateController::Gate purpose)
{
    switch (purpose) {
    case GateController::Gate::exit: return QStringLiteral("验证密码后保存记录，并恢复正常桌面。");
    case GateController::Gate::settings: return QStringLiteral("输入统一管理员密码，管理评分与题库。");
    case GateController::Gate::review: return QStringLiteral("输入统一管理员密码，复核已保存的书面答案。");
    }
    return {};
}

} // namespace

PasswordGate::PasswordGate(GateController& gate, const SessionLifecycle& session, GateController::Gate purpose, QWidget* parent)
    : Card(palette::panel(), 12, parent), gate_(gate), session_(session), purpose_(purpose), password_(new QLineEdit),
      error_(style::label("gate.error", style::font(12), palette::orange(), true)),
      cancel_(style::button("gate.cancel", style::ButtonStyle::bordered)),
      confirm_(style::button("gate.confirm", style::ButtonStyle::prominent))
{
    setObjectName("gate");
    setFixedWidth(420);
    setOutline(palette::faded(Qt::white, 0.1));

    auto* title = style::label("gate.title", style::font(23, QFont::Bold));
    title->setText(titleFor(purpose_));
    auto* explanation = style::label("gate.explanation", style::font(13), palette::muted(), true);
    explanation->setText(explanationFor(purpose_));

    password_->setObjectName("gate.password");
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(QStringLiteral("管理员密码"));
    password_->setFont(style::font(13));
    password_->setMinimumHeight(28);
    // Return submits whatever was typed, also nothing: the controller counts that as a failure.
    connect(password_, &QLineEdit::returnPressed, this, &PasswordGate::authenticate);
    connect(password_, &QLineEdit::textChanged, this, &PasswordGate::refresh);
    setFocusProxy(password_);

    connect(cancel_, &QPushButton::clicked, this, &PasswordGate::cancel);
    connect(confirm_, &QPushButton::clicked, this, &PasswordGate::authenticate);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(confirm_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(34, 34, 34, 34);
    column->setSpacing(20);
    column->addWidget(icons::symbol("gate.symbol", "key.horizontal.fill", palette::accent(), 30));
    column->addWidget(title);
    column->addWidget(explanation);
    column->addWidget(password_);
    column->addWidget(error_);
    column->addLayout(buttons);

    // The cancel button's words follow the session.
    (new VisibleRefresh(*this, "gate.refresh", [this] { refresh(); }))
        ->follow(gate_, &GateController::changed)
        .followTurns(
            (new TurnChanges(this))->follow(gate_, &GateController::changed).follow(session_, &SessionLifecycle::changed),
            &TurnChanges::changed)
        .drawNow();
}

void PasswordGate::refresh()
{
    const bool verifying = gate_.verifying();
    const auto& error = gate_.error();
    error_->setText(QString::fromStdString(error));
    error_->setVisible(!error.empty());

    if (session_.interrupted())
        cancel_->setText(QStringLiteral("保持暂停"));
    else
        cancel_->setText(purpose_ == GateController::Gate::exit ? QStringLiteral("继续练习") : QStringLiteral("取消"));
    cancel_->setEnabled(!verifying);

    confirm_->setText(verifying ? QStringLiteral("验证中…") : QStringLiteral("验证密码"));
    confirm_->setEnabled(!password_->text().isEmpty() && !verifying);
}

void PasswordGate::cancel() { gate_.close(); }

void PasswordGate::authenticate()
{
    // The lock-down takes select-all: after a refusal, typing replaces the text, Return retries it.
    password_->setFocus();
    password_->selectAll();
    gate_.authenticate(password_->text().toStdString());
}

} // namespace learnapp
