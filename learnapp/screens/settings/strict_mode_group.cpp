/*
 * Offers the strict mode switch together with a text saying whether the platform can honour it.
 * The two are independent: load() and strict() carry the stored choice in and out, while refresh()
 * asks for the lock port again and rewrites only the text.
 */
#include "learnapp/screens/settings/strict_mode_group.hpp"

#include "learnapp/platform/lock_port.hpp"
#include "learnapp/screens/common/style.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace learnapp {

// Keeps the function rather than a port pointer, because the port may not exist yet when the sheet
// is built; each refresh() asks anew. The availability text starts empty and is filled by the
// refresh() at the end.
StrictModeGroup::StrictModeGroup(std::function<const LockPort*()> lockPort, QWidget* parent)
    : QWidget(parent), lockPort_(std::move(lockPort)),
      strict_(style::toggle("settings.strict", QStringLiteral("使用正式评估模式"), style::ToggleStyle::switchBox)),
      availability_(style::note("settings.strictAvailability", QString()))
{
    auto* heading = style::heading("settings.strictHeading", QStringLiteral("屏幕限制"));
    auto* focusMode
        = style::note("settings.focusModeNote", QStringLiteral("专注模式限制常见快捷键、隐藏任务栏 / 顶部面板，并覆盖其他显示器。"
                                                               "系统级切换与手势需要正式评估模式。鼠标保留用于答题和密码输入。"));

    auto* column = style::column(this, 12);
    column->addWidget(heading);
    column->addWidget(strict_);
    column->addWidget(availability_);
    column->addWidget(focusMode);
    refresh();
}

void StrictModeGroup::load(bool strict) { strict_->setChecked(strict); }

bool StrictModeGroup::strict() const { return strict_->isChecked(); }

void StrictModeGroup::refresh()
{
    // Without the assessment session the switch still saves: a strict start is then refused with
    // its own message.
    const LockPort* lock = lockPort_();
    // A null port and a port without assessment support give the same second text. The null test
    // must come first, since the port is dereferenced after it.
    availability_->setText(lock && lock->assessmentAvailable()
                               ? QStringLiteral("本应用签名包含自动评估权限。正式模式仍须系统确认启动成功。")
                               : QStringLiteral("Linux 不提供系统自动评估模式。关闭此开关可使用专注模式。"));
}

} // namespace learnapp
