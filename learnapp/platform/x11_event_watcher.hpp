#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <vector>

namespace learnapp::x11 {

// Signals each event the X server reports about one window of the kinds asked for: a change of one
// of its `properties`, and with `configures` a change of its place or size. Emitted before Qt
// handles the event. Does nothing when not on X11.
class EventWatcher final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    EventWatcher(unsigned window, const std::vector<const char*>& properties, bool configures, QObject* parent = nullptr);
    ~EventWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void happened();

private:
    unsigned window_ = 0;
    std::vector<unsigned> properties_;
    bool configures_ = false;
};

} // namespace learnapp::x11
