#include "learnapp/platform/sleep_watcher.hpp"

#include "learnapp/platform/lock_controller.hpp"

#include "support/fake_lock_client.hpp"
#include "support/private_bus.hpp"
#include "support/qt_wait.hpp"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using testsupport::spin;
using testsupport::waitUntil;

namespace {

// logind's manager as far as sleep goes: hands out delay inhibitors and announces sleep.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList inhibitArguments;
    std::vector<int> heldEnds; // our end of each inhibitor pipe

    ~FakeLogind() override
    {
        for (int fd : heldEnds) ::close(fd);
    }

    // Whether the client still holds the newest inhibitor: its end of the pipe is open.
    bool inhibitorHeld() const
    {
        if (heldEnds.empty()) return false;
        char byte;
        return ::read(heldEnds.back(), &byte, 1) < 0 && errno == EAGAIN;
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        inhibitArguments = {what, who, why, mode};
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return {};
        heldEnds.push_back(fds[0]);
        QDBusUnixFileDescriptor handed(fds[1]);
        ::close(fds[1]);
        return handed;
    }
};

void announceSleep(QDBusConnection& from, bool start)
{
    QDBusMessage signal
        = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
                                     QStringLiteral("PrepareForSleep"));
    signal << start;
    from.send(signal);
}

class SleepWatcherTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.running()) GTEST_SKIP() << "dbus-daemon is not available";
        logindBus = bus.connect("logind");
        ASSERT_TRUE(logindBus.registerObject("/org/freedesktop/login1", &logind, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(logindBus.registerService("org.freedesktop.login1"));
        strangerBus = bus.connect("stranger");
        appBus = bus.connect("app");
    }

    testsupport::PrivateBus bus;
    FakeLogind logind;
    QDBusConnection logindBus{QString()};
    QDBusConnection strangerBus{QString()};
    QDBusConnection appBus{QString()};
};

TEST_F(SleepWatcherTest, HoldsADelayInhibitorAndLetsItGoForTheSleep)
{
    learnapp::SleepWatcher watcher(appBus);
    int sleeps = 0, wakes = 0;
    bool heldWhenSleepReported = false;
    QObject::connect(&watcher, &learnapp::SleepWatcher::sleeping, [&] {
        ++sleeps;
        heldWhenSleepReported = logind.inhibitorHeld();
    });
    QObject::connect(&watcher, &learnapp::SleepWatcher::woke, [&] { ++wakes; });

    watcher.start();
    ASSERT_TRUE(waitUntil([&] { return watcher.holdsInhibitor(); }));
    EXPECT_EQ(logind.inhibitArguments.value(0), "sleep");
    EXPECT_EQ(logind.inhibitArguments.value(3), "delay");
    EXPECT_TRUE(logind.inhibitorHeld());

    announceSleep(logindBus, true);
    ASSERT_TRUE(waitUntil([&] { return sleeps == 1; }));
    EXPECT_TRUE(heldWhenSleepReported) << "the sleep must wait until it is recorded";
    EXPECT_FALSE(logind.inhibitorHeld());

    announceSleep(logindBus, false);
    ASSERT_TRUE(waitUntil([&] { return wakes == 1 && watcher.holdsInhibitor(); }));
    EXPECT_EQ(logind.heldEnds.size(), 2u);
    EXPECT_TRUE(logind.inhibitorHeld());

    watcher.stop();
    EXPECT_FALSE(logind.inhibitorHeld());
    announceSleep(logindBus, true);
    spin(200);
    EXPECT_EQ(sleeps, 1);
}

TEST_F(SleepWatcherTest, IgnoresSleepAnnouncedByAnyoneButLogind)
{
    learnapp::SleepWatcher watcher(appBus);
    int reports = 0;
    QObject::connect(&watcher, &learnapp::SleepWatcher::sleeping, [&] { ++reports; });
    QObject::connect(&watcher, &learnapp::SleepWatcher::woke, [&] { ++reports; });
    watcher.start();
    ASSERT_TRUE(waitUntil([&] { return watcher.holdsInhibitor(); }));

    announceSleep(strangerBus, true);
    announceSleep(strangerBus, false);
    spin(300);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(logind.inhibitorHeld());
}

TEST_F(SleepWatcherTest, TheLockRecordsSleepAndWakeOnlyWhileLocked)
{
    testsupport::FakeLockClient client;
    client.active = true;
    QMainWindow window;
    window.show();
    learnapp::LockController lock(client, window, std::make_unique<learnapp::UnavailableAssessmentBackend>(), appBus);

    announceSleep(logindBus, true);
    spin(200);
    EXPECT_TRUE(client.runtimeEvents.empty());

    lock.enterFocus();
    ASSERT_TRUE(waitUntil([&] { return logind.inhibitorHeld(); }));
    announceSleep(logindBus, true);
    announceSleep(logindBus, false);
    ASSERT_TRUE(waitUntil([&] { return client.runtimeEvents.size() == 2; }));
    const std::string detail = "收到 Linux 系统睡眠/唤醒通知。";
    EXPECT_EQ(client.runtimeEvents[0], std::make_pair(learnkit::AuditKind::systemSleep, detail));
    EXPECT_EQ(client.runtimeEvents[1], std::make_pair(learnkit::AuditKind::systemWake, detail));

    lock.restore();
    // Also a reply to the inhibit request of the wake still on its way is let go.
    EXPECT_TRUE(waitUntil([&] { return logind.heldEnds.size() == 2 && !logind.inhibitorHeld(); }));
}

} // namespace

#include "sleep_watcher_test.moc"
