/*
 * Drives LockController with a real main window, a client that records the calls it gets, and a
 * backend whose assessment sessions report only what the test tells them to. The first tests cover
 * focus mode by itself: locking the window, giving it back, and what counts as protected. The
 * later ones follow strict mode, where beginAssessment() opens a session, its begin callback
 * brings focus mode and an authorised end takes it off. Callbacks act on a later turn of the main
 * loop, so a test settles between a report and its effect.
 */
#include "learnapp/platform/lock_controller.hpp"

#include "support/fake_assessment_backend.hpp"
#include "support/fake_lock_client.hpp"
#include "support/qt_wait.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <thread>

using testsupport::spin;

namespace {

class LockControllerTest : public testing::Test {
protected:
    LockControllerTest()
    {
        // The window takes ownership of the field and deletes it, which is why the member is a
        // plain pointer.
        window.setCentralWidget(field);
        window.menuBar()->addMenu("编辑");
        window.resize(700, 500); // fits the test screen, so restoring needs no refitting
        window.show();
        // Pending events are handled first so that the geometry saved next is the one the shown
        // window has settled on.
        QApplication::processEvents();
        originalGeometry = window.geometry();
    }

    // Settles queued work (assessment callbacks are handed to the main loop).
    static void settle() { spin(50); }

    // sendEvent() passes through the event filters of the application before the field, so an
    // installed lock filter sees the key first.
    void pressCtrlQ()
    {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
        QApplication::sendEvent(field, &event);
    }

    // Asks the native window handle for its flags, which exists because the constructor has shown
    // the window. All four signs have to hold together: frameless, on top, full screen and no menu
    // bar.
    bool windowLocked() const
    {
        const Qt::WindowFlags flags = window.windowHandle()->flags();
        return (flags & Qt::FramelessWindowHint) && (flags & Qt::WindowStaysOnTopHint) && window.isFullScreen()
               && !window.menuBar()->isVisible();
    }

    testsupport::FakeLockClient client;
    testsupport::AssessmentScript script;
    QMainWindow window;
    QLineEdit* field = new QLineEdit;
    QRect originalGeometry;
    // Declared last because it is given client, window and script: it is built after them and
    // destroyed before them. It is also built before the constructor body shows the window. The
    // connection name is not registered, so the object is not connected to any bus.
    learnapp::LockController lock{client, window, std::make_unique<testsupport::FakeAssessmentBackend>(script),
                                  QDBusConnection(QStringLiteral("no bus"))};
};

TEST_F(LockControllerTest, FocusModeLocksTheWindowAndRestoreGivesItBack)
{
    lock.enterFocus();
    EXPECT_TRUE(lock.focusApplied());
    EXPECT_TRUE(windowLocked());
    EXPECT_TRUE(lock.monitoringForeground());
    EXPECT_TRUE(lock.isProtected());
    pressCtrlQ();
    // The key arrives at the client as a request to quit; the window itself stays locked.
    EXPECT_EQ(client.calls, (std::vector<std::string>{"requestExit(quit)"}));

    lock.setAuthorizedEnd(true);
    lock.restore();
    QApplication::processEvents();
    EXPECT_FALSE(lock.focusApplied());
    // restore() uses up the authorisation together with focus mode, so it cannot carry over to the
    // next lock.
    EXPECT_FALSE(lock.authorizedEnd());
    EXPECT_FALSE(lock.monitoringForeground());
    EXPECT_FALSE(lock.isProtected());
    EXPECT_FALSE(window.windowHandle()->flags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_TRUE(window.menuBar()->isVisible());
    EXPECT_EQ(window.geometry(), originalGeometry);
    pressCtrlQ(); // the input filter is gone with focus mode
    EXPECT_EQ(client.calls.size(), 1u);
}

TEST_F(LockControllerTest, SecondEnterFocusKeepsTheFirstSavedState)
{
    lock.enterFocus();
    // The window is already full screen without its menu bar here; saving that state again would
    // make restore() return to it.
    lock.enterFocus();
    lock.restore();
    QApplication::processEvents();
    EXPECT_EQ(window.geometry(), originalGeometry);
    EXPECT_TRUE(window.menuBar()->isVisible());
}

TEST_F(LockControllerTest, RestoreWithoutFocusModeLeavesTheWindowAlone)
{
    window.setWindowState(Qt::WindowMaximized);
    QApplication::processEvents();
    lock.setAuthorizedEnd(true);
    lock.restore();
    // Without focus mode restore() has nothing to undo and leaves the authorisation standing too,
    // unlike after a real lock.
    EXPECT_TRUE(lock.authorizedEnd());
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(window.menuBar()->isVisible());
}

TEST_F(LockControllerTest, ProtectedWhileAnythingHoldsTheSession)
{
    EXPECT_FALSE(lock.isProtected());
    client.starting = true;
    EXPECT_TRUE(lock.isProtected());
    client.starting = false;
    client.active = true;
    EXPECT_TRUE(lock.isProtected());
    client.active = false;
    lock.beginAssessment(); // held, not yet begun: no focus mode, yet protected
    EXPECT_FALSE(lock.focusApplied());
    EXPECT_TRUE(lock.isProtected());
}

TEST_F(LockControllerTest, FocusReportsNeedAnActiveSession)
{
    lock.enterFocus();
    // Minimising takes the window away during focus mode, but client.active is false, so no loss
    // is reported.
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_TRUE(client.lossDetails.empty());
    lock.restore();
}

// Strict mode ---------------------------------------------------------------------------------

TEST_F(LockControllerTest, WithoutAssessmentModeAStrictStartIsRefused)
{
    client.starting = true;
    // A second controller on the same client and window, with a backend that offers no
    // assessments; the fixture's own controller stays idle.
    learnapp::LockController linuxLock(client, window, std::make_unique<learnapp::UnavailableAssessmentBackend>(),
                                       QDBusConnection(QStringLiteral("no bus")));
    EXPECT_FALSE(linuxLock.assessmentAvailable());
    linuxLock.beginAssessment();
    // The refusal is reported within the call itself, so no settling is needed before this check.
    EXPECT_EQ(client.calls, (std::vector<std::string>{"lockFailed:缺少系统自动评估模式（Linux 不提供），未启动。"}));
    EXPECT_FALSE(linuxLock.assessmentHeld());
    EXPECT_FALSE(linuxLock.focusApplied());
}

TEST_F(LockControllerTest, FocusModeFollowsTheBeginningOfTheAssessment)
{
    client.starting = true;
    lock.beginAssessment();
    // Finds a session already held and must neither open a second one nor begin the first again.
    lock.beginAssessment();
    ASSERT_EQ(script.sessions.size(), 1u);
    EXPECT_EQ(script.sessions[0]->begins, 1);
    EXPECT_TRUE(lock.assessmentHeld());

    script.sessions[0]->reportDidBegin();
    EXPECT_FALSE(lock.focusApplied()) << "callbacks act on a later turn of the main loop";
    settle();
    EXPECT_TRUE(lock.focusApplied());
    EXPECT_TRUE(windowLocked());
    EXPECT_EQ(client.calls, (std::vector<std::string>{"didLock"}));
}

TEST_F(LockControllerTest, CallbacksFromAnotherThreadRunOnTheMainThread)
{
    lock.beginAssessment();
    // Joined at once, so the report is made entirely on the other thread before settle() lets the
    // main loop act on it.
    std::thread([session = script.sessions[0]] { session->reportDidBegin(); }).join();
    settle();
    EXPECT_TRUE(lock.focusApplied());
    EXPECT_EQ(client.calls, (std::vector<std::string>{"didLock"}));
}

TEST_F(LockControllerTest, AFailedBeginAtAStartLeavesTheDesktopUnlocked)
{
    client.starting = true;
    lock.beginAssessment();
    script.sessions[0]->reportFailedToBegin("权限不足");
    settle();
    EXPECT_FALSE(lock.assessmentHeld());
    // At a start focus mode was never applied, so after the failure there is no window to give
    // back.
    EXPECT_FALSE(lock.focusApplied());
    EXPECT_EQ(client.calls, (std::vector<std::string>{"lockFailed:正式评估模式未能启动：权限不足"}));
}

TEST_F(LockControllerTest, AFailedBeginDuringAResumeKeepsTheDesktopCovered)
{
    // Active and interrupted together describe a session being resumed. Focus mode is already on
    // from before, and a failed begin must not take it off.
    client.active = client.interrupted = true;
    lock.enterFocus();
    lock.beginAssessment();
    script.sessions[0]->reportFailedToBegin("权限不足");
    settle();
    EXPECT_FALSE(lock.assessmentHeld());
    EXPECT_TRUE(lock.focusApplied());
    EXPECT_TRUE(windowLocked());
    EXPECT_EQ(client.calls, (std::vector<std::string>{"lockFailed:正式评估模式未能启动：权限不足"}));
    lock.restore();
}

TEST_F(LockControllerTest, AnInterruptionEndsTheSessionAndAsksForAResume)
{
    lock.beginAssessment();
    auto session = script.sessions[0];
    session->reportDidBegin();
    settle();
    session->reportInterrupted("系统中断");
    settle();
    // The controller asks the session to end as soon as it hears of the interruption; the test
    // calls no endAssessment().
    EXPECT_EQ(session->ends, 1);
    EXPECT_TRUE(lock.assessmentHeld()) << "held until the end callback";
    session->reportDidEnd();
    settle();
    EXPECT_FALSE(lock.assessmentHeld());
    EXPECT_TRUE(lock.focusApplied());
    EXPECT_EQ(client.calls, (std::vector<std::string>{"didLock", "assessmentInterrupted:系统中断", "requestResume"}));

    lock.beginAssessment(); // the resume begins a new session
    // Possible because the end callback released the first session; while one is held, a further
    // begin opens nothing.
    EXPECT_EQ(script.sessions.size(), 2u);
    lock.restore();
}

TEST_F(LockControllerTest, AnUnexpectedEndInterruptsTheSession)
{
    lock.beginAssessment();
    script.sessions[0]->reportDidBegin();
    settle();
    // Neither an authorisation nor endAssessment() came before, so this end is treated as an
    // interruption and the desktop stays covered.
    script.sessions[0]->reportDidEnd();
    settle();
    EXPECT_EQ(client.calls, (std::vector<std::string>{"didLock", "assessmentInterrupted:评估会话意外结束", "requestResume"}));
    EXPECT_TRUE(lock.focusApplied());
    lock.restore();
}

TEST_F(LockControllerTest, TheAuthorisedEndUnlocksOnlyWhenTheAssessmentHasEnded)
{
    lock.beginAssessment();
    auto session = script.sessions[0];
    session->reportDidBegin();
    settle();

    // Set before the end is requested, so that the end callback finds it and unlocks instead of
    // asking for a resume.
    lock.setAuthorizedEnd(true);
    lock.endAssessment();
    settle();
    EXPECT_EQ(session->ends, 1);
    // The request alone changes nothing on the desktop: until the end callback arrives the window
    // stays locked and protected.
    EXPECT_TRUE(lock.focusApplied());
    EXPECT_TRUE(lock.isProtected());

    session->reportDidEnd();
    settle();
    EXPECT_FALSE(lock.assessmentHeld());
    EXPECT_FALSE(lock.focusApplied());
    EXPECT_FALSE(lock.authorizedEnd());
    EXPECT_FALSE(lock.isProtected());
    EXPECT_EQ(client.calls, (std::vector<std::string>{"didLock", "didUnlock"}));
}

} // namespace
