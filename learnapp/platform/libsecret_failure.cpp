#include "learnapp/platform/libsecret_failure.hpp"

// GLib names a struct field "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace learnapp {

namespace {

KeyringFailure dbusFailure(int code)
{
    switch (code) {
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_TIMEOUT:
    case G_DBUS_ERROR_TIMED_OUT: return KeyringFailure::timedOut;
    case G_DBUS_ERROR_ACCESS_DENIED:
    case G_DBUS_ERROR_AUTH_FAILED: return KeyringFailure::refused;
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_FILE_NOT_FOUND: return KeyringFailure::noService;
    default:
        return code >= G_DBUS_ERROR_SPAWN_EXEC_FAILED && code <= G_DBUS_ERROR_SPAWN_NO_MEMORY ? KeyringFailure::noService
                                                                                              : KeyringFailure::failed;
    }
}

KeyringFailure ioFailure(int code)
{
    switch (code) {
    case G_IO_ERROR_TIMED_OUT: return KeyringFailure::timedOut;
    // No call of ours is cancelled: a cancelled one had its keyring prompt dismissed.
    case G_IO_ERROR_CANCELLED: return KeyringFailure::dismissed;
    case G_IO_ERROR_PERMISSION_DENIED: return KeyringFailure::refused;
    case G_IO_ERROR_NOT_FOUND:
    case G_IO_ERROR_CONNECTION_REFUSED:
    case G_IO_ERROR_NOT_CONNECTED:
    case G_IO_ERROR_CLOSED:
    case G_IO_ERROR_BROKEN_PIPE: return KeyringFailure::noService;
    default: return KeyringFailure::failed;
    }
}

} // namespace

KeyringFailure keyringFailureOf(const GError& error)
{
    if (error.domain == SECRET_ERROR)
        return error.code == SECRET_ERROR_IS_LOCKED ? KeyringFailure::locked : KeyringFailure::failed;
    if (error.domain == G_SPAWN_ERROR) return KeyringFailure::noService;
    if (error.domain == G_DBUS_ERROR) return dbusFailure(error.code);
    if (error.domain == G_IO_ERROR) return ioFailure(error.code);
    return KeyringFailure::failed;
}

} // namespace learnapp
