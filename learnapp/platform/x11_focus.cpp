/*
 * Decides who has the keyboard focus by asking the X server for the focused window and testing it
 * in steps: no window or the root, then a window of this application, then the window manager's
 * own word on what is active. The order matters, since the window manager is asked only about a
 * window that is not ours. Each call makes blocking round trips to the server.
 */
#include "learnapp/platform/x11_focus.hpp"
#include "learnapp/platform/x11_connection.hpp"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace learnapp::x11 {
namespace {

bool ownWindow(xcb_window_t window)
{
    // winId() would create a native window for a QWindow that has none yet, so handle() is tested
    // first.
    for (const QWindow* candidate : QGuiApplication::allWindows())
        if (candidate->handle() && xcb_window_t(candidate->winId()) == window) return true;
    return false;
}

// The window manager's active window (EWMH); nullopt when it does not publish one.
std::optional<xcb_window_t> activeWindow(xcb_connection_t* c, xcb_window_t root)
{
    static constexpr char name[] = "_NET_ACTIVE_WINDOW";
    // The 1 asks for the atom only if it already exists; where no client has made it, the server
    // answers XCB_ATOM_NONE.
    Reply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return std::nullopt;
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

} // namespace

std::optional<FocusHolder> focusHolder()
{
    xcb_connection_t* c = connection();
    if (!c) return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!focus) return std::nullopt;
    const xcb_window_t window = focus->focus;
    if (window == xcb_window_t(XCB_NONE) || window == xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT) || window == root)
        return FocusHolder::nobody;
    if (ownWindow(window)) return FocusHolder::ours;
    // A window manager that focuses a window of its own while nothing is active says so here.
    if (activeWindow(c, root) == xcb_window_t(XCB_NONE)) return FocusHolder::nobody;
    // Also reached when no active window is published: an empty optional does not equal XCB_NONE.
    return FocusHolder::elsewhere;
}

} // namespace learnapp::x11
