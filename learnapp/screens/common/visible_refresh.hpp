#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace learnapp {

// Redraws one part of a screen when what it shows has changed, and only while that part is on
// screen. The signals it follows mark the part stale; a visible part redraws once on the next turn
// of the event loop however many signals came, a hidden one when it is next shown, before it is
// painted. A part starts stale: it draws itself when first shown. Parts waiting for their turn draw
// while the turn is short: once it has run long, the rest wait for the next, so that input and
// painting get through between them.
// A part made on an owner already shown draws on the next turn.
class VisibleRefresh final : public QObject {
    Q_OBJECT

public:
    // `name` lets tests find the part's refresh among the owner's children.
    VisibleRefresh(QWidget& owner, const char* name, std::function<void()> redraw);

    template <class Sender, class Signal>
    VisibleRefresh& follow(const Sender& sender, Signal signal)
    {
        connect(&sender, signal, this, &VisibleRefresh::markStale);
        return *this;
    }

    // For a sender that already gathers a turn's changes into one announcement (the controller's
    // changed()): a visible part that takes input redraws at once rather than one turn later.
    template <class Sender, class Signal>
    VisibleRefresh& followTurns(const Sender& sender, Signal signal)
    {
        connect(&sender, signal, this, &VisibleRefresh::markStaleNow);
        return *this;
    }

    // For a part whose figures may still be on their way from another thread (`atHand` says whether
    // they are there): while it takes no input it waits for them rather than holding its turn up,
    // and draws when `arrived` comes, when it takes input again, or at its next showing.
    template <class Sender, class Signal>
    VisibleRefresh& waitWhileCovered(std::function<bool()> atHand, const Sender& sender, Signal arrived)
    {
        atHand_ = std::move(atHand);
        connect(&sender, arrived, this, [this] {
            if (stale_) markStale();
        });
        return *this;
    }

    // What is shown may be out of date: redrawn on the next turn, or when shown.
    void markStale();
    // The same, redrawn at once when visible and enabled.
    void markStaleNow();
    // Draws at once, also before the owner is first shown: a sheet sizes itself to what it shows.
    void drawNow();
    // For a part whose drawing is long: shown stale, it draws on a later turn rather than in the one
    // that shows it (that turn has made the owner or switched screens), also when a gathered
    // announcement comes in that turn; its owner is not painted before its parts so held are drawn.
    VisibleRefresh& drawAfterShowing()
    {
        afterShowing_ = true;
        return *this;
    }

    bool stale() const { return stale_; }
    // Whether parts wait for a turn of their own to draw.
    static bool partsWaiting();
    // How many times the part was drawn.
    int redraws() const { return redraws_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redrawIfSeen();
    // Shown already and taking no input, it leaves drawing until its figures are there.
    bool waitsForFigures() const;
    // Draws the parts waiting for their turn while the turn is short, and asks for another turn for
    // the rest.
    static void drawWaiting();
    static void askForTurn();
    static void postDrawing();

    QWidget& owner_;
    std::function<void()> redraw_;
    std::function<bool()> atHand_;
    bool stale_ = true;
    bool queued_ = false;
    bool afterShowing_ = false;
    bool heldFromPainting_ = false;
    int redraws_ = 0;
};

} // namespace learnapp
