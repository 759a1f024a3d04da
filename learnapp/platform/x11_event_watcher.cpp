/*
 * Turns raw X events into one Qt signal by sitting in the application's native event filter and
 * comparing each event's window and atom with those given at construction. It does not select
 * events at the server, so whoever creates a watcher must see that the window's events reach this
 * connection, as watchDesktopSwitches() does for the root window.
 */
#include "learnapp/platform/x11_event_watcher.hpp"
#include "learnapp/platform/x11_connection.hpp"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>

namespace learnapp::x11 {

EventWatcher::EventWatcher(unsigned window, const std::vector<const char*>& properties, bool configures, QObject* parent)
    : QObject(parent), configures_(configures)
{
    xcb_connection_t* c = connection();
    if (!c) return;
    window_ = window;
    for (const char* name : properties) properties_.push_back(atom(c, name));
    qGuiApp->installNativeEventFilter(this);
}

EventWatcher::~EventWatcher()
{
    if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

bool EventWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // window_ stays 0 when there was no connection at construction, which switches the filter off.
    if (eventType != "xcb_generic_event_t" || !window_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it off lets those match too.
    switch (event->response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY:
        if (configures_ && static_cast<const xcb_configure_notify_event_t*>(message)->window == window_) Q_EMIT happened();
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->window == window_ && std::find(properties_.begin(), properties_.end(), property->atom) != properties_.end())
            Q_EMIT happened();
        break;
    }
    default: break;
    }
    // False passes the event on to Qt, matched or not.
    return false;
}

} // namespace learnapp::x11
