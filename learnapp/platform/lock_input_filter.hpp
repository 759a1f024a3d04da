#pragma once

#include <QObject>

#include <functional>

class QEvent;

namespace learnapp {

class LockClient;

enum class LockInputVerdict {
    pass,        // deliver unchanged
    swallow,     // drop the event
    exitRequest, // drop it and ask for the exit gate
    quitRequest, // drop it and ask for the exit gate, quitting afterwards
};

// What happens to one input event while the lock-down may be in force. Plain typing (with Shift,
// or AltGr, which is not Alt on X11) passes; Escape, Ctrl+Q, every other Ctrl/Alt/Meta
// combination and every mouse button but the left one are taken away from the student.
LockInputVerdict lockInputVerdict(const QEvent& event, bool protectedNow, bool gateOpen);

// Application-wide event filter applying lockInputVerdict. Input-method composition never reaches
// it: the platform input context consumes those keys before Qt makes events of them.
class LockInputFilter final : public QObject {
public:
    LockInputFilter(LockClient& client, std::function<bool()> isProtected, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LockClient& client_;
    std::function<bool()> isProtected_;
};

} // namespace learnapp
