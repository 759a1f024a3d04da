#include "learnapp/platform/sleep_watcher.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace learnapp {
namespace {

const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

SleepWatcher::SleepWatcher(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

SleepWatcher::~SleepWatcher() { stop(); }

void SleepWatcher::start()
{
    if (watching_ || !bus_.isConnected()) return;
    watching_ = bus_.connect(login1Service, login1Path, login1Manager, QStringLiteral("PrepareForSleep"), this,
                             SLOT(prepareForSleep(bool)));
    if (watching_) takeInhibitor();
}

void SleepWatcher::stop()
{
    if (!watching_) return;
    bus_.disconnect(login1Service, login1Path, login1Manager, QStringLiteral("PrepareForSleep"), this,
                    SLOT(prepareForSleep(bool)));
    watching_ = false;
    ++inhibitRequest_; // a reply still on its way is dropped
    inhibitor_ = QDBusUnixFileDescriptor();
}

void SleepWatcher::prepareForSleep(bool start)
{
    if (!watching_) return;
    if (start) {
        Q_EMIT sleeping();
        ++inhibitRequest_;
        inhibitor_ = QDBusUnixFileDescriptor(); // closing our descriptor lets the sleep go on
    } else {
        Q_EMIT woke();
        if (watching_ && !inhibitor_.isValid()) takeInhibitor();
    }
}

void SleepWatcher::takeInhibitor()
{
    QDBusMessage call = QDBusMessage::createMethodCall(login1Service, login1Path, login1Manager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("FocusDesk") << QStringLiteral("记录睡眠事件后再进入睡眠")
         << QStringLiteral("delay");
    const unsigned request = ++inhibitRequest_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher* call) {
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
        if (request == inhibitRequest_ && reply.isValid()) inhibitor_ = reply.value();
        call->deleteLater();
    });
}

} // namespace learnapp
