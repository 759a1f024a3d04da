/*
 * Finds out which virtual desktop a window is on, asks for it to be moved, and watches for
 * switches, over the application's own X connection. The query compares a number published on the
 * root window with one published on the window itself. A move is a message to the root window, so
 * it takes effect when the window manager acts on it, not when the call returns. Without a
 * connection the query answers true, the move does nothing and the watcher stays silent.
 */
#include "learnapp/platform/x11_desktop.hpp"
#include "learnapp/platform/x11_connection.hpp"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace learnapp::x11 {
namespace {

xcb_window_t rootWindow(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// An absent property and one of another type or format both give nullopt, because cardinals()
// returns an empty list for either.
std::optional<std::uint32_t> cardinal(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    const auto values = cardinals(c, window, property, 1);
    if (values.empty()) return std::nullopt;
    return values.front();
}

} // namespace

bool connected() { return connection() != nullptr; }

bool onCurrentDesktop(const QWindow& window)
{
    xcb_connection_t* c = connection();
    if (!c) return true;
    const auto current = cardinal(c, rootWindow(c), atom(c, "_NET_CURRENT_DESKTOP"));
    const auto own = cardinal(c, xcb_window_t(window.winId()), atom(c, "_NET_WM_DESKTOP"));
    constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
    // With desktop 2 shown, a window on 2 or on 0xFFFFFFFF gives true and a window on 1 gives
    // false.
    return !current || !own || *own == allDesktops || *own == *current;
}

void setOnAllDesktops(const QWindow& window, bool all)
{
    xcb_connection_t* c = connection();
    if (!c) return;
    const xcb_window_t root = rootWindow(c);
    constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
    // Going back needs a real desktop number, so the shown one is read now; if it cannot be read,
    // the window goes to desktop 0.
    const std::uint32_t desktop = all ? allDesktops : cardinal(c, root, atom(c, "_NET_CURRENT_DESKTOP")).value_or(0);
    // The window manager moves a mapped window between desktops on this request (EWMH).
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window.winId());
    message.type = atom(c, "_NET_WM_DESKTOP");
    message.data.data32[0] = desktop;
    message.data.data32[1] = 1; // from an application
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

std::unique_ptr<EventWatcher> watchDesktopSwitches()
{
    xcb_connection_t* c = connection();
    if (!c) return std::make_unique<EventWatcher>(0, std::vector<const char*>{}, false);
    const xcb_window_t root = rootWindow(c);
    // Add property changes of the root window to what this client already selects there.
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
    // The server replaces this client's whole mask on a window, so the bits already selected there
    // must be sent again or their events would stop arriving.
    const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    return std::make_unique<EventWatcher>(root, std::vector<const char*>{"_NET_CURRENT_DESKTOP"}, false);
}

} // namespace learnapp::x11
