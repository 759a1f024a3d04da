/*
 * Checks on two levels which input gets through while the lock is on. A table hands single events
 * to lockInputVerdict(), once as protected and once not. The fixture installs a LockInputFilter on
 * the application and sends events to a real line edit, so a verdict shows as changed or unchanged
 * text and as requests recorded by the client.
 */
#include "learnapp/platform/lock_input_filter.hpp"

#include "support/fake_lock_client.hpp"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using learnapp::LockInputVerdict;

namespace {

// Returns the base type so that key, mouse, wheel and menu events fit in one table. The type
// argument lets the same key appear as a press, a release or a ShortcutOverride.
std::unique_ptr<QEvent> key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QString text = {},
                            QEvent::Type type = QEvent::KeyPress)
{
    return std::make_unique<QKeyEvent>(type, code, modifiers, text);
}

// The button is passed both as the cause and as the buttons held down; NoButton for both gives a
// plain move.
std::unique_ptr<QEvent> mouse(QEvent::Type type, Qt::MouseButton button)
{
    return std::make_unique<QMouseEvent>(type, QPointF(5, 5), QPointF(5, 5), button, button, Qt::NoModifier);
}

// One event with the verdict expected under protection. It needs no second verdict, since without
// protection the answer is pass for each row.
struct VerdictCase {
    const char* name;
    std::unique_ptr<QEvent> event;
    // Matters for Escape: with no gate it asks for the exit, with the gate already open it is
    // swallowed.
    bool gateOpen;
    LockInputVerdict whileProtected;
};

TEST(LockInputVerdict, DecidesEveryKindOfInput)
{
    // A plain array, because the rows own their events through unique_ptr and cannot be copied
    // into a vector from an initialiser list. Among key presses, Shift, AltGr and keypad modifiers
    // belong to typing and pass, while Ctrl, Alt and Meta are swallowed except for Ctrl+Q. Qt
    // sends ShortcutOverride ahead of a press, so swallowing it for Escape and Ctrl+Q leaves the
    // request to the press alone.
    VerdictCase cases[] = {
        {"plain letter", key(Qt::Key_A, Qt::NoModifier, "a"), false, LockInputVerdict::pass},
        {"shifted letter", key(Qt::Key_A, Qt::ShiftModifier, "A"), false, LockInputVerdict::pass},
        {"AltGr character", key(Qt::Key_At, Qt::GroupSwitchModifier, "@"), false, LockInputVerdict::pass},
        {"keypad digit", key(Qt::Key_5, Qt::KeypadModifier, "5"), false, LockInputVerdict::pass},
        {"function key", key(Qt::Key_F5), false, LockInputVerdict::pass},
        {"escape, no gate", key(Qt::Key_Escape), false, LockInputVerdict::exitRequest},
        {"escape, gate open", key(Qt::Key_Escape), true, LockInputVerdict::swallow},
        {"ctrl+q", key(Qt::Key_Q, Qt::ControlModifier), false, LockInputVerdict::quitRequest},
        {"ctrl+shift+q", key(Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier), false, LockInputVerdict::quitRequest},
        {"ctrl+c", key(Qt::Key_C, Qt::ControlModifier), false, LockInputVerdict::swallow},
        {"ctrl+v", key(Qt::Key_V, Qt::ControlModifier), false, LockInputVerdict::swallow},
        {"alt+tab", key(Qt::Key_Tab, Qt::AltModifier), false, LockInputVerdict::swallow},
        {"alt+f4", key(Qt::Key_F4, Qt::AltModifier), false, LockInputVerdict::swallow},
        {"alt+q", key(Qt::Key_Q, Qt::AltModifier), false, LockInputVerdict::swallow},
        {"meta+d", key(Qt::Key_D, Qt::MetaModifier), false, LockInputVerdict::swallow},
        {"ctrl+alt+left", key(Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier), false, LockInputVerdict::swallow},
        {"override of ctrl+q", key(Qt::Key_Q, Qt::ControlModifier, {}, QEvent::ShortcutOverride), false,
         LockInputVerdict::swallow},
        {"override of escape", key(Qt::Key_Escape, Qt::NoModifier, {}, QEvent::ShortcutOverride), false,
         LockInputVerdict::swallow},
        {"override of a letter", key(Qt::Key_A, Qt::NoModifier, "a", QEvent::ShortcutOverride), false, LockInputVerdict::pass},
        {"key release of ctrl+c", key(Qt::Key_C, Qt::ControlModifier, {}, QEvent::KeyRelease), false, LockInputVerdict::pass},
        {"left press", mouse(QEvent::MouseButtonPress, Qt::LeftButton), false, LockInputVerdict::pass},
        {"left double click", mouse(QEvent::MouseButtonDblClick, Qt::LeftButton), false, LockInputVerdict::pass},
        {"right press", mouse(QEvent::MouseButtonPress, Qt::RightButton), false, LockInputVerdict::swallow},
        {"right release", mouse(QEvent::MouseButtonRelease, Qt::RightButton), false, LockInputVerdict::swallow},
        {"middle press", mouse(QEvent::MouseButtonPress, Qt::MiddleButton), false, LockInputVerdict::swallow},
        {"back button", mouse(QEvent::MouseButtonPress, Qt::BackButton), false, LockInputVerdict::swallow},
        {"mouse move", mouse(QEvent::MouseMove, Qt::NoButton), false, LockInputVerdict::pass},
        {"context menu", std::make_unique<QContextMenuEvent>(QContextMenuEvent::Keyboard, QPoint(1, 1)), false,
         LockInputVerdict::swallow},
        {"scrolling",
         std::make_unique<QWheelEvent>(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                       Qt::NoScrollPhase, false),
         false, LockInputVerdict::pass},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(learnapp::lockInputVerdict(*c.event, true, c.gateOpen), c.whileProtected) << c.name;
        // The same event and gate again with protection off, so a difference can come only from
        // that argument.
        EXPECT_EQ(learnapp::lockInputVerdict(*c.event, false, c.gateOpen), LockInputVerdict::pass)
            << c.name << " with nothing protected";
    }
}

// The filter installed on the application, with real widgets behind it.
class LockInputFilterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads protectedNow when it is called, so a test can switch protection off
        // after the filter is installed.
        filter = std::make_unique<learnapp::LockInputFilter>(client, [this] { return protectedNow; });
        qApp->installEventFilter(filter.get());
        // Gives the field something to lose, and leaves the cursor at the end so that typed text
        // is appended.
        field.setText("x");
    }
    // Stops the filtering while the client and the field still exist.
    void TearDown() override { qApp->removeEventFilter(filter.get()); }

    // Sends the press to the field by way of the application's filters. No ShortcutOverride or
    // release goes with it, so each call is judged once.
    void press(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(&field, &event);
    }

    testsupport::FakeLockClient client;
    bool protectedNow = true;
    QLineEdit field;
    std::unique_ptr<learnapp::LockInputFilter> filter;
};

TEST_F(LockInputFilterTest, TypingAndCompositionReachTheAnswerFieldWhileShortcutsDoNot)
{
    press(Qt::Key_B, Qt::NoModifier, "b");
    press(Qt::Key_C, Qt::ShiftModifier, "C");
    QInputMethodEvent composed;
    // Composed text arrives as an input method event rather than a key press, so it has to get
    // past the filter on its own account.
    composed.setCommitString(QStringLiteral("题"));
    QApplication::sendEvent(&field, &composed);
    EXPECT_EQ(field.text(), QStringLiteral("xbC题"));

    press(Qt::Key_A, Qt::ControlModifier);     // select all
    press(Qt::Key_Backspace, Qt::AltModifier); // would erase a word
    press(Qt::Key_Z, Qt::ControlModifier);     // undo
    EXPECT_EQ(field.text(), QStringLiteral("xbC题"));
    // Swallowed shortcuts are dropped silently; only Escape and Ctrl+Q turn into requests.
    EXPECT_TRUE(client.calls.empty());
}

TEST_F(LockInputFilterTest, EscapeAndCtrlQAskForTheGateOnceEach)
{
    press(Qt::Key_Escape);
    press(Qt::Key_Q, Qt::ControlModifier);
    // From here Escape is swallowed, so the third press adds nothing and the list keeps its two
    // entries.
    client.gateOpen = true;
    press(Qt::Key_Escape);
    EXPECT_EQ(client.calls, (std::vector<std::string>{"requestExit", "requestExit(quit)"}));
}

TEST_F(LockInputFilterTest, NothingIsTakenWhileUnprotected)
{
    protectedNow = false;
    press(Qt::Key_Escape);
    press(Qt::Key_Q, Qt::ControlModifier);
    press(Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A now reaches the field and selects its only character, "x", so this press leaves it
    // empty.
    press(Qt::Key_Backspace);
    EXPECT_TRUE(client.calls.empty());
    EXPECT_EQ(field.text(), QString());
}

} // namespace
