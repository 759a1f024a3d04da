#pragma once

// Window-manager test helpers: another X client's window, RandR 1.5 monitors (a second screen
// on a single Xvfb screen) and xdotool.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/uio.h>

namespace testsupport {

inline bool xdotool(const QStringList& arguments) { return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0; }

// A plain window of a separate X connection: to the window manager, another application.
class OtherClientWindow {
public:
    OtherClientWindow()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 100, 100, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
    }
    ~OtherClientWindow() { xcb_disconnect(connection_); }
    OtherClientWindow(const OtherClientWindow&) = delete;
    OtherClientWindow& operator=(const OtherClientWindow&) = delete;

    QString id() const { return QString::number(window_); }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
};

// Adds (or replaces) and deletes RandR 1.5 monitors, which Qt reports as screens.
class Monitors {
public:
    Monitors() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~Monitors() { xcb_disconnect(connection_); }
    Monitors(const Monitors&) = delete;
    Monitors& operator=(const Monitors&) = delete;

    bool add(const char* name, std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height)
    {
        struct {
            std::uint8_t major, minor;
            std::uint16_t length;
            std::uint32_t window, name;
            std::uint8_t primary, automatic;
            std::uint16_t outputs;
            std::int16_t x, y;
            std::uint16_t width, height;
            std::uint32_t widthMillimetres, heightMillimetres;
        } request{0, 0, 0, root(), atom(name), 0, 0, 0, x, y, width, height, width / 4u, height / 4u};
        return send(setMonitor, &request, sizeof request);
    }

    bool remove(const char* name)
    {
        struct {
            std::uint8_t major, minor;
            std::uint16_t length;
            std::uint32_t window, name;
        } request{0, 0, 0, root(), atom(name)};
        return send(deleteMonitor, &request, sizeof request);
    }

private:
    static constexpr std::uint8_t setMonitor = 43;
    static constexpr std::uint8_t deleteMonitor = 44;

    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root; }

    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name),
                                            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    bool send(std::uint8_t minorOpcode, void* request, std::size_t size)
    {
        static xcb_extension_t randr{"RANDR", 0};
        const xcb_protocol_request_t protocol{2, &randr, minorOpcode, 1};
        iovec parts[4]{};
        parts[2].iov_base = request;
        parts[2].iov_len = size;
        const xcb_void_cookie_t cookie{xcb_send_request(connection_, XCB_REQUEST_CHECKED, parts + 2, &protocol)};
        xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
        std::free(error);
        return error == nullptr;
    }

    xcb_connection_t* connection_;
};

} // namespace testsupport
