/*
 * Draws the bar with the session mode, the warning count, the elapsed minutes and the end button.
 * refresh() redraws all of it when the components change, while a one-second timer redraws the
 * elapsed time alone, because time passes without any component changing. The timer runs only
 * between the show and hide events. Nothing is cached: each redraw reads the components again.
 */
#include "learnapp/screens/practice/practice_status_bar.hpp"

#include "learnapp/controller/practice/practice_session_controller.hpp"
#include "learnapp/controller/records/records_controller.hpp"
#include "learnapp/controller/session/session_guard.hpp"
#include "learnapp/controller/session/session_lifecycle.hpp"
#include "learnapp/controller/settings/settings_controller.hpp"
#include "learnapp/controller/views/current_student_views.hpp"
#include "learnapp/screens/common/icons.hpp"
#include "learnapp/screens/common/palette.hpp"
#include "learnapp/screens/common/style.hpp"
#include "learnapp/screens/common/whole_number.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace learnapp {

PracticeStatusBar::PracticeStatusBar(const Parts& parts, QWidget* parent)
    : Card(palette::panel(), 0, parent), parts_(parts),
      status_(style::label("practice.status", style::font(14, QFont::DemiBold))), warning_(new QWidget),
      warningText_(style::label("practice.focusWarning", style::font(12), palette::orange())),
      elapsed_(style::label("practice.elapsed", style::font(12), palette::muted()))
{
    auto* warningRow = new QHBoxLayout(warning_);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(4);
    warningRow->addWidget(icons::symbol("practice.focusWarningSymbol", "exclamationmark.triangle", palette::orange(), 12));
    warningRow->addWidget(warningText_);

    auto* end = style::button("practice.end", style::ButtonStyle::bordered);
    end->setText(QStringLiteral("管理员结束"));
    end->setIcon(icons::icon("key.horizontal", Qt::white, 14));
    // This only asks the guard for an exit; the bar itself ends nothing.
    connect(end, &QPushButton::clicked, this, [this] { parts_.guard.requestExit(false); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(34, 22, 34, 22);
    row->setSpacing(8);
    row->addWidget(icons::symbol("practice.statusSymbol", "lock.shield.fill", palette::accent(), 16));
    row->addWidget(status_);
    row->addStretch(1);
    row->addWidget(warning_);
    row->addWidget(elapsed_);
    row->addSpacing(14);
    row->addWidget(end);

    // Only the interval is set here. showEvent() starts the timer, so a bar that is built but not
    // shown does not tick.
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, &PracticeStatusBar::refreshElapsed);
    refresh();
}

void PracticeStatusBar::refresh()
{
    // Interruption is tested first and hides the mode: an interrupted strict session shows the
    // recovery text until it resumes.
    if (parts_.session.interrupted())
        status_->setText(QStringLiteral("会话恢复 · 无需管理员"));
    else
        status_->setText(parts_.settings.strictMode() ? QStringLiteral("正式评估已启用") : QStringLiteral("专注刷题进行中"));

    const auto warnings = parts_.views.focusWarningCount();
    // The symbol and the text sit in one widget, so a count of 0 hides both together.
    warning_->setVisible(warnings >= 1);
    warningText_->setText(QStringLiteral("切换警告 %1 次").arg(warnings));
    refreshElapsed();
}

void PracticeStatusBar::refreshElapsed()
{
    const auto& id = parts_.practice.sessionID();
    const auto& sessions = parts_.records.store().sessions;
    // Without a session id the test fails for each record, so the search ends at end() just as it
    // does for an unknown id.
    const auto record
        = std::find_if(sessions.begin(), sessions.end(), [&](const auto& session) { return id && session.id == *id; });
    // With no matching record there is no start time to count from, so the label is emptied and
    // does not keep an old value.
    if (record == sessions.end()) {
        elapsed_->clear();
        return;
    }
    // The difference is in seconds, so a session started 120 seconds ago shows 2 minutes.
    const auto minutes = wholeNumber(parts_.views.now() - record->startedAt) / 60;
    elapsed_->setText(QStringLiteral("专注 %1 分钟").arg(minutes));
}

// The first tick comes a full second after start(), so the time is brought up to date at once;
// otherwise the value from before hiding would show until then.
void PracticeStatusBar::showEvent(QShowEvent* event)
{
    Card::showEvent(event);
    refreshElapsed();
    ticker_.start();
}

void PracticeStatusBar::hideEvent(QHideEvent* event)
{
    ticker_.stop();
    Card::hideEvent(event);
}

} // namespace learnapp
