#pragma once

#include <QObject>

namespace learnapp {

// Gathers change signals (of the components a screen shows, say) into one announcement per turn of the
// event loop: an operation that changes several components is shown once it is whole, never halfway.
class TurnChanges final : public QObject {
    Q_OBJECT

public:
    explicit TurnChanges(QObject* parent) : QObject(parent) {}

    template <class Sender, class Signal>
    TurnChanges& follow(const Sender& sender, Signal signal)
    {
        connect(&sender, signal, this, &TurnChanges::gather);
        return *this;
    }

    // Announces in the next turn, once for all that come before it.
    void gather();
    // Announces now, with what was gathered before.
    void announceNow();

Q_SIGNALS:
    void changed();

private:
    bool queued_ = false;
};

} // namespace learnapp
