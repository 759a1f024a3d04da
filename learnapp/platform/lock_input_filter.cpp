#include "learnapp/platform/lock_input_filter.hpp"

#include "learnapp/platform/lock_port.hpp"

#include <QKeyEvent>
#include <QMouseEvent>

namespace learnapp {
namespace {

bool holdsCommandModifier(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

LockInputVerdict keyVerdict(const QKeyEvent& key, bool gateOpen)
{
    if (key.key() == Qt::Key_Escape) return gateOpen ? LockInputVerdict::swallow : LockInputVerdict::exitRequest;
    if (!holdsCommandModifier(key.modifiers())) return LockInputVerdict::pass;
    if ((key.modifiers() & Qt::ControlModifier) && key.key() == Qt::Key_Q) return LockInputVerdict::quitRequest;
    return LockInputVerdict::swallow;
}

} // namespace

LockInputVerdict lockInputVerdict(const QEvent& event, bool protectedNow, bool gateOpen)
{
    if (!protectedNow) return LockInputVerdict::pass;
    switch (event.type()) {
    case QEvent::KeyPress: return keyVerdict(static_cast<const QKeyEvent&>(event), gateOpen);
    case QEvent::ShortcutOverride:
        // Announces a key press that follows: keys we take must not fire a menu shortcut first.
        return keyVerdict(static_cast<const QKeyEvent&>(event), gateOpen) == LockInputVerdict::pass ? LockInputVerdict::pass
                                                                                                    : LockInputVerdict::swallow;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton ? LockInputVerdict::pass
                                                                                 : LockInputVerdict::swallow;
    case QEvent::ContextMenu: return LockInputVerdict::swallow;
    default: return LockInputVerdict::pass;
    }
}

LockInputFilter::LockInputFilter(LockClient& client, std::function<bool()> isProtected, QObject* parent)
    : QObject(parent), client_(client), isProtected_(std::move(isProtected))
{
}

bool LockInputFilter::eventFilter(QObject*, QEvent* event)
{
    const LockInputVerdict verdict = lockInputVerdict(*event, isProtected_(), client_.isGateOpen());
    if (verdict == LockInputVerdict::pass) return false;
    // An accepted override tells Qt's shortcut map the key is taken.
    event->accept();
    if (verdict == LockInputVerdict::exitRequest) client_.requestExit(false);
    if (verdict == LockInputVerdict::quitRequest) client_.requestExit(true);
    return true;
}

} // namespace learnapp
