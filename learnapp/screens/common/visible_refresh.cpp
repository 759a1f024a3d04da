#include "learnapp/screens/common/visible_refresh.hpp"

#include "learnapp/screens/common/turn_pacing.hpp"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <deque>

namespace learnapp {

namespace {

using TurnClock = std::chrono::steady_clock;

// Work beyond this in one turn of the event loop is felt (a frame and a half at 60 Hz).
constexpr auto turnBudget = std::chrono::milliseconds(25);

struct WaitingParts {
    std::deque<QPointer<VisibleRefresh>> parts;
    bool turnAsked = false;
    TurnPacing pacing;
};

WaitingParts& waiting()
{
    static WaitingParts parts;
    return parts;
}

// Several parts of one owner may be held from painting at once: it paints again once the last of
// them is drawn, rather than with the others still undrawn.
constexpr const char* heldParts = "visibleRefresh.heldParts";

void holdPainting(QWidget& owner)
{
    const int held = owner.property(heldParts).toInt();
    if (held == 0) owner.setUpdatesEnabled(false);
    owner.setProperty(heldParts, held + 1);
}

void releasePainting(QWidget& owner)
{
    const int held = owner.property(heldParts).toInt() - 1;
    owner.setProperty(heldParts, held);
    if (held == 0) owner.setUpdatesEnabled(true);
}

} // namespace

VisibleRefresh::VisibleRefresh(QWidget& owner, const char* name, std::function<void()> redraw)
    : QObject(&owner), owner_(owner), redraw_(std::move(redraw))
{
    setObjectName(QString::fromUtf8(name));
    owner_.installEventFilter(this);
    // Made on an owner already shown (the last part of a screen made in parts), no showing is to come.
    if (owner_.isVisible()) markStale();
}

void VisibleRefresh::markStale()
{
    stale_ = true;
    if (queued_ || !owner_.isVisible()) return;
    queued_ = true;
    waiting().parts.emplace_back(this);
    askForTurn();
}

bool VisibleRefresh::partsWaiting() { return !waiting().parts.empty(); }

void VisibleRefresh::askForTurn()
{
    auto& w = waiting();
    if (w.turnAsked || w.parts.empty()) return;
    w.turnAsked = true;
    // Asked for from the turn after this one: what is posted by then (input, painting, the rest of
    // a long turn's work) goes first, so that a turn of drawing never shares one with a paint.
    QMetaObject::invokeMethod(qApp, &VisibleRefresh::postDrawing, Qt::QueuedConnection);
}

void VisibleRefresh::postDrawing()
{
    waiting().pacing.asked();
    QMetaObject::invokeMethod(qApp, &VisibleRefresh::drawWaiting, Qt::QueuedConnection);
}

void VisibleRefresh::drawWaiting()
{
    auto& w = waiting();
    // Posted work that ran before this turn may have been long (the records arriving, a sheet made).
    if (w.pacing.waitAnotherTurn()) return postDrawing();
    w.turnAsked = false;
    const auto started = TurnClock::now();
    bool drawn = false;
    // The next part is taken to last as long as the longest drawn in this turn so far.
    auto longest = TurnClock::duration::zero();
    while (!w.parts.empty()) {
        const auto partStarted = TurnClock::now();
        if (drawn && partStarted - started + longest >= turnBudget) break;
        const QPointer<VisibleRefresh> part = w.parts.front();
        w.parts.pop_front();
        if (!part) continue;
        part->queued_ = false;
        if (part->waitsForFigures()) continue;
        drawn = true;
        part->redrawIfSeen();
        longest = std::max(longest, TurnClock::now() - partStarted);
    }
    askForTurn();
}

void VisibleRefresh::markStaleNow()
{
    stale_ = true;
    // At once keeps controls in step with the input that follows. A part taking no input (under a
    // sheet) waits for its turn like the rest; one shown in this turn and drawing after it keeps its turn.
    if (heldFromPainting_) return;
    if (!owner_.isEnabled()) return markStale();
    redrawIfSeen();
}

void VisibleRefresh::drawNow()
{
    stale_ = false;
    ++redraws_;
    redraw_();
    if (heldFromPainting_) {
        heldFromPainting_ = false;
        releasePainting(owner_);
    }
}

void VisibleRefresh::redrawIfSeen()
{
    if (stale_ && owner_.isVisible()) drawNow();
}

bool VisibleRefresh::waitsForFigures() const { return atHand_ && !heldFromPainting_ && !owner_.isEnabled() && !atHand_(); }

bool VisibleRefresh::eventFilter(QObject* watched, QEvent* event)
{
    // Taking input again: what it shows must be current before the student acts on it.
    if (watched == &owner_ && event->type() == QEvent::EnabledChange && atHand_ && owner_.isEnabled()) redrawIfSeen();
    if (watched == &owner_ && event->type() == QEvent::Show) {
        if (!afterShowing_) {
            redrawIfSeen();
        } else if (stale_) {
            // Painting already asked for in this turn would show the part undrawn.
            if (!heldFromPainting_) holdPainting(owner_);
            heldFromPainting_ = true;
            markStale();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace learnapp
