#pragma once

// A main window with an answer field and a menu bar, shown and active on a real X server, and the
// lock-down controller over it.
#include "learnapp/platform/lock_controller.hpp"

#include "support/fake_lock_client.hpp"
#include "support/qt_wait.hpp"
#include "support/x11_test_display.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

namespace testsupport {

// Long enough for the window manager to have acted on everything we asked.
constexpr int settleMilliseconds = 2500;

class LockWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under tests/support/with-x-session.sh";
        window.setCentralWidget(answer);
        window.menuBar()->addMenu("编辑");
        window.resize(1180, 830);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(testsupport::waitUntil([&] { return window.isActiveWindow(); }));
        answer->setFocus();
        normalGeometry = window.geometry();
        client.active = true;
    }

    void TearDown() override
    {
        lock.restore();
        testsupport::spin(300);
    }

    QString windowId() const { return QString::number(window.winId()); }

    void enterFocusAndSettle()
    {
        lock.enterFocus();
        testsupport::spin(settleMilliseconds);
        ASSERT_TRUE(lock.isPracticeForeground());
    }

    testsupport::FakeLockClient client;
    QMainWindow window;
    QLineEdit* answer = new QLineEdit;
    QRect normalGeometry;
    learnapp::LockController lock{client, window, std::make_unique<learnapp::UnavailableAssessmentBackend>(),
                                  QDBusConnection(QStringLiteral("no bus"))};
};

} // namespace testsupport
